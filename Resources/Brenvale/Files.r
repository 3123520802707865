// Saved games: the places of the save and open questions, the resume panel and the messages about files.

// Only the rectangles are used: the questions are the host's own panels, placed at their top-left corner.
resource 'DLOG' (-3999, "Save As") {
    bounds = {0, 0, 188, 344};
    visible = false;
    items = -3999;
    title = "";
};

resource 'DLOG' (-4000, "Open") {
    bounds = {0, 0, 200, 348};
    visible = false;
    items = -4000;
    title = "";
};

// The wagons of a saved train; the player picks the one to travel on with.
resource 'DITL' (9180, "Resume") {
    button {268, 384, 288, 474} "Continue";
    button {268, 276, 288, 366} "Cancel";
    userItem {44, 120, 240, 374};
    staticText disabled {14, 20, 34, 474} "Which wagon of the train will you travel with?";
};

// A damaged file, then the names a save may not take: the game's own files, and files that are no saved game;
// names the game cannot keep whole (for saves and exports alike); then the names an export may not take;
// then a file chosen to open that is no saved journey, and one that is not there (^0 is its name).
resource 'STR#' (3030, "Saved games") {
    "That saved game is damaged and cannot be opened.";
    "That name belongs to one of The Brenvale's own files. Save the journey under another name.";
    "A file of that name is already here, and it is not a saved game. Save the journey under another name, so that the file is kept.";
    "That name is too long: a file's name may hold at most 63 letters. Choose a shorter name.";
    "That name holds letters The Brenvale cannot write in a file's name, and another file could be taken for it. Choose a name of plain letters.";
    "That name belongs to one of The Brenvale's own files. Export the log under another name.";
    "A file of that name is already here, and it is not a trail log The Brenvale wrote. Export the log under another name, so that the file is kept.";
    "“^0” is not a saved journey of this game, so it cannot be opened.";
    "“^0” could not be found. It may have been moved or removed since it was chosen.";
};

// The full disk: Try Again writes once more, Cancel gives up that one write. ^0 is the question.
resource 'ALRT' (2006, "Disk full") {
    bounds = {0, 0, 140, 380};
    items = 2006;
    defaultItem = 1;
    beep = 1;
};

resource 'DITL' (2006, "Disk full") {
    button {106, 278, 126, 368} "Try Again";
    button {106, 186, 126, 262} "Cancel";
    staticText disabled {12, 74, 96, 368} "^0";
};

// A write during play that failed, then what went wrong with a file or folder, then the start that cannot
// keep its configuration, then a read during play that failed. ^0 is the file's place, ^1 what went wrong (one of entries 3 to 9 and 11, or a disk-error text).
resource 'STR#' (3031, "Storing files") {
    "The settings could not be stored. ^1 They last until you quit; the configuration file keeps the earlier ones.";
    "The legends could not be stored. ^1 They last until you quit; the configuration file keeps the earlier ones.";
    "The data folder is a file, not a folder.";
    "The folder or its disk is read-only.";
    "The file is a link to nothing.";
    "The disk is full.";
    "The Brenvale has no leave to read it.";
    "The file is read-only.";
    "The disk could not be read or written.";
    "The Brenvale cannot keep its configuration at ^0. ^1 Put that right, then start the game again.";
    "Another program holds the file.";
    "The configuration file could not be read. ^1 The game goes on with the settings and legends it read before.";
};
