/*
 * Builds controls as shared records, sends each one its messages through the definition procedure
 * picked from its procID, and keeps a list of controls per window, newest first. Creation looks
 * the definition up once, fills in the record, lists it and sends initCntl; later calls change
 * fields and redraw by sending drawCntl with the control's own port current. Hit testing goes
 * through testCntl in the same way, and TrackControl uses its answer to choose between dragging
 * the thumb and holding a part down. Both tracking loops poll MouseTracking::stillDown and remove
 * the mouse-up when the press ends. The standard definitions draw into thePort, so it must be set
 * before they are sent a draw message directly.
 */
#include "Controls.h"

#include "Events.h"
#include "Fonts.h"
#include "Memory.h"
#include "Misc.h"
#include "Resources.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Makes a port current for a scope and puts the previous one back.
class PortScope {
public:
    explicit PortScope(const GrafPtr& port) : saved_(thePort) { SetPort(port); }
    // Puts the pointer back by assignment, so scopes may nest: a definition that draws another
    // control while handling drawCntl gets its own port back.
    ~PortScope() { thePort = saved_; }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GrafPtr saved_;
};

void drawControl(const ControlHandle& c)
{
    // A control without a port has nowhere to draw, so the message is not sent at all. Hit testing
    // differs: it still asks the definition, under whatever port is current.
    if (!c->port) return;
    PortScope scope(c->port);
    c->send(drawCntl, 0);
}

void drawIfVisible(const ControlHandle& c)
{
    if (c->contrlVis) drawControl(c);
}

Int testAt(const ControlHandle& c, Point pt)
{
    if (!c->port) return c->send(testCntl, pt.toLong());
    PortScope scope(c->port);
    return c->send(testCntl, pt.toLong());
}

