// The trail-log panel: eight lines of the log and the scroll bar beside them.

resource 'DITL' (1600, "Trail log") {
    userItem {0, 0, 102, 246};
    control {0, 246, 102, 262} 1600;
};

resource 'CNTL' (1600, "Trail log scroll bar") {
    bounds = {0, 246, 102, 262};
    value = 0;
    visible = true;
    max = 0;
    min = 0;
    procID = 16;
    refCon = 0;
    title = "";
};
