// Icon buttons.
#include "Game/IconButton.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Fonts.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/Windows.h"

#include <algorithm>

// Turns a panel item whose 'CNTL' has the icon button procID into a picture button that handles
// its own open, click, update and close. Opening replaces the item's handler and puts a shared
// record in the view's data; tracking and drawing find it again through IconButtonOf. The up and
// down pictures are one list shared by the buttons, loaded by LoadButtonImages and reloaded when
// an update reports another depth. Each button owns only its icon and title.
ImageList gButtonImages;

namespace {

constexpr Int kSrcCopy = 0;
constexpr Int kSrcOr = 1;
constexpr Int kButtonsColorID = kButtonImagesID + kColorOffset;
constexpr Int kMaxButtonDepth = 4;

constexpr Int kPictureWidth = 42;
constexpr Int kPictureHeight = 46;
constexpr Int kIconSize = 32;
constexpr Int kIconBytes = 128;
constexpr Int kTitleInset = 47;
// A hilite this high means the item draws no pressed look and no icon.
constexpr Int kNoIconHilite = 254;

// The 'CNTL' fields read.
constexpr Int kCntlVisible = 10;
constexpr Int kCntlProcID = 16;
constexpr Int kCntlRefCon = 18;
constexpr Int kCntlTitle = 22;
constexpr Int kCntlMinimum = kCntlTitle + 1;

// Centres the picture vertically: an item from 100 to 160 gives (260 - 46) / 2 = 107, so the
// picture spans 107 to 153. An item narrower than the picture squeezes its width but not its
// height.
Rect pictureArea(const Rect& r)
{
    const Int pt = (r.top + r.bottom - kPictureHeight) / 2;
    return Rect{pt, r.left, pt + kPictureHeight, r.width() < kPictureWidth + 1 ? r.right : r.left + kPictureWidth};
}

Handle loadIcon(Int id) { return GetResource(os("ICON"), id); }

void releaseIcon(IconButtonRec& rec)
{
    if (rec.icon) ReleaseResource(rec.icon);
    rec.icon = nullptr;
}

// The title at the 'CNTL''s end, its length byte cut to the characters there are.
Bytes titleOf(const Handle& cntl)
{
    Bytes title = cntl->pstr(kCntlTitle);
    if (title.empty()) return Bytes{0};
    title[0] = static_cast<std::uint8_t>(title.size() - 1);
    return title;
}

// Answers 0 to leave the item to the ordinary control code and 1 when nothing more is to be done,
// which includes a missing 'CNTL' and an item already opened.
Int openItem(const View& view, const Msg& msg)
{
    if (IconButtonOf(view)) return 1;
    const Handle cntl = GetResource(os("CNTL"), static_cast<std::int16_t>(msg.param & 0xFFFF));
    if (!cntl) return 1;
    // Too short to be an icon button; the control item judges it.
    if (cntl->count() < kCntlMinimum) return 0;
    if (cntl->s16(kCntlProcID) != kIconButtonProcID) return 0;
    view->handler = IconButtonHandler;
    auto rec = std::make_shared<IconButtonRec>();
    rec->title = titleOf(cntl);
    // The icon's ID is the low word of the refCon, read as signed, so 0xFFFF gives -1.
    rec->iconID = static_cast<std::int16_t>(cntl->s32(kCntlRefCon) & 0xFFFF);
    rec->icon = loadIcon(rec->iconID);
    view->data = rec;
    if (cntl->u8(kCntlVisible) == 0) view->disabled += 1;
    return 1;
}

// Holds control until the mouse button is released, and answers 1 only if that happens inside the
// item.
Int trackItem(const View& view)
{
    const IconButton rec = IconButtonOf(view);
    if (!rec || rec->hilite >= kNoIconHilite) return 0;
    DrawButtonFrame(view, 1);
    bool inside = true;
    while (StillDown()) {
        TimersRun();
        Point p;
        GetMouse(p);
        const bool now = view->r.contains(p);
        // Redraws only when the mouse crosses the edge, so leaving has already drawn the button up
        // before the 0 below is returned.
        if (now != inside) {
            inside = now;
            DrawButtonFrame(view, inside ? 1 : 0);
        }
    }
    if (!inside) return 0;
    DrawButtonFrame(view, 0);
    return 1;
}

Int updateItem(const View& view, const Msg& msg)
{
    const Int depth = std::min<Int>(msg.param & 0xFFFF, kMaxButtonDepth);
    // A depth of 0 leaves the pictures alone. An 8-bit screen counts as 4, so it causes no reload
    // when the list is already at 4.
    if (depth != 0 && gButtonImages && gButtonImages->depth != depth) {
        gButtonImages->depth = depth;
        LoadAllFrames(gButtonImages);
    }
    if (const IconButton rec = IconButtonOf(view)) {
        if (!rec->icon) rec->icon = loadIcon(rec->iconID);
        DrawButtonFrame(view, rec->hilite);
        DrawButtonTitle(view);
    }
    return 1;
}

} // namespace

