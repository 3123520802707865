// The configuration file's template and messages, the management menu's texts, and the management dialogs.

const kConfigStrings = 3000;

// The image of a new configuration file. The title must equal entry 10 of 'STR#' 3000.
resource 'CONF' (1000, "Default configuration") {
    name = "The Brenvale Configuration";
    speed = 4;
    huntTime = 2;
    legends0 = {
        capacity = 10;
        entry "Ada Merriweather", 6800;
        entry "Tobias Quill", 5400;
        entry "Hester Lamb", 4100;
        entry "Silas Crane", 3300;
        entry "Prudence Hale", 2500;
        entry "Amos Thorne", 1800;
        entry "Martha Reed", 1200;
        entry "Jonas Pike", 800;
        entry "Lydia Vance", 500;
        entry "Caleb Ward", 200;
    };
    legends1 = {
        capacity = 10;
        entry "The Merriweather Train", 24000;
        entry "The Quill Company", 18500;
        entry "The Crane Party", 12000;
        entry "The Hale Wagons", 7600;
        entry "The Thorne Outfit", 3900;
    };
};

// The game's own messages and names. Entry 5 is the configuration file's name in the data folder and
// entry 10 the title every configuration file carries; in entries 11, 12 and 14 ^0 is the file's place on the disk.
resource 'STR#' (kConfigStrings, "Messages") {
    "";                                                             // 1
    "Leave this journey and return to the title screen?";           // 2
    "Leave this journey and quit The Brenvale?";                    // 3
    "No one has entered the legends yet.";                          // 4
    "Brenvale Configuration";                                       // 5
    "";                                                             // 6
    "";                                                             // 7
    "";                                                             // 8
    "";                                                             // 9
    "The Brenvale Configuration";                                   // 10
    "The configuration file at ^0 was made by a newer version of The Brenvale and cannot be used.";  // 11
    "The configuration file at ^0 is damaged or is not a Brenvale configuration file.";        // 12
    "Only the local configuration is available; the game goes on with it.";                     // 13
    "The configuration file cannot be read: The Brenvale has no leave to open it. It lies at ^0. Grant that leave, then start the game again.";  // 14
    "";                                                             // 15
    "";                                                             // 16
    "The disk is full. Make some room on it, then click Try Again. Cancel gives up this write and keeps what was stored before.";  // 17
    "A Brave Traveller";                                            // 18
    "A Brave Company";                                              // 19
    "'s train";                                                     // 20
    "'s train";                                                     // 21
    "";                                                             // 22
    "The shared configuration is not available on this machine. Store the setting anyway?";     // 23
    "";                                                             // 24
    "Credits";                                                      // 25
    "About This Machine";                                           // 26
};

// Wrong and empty passwords.
resource 'STR#' (3003, "Password messages") {
    "That password is not right.";
    "The new password cannot be empty.";
};

// The management menu's changing texts: the lock item while locked and while unlocked, then the network
// item.
resource 'STR#' (1004, "Management menu") {
    "Unlock Management…";
    "Lock Management";
    "";
    "Configuration Mode…";
};

// What the management area is; item 2 draws the default button's outline.
resource 'DLOG' (2040, "About management") {
    bounds = {0, 0, 150, 360};
    visible = false;
    items = 2040;
    title = "";
};

resource 'DITL' (2040) {
    button {116, 280, 136, 346} "OK";
    userItem disabled {112, 276, 140, 350};
    staticText disabled {12, 14, 104, 346} "The management area holds the legends, the travel speed and hunting time, the configuration mode and the password. Open it with the management password; lock it again when you are done.";
};

// The password dialog: item 5 is the masked field, items 6 and 7 the hint's label and the hint.
resource 'DLOG' (2041, "Management password") {
    bounds = {0, 0, 170, 340};
    visible = false;
    items = 2041;
    title = "";
};

resource 'DITL' (2041) {
    button {136, 254, 156, 320} "OK";
    button {136, 170, 156, 236} "Cancel";
    userItem disabled {132, 250, 160, 324};
    staticText disabled {14, 14, 32, 320} "Type the management password:";
    editText {40, 16, 56, 200} "";
    staticText disabled {70, 14, 86, 320} "Hint:";
    staticText disabled {88, 14, 126, 320} "";
};

