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

resource 'ICON' (6020, "Trail") { svg "Art/Travel/icons/icon-trail.svg" ordered; };
resource 'ICON' (6021, "Guide") { svg "Art/Travel/icons/icon-guide.svg" ordered; };
resource 'ICON' (6022, "Party") { svg "Art/Travel/icons/icon-party.svg" ordered; };
resource 'ICON' (6023, "Store") { svg "Art/Travel/icons/icon-store.svg" ordered; };
resource 'ICON' (6030, "Full rations") { svg "Art/Travel/icons/icon-rations-0.svg" ordered; };
resource 'ICON' (6031, "Lean rations") { svg "Art/Travel/icons/icon-rations-1.svg" ordered; };
resource 'ICON' (6032, "Scant rations") { svg "Art/Travel/icons/icon-rations-2.svg" ordered; };
resource 'ICON' (6040, "Trade") { svg "Art/Travel/icons/icon-trade.svg" ordered; };
resource 'ICON' (6041, "Talk") { svg "Art/Travel/icons/icon-talk.svg" ordered; };
resource 'ICON' (6042, "Rest") { svg "Art/Travel/icons/icon-rest.svg" ordered; };
resource 'ICON' (6043, "Hunt") { svg "Art/Travel/icons/icon-hunt.svg" ordered; };
resource 'ICON' (6050, "Easy pace") { svg "Art/Travel/icons/icon-pace-0.svg" ordered; };
resource 'ICON' (6051, "Steady pace") { svg "Art/Travel/icons/icon-pace-1.svg" ordered; };
resource 'ICON' (6052, "Hard pace") { svg "Art/Travel/icons/icon-pace-2.svg" ordered; };

resource 'Imag' (5000, "Left column", purgeable) { frame svg "Art/Travel/column-left.svg" ordered; };
resource 'Imag' (5800, "Right column", purgeable) { frame svg "Art/Travel/column-right.svg" ordered; };

// MARK: The landmark, its name and the map

// The landmark's picture fills the place; the mourning picture shares it.
resource 'DITL' (5300, "Landmark") {
    userItem {0, 0, 155, 262};
};

// Two lines of the mourning text, or a landmark's name on the first.
resource 'DITL' (5400, "Landmark name") {
    staticText disabled {4, 0, 40, 262} "^0";
};

resource 'DITL' (5200, "Trail map") {
    userItem {0, 0, 119, 262};
    userItem {0, 0, 119, 262};
};

resource 'Imag' (5200, "Trail map", purgeable) { frame svg "Art/Travel/map.svg" ordered; };

// Two landmark pictures to a resource, by picture number: 0 the start, 1 to 12 the landmarks on land,
// 13 every river, 14 the Brenvale.
resource 'Imag' (5300, "Landmarks 0 and 1", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-00.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-01.svg" ordered;
};
resource 'Imag' (5301, "Landmarks 2 and 3", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-02.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-03.svg" ordered;
};
resource 'Imag' (5302, "Landmarks 4 and 5", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-04.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-05.svg" ordered;
};
resource 'Imag' (5303, "Landmarks 6 and 7", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-06.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-07.svg" ordered;
};
resource 'Imag' (5304, "Landmarks 8 and 9", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-08.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-09.svg" ordered;
};
resource 'Imag' (5305, "Landmarks 10 and 11", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-10.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-11.svg" ordered;
};
resource 'Imag' (5306, "Landmarks 12 and 13", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-12.svg" ordered;
    frame svg "Art/Travel/landmarks/landmark-13.svg" ordered;
};
resource 'Imag' (5307, "Landmark 14", purgeable) {
    frame svg "Art/Travel/landmarks/landmark-14.svg" ordered;
};

// Entry landmark + 2; entry 1 is the starting town. A river's name begins its "the ", which the name
// panel leaves out and the trail log keeps.
resource 'STR#' (3002, "Landmarks") {
    "Harrow Landing";
    "the Tallow River";
    "the Little Sable River";
    "Fort Calloway";
    "Hesper Meadows";
    "Fort Brannock";
    "Lantern Bluffs";
    "Owl Rock";
    "Fort Ashby";
    "the Greenhorn River";
    "Dry Willow Springs";
    "Fort Merriam";
    "the Coldwater River";
    "Fort Ironwood";
    "Saddleback Pass";
    "Fort Halloran";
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
    staticText disabled {20, 16, 140, 246} "^0 cannot go on: it ^2.";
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
        "The keepers of the toll road want $5.00 for each wagon, and your party has less than that. "
        "You may run the river instead.";
};

resource 'DITL' (6270, "First fork") {
    button {156, 14, 176, 126} "By the Fort";           // 1: the first branch
    staticText disabled {12, 14, 144, 248}
        "The trail forks at Owl Rock. The old road passes Fort Ashby and its store. The cutoff runs to the "
        "Greenhorn River near a hundred miles shorter, past no fort.";
    button {156, 136, 176, 248} "Take the Cutoff";      // 3: the second branch
};

resource 'DITL' (6280, "Second fork") {
    button {156, 14, 176, 126} "By the Fort";           // 1
    staticText disabled {12, 14, 144, 248}
        "The trail splits again. One way winds down by Fort Halloran, the last store on the trail. The "
        "other climbs the hills to Cutbank Mission, fifty miles shorter, past no store.";
    button {156, 136, 176, 248} "Over the Hills";       // 3
};

resource 'DITL' (6281, "Last choice") {
    button {156, 14, 176, 126} "Pay the Toll";          // 1
    staticText disabled {12, 14, 144, 248}
        "At Cutbank Mission the last choice waits. The toll road along the bank to the Brenvale is safe and "
        "slow, and its keepers take $5.00 a wagon. Or build a raft and run the river down, quick and wild.";
    button {156, 136, 176, 248} "Run the River";        // 3
};

// MARK: Mourning

resource 'STR#' (2050, "Mourning") {
    "The train halts to bury its dead.";
};

// The burial on the prairie, filling the landmark's place.
resource 'Imag' (9150, "Grave", purgeable) {
    frame svg "Art/Score/mourning.svg" ordered;
};
