// The toolbox's fonts. Each family record lists its strikes; each strike comes from a BDF bitmap font
// under Fonts/ (see ../LICENSES), mapped to Mac Roman, with a missing-character box and any glyph the
// source lacks drawn here.

// Family 0, the system font: menus, dialogs, buttons and window titles. A bold sans serif at 12 points,
// with the menu check mark at 0x12.
resource 'FOND' (0, "System") {
    strike 12, plain, 12;
};

resource 'NFNT' (12, "System 12") {
    bdf = "Fonts/helvB12.bdf";
    missing = box;
    require = {0x12, 0xA5, 0xC9, 0xD5};
    glyph 0x12 advance 12 left 0 top 8 rows {
        ".........##";
        "........##.";
        ".......##..";
        "......##...";
        "##...##....";
        ".##.##.....";
        "..###......";
        "...#.......";
    };
};

// Family 3, the application font (family 1 resolves to it): a plain sans serif at 9 and 12 points.
resource 'FOND' (3, "Sans") {
    strike 9, plain, 393;
    strike 12, plain, 396;
};

resource 'NFNT' (393, "Sans 9") {
    bdf = "Fonts/helvR10.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};

resource 'NFNT' (396, "Sans 12") {
    bdf = "Fonts/helvR12.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};

// Family 20: a serif at 14 points, plain and bold (the icon buttons' titles).
resource 'FOND' (20, "Serif") {
    strike 14, plain, 2574;
    strike 14, bold, 2575;
};

resource 'NFNT' (2574, "Serif 14") {
    bdf = "Fonts/timR14.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};

resource 'NFNT' (2575, "Serif Bold 14") {
    bdf = "Fonts/timB14.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};
