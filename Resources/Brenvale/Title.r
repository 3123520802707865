// The title screen with its living picture, and the legends screen that takes turns with it.

// The whole window: the picture behind, the buttons over its foot.
resource 'DITL' (9000, "Title") {
    userItem {0, 0, 304, 494};                                  // 1 the picture
    button {276, 14, 296, 154} "Open a Journey";                // 2
    button {276, 164, 296, 304} "Travel the Trail";             // 3
    button {276, 376, 296, 480} "Legends";                      // 4
};

// The ten best single wagons, between the picture strip and the buttons.
resource 'DITL' (9010, "Legends") {
    userItem {0, 0, 304, 494};                                  // 1 a click anywhere returns to the title
    button {276, 14, 296, 154} "Open a Journey";                // 2
    button {276, 164, 296, 304} "Travel the Trail";             // 3
    userItem {110, 60, 266, 434};                               // 4 the list
    userItem disabled {36, 23, 80, 95};                         // 5 to 9 the pictures
    userItem disabled {36, 117, 80, 189};
    userItem disabled {36, 211, 80, 283};
    userItem disabled {36, 305, 80, 377};
    userItem disabled {36, 399, 80, 471};
    staticText disabled {8, 20, 28, 474} "Legends of the Brenvale Trail";  // 10
    staticText disabled {88, 20, 106, 474} "The ten best journeys of a single wagon";
};

// The ratings of the legends list, by points: under 3,000, under 6,000, and more.
resource 'STR#' (3004, "Ratings") {
    "Greenhorn";
    "Trail Hand";
    "Wagon Master";
};

// The picture and its animations; drawn in Art/Title.
resource 'Imag' (9000, "Title", purgeable) {
    frame rows { "#"; };
};

// Small pictures of the legends and party screens; drawn in Art/Setup.
resource 'Imag' (9010, "Vignettes", purgeable) {
    frame rows { "#"; };
};