IconButton IconButtonOf(const View& item)
{
    if (!item) return nullptr;
    // The pointer form of any_cast gives null, not an exception, when the data holds another type.
    const IconButton* rec = std::any_cast<IconButton>(&item->data);
    return rec ? *rec : nullptr;
}

Int CustomControlItem(View view, Msg& msg)
{
    if (!view) return 0;
    switch (msg.what) {
    case kMsgOpen: return openItem(view, msg);
    case kMsgClick: return trackItem(view);
    case kMsgUpdate: return updateItem(view, msg);
    case kMsgClose:
        if (const IconButton rec = IconButtonOf(view)) releaseIcon(*rec);
        view->data.reset();
        return 1;
    default: return 0;
    }
}

Int IconButtonHandler(View view, Msg& msg) { return CustomControlItem(std::move(view), msg); }

void DrawButtonFrame(const View& item, Int hilite)
{
    if (!item) return;
    const Rect area = pictureArea(item->r);
    DrawImageFrame(gButtonImages, hilite >= 1 && hilite <= 253 ? 1 : 0, area, kSrcCopy);
    const IconButton rec = IconButtonOf(item);
    // A full icon is 32 rows of 4 bytes; a shorter one would be read past its end.
    if (hilite >= kNoIconHilite || !rec || !rec->icon || rec->icon->count() < kIconBytes) return;
    const Int x = item->r.left + (hilite >= 1 && hilite <= 253 ? 8 : 4);
    const BitMap bits(rec->icon, 0, 4, Rect{0, 0, kIconSize, kIconSize});
    CopyBits(bits, thePort->portBits, bits.bounds, Rect{area.top + 7, x, area.top + 7 + kIconSize, x + kIconSize},
             kSrcOr, nullptr);
}

void DrawButtonTitle(const View& item)
{
    const IconButton rec = IconButtonOf(item);
    if (!rec) return;
    const Bytes chars = pstrChars(rec->title);
    if (chars.empty()) return;
    TextStyleRec saved;
    SetTextStyle(item, saved);
    const Rect& r = item->r;
    if (r.left + kTitleInset < r.right) {
        FontInfo info;
        GetFontInfo(info);
        const Int lineHeight = info.ascent + info.descent + info.leading;
        const Int pad = (r.bottom - r.top - CountLines(rec->title) * lineHeight) / 2;
        Int baseline = r.bottom - pad - info.leading - info.descent;
        Int end = static_cast<Int>(chars.size());
        // Draws the last line first and moves up. The pass at -1 stands for a return before the
        // first character: "Go", return, "Out" draws 3 characters from 3, then 2 from 0.
        for (Int i = end - 1; i >= -1; --i) {
            if (i >= 0 && chars[static_cast<std::size_t>(i)] != 13) continue;
            MoveTo(r.left + kTitleInset, baseline);
            DrawText(chars, i + 1, end - (i + 1));
            baseline -= lineHeight;
            end = i;
        }
    }
    SetTextStyle(nullptr, saved);
}

Int CountLines(const Bytes& title)
{
    const Bytes chars = pstrChars(title);
    return 1 + static_cast<Int>(std::count(chars.begin(), chars.end(), 13));
}

void SetIconButtonIcon(const View& panel, Int n, Int iconID, Boolean redraw)
{
    const View item = GetItem(panel, n);
    const IconButton rec = IconButtonOf(item);
    if (!rec || rec->iconID == iconID) return;
    releaseIcon(*rec);
    rec->iconID = iconID;
    rec->icon = loadIcon(iconID);
    // A disabled item keeps the new icon without drawing it; a later update shows it.
    if (item->disabled != 0) return;
    GrafPtr saved;
    FocusPort(item, saved);
    if (redraw) DrawButtonFrame(item, rec->hilite);
    else InvalRect(pictureArea(item->r));
    FocusPort(nullptr, saved);
}

void LoadButtonImages()
{
    if (gButtonImages) return;
    gButtonImages = ImageListRec::make(kButtonImagesID, kButtonsColorID, 0, 2, std::min<Int>(gScreenDepth, kMaxButtonDepth));
    LoadAllFrames(gButtonImages);
}
