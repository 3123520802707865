// The trail log's templates. ^0 to ^7 are filled by the log's formatter; entries a record never reaches
// stay empty so that the numbering of the others holds.

resource 'STR#' (1500, "Log words") {
    "a member of ^0’s party";        // someone of another wagon
    "Your party";                     // this player's wagon
    "the party of ";
    "";
    " and";                           // after the last comma of a goods list
    "1 ";                             // one of something
    " ";                              // between a number and its goods word
    ", ";                             // between goods
    "off";
    "on";
    "Your wagon travels alone";
    "The train";
};

resource 'STR#' (1501, "Train news") {
    "A gale on the heights holds up the train";          // 0, in the mountains: a day lost, any sky
    "A thunderstorm breaks over the train";              // 1, the rain of a thunderstorm
    "The train loses the trail";                         // 2, days lost
    "The train takes a wrong turn and must go back";     // 3, days lost
    "A rough trail wears the party down";                // 4, the party's health suffers
    "A rough stretch of trail holds up the train";       // 5, days lost
    "Thick fog";
    "A blizzard stops the train";                        // 7, a day lost in deep snow
    "A cloudburst stops the train";                      // 8, a day lost in hard rain
    "Good water is hard to find on this stretch";        // 9, no harm done; said under any sky
    "The only water is brackish and the party suffers";  // 10, rain or no rain
    "The water is foul and the party sickens";           // 11, the worse
    "Old snow lies deep on the trail and holds up the train"; // 12, days lost; it lies on warm days too
    "Nothing unusual happens";
    "Nothing unusual happens";
    "Nothing unusual happens";
    "Nothing unusual happens";
    "Nothing unusual happens";
    "Nothing unusual happens";
    "Nothing unusual happens";
};

resource 'STR#' (1502, "Wagon news") {
    "You forage and find some food";                     // 20, when the food is gone
    "Trouble with your wagon costs you time";            // 21, alone or in a train
    "One of your oxen falls sick; a farmer saves it";    // 22
    "One of your oxen wanders off";                      // 23, an ox lost
    "One of your oxen has died";                         // 24, an ox lost
    "You find wild berries";                             // 25
    "^0 has a broken arm";                               // 26
    "^0 has a broken leg";                               // 27
    "^0 is lost; the train stops to search";             // 28
    "^0 was bitten by a snake";                          // 29
    "A wagon ^2 gives trouble, but it is put right";     // 30, mended alone or no harm done
    "A wagon ^2 breaks; the smith mends it";             // 31
    "A wagon ^2 breaks; the carpenter mends it";         // 32
    "A wagon ^2 breaks; you fit a spare";                // 33
    "A wagon ^2 breaks and you have no spare";           // 34, the wagon stands
    "You have no oxen left to pull the wagon";           // 35
    "^0 is well again";                                  // 36
    "^0 has a fever";                                    // 37, the party panel's words: Fever
    "^0 has the flux";                                   // 38, Flux
    "^0 has cholera";                                    // 39, Cholera
    "^0 has the measles";                                // 40, Measles
    "^0 has typhoid";                                    // 41, Typhoid
    "^0 has the chills";                                 // 42, Chills
    "Rations changed to ^5";                             // 43
    "^6 is gone from the train";                         // 44
    "The train arrives at ^5";                           // 45
    "You arrive at ^5";                                  // 45, a one-wagon train
    "Wagon ^5 has joined";                               // 47
    "^6 joins the train, which now has ^5 places";       // 48
    "^6 is now the captain";                             // 49
    "^6 has left; ^5 wagons remain";                     // 50
    "^6 is waiting for the train";                       // 51
    "With a doctor’s care, ^0 pulls through";            // 52, the doctor may be the one saved
    "The river drowned ^7 of ^6 party";                  // 53, ^5 the plural's ending, unused
    "^0 has died of illness or injury";                  // 54, when the log no longer tells which
    "^0 has died of snakebite";                          // 55
    "^0 has died of the flux";                           // 56
    "^0 has died of cholera";                            // 57
    "^0 has died of the measles";                        // 58
    "^0 has died of typhoid";                            // 59
    "";
    "The journey resumes";                               // 61
    "The train resumes its journey";                     // 62
    "^0 has died of a fever";                            // 54 after 37
    "^0 has died of the chills";                         // 54 after 42
    "^0 has died of a broken arm gone bad";              // 54 after 26
    "^0 has died of a broken leg gone bad";              // 54 after 27
    "^0 has drowned in the river";                       // 46
};

resource 'STR#' (1522, "Wagon news of others") {
    "";
    "^6 has trouble and holds up the train";             // 21
    "^6 has a sick ox; a farmer saves it";               // 22
    "^6 has lost a stray ox";                            // 23
    "^6 has lost an ox";                                 // 24
    "";
    "";
    "";
    "";
    "";
    "^6 has trouble with a wagon ^2, but it is put right"; // 30
    "^6 breaks a wagon ^2; the smith mends it";          // 31
    "^6 breaks a wagon ^2; the carpenter mends it";      // 32
    "^6 breaks a wagon ^2 and fits a spare";             // 33
    "^6 breaks a wagon ^2 and has no spare";             // 34
    "^6 has no oxen left to pull the wagon";             // 35
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "Your party is gone";                                // 44, yours; also the crossing's losses
    "";
    "";
    "^6 has joined";                                     // 47
    "A wagon joins the train, which now has ^5 places";  // 48
    "";
    "A wagon has left; ^5 wagons remain";                // 50
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "";
    "The journey resumes from a saved game";             // 60
};

