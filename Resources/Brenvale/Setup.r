// Setting up a journey: the introduction, the party and its trade, the help on the trades, the missing
// leader, and the month of leaving.

resource 'DITL' (9220, "Before the journey") {
    button {274, 384, 294, 474} "Go On";                        // 1
    staticText disabled {14, 20, 34, 474} "Westward to the Brenvale";
    staticText disabled {44, 30, 120, 464}
        "Two thousand miles of prairie, bluff and mountain lie between the river landing and "
        "the green valley of the Brenvale. You will lead one wagon and its family along the trail.";
    staticText disabled {126, 30, 200, 464}
        "First name your party and choose the trade you follow at home. Then spend your money "
        "at the outfitting store: oxen to pull, food, clothing, bullets and spare parts. Last, "
        "choose the month you leave.";
    staticText disabled {210, 30, 262, 464}
        "Watch your people's health, rest when they are worn, and do not spend all your money "
        "before the first fort.";
};

resource 'DITL' (9020, "Party set-up") {
    button {274, 404, 294, 474} "OK";                           // 1
    editText {62, 30, 80, 151} "";                              // 2 the leader
    editText {118, 30, 136, 151} "";                            // 3 to 6 the others, their frames apart
    editText {145, 30, 163, 151} "";
    editText {172, 30, 190, 151} "";
    editText {199, 30, 217, 151} "";
    userItem disabled {62, 182, 238, 350};                      // 7 the frame of the trades
    userItem {70, 194, 234, 340};                               // 8 the trades
    button {246, 182, 266, 350} "About the Trades";             // 9
    staticText disabled {10, 20, 30, 474} "Who travels in your wagon?";
    staticText disabled {38, 30, 56, 170} "The leader:";
    staticText disabled {94, 30, 112, 170} "The others:";
    userItem disabled {44, 382, 88, 454};                       // 13 to 16 the pictures
    userItem disabled {98, 382, 142, 454};
    userItem disabled {152, 382, 196, 454};
    userItem disabled {206, 382, 250, 454};
    staticText disabled {38, 182, 56, 350} "Your trade at home:";
};

resource 'DITL' (9022, "Trades") {
    radioButton {0, 0, 18, 146} "Banker";
    radioButton {20, 0, 38, 146} "Carpenter";
    radioButton {40, 0, 58, 146} "Smith";
    radioButton {60, 0, 78, 146} "Doctor";
    radioButton {80, 0, 98, 146} "Farmer";
    radioButton {100, 0, 118, 146} "Teacher";
    radioButton {120, 0, 138, 146} "Merchant";
    radioButton {140, 0, 158, 146} "Preacher";
};

resource 'DITL' (9019, "No leader") {
    button {180, 212, 200, 282} "OK";                           // 1
    staticText disabled {100, 40, 160, 454}                     // 2
        "Your party needs a leader. Write the leader's name in the first box before you go on.";
};

resource 'DITL' (9021, "About the trades") {
    button {274, 404, 294, 474} "OK";                           // 1
    staticText disabled {10, 20, 28, 474} "The trades of the trail";
    staticText disabled {36, 24, 88, 470}
        "A banker sets out with $1,600.00, a doctor or a teacher with $1,200.00, a carpenter, a "
        "smith or a merchant with $800.00, a farmer or a preacher with only $400.00.";
    staticText disabled {96, 24, 150, 470}
        "A carpenter or a smith can often mend a broken wheel, axle or tongue. A doctor tends "
        "the sick and the hurt. A farmer keeps oxen fit on the long haul.";
    staticText disabled {158, 24, 268, 470}
        "Less money makes a harder journey, and the score honours it: a preacher's points count "
        "three and a half times, a farmer's three, a merchant's two and a half, a carpenter's or "
        "a smith's twice, a teacher's one and a half, a banker's or a doctor's once.";
};

resource 'DITL' (9080, "Month") {
    button {120, 40, 140, 120} "March";                         // 1 to 5 the months
    button {120, 128, 140, 208} "April";
    button {120, 216, 140, 296} "May";
    button {120, 304, 140, 384} "June";
    button {120, 392, 140, 472} "July";
    staticText disabled {40, 40, 60, 474} "In which month will the wagon leave the landing?";
    staticText disabled {160, 40, 260, 474}
        "Leave too early and snow may still lie on the ground, and the nights are cold. Leave too "
        "late and the summer rains fill the rivers, and winter may catch you in the mountains.";
};

// The default names of the others in the party.
resource 'STR#' (3006, "Names") {
    "Abel"; "Clara"; "Eben"; "Hattie"; "Josiah"; "Mercy"; "Ned"; "Orpha"; "Reuben"; "Tilda";
};
