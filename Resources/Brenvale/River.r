// River crossings: the river panel, its refusals and information, the crossing scene and its results.

resource 'DITL' (8070, "River") {
    button {104, 16, 124, 246} "Ford the River";
    button {130, 16, 150, 246} "Caulk the Wagon and Float It";
    button {156, 16, 176, 246} "Take the Ferry for $5.00";
    button {182, 16, 202, 246} "Hire a Guide for 3 Sets of Clothing";
    button {224, 16, 244, 246} "Ask About the Crossing";
    staticText disabled {14, 12, 32, 250} "A river lies across the trail.";
    staticText disabled {40, 12, 96, 250} "It is ^0 feet across and ^1 feet deep at the middle. How will you cross?";
};

resource 'DITL' (8071, "Too shallow") {
    button {264, 66, 284, 196} "Back to the River";
    staticText disabled {24, 16, 200, 246} "The river is too shallow to float the wagon here. It would only drag and stick on the bottom.";
};

resource 'DITL' (8072, "No ferry needed") {
    button {264, 66, 284, 196} "Back to the River";
    staticText disabled {24, 16, 200, 246} "The ferryman laughs at you. The water is low enough to ford, and he will not take a wagon across for nothing.";
};

resource 'DITL' (8073, "No ferry money") {
    button {264, 66, 284, 196} "Back to the River";
    staticText disabled {24, 16, 200, 246} "The ferry costs $5.00, and you have not got it.";
};

resource 'DITL' (8074, "No clothes") {
    button {264, 66, 284, 196} "Back to the River";
    staticText disabled {24, 16, 200, 246} "The guide asks 3 sets of clothing to float your wagon across, and you have not got them to spare.";
};

resource 'DITL' (8075, "River information") {
    button {264, 66, 284, 196} "Back to the River";
    staticText disabled {28, 10, 146, 252} "Fording: drive the oxen across. It is safe in shallow water; at two and a half feet the river reaches the wagon bed, and deeper it swamps the wagon. Floating: caulk the wagon and float it over. It needs more than a foot of water.";
    staticText disabled {150, 10, 196, 252} "Ferry: the ferryman takes the wagon over on his flatboat for $5.00.";
    staticText disabled {200, 10, 256, 252} "Guide: at the Coldwater a man who knows the river floats your wagon across for 3 sets of clothing.";
    staticText disabled {8, 10, 24, 252} "About the crossing";
};

resource 'DITL' (5310, "Crossing") {
    userItem {0, 0, 155, 262};
};

// The crossing's text result is the notice, 'DITL' 6320 (Commands.r), with the far bank reached under
// its words.
resource 'Imag' (6320, "Far bank", purgeable) {
    frame svg "Art/River/result.svg" ordered;
};

resource 'DITL' (6330, "Crossing losses") {
    button {168, 190, 188, 252} "Go On";
    staticText disabled {6, 10, 24, 252} "^0";                         // 3021 #9 or #10
    userItem {32, 12, 196, 186};
};

resource 'DITL' (6360, "Crossing wait") {
    staticText disabled {20, 16, 56, 246} "Waiting for every wagon to choose";
    userItem {72, 40, 92, 100};
    userItem {112, 40, 132, 100};
    staticText disabled {72, 110, 92, 246} "have chosen";
    staticText disabled {112, 110, 132, 246} "still choosing";
};

resource 'STR#' (3021, "Crossing") {
    "You crossed the river safely.";
    "The current pushed the wagon off the ford. It took hard work to get it back, but nothing was lost.";
    "The water ran over the wagon bed. Some goods got wet, but you dried them on the far bank.";
    "Crossing the river…";
    "Nothing was lost.";
    "Everyone came through safe.";
    "Lost:";
    " drowned";
    "The crossing went badly.";                      // 9, the losses panel's heading when the river took something
    "A close call at the crossing.";                 // 10, and when the upset cost nothing
};

