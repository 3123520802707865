// The game window, the menu bar and the texts and alerts of the error exits.

// The game window: 512 by 322 below the menu bar; the root view shows it once it is laid out.
resource 'WIND' (1000) {
    bounds = {20, 0, 342, 512};
    procID = 2;
    visible = false;
    goAway = false;
    refCon = 0;
    title = "The Brenvale";
};

resource 'MBAR' (1000) { 1000; 1001; 1002; 1003; 1004; };

resource 'MENU' (1000) {
    title = "\x14";
    item "About The Brenvale…";
};

resource 'MENU' (1001) {
    title = "File";
    item "Open Journey…" key "O";
    item "Save Journey" key "S" disabled;
    separator;
    item "Export Trail Log…" disabled;
    separator;
    item "Leave Journey" disabled;
    item "Quit" key "Q";
};

resource 'MENU' (1002) {
    title = "Edit";
    item "Undo" key "Z" disabled;
    separator;
    item "Cut" key "X";
    item "Copy" key "C";
    item "Paste" key "V";
    item "Clear";
};

resource 'MENU' (1003) {
    title = "Options";
    item "Introduction";
    item "Sound" mark check;
};

resource 'MENU' (1004) {
    title = "Management";
    item "About Management…";
    item "Unlock Management…";
    separator;
    item "Legends…" disabled;
    item "Time Settings…" disabled;
    item "Network Settings…" disabled;
    item "Change Password…" disabled;
};

// The disk-error table: one "code,text" line per known code, then the two sentences.
resource 'STR#' (1000) {
    "-33,The folder is full.";
    "-34,The disk is full.";
    "-35,The disk could not be found.";
    "-36,The disk could not be read or written.";
    "-37,The file name is not allowed.";
    "-39,The file ended too soon.";
    "-42,Too many files are open.";
    "-43,The file could not be found.";
    "-44,The disk is locked.";
    "-45,The file is locked.";
    "-47,The file is in use.";
    "-48,A file with that name already exists.";
    "-54,The file could not be opened.";
    "The Brenvale cannot go on and must quit.";
    "Nothing was changed.";
};

resource 'STR#' (1001) {
    "The Brenvale";
    "Something went wrong and The Brenvale has to quit.";
    "The Brenvale ran out of memory and has to quit.";
    "The Brenvale needs a newer system to run.";
    "The Brenvale cannot run on this machine.";
};

// The version line the fatal alert shows: a length-prefixed "The Brenvale 1.0".
resource 'VOLQ' (2) { $"10 546865204272656E76616C6520312E30"; };

// The fatal alert, centred on the screen by the game.
resource 'DLOG' (1000) {
    bounds = {0, 0, 140, 360};
    procID = 1;
    visible = false;
    goAway = false;
    refCon = 0;
    items = 1000;
    title = "";
};

resource 'DITL' (1000) {
    button {106, 270, 126, 340} "Quit";
    userItem disabled {102, 266, 130, 344};
    staticText disabled {14, 20, 96, 340} "^0\r\rError ^1 in ^2. ^3";
};

// The disk-error stop alert.
resource 'ALRT' (1001) {
    bounds = {0, 0, 120, 360};
    items = 1001;
    defaultItem = 1;
    beep = 1;
};

resource 'DITL' (1001) {
    button {86, 270, 106, 340} "OK";
    staticText disabled {14, 74, 76, 340} "^0 ^1";
};

// The window's border strips: top (at 0, 7), left (at 0, 0), bottom (at 315, 7) and right (at 0, 505).
resource 'Imag' (128, "Window border") {
    frame png "Core/border-top.png";
    frame png "Core/border-left.png";
    frame png "Core/border-bottom.png";
    frame png "Core/border-right.png";
};
