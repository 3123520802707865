// Talking at landmarks: the three things the people of a place say, each with its speaker's portrait, and
// in a train of several wagons the choice to ask for the right to talk or to send the other wagons a line.
#pragma once

#include "Game/Panels.h"

#include "MacToolbox/Lists.h"
#include "MacToolbox/MacTypes.h"

#include <array>

// The talk panels, and the texts of talking and trading.
constexpr Int kTalkDITL = 6080;
constexpr Int kChoiceDITL = 6070;
constexpr Int kToDITL = 6090;
constexpr Int kSayDITL = 6100;
constexpr Int kTalkTexts = 3015;

// The sayings of the place before the first landmark; landmark L's are kTalkSayings + 1 + L.
constexpr Int kTalkSayings = 3100;
constexpr Int kTalkTurns = 3;
// The portraits of the speakers; frame 9 is the picture beside them.
constexpr Int kTalkImages = 6080;
constexpr Int kTalkColorImages = 16080;
constexpr Int kTalkCampFrame = 9;
// A message to the other wagons: at most this many characters.
constexpr Int kTalkMessageChars = 31;
// gTalkTo[0] for a message to every wagon.
constexpr Int kTalkEveryone = 255;

// Which of the three sayings shows next, 1 to 3; advanced before each showing.
extern Int gTalkTurn;
// The slots the message being written goes to.
extern std::array<Int, 32> gTalkTo;
extern Int gTalkToCount;
// The recipients panel's list and its number of rows.
extern ListHandle gTalkList;
extern Int gTalkCount;

// The travel screen's talk button: the choice panel in a train of several wagons that allows talk between
// them, else the next saying.
void TalkButton();
// Advances the turn and shows it, closing a saying already shown.
void HearPeople();

Int TalkPanel(View view, Msg& msg);
Int TalkChoicePanel(View view, Msg& msg);
Int TalkToPanel(View view, Msg& msg);
Int SayPanel(View view, Msg& msg);
