// The about box: its dialog, the credits and the names and labels of the system information.
resource 'DLOG' (2001, "About") {
    bounds = {0, 0, 200, 300};
    procID = 1;
    visible = false;
    goAway = false;
    refCon = 0;
    items = 2001;
    title = "";
};

resource 'DITL' (2001, "About") {
    button {170, 220, 190, 280} "OK";                   // 1
    staticText disabled {12, 130, 28, 280} "";          // 2 the version
    userItem disabled {0, 0, 1, 1};                     // 3
    userItem disabled {0, 0, 1, 1};                     // 4
    userItem disabled {0, 0, 1, 1};                     // 5
    userItem disabled {50, 20, 156, 280};               // 6 the pane
    userItem disabled {40, 12, 162, 288};               // 7 its frame
    staticText disabled {32, 24, 48, 200} "";           // 8 its title
    userItem {50, 20, 156, 280};                        // 9 clicks switch the pane
    staticText disabled {12, 20, 28, 120} "The Brenvale";
    userItem disabled {0, 0, 1, 1};                     // 11
    userItem disabled {0, 0, 1, 1};                     // 12
    userItem disabled {0, 0, 1, 1};                     // 13
    staticText disabled {164, 12, 196, 208} "Click the pane twice to switch it.";
    userItem disabled {0, 0, 1, 1};                     // 15
    userItem disabled {0, 0, 1, 1};                     // 16
    userItem disabled {0, 0, 1, 1};                     // 17
    userItem disabled {0, 0, 1, 1};                     // 18
    userItem disabled {0, 0, 1, 1};                     // 19
    userItem disabled {0, 0, 1, 1};                     // 20
};

resource 'STR#' (2003, "Credits") {
    "The Brenvale";
    "A journey game for Linux";
    "written by the Brenvale project";
    "Fonts from Debian's xfonts-75dpi";
};

resource 'STR#' (2004, "System labels") {
    "Machine:";
    "Processor:";
    "System:";
    "AppleTalk:";
    "Memory:";
    "Largest block:";
    "Free memory:";
};

// Entry 1 also starts the name of a machine or processor that has none here, followed by its number.
resource 'STR#' (2000, "Machine names") {
    "Machine ";
    "";
    "";
    "Brenvale host";
};

resource 'STR#' (2001, "Processor names") {
    "Processor ";
    "68000";
    "68010";
    "68020";
    "68030";
    "68040";
};
