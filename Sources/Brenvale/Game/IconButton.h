// Icon buttons: panel items made from a 'CNTL' of procID 160 that draw a button picture with an icon and a
// title beside it, follow the mouse themselves while pressed and report a click to their panel.
#pragma once

#include "Game/Images.h"
#include "Game/Panels.h"

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"

#include <memory>

// The 'CNTL' procID that makes an item an icon button (definition 10, variation 0).
constexpr Int kIconButtonProcID = 160;
// The button pictures.
constexpr Int kButtonImagesID = 129;

// One per icon-button item, held in the item view's data.
struct IconButtonRec {
    Int hilite = 0;   // stays 0; the pressed look is drawn only while the item is tracked
    Int iconID = 0;
    Handle icon;      // the 'ICON', none when missing
    Bytes title;      // length-prefixed; lines separated by carriage returns
};
using IconButton = std::shared_ptr<IconButtonRec>;

// Frame 0 the button up, frame 1 the button down; lives for the whole run.
extern ImageList gButtonImages;

// The icon button's answer to a message; a kind-7 item's open goes here first and answers 0 when the
// 'CNTL' is no icon button.
Int CustomControlItem(View view, Msg& msg);
// The view procedure of an item that became an icon button.
Int IconButtonHandler(View view, Msg& msg);
// The item's record, or none when it is no icon button.
IconButton IconButtonOf(const View& item);
// Shows icon id on item n of the panel: drawn at once with redraw, else invalidated for the next update.
void SetIconButtonIcon(const View& panel, Int n, Int iconID, Boolean redraw);
// The picture (pressed for hilite 1 to 253) and the icon.
void DrawButtonFrame(const View& item, Int hilite);
void DrawButtonTitle(const View& item);
// One more than the carriage returns in the length-prefixed title.
Int CountLines(const Bytes& title);
// Makes and loads gButtonImages once.
void LoadButtonImages();
