// The travel screen: its button columns, the landmark's picture and name, the trail map, the time-out and
// continue button, resting, the route choices and the refusals; the mourning panels share the landmark's
// place. The travel scene's frames are in TravelScene.r, the map's dots in Map.r.

// MARK: The button columns

resource 'DITL' (5000, "Left buttons") {
    userItem {0, 0, 304, 52};
    control {8, 3, 54, 49} 5001;          // the travel screen again
    control {68, 3, 114, 49} 5002;        // the guide
    control {128, 3, 174, 49} 5003;       // the party and its supplies
    control {188, 3, 234, 49} 5004;       // rations
    control {248, 3, 294, 49} 5005;       // the store
};

resource 'DITL' (5800, "Right buttons") {
    userItem {0, 0, 304, 52};
    control {8, 3, 54, 49} 5801;          // trade
    control {68, 3, 114, 49} 5802;        // talk
    control {128, 3, 174, 49} 5803;       // rest
    control {188, 3, 234, 49} 5804;       // pace
    control {248, 3, 294, 49} 5805;       // hunt
};

resource 'CNTL' (5001, "Trail") { bounds = {8, 3, 54, 49}; procID = 160; refCon = 6020; title = "Trail"; };
resource 'CNTL' (5002, "Guide") { bounds = {68, 3, 114, 49}; procID = 160; refCon = 6021; title = "Guide"; };
resource 'CNTL' (5003, "Party") { bounds = {128, 3, 174, 49}; procID = 160; refCon = 6022; title = "Party"; };
resource 'CNTL' (5004, "Rations") { bounds = {188, 3, 234, 49}; procID = 160; refCon = 6030; title = "Rations"; };
resource 'CNTL' (5005, "Store") { bounds = {248, 3, 294, 49}; procID = 160; refCon = 6023; title = "Store"; };
resource 'CNTL' (5801, "Trade") { bounds = {8, 3, 54, 49}; procID = 160; refCon = 6040; title = "Trade"; };
resource 'CNTL' (5802, "Talk") { bounds = {68, 3, 114, 49}; procID = 160; refCon = 6041; title = "Talk"; };
resource 'CNTL' (5803, "Rest") { bounds = {128, 3, 174, 49}; procID = 160; refCon = 6042; title = "Rest"; };
resource 'CNTL' (5804, "Pace") { bounds = {188, 3, 234, 49}; procID = 160; refCon = 6050; title = "Pace"; };
resource 'CNTL' (5805, "Hunt") { bounds = {248, 3, 294, 49}; procID = 160; refCon = 6043; title = "Hunt"; };

resource 'ICON' (6020, "Trail") { png "Art/Travel/png/icon-trail.png"; };
resource 'ICON' (6021, "Guide") { png "Art/Travel/png/icon-guide.png"; };
resource 'ICON' (6022, "Party") { png "Art/Travel/png/icon-party.png"; };
resource 'ICON' (6023, "Store") { png "Art/Travel/png/icon-store.png"; };
resource 'ICON' (6030, "Full rations") { png "Art/Travel/png/icon-rations-0.png"; };
resource 'ICON' (6031, "Lean rations") { png "Art/Travel/png/icon-rations-1.png"; };
resource 'ICON' (6032, "Scant rations") { png "Art/Travel/png/icon-rations-2.png"; };
resource 'ICON' (6040, "Trade") { png "Art/Travel/png/icon-trade.png"; };
resource 'ICON' (6041, "Talk") { png "Art/Travel/png/icon-talk.png"; };
resource 'ICON' (6042, "Rest") { png "Art/Travel/png/icon-rest.png"; };
resource 'ICON' (6043, "Hunt") { png "Art/Travel/png/icon-hunt.png"; };
resource 'ICON' (6050, "Easy pace") { png "Art/Travel/png/icon-pace-0.png"; };
resource 'ICON' (6051, "Steady pace") { png "Art/Travel/png/icon-pace-1.png"; };
resource 'ICON' (6052, "Hard pace") { png "Art/Travel/png/icon-pace-2.png"; };

resource 'Imag' (5000, "Left column", purgeable) { frame png "Art/Travel/png/column-left.png"; };
resource 'Imag' (5800, "Right column", purgeable) { frame png "Art/Travel/png/column-right.png"; };

// MARK: The landmark, its name and the map

// The landmark's picture fills the place; the mourning picture shares it.
resource 'DITL' (5300, "Landmark") {
    userItem {0, 0, 155, 262};
};

resource 'DITL' (5400, "Landmark name") {
    staticText disabled {10, 0, 30, 262} "^0";
};

resource 'DITL' (5200, "Trail map") {
    userItem {0, 0, 119, 262};
    userItem {0, 0, 119, 262};
};

resource 'Imag' (5200, "Trail map", purgeable) { frame png "Art/Travel/png/map.png"; };

