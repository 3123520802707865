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
// entry 10 the title every configuration file carries.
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
    "The configuration file was made by a newer version of The Brenvale and cannot be used.";  // 11
    "The configuration file is damaged or is not a Brenvale configuration file.";              // 12
    "Only the local configuration is available; the game goes on with it.";                     // 13
    "";                                                             // 14
    "";                                                             // 15
    "";                                                             // 16
    "The disk is full. Make some room on it, then click OK to try again.";                      // 17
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
