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
