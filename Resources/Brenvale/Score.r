// The journey's end: the arrival in the valley, the scores and their legends entries, and the lost party.

const kScoreWords = 3004;

// The words of the legends' ratings (1 to 3) and of the score screens.
resource 'STR#' (kScoreWords, "Scores") {
    "Greenhorn";                                            // 1  ratings, by 3,000 points
    "Trail Hand";                                           // 2
    "Trail Legend";                                         // 3
    "Final score: ";                                        // 4
    " wagon at ^1";                                         // 5
    "'s bonus";                                             // 6
    ":";                                                    // 7
    "Wagons in the train";                                  // 8
    "Train score: ";                                        // 9
    "All the wagons together";                              // 10
    " people in ^0 health at ^1 each";                      // 11 the rows, more than one
    " yokes of oxen at ^1 each";                            // 12
    " spare parts at ^1 each";                              // 13
    " sets of clothing at ^1 each";                         // 14
    " bullets, 1 for every ^1";                             // 15
    " pounds of food, 1 for every ^1";                      // 16
    " dollars, 1 for every ^1";                             // 17
    " person in ^0 health at ^1";                           // 18 the rows, just one
    " yoke of oxen at ^1";                                  // 19
    " spare part at ^1";                                    // 20
    " set of clothing at ^1";                               // 21
    " bullet, 1 for every ^1";                              // 22
    " pound of food, 1 for every ^1";                       // 23
    " dollar, 1 for every ^1";                              // 24
    "The party came down into the Brenvale at the journey's end.";  // 25
    " traveller reached the valley in ^0 health.";          // 26
    " travellers reached the valley in ^0 health.";         // 27
};

// The arrival: the picture of the valley, the way on to the score and a greeting in its sky.
resource 'DITL' (9090, "Arrival") {
    userItem {0, 0, 304, 494};
    button {272, 398, 292, 482} "Continue";
    staticText disabled {8, 14, 44, 480}
        "At last the Brenvale lies below you. The long trail is behind you, and the valley is home.";
};

// The wagon's score when it enters the legends: OK, the breakdown, the name.
resource 'DITL' (9100, "Score in the legends") {
    button {272, 404, 292, 474} "OK";
    userItem {34, 20, 206, 440};
    editText {273, 150, 291, 394} "";
    staticText disabled {8, 20, 28, 474} "Your wagon reached the Brenvale on ^0.";
    staticText disabled {222, 20, 262, 474}
        "Your journey earns a place among the legends of the trail. Write the name it shall be known by:";
    staticText disabled {273, 20, 291, 146} "Name:";
};

// The train's score when this machine enters its name: OK, the list, the name.
resource 'DITL' (9120, "Train in the legends") {
    button {272, 404, 292, 474} "OK";
    userItem {30, 20, 216, 440};
    editText {273, 150, 291, 394} "";
    staticText disabled {8, 20, 28, 474} "The whole train reached the Brenvale.";
    staticText disabled {222, 20, 262, 474}
        "The train earns a place among the legends of the trail. Write the name it shall be known by:";
    staticText disabled {273, 20, 291, 146} "Name:";
};

// The train's score when another wagon enters its name: OK, the list, who names it.
resource 'DITL' (9110, "Train named by another") {
    button {272, 404, 292, 474} "OK";
    userItem {30, 20, 216, 440};
    staticText disabled {226, 20, 244, 474} "";
    staticText disabled {8, 20, 28, 474} "The whole train reached the Brenvale.";
    staticText disabled {246, 20, 264, 474} "will enter the train in the legends of the trail.";
};

// The wagon's score when it does not enter the legends.
resource 'DITL' (9130, "Score") {
    button {272, 404, 292, 474} "OK";
    userItem {34, 20, 206, 440};
    staticText disabled {222, 20, 262, 474}
        "Your score does not reach the legends this time, but the Brenvale welcomes you all the same.";
    staticText disabled {8, 20, 28, 474} "Your wagon reached the Brenvale on ^0.";
};

// The train's score when its average does not enter the legends.
resource 'DITL' (9140, "Train score") {
    button {272, 404, 292, 474} "OK";
    userItem {30, 20, 216, 440};
    staticText disabled {222, 20, 262, 474}
        "The train's score does not reach the legends this time, but every wagon is safe in the valley.";
    staticText disabled {8, 20, 28, 474} "The whole train reached the Brenvale.";
};

// The lost party: two lines, the picture of the wagon left by its graves between them, a black frame round
// them, and the whole panel as the item that a click anywhere answers.
resource 'DITL' (9150, "Game over") {
    staticText {28, 40, 48, 454} "The journey is over.";
    staticText {234, 40, 274, 454}
        "No one is left to drive the wagon on to the Brenvale. Click to return to the title.";
    userItem {60, 40, 220, 454};
    userItem {14, 20, 290, 474};
    userItem {0, 0, 304, 494};
};

resource 'Imag' (9151, "Lost party", purgeable) {
    frame svg "Art/Score/lost.svg" ordered;
};

resource 'Imag' (9090, "Arrival", purgeable) {
    frame svg "Art/Score/arrival.svg" size {494, 304} ordered;
};