// Changing the password: items 6 and 7 are the masked old and new passwords, item 8 the hint.
resource 'DLOG' (2044, "Change password") {
    bounds = {0, 0, 220, 360};
    visible = false;
    items = 2044;
    title = "";
};

resource 'DITL' (2044) {
    button {186, 274, 206, 340} "OK";
    button {186, 190, 206, 256} "Cancel";
    staticText disabled {12, 14, 30, 346} "Change the management password";
    staticText disabled {42, 14, 58, 124} "Old password:";
    staticText disabled {70, 14, 86, 124} "New password:";
    editText {42, 130, 58, 250} "";
    editText {70, 130, 86, 250} "";
    editText {118, 16, 166, 344} "";
    staticText disabled {98, 14, 114, 346} "Hint (up to three lines):";
};

// The legends dialog: item 4 is the list's place, item 6 restores the default table.
resource 'DLOG' (2042, "Legends") {
    bounds = {0, 0, 250, 340};
    visible = false;
    items = 2042;
    title = "";
};

resource 'DITL' (2042) {
    button {216, 14, 236, 94} "Delete";
    button {216, 254, 236, 326} "Done";
    userItem disabled {212, 250, 240, 330};
    userItem {34, 14, 200, 326};
    staticText disabled {10, 14, 28, 326} "Legends of single-wagon journeys";
    button {216, 110, 236, 236} "Restore Defaults";
};

// Restoring the default legends: item 2 restores.
resource 'ALRT' (2045, "Restore legends") {
    bounds = {0, 0, 120, 340};
    items = 2045;
    defaultItem = 1;
    beep = 1;
};

resource 'DITL' (2045) {
    button {86, 254, 106, 326} "Cancel";
    button {86, 150, 106, 236} "Restore";
    staticText disabled {12, 74, 76, 326} "Replace the legends of single-wagon journeys with the default table? This cannot be undone.";
};

// Travel speed and hunting time; the program draws the radio buttons' frame, the label and the pop-up box.
resource 'DLOG' (2047, "Time settings") {
    bounds = {0, 0, 170, 300};
    visible = false;
    items = 2047;
    title = "";
};

resource 'DITL' (2047) {
    button {136, 216, 156, 284} "OK";
    button {104, 216, 124, 284} "Cancel";
    radioButton {45, 50, 61, 168} "Fast";
    radioButton {65, 50, 81, 168} "Steady";
    radioButton {85, 50, 101, 168} "Slow";
    staticText disabled {12, 13, 30, 284} "Days of the journey pass:";
};

resource 'STR#' (2048, "Hunting times") {
    "Hunting time:";
    "20 seconds";
    "30 seconds";
    "45 seconds";
    "1 minute";
    "90 seconds";
    "2 minutes";
};

// Item k is hunting time k.
resource 'MENU' (52, "Hunting time") {
    title = "Hunting time";
    item "20 seconds";
    item "30 seconds";
    item "45 seconds";
    item "1 minute";
    item "90 seconds";
    item "2 minutes";
};

// The configuration mode; item 3 draws the default button's outline.
resource 'DLOG' (2043, "Network settings") {
    bounds = {0, 0, 160, 320};
    visible = false;
    items = 2043;
    title = "";
};

resource 'DITL' (2043) {
    button {126, 236, 146, 304} "OK";
    button {126, 152, 146, 220} "Cancel";
    userItem disabled {122, 232, 150, 308};
    radioButton {40, 20, 56, 300} "This machine only";
    radioButton {60, 20, 76, 300} "Shared over the network";
    radioButton {80, 20, 96, 300} "Shared through a server";
    staticText disabled {12, 14, 30, 306} "Where the configuration is kept:";
};

// Confirms the network mode; ^0 is the question.
resource 'ALRT' (2005, "Network confirmation") {
    bounds = {0, 0, 120, 340};
    items = 2005;
    defaultItem = 2;
    beep = 1;
};

resource 'DITL' (2005) {
    button {86, 254, 106, 326} "Store";
    button {86, 170, 106, 236} "Cancel";
    staticText disabled {12, 74, 76, 326} "^0";
};
