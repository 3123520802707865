// The game menu's introduction: three picture pages with Next, Done and Previous.

resource 'DLOG' (2050, "Introduction") {
    bounds = {0, 0, 302, 420};
    visible = false;
    items = 2050;
    title = "";
};

resource 'DITL' (2050, "Introduction") {
    button {272, 310, 292, 400} "Next";
    button {272, 165, 292, 255} "Done";
    button {272, 20, 292, 110} "Previous";
    userItem disabled {268, 306, 296, 404};
    userItem disabled {6, 10, 262, 410};
};

// The pages, drawn 6 pixels down and 10 right of the dialog's corner.
resource 'PICT' (2050, "The journey") { image = svg "Art/Intro/journey.svg" threshold; };
resource 'PICT' (2051, "The travel screen") { image = svg "Art/Intro/travel.svg" threshold; };
resource 'PICT' (2052, "How to win") { image = svg "Art/Intro/win.svg" threshold; };
