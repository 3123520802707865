// The game's own font family, 6322: a book face at 12 and 14 points, plain and bold, from the BDF fonts
// under Fonts/ (see ../LICENSES). The trail log needs the bullet (0xA5), the ellipsis (0xC9) and the
// apostrophe (0xD5).

resource 'FOND' (6322, "Brenvale") {
    strike 12, plain, 6312;
    strike 12, bold, 6313;
    strike 14, plain, 6314;
    strike 14, bold, 6315;
};

resource 'NFNT' (6312, "Brenvale 12") {
    bdf = "Fonts/ncenR12.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};

resource 'NFNT' (6313, "Brenvale Bold 12") {
    bdf = "Fonts/ncenB12.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};

resource 'NFNT' (6314, "Brenvale 14") {
    bdf = "Fonts/ncenR14.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};

resource 'NFNT' (6315, "Brenvale Bold 14") {
    bdf = "Fonts/ncenB14.bdf";
    missing = box;
    require = {0xA5, 0xC9, 0xD5};
};
