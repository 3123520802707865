// The store: the outfitting store at the start of a journey and the fort stores, with their notices.

// ^0 the store's name, ^1 the money on hand, ^2 a hint. Rows are 18 pixels apart from 140.
resource 'DITL' (9030, "Store") {
    userItem {8, 8, 120, 168};
    staticText disabled {10, 176, 28, 486} "^0";
    staticText disabled {139, 8, 155, 136} "Oxen (yokes)";
    staticText disabled {157, 8, 173, 136} "Clothing (sets)";
    staticText disabled {175, 8, 191, 136} "Bullets (boxes)";
    staticText disabled {193, 8, 209, 136} "Wagon wheels";
    staticText disabled {211, 8, 227, 136} "Wagon axles";
    staticText disabled {229, 8, 245, 136} "Wagon tongues";
    staticText disabled {247, 8, 263, 136} "Food (pounds)";
    staticText disabled {120, 140, 136, 198} "Price";
    staticText disabled {120, 198, 136, 250} "Wagon";
    staticText disabled {120, 302, 136, 382} "Cost";
    userItem {140, 302, 280, 386};
    staticText disabled {265, 220, 281, 300} "Total";
    button {200, 396, 220, 484} "Buy";
    button {228, 396, 248, 484} "Help";
    editText {141, 259, 154, 296} "";
    editText {159, 259, 172, 296} "";
    editText {177, 259, 190, 296} "";
    editText {195, 259, 208, 296} "";
    editText {213, 259, 226, 296} "";
    editText {231, 259, 244, 296} "";
    editText {249, 259, 262, 296} "";
    userItem {140, 140, 266, 204};
    button {256, 396, 276, 484} "Leave";
    staticText disabled {120, 252, 136, 300} "Buy";
    userItem {140, 212, 266, 248};
    staticText disabled {34, 176, 52, 486} "Money on hand: $^1";
    staticText disabled {58, 176, 118, 486} "^2";
};

resource 'DITL' (9031, "Store help") {
    button {266, 207, 286, 287} "OK";
    staticText disabled {12, 24, 84, 470}
        "Type how many of each good you want into the Buy column. The cost of each line and the total "
        "follow as you type. Press Buy when the list is ready; you need oxen and food to set out.";
    staticText disabled {96, 24, 168, 470}
        "Oxen come 2 to a yoke; up to 4 yokes, each one more pulls the wagon faster. "
        "Clothing keeps the cold off. Bullets come in boxes of 20 for hunting. A spare wheel, axle or "
        "tongue mends a breakdown on the trail.";
    staticText disabled {180, 24, 252, 470}
        "Each person eats up to 3 pounds of food a day. The Wagon column shows the most your wagon "
        "can carry.";
};

resource 'DITL' (9032, "Cannot afford") {
    button {266, 207, 286, 287} "OK";
    staticText disabled {100, 60, 180, 434}
        "You do not have money enough for all of that. Buy less of something, or leave something out.";
};

resource 'DITL' (9033, "Too many") {
    button {266, 207, 286, 287} "OK";
    staticText disabled {100, 60, 180, 434} "Your wagon cannot carry ^0 ^2^1. Buy fewer.";
};

resource 'DITL' (9034, "Too many oxen") {
    button {266, 207, 286, 287} "OK";
    staticText disabled {100, 60, 180, 434}
        "No wagon can use ^0 ^2^1. A wagon is hitched to 20 yokes at the most.";
};

resource 'DITL' (9035, "Oxen and food") {
    button {266, 207, 286, 287} "OK";
    staticText disabled {100, 60, 180, 434}
        "A wagon goes nowhere without oxen to pull it, and no family crosses the wild country "
        "without food. Buy at least 1 yoke of oxen and some food before you set out.";
};

resource 'Imag' (9030, "Store", purgeable) {
    frame svg "Art/Store/store.svg" ordered;
};
