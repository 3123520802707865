// The travel screen's mourning panels: a picture and a line of text in place of the landmark, shown for a
// while after a death in the party.
#pragma once

#include "Game/Panels.h"

Int MourningPanel(View view, Msg& msg);
Int MourningTextPanel(View view, Msg& msg);