resource 'STR#' (1503, "Your goods") {
    "You find an abandoned wagon and take ^2";           // 63, what the wagon had room for
    "A thief stole ^2";                                  // 64
    "An accident! You lost ^2";                          // 65
    "The river took ^2";                                 // 66
    "You bought ^2";                                     // 67
    "You set out with ^2";                               // 68
    "You received ^2";                                   // 69
};

resource 'STR#' (1523, "Goods of others") {
    "^6 found an abandoned wagon";                       // 63
    "^6 was robbed";                                     // 64
    "^6 had an accident";                                // 65
    "^6 crossed the river";                              // 66
    "^6 went shopping";                                  // 67
    "^6 set out";                                        // 68
    "^6 received goods";                                 // 69
};

resource 'STR#' (1504, "Your messages") {
    "You said to ^5 wagons: “^1”";
    "You said: “^1”";
    "You said to ^5: “^1”";
};

resource 'STR#' (1524, "Messages of others") {
    "^6 said to ^5 wagons: “^1”";
    "^6 said: “^1”";
    "^6 said to you: “^1”";
};

resource 'STR#' (1505, "Trades offered to you") {
    "Your offer of ^2 expired";                          // 70
    "You want ^2";                                       // 71
    "You traded with ^6: ^2 for ^4";                     // 72
    "^6 offers you ^2";                                  // 73
    "^6 asks you for ^2";                                // 74
    "^6 accepted your offer of ^2";                      // 75
    "You could not give ^4 for ^2";                      // 76
    "^6 turned down ^2";                                 // 77
    "No room for ^2, so no trade for ^4";                // 78
    "^6 withdrew the offer of ^2 for ^4";                // 79
    "^0 and ^3 traded";                                  // 72 seen by a third wagon
    "^6 gave you ^2";                                    // 81
    "^6 took ^2";                                        // 82
    "^6 cannot pay ^2";                                  // 83
    "^6 has no room for ^2";                             // 84
};

resource 'STR#' (1525, "Trades you offered") {
    "An offer of ^2 expired";                            // 70
    "^6 wants ^2";                                       // 71
    "You traded with ^6: ^2 for ^4";                     // 72
    "You offered ^6 ^2";                                 // 73
    "You asked ^6 for ^2";                               // 74
    "You accepted the offer of ^2 from ^6";              // 75
    "You traded ^2 to ^6 for ^4";                        // 76
    "You turned down ^2";                                // 77
    "^6 declined ^2 for ^4";                             // 78
    "You traded ^2 for ^4";                              // 79
    "^6 traded ^2 for ^4";                               // 80
    "You gave ^6 ^2";                                    // 81
    "^6 gave you ^2";                                    // 82
    "You cannot pay ^2";                                 // 83
    "You have no room for ^2";                           // 84
};

resource 'STR#' (1506, "Requests") {
    "^6 asks the train to stop";                         // 85
    "^6 asks to rest";                                   // 86
    "^6 asks to go on";                                  // 87
    "^6 votes ^5";                                       // 88
    "^6 asks for a ^5 pace";                             // 89
    "^6 wants to go hunting";                            // 90
    "^6 wants to trade";                                 // 91
    "^6 asks ^5^6 to wait";                              // 92
    "^6 turned talking ^5";                              // 93
    "^6 asks for a vote";                                // 94
    "^6 has a request";                                  // 95
};

resource 'STR#' (1526, "Request answers") {
    "";
    "";
    "";
    "^6 is ready";                                       // 88 yes
    "^6 is not ready";                                   // 88 no
};

resource 'STR#' (1507, "Decisions") {
    "You hunted and brought back ^5";                    // 105
    "The captain decided to ";                           // 106
    "The train voted to ";                               // 107
    "The train decided to ";                             // 108
    "You decided to ";                                   // 109
    "The journey halts: ^6 ";                            // 110, ^6 the wagon that stops it
    "stop";                                              // action 1
    "continue on the trail";                             // action 2
    "take the trail to ";                                // action 66
    "You chose to ^5";                                   // action 130
    "ford the river";                                    // method 1
    "caulk the wagon and float it across";               // method 2
    "take the ferry";                                    // method 3
    "hire a guide";                                      // method 4
    "go hunting";                                        // action 3
    "rest for a day";                                    // action 4
    "rest for ^5 days";                                  // action 4
    "set the pace to ^5";                                // action 5
    "wait";                                              // action 10
    "trade";                                             // action 6
    "wait for ^6";                                       // action 7
    "turn talking ^5";                                   // action 8
    "let ^6 speak";                                      // action 9
    "^7 of ^5 wagons have arrived";                      // 111
    "Your wagon has arrived";                            // 111, one wagon
    "end the journey";                                   // action 17
    "pay the toll and take the road along the bank";     // action 66, the last choice's first way
    "build a raft and run the river";                    // action 66, the last choice's second way
};

resource 'STR#' (3019, "Why another wagon cannot go on") {
    "has no oxen";
    "has a broken wheel";
    "has a broken axle";
    "has a broken wagon tongue";
    "is out hunting";
    "is in a store";
    "cannot go on";
};
