// Hunting: the notices, the wait, the hunting scene with its pictures, the result and the crosshair.

resource 'STR#' (3022, "Hunting") {
    "There is no game to be had near ^0. Move on down the trail before you go hunting.";   // 1
    "You brought back ^0 pounds of meat. You used ^1 bullets.";                         // 2
    "You have no bullets left. Buy a box at a fort before you go hunting.";              // 3
    "The weather is too severe for hunting. Wait for it to clear.";                       // 4
    "You shot ^0 pounds of meat with ^1 bullets, but your party could carry only ^2 pounds back to the wagon.";  // 5
    "You shot ^0 pounds of meat with ^1 bullets, but the wagon had room for only ^2 pounds more.";             // 6
    "\r\rGame grows wary where you have hunted; a fresh stretch of trail offers better shooting.";           // 7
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
    button {166, 96, 186, 166} "OK";                    // 1
    staticText disabled {10, 10, 30, 252} "Back from the Hunt";
    userItem {38, 14, 158, 248};                        // 3: the result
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
// Drawn as SVG in Art/Hunt; the PNGs are those drawings in one bit.
resource 'Imag' (9160, "Hunting scenery", purgeable) {
    frame png "Art/Hunt/png/backdrop-plains.png";       // 0
    frame png "Art/Hunt/png/backdrop-mountains.png";       // 1
    frame png "Art/Hunt/png/foreground.png";       // 2
    frame png "Art/Hunt/png/bullet.png";       // 3
    frame png "Art/Hunt/png/bush-1.png";       // 4
    frame png "Art/Hunt/png/bush-2.png";       // 5
    empty;                                  // 6
    frame png "Art/Hunt/png/tree.png";       // 7
    empty;                                  // 8
    frame png "Art/Hunt/png/pine.png";       // 9
    frame png "Art/Hunt/png/rock.png";       // 10
    frame png "Art/Hunt/png/boulder.png";       // 11
    frame png "Art/Hunt/png/bush-1-snow.png";       // 12
    frame png "Art/Hunt/png/bush-2-snow.png";       // 13
    empty;                                  // 14
    frame png "Art/Hunt/png/tree-bare.png";       // 15
    empty;                                  // 16
    frame png "Art/Hunt/png/pine-snow.png";       // 17
    frame png "Art/Hunt/png/rock-snow.png";       // 18
    frame png "Art/Hunt/png/boulder-snow.png";       // 19
};

// The animals facing right: the walking frames, then the dying ones, all of one size on one baseline.
resource 'Imag' (9161, "Bison", purgeable) {
    frame png "Art/Hunt/png/bison-0.png";
    frame png "Art/Hunt/png/bison-1.png";
    frame png "Art/Hunt/png/bison-2.png";
    frame png "Art/Hunt/png/bison-3.png";
    frame png "Art/Hunt/png/bison-4.png";
    frame png "Art/Hunt/png/bison-5.png";
};
resource 'Imag' (9162, "Deer", purgeable) {
    frame png "Art/Hunt/png/deer-0.png";
    frame png "Art/Hunt/png/deer-1.png";
    frame png "Art/Hunt/png/deer-2.png";
    frame png "Art/Hunt/png/deer-3.png";
    frame png "Art/Hunt/png/deer-4.png";
};
resource 'Imag' (9163, "Rabbit", purgeable) {
    frame png "Art/Hunt/png/rabbit-0.png";
    frame png "Art/Hunt/png/rabbit-1.png";
    frame png "Art/Hunt/png/rabbit-2.png";
    frame png "Art/Hunt/png/rabbit-3.png";
};
resource 'Imag' (9164, "Squirrel", purgeable) {
    frame png "Art/Hunt/png/squirrel-0.png";
    frame png "Art/Hunt/png/squirrel-1.png";
    frame png "Art/Hunt/png/squirrel-2.png";
    frame png "Art/Hunt/png/squirrel-3.png";
};
resource 'Imag' (9165, "Elk", purgeable) {
    frame png "Art/Hunt/png/elk-0.png";
    frame png "Art/Hunt/png/elk-1.png";
    frame png "Art/Hunt/png/elk-2.png";
    frame png "Art/Hunt/png/elk-3.png";
    frame png "Art/Hunt/png/elk-4.png";
};
resource 'Imag' (9166, "Bear", purgeable) {
    frame png "Art/Hunt/png/bear-0.png";
    frame png "Art/Hunt/png/bear-1.png";
    frame png "Art/Hunt/png/bear-2.png";
    frame png "Art/Hunt/png/bear-3.png";
    frame png "Art/Hunt/png/bear-4.png";
    frame png "Art/Hunt/png/bear-5.png";
};
resource 'Imag' (9167, "Pronghorn", purgeable) {
    frame png "Art/Hunt/png/pronghorn-0.png";
    frame png "Art/Hunt/png/pronghorn-1.png";
    frame png "Art/Hunt/png/pronghorn-2.png";
    frame png "Art/Hunt/png/pronghorn-3.png";
    frame png "Art/Hunt/png/pronghorn-4.png";
};
