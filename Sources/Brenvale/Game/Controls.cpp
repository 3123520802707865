// The game's control definitions.
#include "Game/Controls.h"

#include "MacToolbox/Fonts.h"
#include "MacToolbox/Memory.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Region.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <vector>

namespace {

// QuickDraw transfer modes: 11 clears what lies under the pattern's black pixels, 0 replaces the
// destination, and 1 adds black pixels without removing any.
constexpr Int kPatBic = 11;
constexpr Int kSrcCopy = 0;
constexpr Int kSrcOr = 1;

// The button pictures' place in 'CDEF' 10: after the code, up then down, 6 bytes a row.
constexpr Int kButtonDef = 10;
constexpr Int kButtonRowBytes = 6;
constexpr Int kButtonBytes = kButtonRowBytes * kButtonHeight;
constexpr Int kButtonUpOffset = 1256;
// The pressed picture follows the raised one directly, so a change of the button height or row
// size moves this offset too.
constexpr Int kButtonDownOffset = kButtonUpOffset + kButtonBytes;

constexpr Int kIconSize = 32;
// 32 rows of 4 bytes, one bit a pixel.
constexpr Int kIconBytes = 128;
// The title starts this far right of the button's left edge.
constexpr Int kTitleInset = 47;

// Both pictures are filled together by loadButtons, which tests only the first to know whether
// they are loaded.
Handle sButtonUp;
Handle sButtonDown;

// The icons handed to icon buttons; contrlData is anyone's, so only data set here is read as an icon.
std::vector<std::weak_ptr<void>> sIcons;

// The tab's fixed label, 9 pixels wide and 35 rows tall.
constexpr Int kGuideWidth = 9;
constexpr Int kGuideHeight = 35;
// One word a row, leftmost pixel in the highest bit. Only the top 9 bits are shown: 0xFF80 is a
// full row, 0x8080 just its two end pixels.
constexpr std::uint16_t kGuideRows[kGuideHeight] = {
    0x8080, 0xFF80, 0xFF80, 0x8080, 0x0000, 0x8400, 0xFC00, 0xFC00, 0x8400, 0x0400, 0xFC00, 0xF800,
    0x8000, 0x7000, 0xFC00, 0x8400, 0x8400, 0x8480, 0xFF80, 0xFF80, 0x8000, 0x7000, 0xF800, 0xD400,
    0x9400, 0x9C00, 0x5800, 0x0000, 0x8400, 0xCC00, 0x3C00, 0xBC00, 0xF800, 0xC400, 0x8400,
};

// The bitmap is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const BitMap& guideBits()
{
    static const BitMap* s = [] {
        ByteWriter w;
        for (std::uint16_t row : kGuideRows) w.u16(row);
        return new BitMap(makeHandle(w.bytes), 0, 2, Rect{0, 0, kGuideHeight, kGuideWidth});
    }();
    return *s;
}

// Without the resource both pictures become all zeros, which draw as white. They count as loaded
// all the same, so the resource is not asked for again until ControlsResetForTesting.
void loadButtons()
{
    if (sButtonUp) return;
    Handle def = GetResource(os("CDEF"), kButtonDef);
    auto picture = [&](Int offset) {
        Bytes bytes(static_cast<std::size_t>(kButtonBytes), 0);
        for (Int i = 0; i < kButtonBytes; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(def ? def->u8(offset + i) : 0);
        return makeHandle(std::move(bytes));
    };
    sButtonUp = picture(kButtonUpOffset);
    sButtonDown = picture(kButtonDownOffset);
}

// The right and bottom edges lie outside, so a point on the border of two adjoining rectangles
// belongs to one of them only.
bool inside(const Rect& r, Point p)
{
    return r.top <= p.v && p.v < r.bottom && r.left <= p.h && p.h < r.right;
}

// The pen, saved on entry to a definition and put back on every way out, normal in between.
class PenScope {
public:
    PenScope()
    {
        GetPenState(saved_);
        PenNormal();
    }
    ~PenScope() { SetPenState(saved_); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    PenState saved_;
};

// Clips to old clip ∩ the given region until the end of the scope.
class ClipScope {
public:
    // The destructor sets the clip of whatever port is current then, so the port must not change
    // during the scope.
    explicit ClipScope(const RgnHandle& limit) : saved_(NewRgn())
    {
        GetClip(saved_);
        RgnHandle clip = NewRgn();
        SectRgn(saved_, limit, clip);
        SetClip(clip);
    }
    ~ClipScope() { SetClip(saved_); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    RgnHandle saved_;
};

RgnHandle rectRgn(const Rect& r)
{
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, r);
    return rgn;
}


// A control drawn as a picture dims as a whole; a title dims with DimRect, which keeps its letters whole.
void dimPicture(const Rect& r)
{
    PenPat(kGray);
    PenMode(kPatBic);
    PaintRect(r);
    PenNormal();
}

// Gives the icon only if the control's data is the very object SetButtonIcon registered; the cast
// from untyped data rests on that match. An expired entry locks to null and cannot match, since
// null data has already returned.
Handle iconOf(const ControlHandle& control)
{
    const std::shared_ptr<void>& data = control->contrlData;
    if (!data) return nullptr;
    for (const auto& known : sIcons)
        if (known.lock() == data) return std::static_pointer_cast<HandleRec>(data);
    return nullptr;
}

void drawTitle(const ControlHandle& control, Int variation)
{
    const Rect& cr = control->contrlRect;
    Bytes chars = pstrChars(control->contrlTitle);
    if (chars.empty()) return;
    GrafPort& port = *thePort;
    Int font = port.txFont, face = port.txFace, size = port.txSize;
    // Variations below 8 use a fixed font, bold at 14 points; from 8 on the title keeps the port's
    // own. The port's settings are put back at the end in either case.
    if (variation < 8) {
        TextFont(20);
        TextFace(1);
        TextSize(14);
    }
    if (cr.left + kTitleInset < cr.right) {
        FontInfo info;
        GetFontInfo(info);
        Int lineHeight = info.ascent + info.descent + info.leading;
        Int lines = 1 + static_cast<Int>(std::count(chars.begin(), chars.end(), 13));
        Int pad = (cr.bottom - cr.top - lines * lineHeight) / 2;
        // Baseline of the last line, with the block of lines centred. For a height of 46 and two
        // lines of 18 (ascent 13, descent 3, leading 2), pad is 5 and y is 36; the line above then
        // goes at 18.
        Int y = cr.bottom - pad - info.leading - info.descent;
        Int end = static_cast<Int>(chars.size());
        // Walks backwards, drawing a line at each return character (13), and at -1 for the first
        // line. "AB", return, "CD" has end 5: the return at 2 draws 2 characters from index 3,
        // then -1 draws 2 from index 0.
        for (Int i = end - 1; i >= -1; --i) {
            if (i >= 0 && chars[static_cast<std::size_t>(i)] != 13) continue;
            MoveTo(cr.left + kTitleInset, y);
            DrawText(chars, i + 1, end - (i + 1));
            y -= lineHeight;
            end = i;
        }
    }
    if (control->contrlHilite == kCtlInactive) DimRect(Rect{cr.top, cr.left + kTitleInset, cr.bottom, cr.right});
    TextFont(font);
    TextFace(face);
    TextSize(size);
}

} // namespace

BitMap buttonBits(bool down)
{
    loadButtons();
    return BitMap(down ? sButtonDown : sButtonUp, 0, kButtonRowBytes, Rect{0, 0, kButtonHeight, kButtonWidth});
}

// The control holds the icon, while the list holds only a weak reference and so does not keep it
// alive. A null icon just clears the control's data. Expired entries are dropped here, and an icon
// shared by several controls is listed once.
void SetButtonIcon(const ControlHandle& control, const Handle& icon)
{
    if (!control) return;
    control->contrlData = icon;
    if (!icon) return;
    sIcons.erase(std::remove_if(sIcons.begin(), sIcons.end(), [](const std::weak_ptr<void>& w) { return w.expired(); }), sIcons.end());
    std::shared_ptr<void> data = control->contrlData;
    if (std::none_of(sIcons.begin(), sIcons.end(), [&](const std::weak_ptr<void>& w) { return w.lock() == data; }))
        sIcons.push_back(data);
}

Int IconButtonDef(Int variation, const ControlHandle& control, Int message, Int param)
{
    if (!control) return 0;
    const Rect& cr = control->contrlRect;
    if (message == testCntl)
        return control->contrlHilite != kCtlInactive && inside(cr, Point::fromLong(param)) ? kButtonPart : 0;
    if (message != drawCntl || !control->contrlVis) return 0;
    // The scopes end in reverse order: the clip is restored first, then the pen.
    PenScope pen;
    ClipScope clip(rectRgn(cr));
    if (param == 0) EraseRect(cr);
    drawTitle(control, variation);
    // Any highlight other than 0 and the inactive value counts as pressed.
    bool down = control->contrlHilite != 0 && control->contrlHilite != kCtlInactive;
    Int pt = (cr.top + cr.bottom - kButtonHeight) / 2;
    Int w = cr.right - cr.left;
    // A control narrower than the picture has it squeezed to its width; a wider one leaves the
    // rest to the title.
    Rect picture{pt, cr.left, pt + kButtonHeight, w < kButtonWidth + 1 ? cr.right : cr.left + kButtonWidth};
    // Must come before the icon: copying replaces all pixels, which removes the icon drawn at its
    // former place when a press shifts it from 4 to 8 pixels in.
    CopyBits(buttonBits(down), thePort->portBits, Rect{0, 0, kButtonHeight, kButtonWidth}, picture, kSrcCopy, nullptr);
    Handle icon = iconOf(control);
    // An inactive button shows the raised picture with no icon.
    if (control->contrlHilite != kCtlInactive && icon) {
        // A short icon reads as white past its end rather than past the block.
        Bytes bits(static_cast<std::size_t>(kIconBytes), 0);
        for (Int i = 0; i < kIconBytes; ++i) bits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(icon->u8(i));
        Int x = cr.left + (down ? 8 : 4);
        CopyBits(BitMap(makeHandle(std::move(bits)), 0, 4, Rect{0, 0, kIconSize, kIconSize}), thePort->portBits,
                 Rect{0, 0, kIconSize, kIconSize}, Rect{pt + 7, x, pt + 7 + kIconSize, x + kIconSize}, kSrcOr, nullptr);
    }
    return 0;
}

// Hits are tested against the whole rectangle, including the corners outside the curve.
Int GuideTabDef(Int, const ControlHandle& control, Int message, Int param)
{
    if (!control) return 0;
    const Rect& cr = control->contrlRect;
    if (message == testCntl)
        return control->contrlHilite != kCtlInactive && inside(cr, Point::fromLong(param)) ? kButtonPart : 0;
    if (message != drawCntl || !control->contrlVis) return 0;
    PenScope pen;
    Int w = cr.right - cr.left;
    Int ht = cr.bottom - cr.top;
    // Twice as wide as the control, so only its rounded left half shows.
    Rect outline{cr.top, cr.left, cr.bottom, cr.right + w};
    RgnHandle shape = NewRgn();
    // Until CloseRgn the frame is only recorded as a region, not drawn; the visible frame comes
    // later, after the erase and the label.
    OpenRgn();
    FrameRoundRect(outline, ht, ht);
    CloseRgn(shape);
    RgnHandle limit = NewRgn();
    SectRgn(shape, rectRgn(cr), limit);
    ClipScope clip(limit);
    EraseRoundRect(outline, ht, ht);
    Int lt = cr.top + (ht - kGuideHeight) / 2;
    // Centres the label: for a width of 20, right is 5 pixels in from the control's right edge and
    // the label starts 6 from its left.
    Int right = cr.right - (w - kGuideWidth) / 2;
    CopyBits(guideBits(), thePort->portBits, Rect{0, 0, kGuideHeight, kGuideWidth},
             Rect{lt, right - kGuideWidth, lt + kGuideHeight, right}, kSrcCopy, nullptr);
    FrameRoundRect(outline, ht, ht);
    // The clip cuts off the outline's right half, so this line closes the tab on that side.
    MoveTo(cr.right - 1, cr.top);
    LineTo(cr.right - 1, cr.bottom);
    if (control->contrlHilite == kCtlInactive) dimPicture(cr);
    else if (control->contrlHilite != 0) InvertRoundRect(outline, ht, ht);
    return 0;
}

Int PageCornerDef(Int, const ControlHandle& control, Int message, Int param)
{
    if (!control) return 0;
    const Rect& cr = control->contrlRect;
    const Int t = cr.top, l = cr.left, b = cr.bottom, r = cr.right;
    if (message == testCntl) {
        Point p = Point::fromLong(param);
        if (control->contrlHilite == kCtlInactive || !inside(cr, p)) return 0;
        // Adds the distances from the left and bottom edges, so points near the bottom left corner
        // mean next. In a 20 by 20 control, 3 across and 15 down gives 3 + 5 = 8, below 20: next;
        // 15 across and 3 down gives 32: previous.
        return (p.h - l) + (b - p.v) < ((r - l) + (b - t)) / 2 ? kCornerNext : kCornerPrevious;
    }
    if (message != drawCntl || !control->contrlVis) return 0;
    PenScope pen;
    EraseRect(cr);
    FrameRect(cr);
    MoveTo(r - 1, b - 1);
    LineTo(l + 1, t + 1);
    // The lines between OpenRgn and CloseRgn are recorded, not drawn, and must return to the first
    // point to enclose the triangle.
    auto invertTriangle = [](Point a, Point b2, Point c) {
        RgnHandle rgn = NewRgn();
        OpenRgn();
        MoveTo(a.h, a.v);
        LineTo(b2.h, b2.v);
        LineTo(c.h, c.v);
        LineTo(a.h, a.v);
        CloseRgn(rgn);
        InvertRgn(rgn);
    };
    if (control->contrlHilite == kCornerNext)
        invertTriangle(Point::hv(l + 1, t + 2), Point::hv(l + 1, b - 1), Point::hv(r - 1, b - 1));
    else if (control->contrlHilite == kCornerPrevious)
        invertTriangle(Point::hv(l + 1, t + 1), Point::hv(r - 1, t + 1), Point::hv(r - 1, b - 2));
    else if (control->contrlHilite == kCtlInactive)
        dimPicture(cr);
    return 0;
}

void RegisterGameControls()
{
    ControlManager& controls = ControlManager::shared();
    controls.registerDef(kIconButtonDefID, IconButtonDef);
    controls.registerDef(kGuideTabDefID, GuideTabDef);
    controls.registerDef(kPageCornerDefID, PageCornerDef);
}

void ControlsResetForTesting()
{
    // Clearing this makes loadButtons read the resource again.
    sButtonUp = nullptr;
    sButtonDown = nullptr;
    // Controls that still hold an icon draw without it until SetButtonIcon registers it anew.
    sIcons.clear();
}
