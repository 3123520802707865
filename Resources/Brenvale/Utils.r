// The general stop alert, the captain's title, the icon buttons' pictures and the sound effects.

// The stop alert every message of the game is shown in: ^0 is the text SetAlertText gives it.
resource 'ALRT' (2003, "Message") {
    bounds = {0, 0, 140, 380};
    items = 2003;
    defaultItem = 1;
    beep = 1;
};

resource 'DITL' (2003, "Message") {
    button {106, 298, 126, 368} "OK";
    staticText disabled {12, 74, 96, 368} "^0";
};

// Entry 10 is put before the captain's wagon name; the first nine belong to other screens.
resource 'STR#' (3018, "Wagon titles") {
    ""; ""; ""; ""; ""; ""; ""; ""; "";
    "Captain ";
};

// The icon buttons' pictures: the button up, with its shadow, and pressed into the shadow's place.
resource 'CDEF' (10, "Icon button") {
    buttonUp = png "Buttons/button-up.png";
    buttonDown = png "Buttons/button-down.png";
};

// The sound effects, synthesized by Sounds/make-sounds.py.
resource 'snd ' (9001, "Mourning") { wav = "Sounds/mourning.wav"; };
resource 'snd ' (9002, "Shot") { wav = "Sounds/shot.wav"; };
resource 'snd ' (9003, "Bullet arrives") { wav = "Sounds/thud.wav"; };
resource 'snd ' (9004, "No shot") { wav = "Sounds/click.wav"; };
resource 'snd ' (9006, "Rock") { wav = "Sounds/crash.wav"; };
resource 'snd ' (9007, "Opening tune") { wav = "Sounds/tune.wav"; };