// Two landmark pictures to a resource, by picture number: 0 the start, 1 to 12 the landmarks on land,
// 13 every river, 14 the Brenvale.
resource 'Imag' (5300, "Landmarks 0 and 1", purgeable) {
    frame png "Art/Travel/png/landmark-00.png";
    frame png "Art/Travel/png/landmark-01.png";
};
resource 'Imag' (5301, "Landmarks 2 and 3", purgeable) {
    frame png "Art/Travel/png/landmark-02.png";
    frame png "Art/Travel/png/landmark-03.png";
};
resource 'Imag' (5302, "Landmarks 4 and 5", purgeable) {
    frame png "Art/Travel/png/landmark-04.png";
    frame png "Art/Travel/png/landmark-05.png";
};
resource 'Imag' (5303, "Landmarks 6 and 7", purgeable) {
    frame png "Art/Travel/png/landmark-06.png";
    frame png "Art/Travel/png/landmark-07.png";
};
resource 'Imag' (5304, "Landmarks 8 and 9", purgeable) {
    frame png "Art/Travel/png/landmark-08.png";
    frame png "Art/Travel/png/landmark-09.png";
};
resource 'Imag' (5305, "Landmarks 10 and 11", purgeable) {
    frame png "Art/Travel/png/landmark-10.png";
    frame png "Art/Travel/png/landmark-11.png";
};
resource 'Imag' (5306, "Landmarks 12 and 13", purgeable) {
    frame png "Art/Travel/png/landmark-12.png";
    frame png "Art/Travel/png/landmark-13.png";
};
resource 'Imag' (5307, "Landmark 14", purgeable) {
    frame png "Art/Travel/png/landmark-14.png";
};

// Entry landmark + 2; entry 1 is the starting town. A river's name begins its "the ", which the name
// panel leaves out and the trail log keeps.
resource 'STR#' (3002, "Landmarks") {
    "Harrow Landing";
    "the Tallow River";
    "the Little Sable River";
    "Hesper Meadows";
    "Fort Calloway";
    "Lantern Bluffs";
    "Owl Rock";
    "Fort Brannock";
    "Dry Willow Springs";
    "the Greenhorn River";
    "Fort Ashby";
    "Saddleback Pass";
    "the Coldwater River";
    "Ironwood Ridge";
    "Fort Merriam";
    "Kettle Flats";
    "Cutbank Mission";
    "the Brenvale";
};

// MARK: Time-out and continue

resource 'DITL' (5700, "Time out") {
    button {14, 12, 36, 107} "Time Out";
};

resource 'DITL' (5710, "Continue") {
    button {14, 12, 36, 107} "Continue";
};

// MARK: Resting

resource 'DITL' (5220, "Rest") {
    button {86, 166, 106, 236} "Rest";                   // 1
    button {86, 26, 106, 96} "Cancel";                   // 2
    staticText disabled {12, 14, 48, 248} "How many days shall the party rest? Type a figure from 1 to 9.";
    editText {56, 116, 72, 146} "";                      // 4
};

resource 'DITL' (5221, "Rest range") {
    button {86, 96, 106, 166} "OK";
    staticText disabled {14, 14, 70, 248} "A rest lasts from one day to nine. Type one figure, 1 to 9.";
};

// MARK: Refusals and route choices

resource 'DITL' (6190, "Cannot go on") {
    button {160, 96, 180, 166} "OK";
    staticText disabled {20, 16, 140, 246} "^0 cannot go on: ^1 ^2.";
};

resource 'STR#' (3020, "Why your wagon cannot go on") {
    "has no oxen to pull the wagon";
    "has a broken wheel and no spare";
    "has a broken axle and no spare";
    "has a broken wagon tongue and no spare";
    "is still out hunting";
    "is still at the store";
    "is not ready to travel";
};

resource 'DITL' (6191, "No toll") {
    button {160, 96, 180, 166} "OK";
    staticText disabled {20, 16, 140, 246}
        "The keepers of the ridge road want $5.00 for each wagon, and your party has less than that. "
        "You may run the river instead.";
};

resource 'DITL' (6270, "First fork") {
    button {156, 14, 176, 126} "To the Springs";        // 1: the first branch
    staticText disabled {12, 14, 144, 248}
        "The trail forks beyond Fort Brannock. The old trail bends north to Dry Willow Springs, where there is "
        "good water. The cutoff runs straight to the Greenhorn River: fewer miles, but a dry road.";
    button {156, 136, 176, 248} "Take the Cutoff";      // 3: the second branch
};

resource 'DITL' (6280, "Second fork") {
    button {156, 14, 176, 126} "To the Flats";          // 1
    staticText disabled {12, 14, 144, 248}
        "Past Fort Merriam the trail splits again. One way winds north by Kettle Flats, with grass for the "
        "oxen. The other climbs straight over the hills to Cutbank Mission.";
    button {156, 136, 176, 248} "Over the Hills";       // 3
};

resource 'DITL' (6281, "Last choice") {
    button {156, 14, 176, 126} "Pay the Toll";          // 1
    staticText disabled {12, 14, 144, 248}
        "At Cutbank Mission the last choice waits. The ridge road to the Brenvale is safe and slow, and its "
        "keepers take $5.00 a wagon. Or build a raft and run the river down, quick and wild.";
    button {156, 136, 176, 248} "Run the River";        // 3
};

// MARK: Mourning

resource 'STR#' (2050, "Mourning") {
    "The train stops to bury one of its own.";
};

// The grave, centred in the landmark's place.
resource 'Imag' (9150, "Grave", purgeable) {
    frame png "Art/Travel/png/grave.png";
};
