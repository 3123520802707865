// Trading with the emigrants met on the trail: what the wagon wants, the emigrant's answer and the
// messages of a refused request. The emigrants' portraits are the talk pictures ('Imag' 6080).

resource 'DITL' (6120, "Trade want") {
    button {172, 194, 192, 252} "OK";
    button {172, 124, 192, 182} "Cancel";
    editText {174, 80, 190, 116} "";
    userItem {60, 14, 162, 252};
    staticText disabled {4, 10, 58, 256} "^0";
    staticText disabled {173, 8, 191, 76} "Amount:";
};

// The goods to choose from, in goods order, money last; relative to the want panel's item 4.
resource 'DITL' (6121, "Trade goods") {
    radioButton {0, 0, 18, 112} "Oxen";
    radioButton {26, 0, 44, 112} "Clothing";
    radioButton {52, 0, 70, 112} "Bullets";
    radioButton {78, 0, 96, 112} "Wheels";
    radioButton {0, 124, 18, 236} "Axles";
    radioButton {26, 124, 44, 236} "Tongues";
    radioButton {52, 124, 70, 236} "Food";
    radioButton {78, 124, 96, 236} "Money";
};

// The emigrant, the camp across the foot, the answer, and the buttons under it: 4 declines, 5 accepts.
resource 'DITL' (6310, "Trade offer") {
    userItem {8, 8, 96, 72};
    userItem {106, 0, 199, 262};
    staticText disabled {8, 82, 78, 256} "^0";
    button {80, 100, 100, 170} "No Trade";
    button {80, 184, 100, 254} "Trade";
};

resource 'DITL' (6290, "Trade message") {
    button {164, 186, 184, 252} "OK";
    staticText disabled {20, 20, 150, 244} "^0";
};

// The emigrant's answer: 1 nobody has what is wanted, 2 an offer. ^0 ^1 is the amount and good wanted,
// ^2 ^3 what the emigrant asks in return; money leaves its name and the space before it out.
resource 'STR#' (2051, "Trade answers") {
    "You ask along the road, but no one can spare ^0 ^1.";
    "An emigrant family offers ^0 ^1 for ^2 ^3. Will you trade?";
};
