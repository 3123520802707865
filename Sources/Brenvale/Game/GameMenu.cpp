// The game menu's commands.
#include "Game/GameMenu.h"

#include "Game/Commands.h"
#include "Game/Main_.h"
#include "Game/Sound_.h"
#include "Game/Utils.h"

#include "MacToolbox/Controls.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Picture.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

namespace {

constexpr Int kNextItem = 1;
constexpr Int kDoneItem = 2;
constexpr Int kPreviousItem = 3;
constexpr Int kOutlineItem = 4;
constexpr Int kPageItem = 5;
constexpr Int kLastPage = 3;
constexpr Int kPageBottom = 266;

// The answer may be null, so HiliteButtons tests it before touching the control.
ControlHandle itemControl(const DialogPtr& dialog, Int n)
{
    Int kind = 0;
    DItemHandle handle;
    Rect r{};
    GetDItem(dialog, n, kind, handle, r);
    return handle.control();
}

} // namespace

// The page number is counted in a local and copied to the dialog's refCon, the one place DrawPage
// reads it from, so SetWRefCon has to come before each redraw.
void Introduction()
{
    GrafPtr saved;
    const DialogPtr dialog = OpenCenteredDialog(kIntroDialog, "OpenModalDialog", saved);
    ShowWindow(dialog);
    HiliteButtons(dialog, 255, 0);
    Int page = 1;
    SetDefaultButton(dialog, kNextItem, kOutlineItem);
    Int kind = 0;
    DItemHandle handle;
    Rect box{};
    GetDItem(dialog, kPageItem, kind, handle, box);
    // Kind and box go back as GetDItem just gave them; only the item's drawing procedure changes.
    SetDItem(dialog, kPageItem, kind, DItemHandle::ofUser(DrawPage), box);
    SetWRefCon(dialog, page);
    for (;;) {
        Int hit = 0;
        ModalDialog(nullptr, hit);
        if (hit == kDoneItem) break;
        if (hit == kNextItem) ++page;
        else if (hit == kPreviousItem) --page;
        Int defaultItem = kNextItem;
        // The buttons keep the page within 1 to 3: hilite 255 makes a control inactive, so Next is
        // off on page 3, where Done becomes the default, and Previous is off on page 1.
        if (page >= kLastPage) {
            HiliteButtons(dialog, 0, 255);
            defaultItem = kDoneItem;
        } else {
            HiliteButtons(dialog, page == 1 ? 255 : 0, 0);
        }
        SetDefaultButton(dialog, defaultItem, kOutlineItem);
        SetWRefCon(dialog, page);
        GrafPtr during;
        GetPort(during);
        SetPort(dialog->port);
        // The update pair uses up what the window still has pending; DrawDialog then draws the
        // whole dialog, the new page included.
        BeginUpdate(dialog);
        EraseRect(dialog->port->portRect);
        EndUpdate(dialog);
        DrawDialog(dialog);
        SetPort(during);
    }
    SetPort(saved);
    DisposDialog(dialog);
}

void ToggleSound()
{
    gSoundOn = !gSoundOn;
    if (!gSoundOn) SilenceSound();
    // A mark of 0 takes the check mark away.
    SetItemMark(GetMHandle(kGameMenu), kSoundItem, gSoundOn ? kCheckMark : 0);
}

void HiliteButtons(const DialogPtr& dialog, Int previous, Int next)
{
    if (const ControlHandle c = itemControl(dialog, kNextItem)) HiliteControl(c, next);
    if (const ControlHandle c = itemControl(dialog, kPreviousItem)) HiliteControl(c, previous);
}

void DrawPage(const DialogPtr& dialog, Int)
{
    const Rect port = dialog->port->portRect;
    EraseRect(Rect{port.top, port.left, kPageBottom, port.right});
    // Page 1 is picture 2050 and page 3 is 2052, as kFirstPicture is one below the first page's
    // picture.
    const PicHandle picture = GetPicture(kFirstPicture + GetWRefCon(dialog));
    if (!picture) Fatal(ResError(), "PictProc");
    Rect frame = picFrame(picture);
    OffsetRect(frame, 10, 6);
    DrawPicture(picture, frame);
}