// a * b / c truncated toward zero, for c > 0, without overflowing on absurd ranges.
Int mulDiv(Int a, Int b, Int c)
{
    Int product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product / c;
    // Reached only when the product does not fit. The quotient is compared with the ends of Int
    // before the cast, because converting an out-of-range floating value to an integer is
    // undefined.
    long double q = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(c);
    constexpr long double lo = static_cast<long double>(std::numeric_limits<Int>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<Int>::max());
    if (q <= lo) return std::numeric_limits<Int>::min();
    if (q >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(q);
}

// a - b, pinned at the ends of Int.
Int difference(Int a, Int b)
{
    Int d = 0;
    if (!__builtin_sub_overflow(a, b, &d)) return d;
    // The subtraction overflowed, so the sign of the true result follows from which operand is
    // larger.
    return a > b ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

// a + b, pinned at the ends of Int.
Int sum(Int a, Int b)
{
    Int s = 0;
    if (!__builtin_add_overflow(a, b, &s)) return s;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

// Stores a value the way SetCtlValue does: scroll bars only on a change, the others always.
void storeValue(const ControlHandle& c, Int value)
{
    // procID 16 and above means any definition other than id 0, custom ones included. Skipping
    // equal values keeps a thumb drag from redrawing on each small pointer move that maps to the
    // same value.
    if (c->procID() >= 16 && value == c->contrlValue) return;
    c->contrlValue = value;
    drawIfVisible(c);
}

// The port's pen and text settings, put back when drawing ends.
class SavedDrawing {
public:
    explicit SavedDrawing(GrafPort& port)
        : port_(port), pen_(port.penState()), font_(port.txFont), face_(port.txFace), mode_(port.txMode), size_(port.txSize)
    {
    }
    ~SavedDrawing()
    {
        port_.setPenState(pen_);
        port_.txFont = font_;
        port_.txFace = face_;
        port_.txMode = mode_;
        port_.txSize = size_;
    }
    SavedDrawing(const SavedDrawing&) = delete;
    SavedDrawing& operator=(const SavedDrawing&) = delete;

private:
    // Held by reference, so the port must outlive this object.
    GrafPort& port_;
    PenState pen_;
    Int font_, face_, mode_, size_;
};

void normalPen(GrafPort& port)
{
    port.pnSize = Point{1, 1};
    port.pnMode = patCopy;
    port.pnPat = qd.black;
}

void fillRect(GrafPort& port, const Rect& r, const Pattern& pat, Int mode)
{
    if (!r.isEmpty()) port.fill(Region(r), pat, mode);
}

void line(GrafPort& port, Int h0, Int v0, Int h1, Int v1)
{
    // Point takes the vertical coordinate first, while this helper takes the horizontal one first.
    port.pnLoc = Point{v0, h0};
    port.lineTo(h1, v1);
}

// Leaves out 255, so an inactive check box or radio button does not get the inner ring of a
// pressed one.
bool pressed(Int hilite) { return hilite >= 1 && hilite <= 254; }

// ---- Scroll bar geometry

struct BarGeometry {
    bool horizontal = false;
    Int length = 0;
    Rect upBox{}, downBox{};
};

BarGeometry barGeometry(const Rect& r)
{
    BarGeometry g;
    const Int width = r.width(), height = r.height();
    // The longer side decides the direction; a square bar counts as horizontal.
    g.horizontal = width >= height;
    g.length = g.horizontal ? width : height;
    if (g.horizontal) {
        g.upBox = Rect{r.top, r.left, r.bottom, r.left + 16};
        g.downBox = Rect{r.top, r.right - 16, r.bottom, r.right};
    } else {
        g.upBox = Rect{r.top, r.left, r.top + 16, r.right};
        g.downBox = Rect{r.bottom - 16, r.left, r.bottom, r.right};
    }
    return g;
}

// The thumb, or nothing when the bar has none (inactive, empty range or too short).
std::optional<Rect> thumbRect(const ControlRecord& c, const BarGeometry& g)
{
    // The length less two 16-pixel arrow boxes and the 16-pixel thumb is the distance the thumb
    // can travel. Below 1 there is no room for it to move, and the bar is shown without one.
    const Int span = g.length - 48;
    if (c.contrlMin >= c.contrlMax || c.contrlHilite == kCtlInactive || span < 1) return std::nullopt;
    // Maps the value linearly onto the travel. With length 148, range 0 to 50 and value 25, span
    // is 100 and offset is 16 + 25 * 100 / 50 = 66, so the thumb covers 66 to 82. At value 50 it
    // covers 116 to 132, ending where the far arrow box begins.
    const Int offset = 16 + mulDiv(difference(c.contrlValue, c.contrlMin), span, difference(c.contrlMax, c.contrlMin));
    const Rect& r = c.contrlRect;
    if (g.horizontal) return Rect{r.top, r.left + offset, r.bottom, r.left + offset + 16};
    return Rect{r.top + offset, r.left, r.top + offset + 16, r.right};
}

// The arrow about the centre of a box at the origin, filled or as its outline: every bar's arrows are the
// same shape, made once and moved into each box.
const Region& arrowShape(bool pointsUp, bool filled)
{
    static const std::array<Region, 4> shapes = [] {
        std::array<Region, 4> made;
        for (int up = 0; up < 2; ++up) {
            // Half widths of the rows from the tip down: six rows widen from 1 to 11 pixels, then
            // four rows of 5 pixels form the stem. The downward arrow reads the table backwards.
            static constexpr Int kHalf[10] = {0, 1, 2, 3, 4, 5, 2, 2, 2, 2};
            std::vector<std::vector<Int>> rows;
            for (int i = 0; i < 10; ++i) {
                const Int half = kHalf[up ? i : 9 - i];
                rows.push_back({-half, half + 1});
            }
            const Region arrow = Region::normalized(-5, rows);
            // Keeps only the pixels whose four direct neighbours also belong to the arrow;
            // subtracting these from the full shape leaves the outline. The index is twice the
            // direction plus one for filled, and the return statement must use the same formula.
            const Region eroded = arrow.intersection(arrow.offsetBy(1, 0))
                                      .intersection(arrow.offsetBy(-1, 0))
                                      .intersection(arrow.offsetBy(0, 1))
                                      .intersection(arrow.offsetBy(0, -1));
            made[static_cast<std::size_t>(2 * up)] = arrow.subtracting(eroded);
            made[static_cast<std::size_t>(2 * up + 1)] = arrow;
        }
        return made;
    }();
    return shapes[static_cast<std::size_t>(2 * (pointsUp ? 1 : 0) + (filled ? 1 : 0))];
}

void drawArrow(GrafPort& port, const Rect& box, bool pointsUp, bool filled)
{
    port.paint(arrowShape(pointsUp, filled).offsetBy((box.left + box.right) / 2, (box.top + box.bottom) / 2));
}

} // namespace

// ---- Records and the registry

ControlHandle ControlRecord::make(const GrafPtr& port, const Rect& rect, Int procID)
{
    ControlHandle c = std::make_shared<ControlRecord>();
    c->contrlRect = rect;
    // The port is kept even when it has no window. Such a control can be drawn and tracked, but
    // its ownerID_ stays 0 and insert leaves it out of the lists.
    c->port = port;
    c->procID_ = procID;
    if (port) {
        if (WindowPtr w = port->window.lock()) {
            c->contrlOwner = w;
            // Copied as a number, so remove can still find the right list after the window record
            // is gone and contrlOwner has expired.
            c->ownerID_ = w->windowID();
        }
    }
    // The upper bits of procID name the definition and the low four are its variation: 16 gives id
    // 1, variation 0, the scroll bar, and 9 gives id 0, variation 9, a check box in the window's
    // font. The procedure is copied into the record, so later registerDef calls do not affect it.
    c->def_ = ControlManager::shared().definition(procID >> 4);
    if (!c->def_) c->def_ = standardButton;
    return c;
}

Int ControlRecord::send(Int message, Int param)
{
    if (!def_) return 0;
    // Held for the call, so a definition that drops the last outside holder still finishes safely.
    const ControlHandle self = weak_from_this().lock();
    const ControlDefProc def = def_;
    return def(procID_ & 15, self, message, param);
}

// The fallback is read at the time of the call, so the current port at creation is the one the
// control keeps.
GrafPtr ControlOwner::port() const { return port_ ? port_ : thePort; }

ControlManager& ControlManager::shared()
{
    static ControlManager* s = new ControlManager;
    return *s;
}

// The reset also supplies the starting registry, so both standard definitions are in place before
// the first lookup.
ControlManager::ControlManager() { resetForTesting(); }

void ControlManager::resetForTesting()
{
    defs_.clear();
    defs_[0] = standardButton;
    defs_[1] = scrollBar;
    controls_.clear();
}

void ControlManager::registerDef(Int id, ControlDefProc proc)
{
    if (proc)
        defs_[id] = std::move(proc);
    else
        defs_.erase(id);
}

ControlDefProc ControlManager::definition(Int id) const
{
    auto it = defs_.find(id);
    return it == defs_.end() ? ControlDefProc{} : it->second;
}

std::vector<ControlHandle> ControlManager::list(const WindowPtr& window) const
{
    if (!window) return {};
    auto it = controls_.find(window->windowID());
    // Answers a copy. Callers send messages while walking it, and a definition may create or
    // dispose of controls meanwhile; the copy keeps the iteration valid and the records alive.
    return it == controls_.end() ? std::vector<ControlHandle>{} : it->second;
}

void ControlManager::insert(const ControlHandle& control)
{
    if (!control || control->ownerID_ == 0) return;
    std::vector<ControlHandle>& list = controls_[control->ownerID_];
    // The front of the list is what makes FindControl meet the newest control first. Nothing
    // checks for duplicates, so a control inserted twice is listed twice until remove takes out
    // both.
    list.insert(list.begin(), control);
}

void ControlManager::remove(const ControlHandle& control)
{
    if (!control) return;
    auto it = controls_.find(control->ownerID_);
    if (it == controls_.end()) return;
    std::vector<ControlHandle>& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

std::vector<ControlHandle> ControlManager::takeAll(const WindowPtr& window)
{
    if (!window) return {};
    auto it = controls_.find(window->windowID());
    if (it == controls_.end()) return {};
    std::vector<ControlHandle> taken = std::move(it->second);
    controls_.erase(it);
    return taken;
}

void DimRect(const Rect& r)
{
    if (!thePort) return;
    const BitMap& bits = thePort->portBits;
    const Rect area = r.intersection(bits.bounds);
    if (area.isEmpty()) return;
    // The pixels to clear are gathered in a separate map because the test reads neighbours.
    // Clearing them in place would change the answer for pixels visited later.
    BitMap cleared(area);
    for (Int v = area.top; v < area.bottom; ++v)
        for (Int h = area.left; h < area.right; ++h) {
            if (!qd.gray.bit(h, v) || !bits.get(h, v)) continue;
            const bool across = bits.get(h - 1, v) || bits.get(h + 1, v);
            const bool along = bits.get(h, v - 1) || bits.get(h, v + 1);
            // A pixel goes only if it has ink beside it and ink above or below it. In a solid 2 by
            // 2 block each pixel passes, so those under the grey pattern are cleared; inside a
            // straight one-pixel line none passes and the line stays whole.
            if (across && along) cleared.set(h, v, true);
        }
    // With srcBic the set bits of the source clear the matching bits of the port and the other
    // pixels are left alone.
    CopyBits(cleared, bits, area, area, srcBic, nullptr);
}

// ---- The standard definitions

Int standardButton(Int variation, const ControlHandle& control, Int message, Int param)
{
    // An invisible button answers 0 to each message, so it is neither drawn nor hit even when
    // asked directly through TestControl.
    if (!control || !control->contrlVis) return 0;
    const ControlRecord& c = *control;
    const Rect& r = c.contrlRect;
    // The low two bits select the shape and bit 8 the font, so variation 9 is kind 1 in the
    // window's font. Kind 3 is drawn as a radio button.
    const Int kind = variation & 3;
    if (message == testCntl) {
        if (c.contrlHilite == kCtlInactive) return 0;
        return r.contains(Point::fromLong(param)) ? (kind == 0 ? inButton : inCheckBox) : 0;
    }
    // initCntl and dispCntl end here: the standard button keeps no state of its own.
    if (message != drawCntl || !thePort) return 0;

    GrafPort& port = *thePort;
    SavedDrawing saved(port);
    if ((variation & useWFont) == 0) {
        port.txFont = systemFont;
        port.txFace = normal;
        port.txSize = 12;
    }
    port.txMode = srcOr;
    normalPen(port);

    FontManager& fonts = FontManager::shared();
    const FontInfo info = fonts.info(port);
    const Bytes title = pstrChars(c.contrlTitle);
    // Centres the line of text by its ascent and descent. For a rectangle from 10 to 30 with
    // ascent 12 and descent 3, the baseline is 12 + (40 - 15) / 2 = 24, and the text spans 12 to
    // 27.
    const Int baseline = info.ascent + (r.top + r.bottom - info.ascent - info.descent) / 2;
    auto drawTitle = [&](Int h) {
        port.pnLoc = Point{baseline, h};
        fonts.draw(port, title);
    };

    if (kind == 0) {
        port.fill(Region::roundRect(r, 16, 16, port.shapeLimit(r)), port.bkPat, patCopy);
        port.frameRoundRect(r, 16, 16);
        // The title must be drawn before the hilite is handled, since both dimming and inverting
        // work on the pixels already there.
        drawTitle((r.left + r.right - fonts.width(port, title)) / 2);
        if (c.contrlHilite == kCtlInactive) {
            // Dimmed as a whole, so it reads as a button that cannot be pressed: the frame grey, the title
            // lighter but whole.
            const Rect inside = r.insetBy(1, 1);
            Region ring = Region::roundRect(r, 16, 16, port.shapeLimit(r));
            if (!inside.isEmpty()) ring = ring.subtracting(Region::roundRect(inside, 14, 14, port.shapeLimit(inside)));
            port.fill(ring, qd.gray, patBic);
            DimRect(inside);
        } else if (c.contrlHilite != 0) {
            const Rect inside = r.insetBy(1, 1);
            // Inverts everything within the one-pixel frame, title included. The background was
            // filled afresh above, so repeated draws do not flip the button back.
            if (!inside.isEmpty()) port.fill(Region::roundRect(inside, 14, 14, port.shapeLimit(inside)), qd.black, patXor);
        }
        return 0;
    }

    fillRect(port, r, port.bkPat, patCopy);
    const Int mid = (r.top + r.bottom) / 2;
    // A 12 by 12 box, centred vertically and two pixels in from the left. With top 10, bottom 28
    // and left 5, mid is 19 and the box spans 13 to 25 down and 7 to 19 across.
    const Rect box{mid - 6, r.left + 2, mid + 6, r.left + 14};
    const Rect ring{mid - 5, r.left + 3, mid + 5, r.left + 13};
    if (kind == 1) {
        port.frameRect(box);
        if (pressed(c.contrlHilite)) port.frameRect(ring);
        if (c.contrlValue != 0) {
            // The ends are 13 and 5 rather than 14 and 6 because the box's right and bottom edges
            // lie one past its last pixel.
            line(port, r.left + 2, mid - 6, r.left + 13, mid + 5);
            line(port, r.left + 2, mid + 5, r.left + 13, mid - 6);
        }
    } else {
        port.frameRoundRect(box, 12, 12);
        if (pressed(c.contrlHilite)) port.frameRoundRect(ring, 10, 10);
        if (c.contrlValue != 0) port.paint(Region::roundRect(Rect{mid - 3, r.left + 5, mid + 3, r.left + 11}, 6, 6));
    }
    drawTitle(r.left + 18);
    if (c.contrlHilite == kCtlInactive) {
        fillRect(port, box, qd.gray, patBic);
        // Starts at the box's right edge, so the title is thinned by DimRect while the box takes
        // the plain grey pattern.
        DimRect(Rect{r.top, box.right, r.bottom, r.right});
    }
    return 0;
}

Int scrollBar(Int, const ControlHandle& control, Int message, Int param)
{
    if (!control || !control->contrlVis) return 0;
    const ControlRecord& c = *control;
    const Rect& r = c.contrlRect;
    const BarGeometry g = barGeometry(r);
    const std::optional<Rect> thumb = thumbRect(c, g);

    if (message == testCntl) {
        if (c.contrlHilite == kCtlInactive) return 0;
        const Point p = Point::fromLong(param);
        if (!r.contains(p)) return 0;
        const Int pos = g.horizontal ? p.h - r.left : p.v - r.top;
        // The arrow boxes are tested before the thumb and answer even when there is none. With
        // length 148, positions 0 to 15 are the up part, 132 to 147 the down part, and those
        // between belong to the thumb and the paging areas.
        if (pos < 16) return inUpButton;
        if (pos >= g.length - 16) return inDownButton;
        if (!thumb) return 0;
        if (thumb->contains(p)) return inThumb;
        if (g.horizontal) return p.h < thumb->left ? inPageUp : inPageDown;
        return p.v < thumb->top ? inPageUp : inPageDown;
    }
    if (message != drawCntl || !thePort) return 0;

    GrafPort& port = *thePort;
    SavedDrawing saved(port);
    normalPen(port);
    fillRect(port, r, port.bkPat, patCopy);
    port.frameRect(r);
    port.frameRect(g.upBox);
    port.frameRect(g.downBox);
    if (!g.horizontal) {
        drawArrow(port, g.upBox, true, c.contrlHilite == inUpButton);
        drawArrow(port, g.downBox, false, c.contrlHilite == inDownButton);
    }
    // An inactive bar, an empty range or a short bar has no thumb, and then the track keeps the
    // plain background as well.
    if (thumb) {
        // Lies between the arrow boxes and one pixel inside the long edges, so the grey fill
        // leaves the bar's frame intact.
        const Rect track = g.horizontal ? Rect{r.top + 1, r.left + 16, r.bottom - 1, r.right - 16}
                                        : Rect{r.top + 16, r.left + 1, r.bottom - 16, r.right - 1};
        fillRect(port, track, qd.gray, patCopy);
        fillRect(port, *thumb, port.bkPat, patCopy);
        port.frameRect(*thumb);
    }
    return 0;
}

// ---- Creation and disposal

namespace {

// The common tail of the creation calls: into the owner's list, then initCntl with whatever port is current.
void install(const ControlHandle& c)
{
    // Listed before the message, so a definition handling initCntl already finds the control in
    // its window's list.
    ControlManager::shared().insert(c);
    c->send(initCntl, 0);
}

} // namespace

ControlHandle NewControl(ControlOwner owner, const Rect& boundsRect, const Bytes& title, Boolean visible, Int value,
                         Int min, Int max, Int procID, Int refCon)
{
    ControlHandle c = ControlRecord::make(owner.port(), boundsRect, procID);
    c->contrlTitle = title;
    c->contrlVis = visible;
    c->contrlValue = value;
    c->contrlMin = min;
    c->contrlMax = max;
    c->contrlRfCon = refCon;
    install(c);
    // Both are tested because initCntl may have hidden the control. One that was asked for hidden
    // is not drawn here, even if its definition turned it visible.
    if (visible && c->contrlVis) drawControl(c);
    return c;
}

ControlHandle GetNewControl(Int controlID, ControlOwner owner)
{
    // rectangle 8, value 2, visible 1, unused 1, max 2, min 2, procID 2, refCon 4, then the title.
    constexpr Int kMinimumSize = 22;
    Handle h = GetResource(os("CNTL"), controlID);
    if (!h || h->count() < kMinimumSize) return nullptr;
    ControlHandle c = ControlRecord::make(owner.port(), h->rect(0), h->s16(16));
    Bytes title = h->pstr(22);
    // Keeps the rule that a title starts with its length byte, even when the resource yields no
    // title.
    c->contrlTitle = title.empty() ? Bytes{0} : title;
    // The control stays invisible during initCntl, unlike in NewControl, where the definition sees
    // the requested visibility. The resource's flag is stored afterwards and overrides whatever
    // the definition set.
    c->contrlVis = false;
    c->contrlValue = h->s16(8);
    c->contrlMin = h->s16(14);
    c->contrlMax = h->s16(12);
    c->contrlRfCon = h->s32(18);
    install(c);
    c->contrlVis = h->u8(10) != 0;
    if (c->contrlVis) drawControl(c);
    return c;
}

void DisposeControl(const ControlHandle& control)
{
    if (!control) return;
    // The caller's handle may be reset while dispCntl is handled; this copy keeps the record alive
    // through hiding and removal.
    const ControlHandle keep = control;
    // Sent first, so the definition cleans up while the control is still listed and its visibility
    // unchanged.
    keep->send(dispCntl, 0);
    HideControl(keep);
    ControlManager::shared().remove(keep);
}

void KillControls(const WindowPtr& window)
{
    ControlManager& cm = ControlManager::shared();
    const std::vector<ControlHandle> all = cm.list(window);
    // Nothing is hidden or erased here, so the pixels stay on the screen. The list is emptied only
    // after each control in the copy has had its message.
    for (const ControlHandle& c : all) c->send(dispCntl, 0);
    cm.takeAll(window);
}

// ---- Display

void ShowControl(const ControlHandle& control)
{
    if (!control || control->contrlVis) return;
    control->contrlVis = true;
    drawControl(control);
}

void HideControl(const ControlHandle& control)
{
    if (!control || !control->contrlVis) return;
    // Cleared before the port check, so a control without a port still becomes hidden although
    // there is nothing to erase.
    control->contrlVis = false;
    if (!control->port) return;
    PortScope scope(control->port);
    if (!control->contrlRect.isEmpty()) EraseRect(control->contrlRect);
    // Erasing leaves a blank area; marking it invalid lets the window's next update redraw what
    // belongs there. Both calls act on the current port, hence the scope.
    InvalRect(control->contrlRect);
}

void DrawControls(const WindowPtr& window)
{
    const std::vector<ControlHandle> all = ControlManager::shared().list(window);
    for (auto it = all.rbegin(); it != all.rend(); ++it) drawIfVisible(*it);
}

void Draw1Control(const ControlHandle& control)
{
    if (control) drawIfVisible(control);
}

void UpdtControl(const WindowPtr& window, const RgnHandle&) { DrawControls(window); }
void UpdateControls(const WindowPtr& window, const RgnHandle&) { DrawControls(window); }

void MoveControl(const ControlHandle& control, Int h, Int v)
{
    if (!control) return;
    Rect& r = control->contrlRect;
    // The new rectangle is complete before it is assigned, so the size is read from the old one.
    // Top 10, left 20, bottom 30, right 100 moved to h 5, v 50 becomes 50, 5, 70, 85.
    r = Rect{v, h, v + r.height(), h + r.width()};
}

void SizeControl(const ControlHandle& control, Int width, Int height)
{
    if (!control) return;
    control->contrlRect.right = control->contrlRect.left + width;
    control->contrlRect.bottom = control->contrlRect.top + height;
}

void HiliteControl(const ControlHandle& control, Int state)
{
    // An unchanged state draws nothing, so callers may set the same hilite repeatedly without
    // flicker.
    if (!control || state == control->contrlHilite) return;
    control->contrlHilite = state;
    drawIfVisible(control);
}

// ---- Settings

void SetCtlValue(const ControlHandle& control, Int value)
{
    if (!control) return;
    // Definition id 0 takes the value as given, outside the range too, and redraws even when it is
    // unchanged.
    if (control->procID() < 16) {
        control->contrlValue = value;
        drawIfVisible(control);
        return;
    }
    // std::clamp requires its low end not to exceed its high end. Taking the larger as the upper
    // end keeps that true for a reversed range: min 0 and max -5 give the value 0.
    const Int lo = control->contrlMin, hi = std::max(control->contrlMin, control->contrlMax);
    storeValue(control, std::clamp(value, lo, hi));
}

Int GetCtlValue(const ControlHandle& control) { return control ? control->contrlValue : 0; }

void SetCtlMin(const ControlHandle& control, Int min)
{
    if (!control) return;
    control->contrlMin = min;
    drawIfVisible(control);
}

Int GetCtlMin(const ControlHandle& control) { return control ? control->contrlMin : 0; }

void SetCtlMax(const ControlHandle& control, Int max)
{
    if (!control) return;
    control->contrlMax = max;
    // Pulls the value down with the maximum, but not below the minimum. Value 40 with a new
    // maximum of 30 becomes 30, or 35 if the minimum is 35.
    if (control->contrlValue > max) control->contrlValue = std::max(max, control->contrlMin);
    drawIfVisible(control);
}

Int GetCtlMax(const ControlHandle& control) { return control ? control->contrlMax : 0; }

void SetCTitle(const ControlHandle& control, const Bytes& title)
{
    if (!control) return;
    control->contrlTitle = title;
    drawIfVisible(control);
}

void GetCTitle(const ControlHandle& control, Bytes& title) { title = control ? control->contrlTitle : Bytes{0}; }

void SetCRefCon(const ControlHandle& control, Int refCon)
{
    if (control) control->contrlRfCon = refCon;
}

Int GetCRefCon(const ControlHandle& control) { return control ? control->contrlRfCon : 0; }

void SetCtlAction(const ControlHandle& control, ControlActionProc action)
{
    if (control) control->contrlAction = std::move(action);
}

ControlActionProc GetCtlAction(const ControlHandle& control) { return control ? control->contrlAction : ControlActionProc{}; }

Boolean GetAuxCtl(const ControlHandle&, AuxCtlHandle& aux)
{
    aux = nullptr;
    return false;
}

// ---- Finding and tracking

Int FindControl(Point pt, const WindowPtr& window, ControlHandle& control)
{
    // Cleared first, so a miss leaves the caller without a handle from an earlier call.
    control = nullptr;
    for (const ControlHandle& c : ControlManager::shared().list(window)) {
        if (!c->contrlVis || c->contrlHilite == kCtlInactive) continue;
        if (Int part = testAt(c, pt)) {
            control = c;
            return part;
        }
    }
    return 0;
}

Int TestControl(const ControlHandle& control, Point pt) { return control ? testAt(control, pt) : 0; }

namespace MouseTracking {

namespace {

Point toLocal(const GrafPtr& port, Point global)
{
    const Rect bounds = port ? port->portBits.bounds : Rect{};
    // A port's bounds give the local coordinates of its bitmap's corner, so adding them converts
    // from global. With a top of -100, global row 130 is local row 30. Without a port the point is
    // left as it is.
    return Point{global.v + bounds.top, global.h + bounds.left};
}

} // namespace

bool stillDown(const GrafPtr& port, Point& local)
{
    GameThread::service(false);
    Input& in = Input::shared();
    in.pollWait();
    // The mouse-up is only looked at here and stays queued for consumeMouseUp. It is checked
    // before the button state so that a quick release counts where it happened, not where the
    // pointer has moved since.
    if (std::optional<EventRecord> up = in.take(mUpMask, false)) {
        local = toLocal(port, up->where);
        return false;
    }
    // The button can be up with no event queued; the press then ends at the present pointer
    // position.
    if (!in.isButtonDown()) {
        local = toLocal(port, in.mouseLocation());
        return false;
    }
    GameThread::service(false);
    local = toLocal(port, in.mouseLocation());
    return true;
}

void consumeMouseUp() { Input::shared().take(mUpMask, true); }

} // namespace MouseTracking

namespace {

Int dragThumb(const ControlHandle& c, Point startPt)
{
    Point last = startPt;
    Point p;
    // The point of release is not used: the value stays at the last sample taken while the button
    // was down.
    while (MouseTracking::stillDown(c->port, p)) {
        if (p == last) continue;
        last = p;
        // Rectangle and range are read again on each pass, since a definition may change them
        // while it redraws.
        const Rect& r = c->contrlRect;
        const bool horizontal = r.width() >= r.height();
        const Int span = std::max(r.width(), r.height()) - 48;
        if (span < 1 || c->contrlMin >= c->contrlMax) continue;
        const Int pos = horizontal ? p.h - r.left : p.v - r.top;
        const Int range = difference(c->contrlMax, c->contrlMin);
        // 24 is the arrow box plus half the thumb, so the thumb's centre follows the pointer. With
        // length 148 and range 0 to 50, position 74 gives 50 * 50 / 100 = 25, whose thumb covers
        // 66 to 82. Position 0 gives -12, which the clamp turns into 0.
        const Int value = sum(c->contrlMin, mulDiv(pos - 24, range, span));
        storeValue(c, std::clamp(value, c->contrlMin, c->contrlMax));
    }
    MouseTracking::consumeMouseUp();
    return inThumb;
}

Int trackPart(const ControlHandle& c, Int part, const ControlActionProc& action)
{
    HiliteControl(c, part);
    Int due = 0;
    if (action) {
        action(c, part);
        // The action runs once at the press, then waits 24 ticks (about 0.4 seconds) before
        // repeating every 4 ticks, so a short click steps once.
        due = TickCount() + 24;
    }
    bool inside = true;
    Point p;
    for (;;) {
        const bool down = MouseTracking::stillDown(c->port, p);
        // Asks the definition again rather than comparing rectangles, because the action may move
        // things. When paging brings the thumb under the pointer the answer becomes inThumb, so
        // the hilite goes off and the repeats stop before the thumb runs past the pointer.
        const bool nowInside = testAt(c, p) == part;
        if (nowInside != inside) {
            // A release away from the last sample counts where it happened; it is not drawn.
            if (down) {
                const Int wanted = nowInside ? part : 0;
                if (wanted != c->contrlHilite) {
                    c->contrlHilite = wanted;
                    drawIfVisible(c);
                }
            }
            inside = nowInside;
        }
        // Tested only after inside is brought up to date, so the returned part reflects the point
        // of release and no action runs after it.
        if (!down) break;
        if (action && inside && TickCount() >= due) {
            action(c, part);
            due = TickCount() + 4;
        }
    }
    MouseTracking::consumeMouseUp();
    HiliteControl(c, 0);
    return inside ? part : 0;
}

} // namespace

Int TrackControl(const ControlHandle& control, Point startPt, ControlActionProc action, Boolean useDefault)
{
    if (!control) return 0;
    // An owning copy, so the record survives an action that disposes of the control or clears the
    // caller's handle.
    const ControlHandle c = control;
    // Also a copy, so an action that calls SetCtlAction on this control does not destroy itself
    // while running.
    if (useDefault) action = c->contrlAction;
    const Int part = testAt(c, startPt);
    // A thumb drag calls no action; the caller reads the new value once the drag has ended.
    if (part == inThumb) return dragThumb(c, startPt);
    // Nothing was hit, so no tracking takes place and the mouse-up stays queued for the caller.
    if (part == 0) return 0;
    return trackPart(c, part, action);
}
