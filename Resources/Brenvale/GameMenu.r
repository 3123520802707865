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

// The pages, drawn 6 pixels down and 10 right of the dialog's corner: each a drawing with its words set
// over it in the game's own face, clear of the drawing.
resource 'PICT' (2050, "The journey") {
    image = svg "Art/Intro/journey.svg" threshold;
    style 6322, 14, 1;
    text {26, 153} "The Journey";
    style 6322, 12, 0;
    text {52, 14} "It is the year 1848. Your family";
    text {67, 14} "leaves Harrow Landing with one";
    text {82, 14} "wagon, bound for the green valley of";
    text {97, 14} "the Brenvale, two thousand miles";
    text {112, 14} "west.";
    text {134, 14} "First name your party and choose a";
    text {149, 14} "trade. Then buy oxen, food, clothing,";
    text {164, 14} "bullets and spare parts at the";
    text {179, 14} "outfitter’s, and pick your month.";
    text {201, 14} "On the trail you ford rivers, hunt,";
    text {216, 14} "trade, talk with folk and buy at forts,";
    text {231, 14} "until the last hard miles are behind.";
    style 6322, 12, 1;
    text {200, 246} "West to the Brenvale";
};
resource 'PICT' (2051, "The travel screen") {
    image = svg "Art/Intro/travel.svg" threshold;
    style 6322, 14, 1;
    text {26, 131} "The Travel Screen";
    style 6322, 12, 0;
    text {70, 71} "the scene";
    text {110, 160} "status";
    text {58, 234} "The scene shows your";
    text {73, 234} "wagon on the trail, or the";
    text {88, 234} "place you reach.";
    text {110, 234} "The status column at the";
    text {125, 234} "right keeps the date,";
    text {140, 234} "weather, health and food.";
    text {182, 16} "The trail log beneath the scene writes down each day’s news.";
    text {200, 16} "While the wagons roll, the days go by on their own. Press the";
    text {215, 16} "buttons at either side for a time-out: then change the pace or";
    text {230, 16} "rations, look at the map, hunt, trade, talk, or buy at a fort.";
};
resource 'PICT' (2052, "How to win") {
    image = svg "Art/Intro/win.svg" threshold;
    style 6322, 14, 1;
    text {26, 158} "How to Win";
    style 6322, 12, 0;
    text {54, 16} "Bring your party into the Brenvale alive and in good health.";
    text {69, 16} "Your score counts the people who arrive and how well they are,";
    text {84, 16} "and the goods and money still in the wagon. A harder trade to";
    text {99, 16} "start from makes every point worth more. The best scores are";
    text {114, 16} "written into the legends.";
    text {152, 34} "Buy food enough, and keep spare parts in the wagon.";
    text {172, 34} "Rest when health runs poor; slow the pace on hard ground.";
    text {192, 34} "Look hard at a river before you cross it.";
    text {212, 34} "Snow comes with the winter months: do not start late.";
    style 6322, 14, 1;
    text {242, 104} "Good fortune on the trail.";
};
