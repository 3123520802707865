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
