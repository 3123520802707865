// Icon buttons: the button pictures every icon-button item draws.
const kButtonImages = 129;

// Frame 0 the button up, with its shadow; frame 1 pressed into the shadow's place.
resource 'Imag' (kButtonImages, "Icon buttons", purgeable) {
    frame png "Buttons/button-up.png";
    frame png "Buttons/button-down.png";
};
