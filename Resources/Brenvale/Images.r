// Small pictures and scripts in an id range no screen uses, so the game's tests can check the compiled
// resource file against the decoder and the script interpreter.
const kTestImages = 32000;

resource 'Imag' (kTestImages, "Test frames", purgeable) {
    // A wagon 12 pixels wide, away from the origin: its bounds are its offset from a sprite's origin.
    frame {2, 3, 6, 15} rows {
        "....######..";
        "...#......#.";
        "############";
        ".##......##.";
    };
    empty;
    // A row with a pad byte: 20 pixels in 4 bytes.
    frame rowBytes 4 rows {
        "##..................";
        "#.#.#.#.#.#.#.#.#..#";
    };
};

resource 'Scpt' (kTestImages, "Test scripts", purgeable) {
    script { show; frame 2; glideBy 2, 10, 0; wait 2; callWorld 7; end; };
    script { label top; nextFrame; wait 1; loop 0, top; };
};
