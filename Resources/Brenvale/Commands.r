// The menu commands: the confirmation before leaving a journey and the one-line notices that refuse a
// command.

// ^0 asks the question; item 2 saves first, item 3 leaves without saving, item 4 goes back to the trail.
resource 'DITL' (5230, "Leave the journey") {
    staticText disabled {6, 12, 42, 250} "^0";
    button {46, 46, 64, 216} "Save and Leave";
    button {70, 46, 88, 216} "Leave Without Saving";
    button {94, 46, 112, 216} "Back to the Trail";
};

// A notice: OK, its words, and below them the place where a crossing's result shows the far bank.
resource 'DITL' (6320, "Notice") {
    button {166, 91, 186, 171} "OK";
    staticText disabled {12, 14, 102, 248} "^0";
    userItem disabled {104, 0, 162, 262};
};

resource 'STR#' (3024, "Refused commands") {
    "There is no store here. Goods can be bought only at the forts along the trail and at the landing "
    "where the journey begins.";
    "The journey cannot be saved while the wagon rolls. Call a time-out first, then save the journey.";
};