// The crossing scene, drawn in the window's coordinates: the scene's corner is at h 64, v 9. Sprites that
// draw in copy mode over the backdrop stand on 8-pixel steps from that corner, so that the picture they carry
// meets the backdrop's. Flag 1 marks the upset, 9 the wagon's arrival, which ends every sprite still waiting.
resource 'Imag' (5310, "Crossing", purgeable) {
    frame svg "Art/River/backdrop.svg" ordered;                       // 0 the river, its banks and the bend
    frame svg "Art/River/ripples.svg" id "ripple-1" ordered;          // 1, 2 the ford's water moving (masked)
    frame svg "Art/River/ripples.svg" id "ripple-2" ordered;
    frame svg "Art/River/waver.svg" id "arm-down" ordered;            // 3 a man on the far bank
    frame svg "Art/River/splash.svg" id "splash-big";                 // 4, 5 spray, drawn white over
    frame svg "Art/River/splash.svg" id "splash-small";
    frame svg "Art/River/goods.svg" id "barrel" ordered;              // 6 goods in the water
    frame svg "Art/River/float.svg" ordered;                          // 7 the wagon floated (masked)
    frame svg "Art/River/goods.svg" id "crate" ordered;               // 8
    frame svg "Art/River/ferry.svg" ordered;                          // 9 the wagon on the ferry (masked)
    frame svg "Art/River/float-upset.svg" ordered;                    // 10 the floated wagon upset
    frame svg "Art/River/ferry-upset.svg" ordered;                    // 11 the ferry tipping
    frame svg "Art/River/ford.svg" ordered;                           // 12 the wagon fording (masked)
    frame svg "Art/River/ford-swamped.svg" ordered;                   // 13 the fording wagon swamped
    frame svg "Art/River/goods.svg" id "sack" ordered;                // 14
    frame svg "Art/River/goods.svg" id "hat" ordered;                 // 15
    frame svg "Art/River/waver.svg" id "arm-up" ordered;              // 16
    frame svg "Art/River/goods.svg" id "sinking" ordered;             // 17 the sack going under
};

resource 'Scpt' (5310, "Crossing") {
    // 0: the backdrop, rearmost, until the wagon is across.
    script { glideTo 0, 64, 9; frame 0; show; waitFlag 9; end; };
    // 1: a safe crossing: a man on the far bank waves the wagon over.
    script {
        glideTo 0, 288, 49; frame 3; show;
        label wave; wait 8; frame 16; wait 8; frame 3; loop 5, wave;
        waitFlag 9; end;
    };
    // 2: every crossing: the water at the ford, in front of the wagon; the scene riffles it at the current's
    // pace and takes it away when the wagon is across.
    script {
        glideTo 0, 96, 105; frame 1; show;
        label ripple; callSprite 0; wait 1; loop 0, ripple;
    };
    // 3 to 6: an upset: spray drawn in ink over the white water, then the goods the current carries off
    // downstream, to the lower right.
    script {
        waitFlag 1; mode 1; glideTo 0, 192, 89; frame 4; show;
        wait 6; frame 5; wait 6; frame 4; wait 6; frame 5; wait 6; hide; end;
    };
    script {
        waitFlag 1; wait 4; glideTo 0, 278, 129; frame 6; show;
        glideBy 30, 4, 26; wait 2; hide; end;
    };
    script {
        waitFlag 1; wait 10; glideTo 0, 286, 149; frame 8; show;
        glideBy 26, 0, 26; wait 2; hide; end;
    };
    script {
        waitFlag 1; wait 16; glideTo 0, 278, 141; frame 14; show;
        glideBy 22, 6, 24; frame 17; wait 6; hide; end;
    };
    // 7 to 9: the wagon's safe crossing. Floated: from the near bank's edge out over the current, stopping
    // in open water with the man leading it still clear of the far bank's shadow (the result shows it
    // landed). By ferry: from one bank's landing to the other's, across the open middle of the river, the
    // ferryman's pole kept short of the far bank's trees.
    // Forded: along the near bank's track into the ford, halting at the water's edge with the oxen in and
    // the edge between the wheels, through the water to the wheels' hubs, and up the far bank's landing,
    // stopping with its edge between the wheels again.
    script {
        glideTo 0, 120, 78; frame 7; show;
        glideTo 60, 174, 78; wait 12; setFlag 9; end;
    };
    script {
        glideTo 0, 122, 59; frame 9; show;
        glideTo 60, 208, 59; wait 12; setFlag 9; end;
    };
    script {
        glideTo 0, 8, 76; frame 12; show;
        glideTo 20, 92, 76; wait 10; glideTo 26, 178, 76; glideTo 28, 280, 76; wait 12; setFlag 9; end;
    };
    // 10 to 12: the same ways upset midstream, righted, and brought over.
    script {
        glideTo 0, 120, 78; frame 7; show;
        glideTo 28, 162, 78; setFlag 1; mode 0; frame 10; glideTo 0, 160, 73; wait 40;
        mode -1; frame 7; glideTo 0, 162, 78; setFlag 2;
        glideTo 30, 174, 78; wait 12; setFlag 9; end;
    };
    script {
        glideTo 0, 122, 59; frame 9; show;
        glideTo 30, 164, 59; setFlag 1; mode 0; frame 11; glideTo 0, 160, 49; wait 40;
        mode -1; frame 9; glideTo 0, 164, 59; setFlag 2;
        glideTo 30, 208, 59; wait 12; setFlag 9; end;
    };
    script {
        glideTo 0, 8, 76; frame 12; show;
        glideTo 20, 92, 76; wait 10; glideTo 24, 176, 76; setFlag 1; mode 0; frame 13; glideTo 0, 176, 65; wait 40;
        mode -1; frame 12; glideTo 0, 176, 76; setFlag 2;
        glideTo 28, 280, 76; wait 12; setFlag 9; end;
    };
};
