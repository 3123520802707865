// Hunting: the notices, the wait, the hunting scene with its pictures, the result and the crosshair.

resource 'STR#' (3022, "Hunting") {
    "There is no game to be had near ^0. Move on down the trail before you go hunting.";   // 1
    "You brought back ^0 of meat. Bullets used: ^1.";                                   // 2
    "You have no bullets left. Buy a box at a fort before you go hunting.";              // 3
    "The weather is too severe for hunting. Wait for it to clear.";                       // 4
    "You shot ^0 of meat (bullets used: ^1), but your party could carry only ^2 back.";  // 5
    "You shot ^0 of meat (bullets used: ^1), but the wagon had room for only ^2 more.";  // 6
    "\rThe more a place is hunted, the warier its game.";  // 7, after every result
    "pound"; "pounds";                                                                    // 8, 9: after a weight
};

// The notices of one line: at a landmark, without bullets, in severe weather. ^0 is the notice.
// (The layout 'DITL' 6320 is shared with the other one-line notices.)

// The hunting panel over the whole window: the scene is item 3.
resource 'DITL' (9160, "Hunting") {
    button {3, 4, 21, 120} "Move On";                   // 1: another spot
    button {3, 374, 21, 490} "Stop Hunting";            // 2
    userItem {25, 0, 304, 494};                         // 3: the scene
    staticText disabled {4, 124, 22, 370} "Aim and click to shoot";
};

resource 'DITL' (9161, "Hunting wait") {
    staticText disabled {118, 40, 186, 454} "You take up your rifle and go looking for game...";
};

resource 'DITL' (6340, "Hunting result") {
    button {170, 96, 190, 166} "OK";                    // 1
    staticText disabled {8, 10, 26, 252} "Back from the hunt";
    userItem {32, 12, 164, 250};                        // 3: the result
};

resource 'CURS' (128, "Crosshair") {
    image = rows {
        "................";
        ".......#........";
        ".......#........";
        ".......#........";
        ".....#####......";
        "....#..#..#.....";
        "...#...#...#....";
        ".####.ooo.####..";
        "...#...#...#....";
        "....#..#..#.....";
        ".....#####......";
        ".......#........";
        ".......#........";
        ".......#........";
        "................";
        "................";
    };
    hotSpot = {7, 7};
};

// The scene's pictures: 0 and 1 the backdrops (1 beyond the plains), 2 the foreground with the hunter, 3 the
// bullet, 4-5 bushes, 7 a tree, 9-11 mountain trees and rocks; 8 more for the snowy (and, for 7, dry) versions.
resource 'Imag' (9160, "Hunting scenery", purgeable) {
    frame svg "Art/Hunt/backdrop-plains.svg" ordered;       // 0
    frame svg "Art/Hunt/backdrop-mountains.svg" ordered;       // 1
    frame svg "Art/Hunt/foreground.svg" ordered;       // 2
    frame svg "Art/Hunt/bullet.svg" ordered;       // 3
    frame svg "Art/Hunt/bush-1.svg" ordered;       // 4
    frame svg "Art/Hunt/bush-2.svg" ordered;       // 5
    empty;                                  // 6
    frame svg "Art/Hunt/tree.svg" ordered;       // 7
    empty;                                  // 8
    frame svg "Art/Hunt/pine.svg" ordered;       // 9
    frame svg "Art/Hunt/rock.svg" ordered;       // 10
    frame svg "Art/Hunt/boulder.svg" ordered;       // 11
    frame svg "Art/Hunt/bush-1-snow.svg" ordered;       // 12
    frame svg "Art/Hunt/bush-2-snow.svg" ordered;       // 13
    empty;                                  // 14
    frame svg "Art/Hunt/tree-bare.svg" ordered;       // 15
    empty;                                  // 16
    frame svg "Art/Hunt/pine-snow.svg" ordered;       // 17
    frame svg "Art/Hunt/rock-snow.svg" ordered;       // 18
    frame svg "Art/Hunt/boulder-snow.svg" ordered;       // 19
};

// The animals facing right: the walking frames, then the dying ones, all of one size on one baseline.
resource 'Imag' (9161, "Bison", purgeable) {
    frame svg "Art/Hunt/bison.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/bison.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/bison.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/bison.svg" id "frame-3" ordered;
    frame svg "Art/Hunt/bison.svg" id "frame-4" ordered;
    frame svg "Art/Hunt/bison.svg" id "frame-5" ordered;
};
resource 'Imag' (9162, "Deer", purgeable) {
    frame svg "Art/Hunt/deer.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/deer.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/deer.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/deer.svg" id "frame-3" ordered;
    frame svg "Art/Hunt/deer.svg" id "frame-4" ordered;
};
resource 'Imag' (9163, "Rabbit", purgeable) {
    frame svg "Art/Hunt/rabbit.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/rabbit.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/rabbit.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/rabbit.svg" id "frame-3" ordered;
};
resource 'Imag' (9164, "Squirrel", purgeable) {
    frame svg "Art/Hunt/squirrel.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/squirrel.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/squirrel.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/squirrel.svg" id "frame-3" ordered;
};
resource 'Imag' (9165, "Elk", purgeable) {
    frame svg "Art/Hunt/elk.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/elk.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/elk.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/elk.svg" id "frame-3" ordered;
    frame svg "Art/Hunt/elk.svg" id "frame-4" ordered;
};
resource 'Imag' (9166, "Bear", purgeable) {
    frame svg "Art/Hunt/bear.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/bear.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/bear.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/bear.svg" id "frame-3" ordered;
    frame svg "Art/Hunt/bear.svg" id "frame-4" ordered;
    frame svg "Art/Hunt/bear.svg" id "frame-5" ordered;
};
resource 'Imag' (9167, "Pronghorn", purgeable) {
    frame svg "Art/Hunt/pronghorn.svg" id "frame-0" ordered;
    frame svg "Art/Hunt/pronghorn.svg" id "frame-1" ordered;
    frame svg "Art/Hunt/pronghorn.svg" id "frame-2" ordered;
    frame svg "Art/Hunt/pronghorn.svg" id "frame-3" ordered;
    frame svg "Art/Hunt/pronghorn.svg" id "frame-4" ordered;
};
