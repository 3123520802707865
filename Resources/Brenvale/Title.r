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
    userItem {84, 12, 266, 482};                                // 4 the list
    userItem disabled {32, 23, 76, 95};                         // 5 to 9 the pictures
    userItem disabled {32, 117, 76, 189};
    userItem disabled {32, 211, 76, 283};
    userItem disabled {32, 305, 76, 377};
    userItem disabled {32, 399, 76, 471};
    staticText disabled {8, 20, 28, 474} "Legends of the Trail: the Ten Best Wagons";  // 10
};

// The picture and its animations: frame 0 the backdrop, then each animation's frames, drawn in Art/Title.
resource 'Imag' (9000, "Title", purgeable) {
    frame svg "Art/Title/backdrop.svg" ordered;                      // 0 the backdrop at (9, 9)
    frame svg "Art/Title/flag.svg" id "frame-0";  // 1-9 the flag over the trading post
    frame svg "Art/Title/flag.svg" id "frame-1";
    frame svg "Art/Title/flag.svg" id "frame-2";
    frame svg "Art/Title/flag.svg" id "frame-3";
    frame svg "Art/Title/flag.svg" id "frame-4";
    frame svg "Art/Title/flag.svg" id "frame-5";
    frame svg "Art/Title/flag.svg" id "frame-6";
    frame svg "Art/Title/flag.svg" id "frame-7";
    frame svg "Art/Title/flag.svg" id "frame-8";
    frame svg "Art/Title/smoke.svg" id "frame-0";  // 10-12 smoke from the cabin
    frame svg "Art/Title/smoke.svg" id "frame-1";
    frame svg "Art/Title/smoke.svg" id "frame-2";
    frame svg "Art/Title/tree.svg" id "frame-0" ordered;  // 13-15 the tree in the wind
    frame svg "Art/Title/tree.svg" id "frame-1" ordered;
    frame svg "Art/Title/tree.svg" id "frame-2" ordered;
    frame svg "Art/Title/ox-tail.svg" id "frame-0" ordered;  // 16-17 an ox flicks its tail
    frame svg "Art/Title/ox-tail.svg" id "frame-1" ordered;
    frame svg "Art/Title/ox-graze.svg" id "frame-0" ordered;  // 18-19 an ox grazes
    frame svg "Art/Title/ox-graze.svg" id "frame-1" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-0" ordered;  // 20-29 the mill wheel
    frame svg "Art/Title/wheel.svg" id "frame-1" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-2" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-3" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-4" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-5" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-6" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-7" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-8" ordered;
    frame svg "Art/Title/wheel.svg" id "frame-9" ordered;
    frame svg "Art/Title/ripples.svg" id "frame-0";  // 30-37 the river
    frame svg "Art/Title/ripples.svg" id "frame-1";
    frame svg "Art/Title/ripples.svg" id "frame-2";
    frame svg "Art/Title/ripples.svg" id "frame-3";
    frame svg "Art/Title/ripples.svg" id "frame-4";
    frame svg "Art/Title/ripples.svg" id "frame-5";
    frame svg "Art/Title/ripples.svg" id "frame-6";
    frame svg "Art/Title/ripples.svg" id "frame-7";
    frame svg "Art/Title/fish.svg" id "frame-0";  // 38-40 a fish leaps
    frame svg "Art/Title/fish.svg" id "frame-1";
    frame svg "Art/Title/fish.svg" id "frame-2";
    frame svg "Art/Title/fire.svg" id "frame-0";  // 41-42 the campfire
    frame svg "Art/Title/fire.svg" id "frame-1";
    frame svg "Art/Title/dog.svg" id "frame-0" ordered;  // 43-44 the dog
    frame svg "Art/Title/dog.svg" id "frame-1" ordered;
    frame svg "Art/Title/hen.svg" id "frame-0";  // 45-46 the hen
    frame svg "Art/Title/hen.svg" id "frame-1";
    empty;                                                          // 47-66 spare
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
    empty;
};

// Small pictures of the legends and party screens.
resource 'Imag' (9010, "Vignettes", purgeable) {
    frame svg "Art/Setup/vignettes.svg" id "frame-0" ordered;  // a wagon, oxen, a rifle, food, a spare wheel
    frame svg "Art/Setup/vignettes.svg" id "frame-1" ordered;
    frame svg "Art/Setup/vignettes.svg" id "frame-2" ordered;
    frame svg "Art/Setup/vignettes.svg" id "frame-3" ordered;
    frame svg "Art/Setup/vignettes.svg" id "frame-4" ordered;
};
