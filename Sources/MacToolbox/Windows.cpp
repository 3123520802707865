/*
 * Keeps the front-to-back window list and turns changes to it into visible regions, frames, update
 * regions and activation notices on the one shared screen bitmap. The classic calls are thin
 * wrappers over the shared manager; showing, hiding, reordering and moving change the record or
 * list first and then run relayout, which walks the windows front to back and ends in
 * checkActivation. The Event Manager pulls the results through nextActivate and nextUpdate.
 * Drawing for an update belongs between BeginUpdate and EndUpdate, which narrow and restore the
 * port's visible region and share savedVis with relayout and hide.
 */
#include "Windows.h"

#include "Fonts.h"
#include "Memory.h"
#include "Menus.h"
#include "Misc.h"
#include "Resources.h"
#include "Screen.h"

#include <algorithm>
#include <atomic>

namespace {

// Identities count from 1 and are never handed out twice in a process.
std::atomic<Int> sNextWindowID{1};

// Fields run top, left, bottom, right. The top of 20 matches kMenuBarHeight below, so the two must
// change together.
constexpr Rect kGrayRect{20, 0, Screen::kHeight, Screen::kWidth};
constexpr Int kMenuBarHeight = 20;

// Any empty rectangle, inverted ones included, becomes the all-zero one, so later region and
// intersection work never sees its odd edges.
Rect normalized(const Rect& r)
{
    return r.isEmpty() ? Rect{} : r;
}

Region regionOf(const Rect& r)
{
    return Region(normalized(r));
}

// The part of a global rectangle on the screen: what a window exposes or needs redrawn lies there, so a
// window far larger than the screen costs no more than one that fits.
Region onScreen(const Rect& r) { return Region(normalized(r).intersection(Screen::bounds())); }

// The offset from a window's global coordinates to its port's local ones.
Point globalToLocalDelta(const WindowRecord& w)
{
    // With the content at top 50, left 100 and a port origin of (0, 0) this gives v -50, h -100.
    // Adding it turns global into local; callers going the other way pass the negated values.
    Rect pr = w.portRect();
    Rect cr = w.contentRect();
    return Point{pr.top - cr.top, pr.left - cr.left};
}

// Draws the title centred over the content in the system font, clearing the stripes behind it.
void drawTitle(GrafPort& port, const Bytes& title, const Rect& content)
{
    // For content from 100 to 300 and a title 60 wide, the centre is 200, the text starts at 170
    // and the cleared strip runs from 164 to 236. The font and size must be set before the width
    // is measured.
    port.txFont = systemFont;
    port.txSize = 12;
    const Bytes chars = pstrChars(title);
    FontManager& fonts = FontManager::shared();
    const Int width = fonts.width(port, chars);
    const Int centre = (content.left + content.right) / 2;
    const Int x0 = centre - width / 2;
    port.erase(regionOf(Rect{content.top - 18, x0 - 6, content.top - 1, centre + width / 2 + 6}));
    port.pnLoc = Point{content.top - 5, x0};
    fonts.draw(port, chars);
}

// A new port on each call, so the font, pen and visible region set by one drawing job reach
// neither a window's port nor the next job. Its coordinates are used as global ones.
GrafPtr screenPort()
{
    return GrafPort::make(Screen::shared().bits());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Window records

WindowRecord::WindowRecord() : port(GrafPort::make(Screen::shared().bits())), windowID_(sNextWindowID.fetch_add(1)) {}

// Runs after construction because weak_from_this yields nothing until a shared_ptr owns the
// record. The port's link back is weak since the record owns the port; a strong one would keep
// both alive for good.
void WindowRecord::init(const Rect& bounds, Int procID)
{
    procID_ = procID;
    visible_ = false;
    hilited_ = false;
    title_ = Bytes{0};
    refCon_ = 0;
    windowKind_ = userKind;
    goAwayFlag_ = false;
    contentRect_ = bounds;
    updateRgn_ = Region();
    savedVis.reset();

    BitMap bits = Screen::shared().bits();
    // A content corner at top 50, left 100 puts the bitmap's top-left at (-50, -100), so local (0,
    // 0) falls on screen row 50, column 100.
    bits.bounds = Screen::bounds().offsetBy(-bounds.left, -bounds.top);
    port->portBits = bits;
    port->portRect = Rect{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
    port->visRgn = makeRgnHandle();
    port->txFont = 0;
    port->window = weak_from_this();
}

Rect WindowRecord::portRect() const
{
    return port->portRect;
}

// Must enclose what drawFrame paints for the same kind: relayout takes this rectangle as the area
// the window covers, and hit testing uses it too. Only the low four bits count, so 16 gives the
// document frame, as do kinds without a case, such as noGrowDocProc.
Rect WindowRecord::structRect() const
{
    const Rect c = contentRect();
    switch (procID() & 15) {
    case dBoxProc: return normalized(Rect{c.top - 8, c.left - 8, c.bottom + 8, c.right + 8});
    case plainDBoxProc: return normalized(Rect{c.top - 1, c.left - 1, c.bottom + 1, c.right + 1});
    case altDBoxProc: return Rect{c.top - 1, c.left - 1, c.bottom + 3, c.right + 3};
    default: return Rect{c.top - 19, c.left - 1, c.bottom + 1, c.right + 1};
    }
}

void WindowRecord::drawFrame(const Region& clip)
{
    GrafPtr fp = screenPort();
    GrafPort& p = *fp;
    const Rect c = contentRect();
    // Taking the content out of the visible region lets the cases below erase and paint whole
    // outer rectangles without touching what the window has drawn inside.
    p.visRgn = makeRgnHandle(clip.subtracting(onScreen(c)));

    const Int t = c.top, l = c.left, b = c.bottom, r = c.right;
    auto erase = [&](const Rect& rect) { p.erase(onScreen(rect)); };
    auto paint = [&](const Rect& rect) { p.paint(onScreen(rect)); };

    switch (procID() & 15) {
    case dBoxProc: {
        const Rect outer{t - 8, l - 8, b + 8, r + 8};
        erase(outer);
        p.frameRect(outer);
        p.pnSize = Point{3, 3};
        const Rect band{t - 6, l - 6, b + 6, r + 6};
        // The outer edge lies 6 pixels out and the inner one 3, which leaves a ring 3 pixels
        // thick. The blank pixels on either side of it come from the erase above.
        if (!band.isEmpty()) p.paint(onScreen(band).subtracting(onScreen(Rect{t - 3, l - 3, b + 3, r + 3})));
        break;
    }
    case plainDBoxProc: p.frameRect(Rect{t - 1, l - 1, b + 1, r + 1}); break;
    case altDBoxProc:
        p.frameRect(Rect{t - 1, l - 1, b + 1, r + 1});
        // The shadow is two strips, 2 pixels thick, below and to the right. They start 2 pixels in
        // from the frame's left and top edges and account for the extra 3 at the bottom and right
        // in structRect.
        paint(Rect{b + 1, l + 1, b + 3, r + 3});
        paint(Rect{t + 1, r + 1, b + 3, r + 3});
        break;
    default: {
        const Rect titleBar{t - 19, l - 1, t, r + 1};
        erase(titleBar);
        p.frameRect(Rect{t - 19, l - 1, b + 1, r + 1});
        p.frameRect(titleBar);
        if (hilited()) {
            // Seven stripes, each one pixel high, at t - 16, t - 14 and so on to t - 4. They come
            // before the title, which erases its own gap in them.
            for (Int y = t - 16; y <= t - 4; y += 2) paint(Rect{y, l + 1, y + 1, r - 1});
        }
        const Bytes name = title();
        // The first byte is the length, so a title with at least one character has two bytes or
        // more.
        if (name.size() >= 2) drawTitle(p, name, c);
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// The Window Manager

WindowManager::WindowManager()
{
    Events::setWindowSource(this);
}

WindowManager& WindowManager::shared()
{
    static WindowManager* s = new WindowManager;
    return *s;
}

bool WindowManager::nextActivate(WindowPtr& window, bool& activate, bool remove)
{
    // With remove false the notice stays queued and the next call returns it again. When nothing
    // is queued, window and activate are left as they were.
    if (pendingActivates.empty()) return false;
    window = pendingActivates.front().first;
    activate = pendingActivates.front().second;
    if (remove) pendingActivates.pop_front();
    return true;
}

WindowPtr WindowManager::nextUpdate()
{
    // Looking does not consume the update: the same window is returned until BeginUpdate,
    // holdUpdate or ValidRect empties its region, or it is hidden.
    for (const WindowPtr& w : windows) {
        if (w->visible() && !w->updateRgn().bounds().isEmpty()) return w;
    }
    return nullptr;
}

void WindowManager::resetForTesting()
{
    Events::setWindowSource(this);
    windows.clear();
    pendingActivates.clear();
    lastActive.reset();
    desktop = Pattern::hex(0xAA55AA55AA55AA55ULL);
}

void WindowManager::add(const WindowPtr& w, const WindowPtr& behind)
{
    // Changes the order only; nothing is laid out or drawn until a call such as show runs
    // relayout.
    if (!w) return;
    auto at = behind ? std::find(windows.begin(), windows.end(), behind) : windows.end();
    if (at == windows.end()) {
        windows.insert(windows.begin(), w);
    } else {
        windows.insert(at + 1, w);
    }
}

WindowPtr WindowManager::front() const
{
    for (const WindowPtr& w : windows) {
        if (w->visible()) return w;
    }
    return nullptr;
}

WindowPtr WindowManager::window(Point at) const
{
    for (const WindowPtr& w : windows) {
        if (w->visible() && w->structRect().contains(at)) return w;
    }
    return nullptr;
}

// Goes front to back, with covered holding the structure rectangles of the visible windows already
// passed. A window's visible region is its content minus that area, so a window behind is never
// given pixels of one in front. Passing an empty region still recomputes regions, redraws frames
// and checks activation, but erases nothing.
void WindowManager::relayout(const Region& exposed)
{
    const Region screen(Screen::bounds());
    GrafPtr eraser = screenPort();
    Region covered;
    // A frame drawn by a subclass may reach back into the manager; walk a snapshot of the list.
    const std::vector<WindowPtr> order = windows;
    for (const WindowPtr& w : order) {
        if (!w->visible()) continue;
        const Rect content = w->contentRect();
        const Region visible = onScreen(content).subtracting(covered);
        w->drawFrame(screen.subtracting(covered));

        const Point d = globalToLocalDelta(*w);
        const Region local = visible.offsetBy(d.h, d.v);
        if (w->savedVis) {
            // Mid-update: EndUpdate must bring back this layout's region, and the drawing still under
            // way stays inside both what it was updating and what is visible now.
            w->savedVis = local;
            // If a window was updating its left half and its top half is now visible, drawing
            // continues in the top-left quarter only.
            const Region current = w->port->visRgn ? w->port->visRgn->region : Region();
            w->port->visRgn = makeRgnHandle(current.intersection(local));
        } else {
            w->port->visRgn = makeRgnHandle(local);
        }

        // Only the exposed part is erased and invalidated; content that stayed on screen keeps its
        // pixels. The new area is added to the pending update, not put in its place.
        const Region e = exposed.intersection(visible);
        if (!e.isEmpty()) {
            eraser->fill(e, eraser->bkPat, patCopy);
            w->setUpdateRgn(e.unionWith(w->updateRgn()));
        }
        // Added after the window's own regions are worked out, or it would hide itself. The frame
        // counts as well as the content, so windows behind do not draw over it.
        covered = covered.unionWith(onScreen(w->structRect()));
    }
    const Region desk = exposed.subtracting(covered);
    if (!desk.isEmpty()) eraser->fill(desk, desktop, patCopy);
    checkActivation();
}

void WindowManager::checkActivation()
{
    WindowPtr next = front();
    if (next == lastActive) return;
    // A window that was just hidden is still in the list and gets its deactivate notice; one
    // neither visible nor listed gets none. Deactivation is queued ahead of activation, so the old
    // window hears first.
    if (lastActive
        && (lastActive->visible() || std::find(windows.begin(), windows.end(), lastActive) != windows.end())) {
        lastActive->setHilited(false);
        pendingActivates.emplace_back(lastActive, false);
    }
    if (next) {
        next->setHilited(true);
        pendingActivates.emplace_back(next, true);
    }
    lastActive = next;
    // The host's menus show that nothing in them acts while a modal dialog is in front.
    MenuBar::shared().setModal(next && next->windowKind() == dialogKind);
}

void WindowManager::show(const WindowPtr& w)
{
    if (!w || w->visible()) return;
    // Must precede relayout, which skips hidden windows.
    w->setVisible(true);
    relayout(onScreen(w->structRect()));
    // The whole on-screen content becomes pending, including parts behind other windows;
    // BeginUpdate later trims the drawing to what is visible.
    w->setUpdateRgn(onScreen(w->contentRect()).unionWith(w->updateRgn()));
}

void WindowManager::hide(const WindowPtr& w)
{
    if (!w || !w->visible()) return;
    const Region uncovered = onScreen(w->structRect());
    w->setVisible(false);
    // Relayout skips hidden windows, so the region has to be emptied here, or drawing in this port
    // would still reach the screen.
    w->port->visRgn = makeRgnHandle();
    // Hidden during its own update: EndUpdate must not bring back the region it had.
    if (w->savedVis) w->savedVis = Region();
    for (const WindowPtr& other : windows) {
        if (other->heldUpdateRgn_.isEmpty()) continue;
        other->setUpdateRgn(other->updateRgn().unionWith(other->heldUpdateRgn_));
        other->heldUpdateRgn_ = Region();
    }
    relayout(uncovered);
}

void WindowManager::holdUpdate(const WindowPtr& w)
{
    if (!w) return;
    // Joined to what is already held, so repeated calls lose nothing. With the pending region
    // empty, nextUpdate passes over the window.
    w->heldUpdateRgn_ = w->heldUpdateRgn_.unionWith(w->updateRgn());
    w->setUpdateRgn(Region());
}

void WindowManager::close(const WindowPtr& w)
{
    if (!w) return;
    // Hiding comes first, while the window is still listed, so the area it covered is repainted.
    // Closing A in front of B queues a deactivate for A and an activate for B; the purge below
    // drops A's notice and keeps B's.
    hide(w);
    windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
    if (lastActive == w) lastActive.reset();
    pendingActivates.erase(std::remove_if(pendingActivates.begin(), pendingActivates.end(),
                                          [&](const std::pair<WindowPtr, bool>& n) { return n.first == w; }),
                           pendingActivates.end());
    checkActivation();
}

void WindowManager::select(const WindowPtr& w)
{
    auto at = std::find(windows.begin(), windows.end(), w);
    if (!w || at == windows.end()) return;
    if (at == windows.begin()) {
        checkActivation();
        return;
    }
    // Selecting C in the order A, B, C gives C, A, B: the others keep their relative order. A
    // visible window is then erased and invalidated over its whole structure, even where it was
    // already in view.
    std::rotate(windows.begin(), at, at + 1);
    relayout(w->visible() ? onScreen(w->structRect()) : Region());
}

void WindowManager::move(const WindowPtr& w, Int h, Int v, bool front)
{
    if (!w) return;
    // Taken before the content rectangle changes, so the vacated area can be repainted along with
    // the new one.
    const Region old = w->visible() ? onScreen(w->structRect()) : Region();
    const Int dh = h - w->contentRect().left;
    const Int dv = v - w->contentRect().top;
    if (dh == 0 && dv == 0) {
        if (front) select(w);
        return;
    }
    w->contentRect_.offset(dh, dv);
    // The bitmap bounds move the opposite way, which keeps local coordinates fixed to the content:
    // moving from left 100 to 130 takes bounds.left from -100 to -130. The update region is global
    // and so travels with the window.
    w->port->portBits.bounds.offset(-dh, -dv);
    w->setUpdateRgn(w->updateRgn().offsetBy(dh, dv));
    if (front) {
        auto at = std::find(windows.begin(), windows.end(), w);
        if (at != windows.end()) std::rotate(windows.begin(), at, at + 1);
    }
    if (w->visible()) relayout(onScreen(w->structRect()).unionWith(old));
}

// ---------------------------------------------------------------------------------------------------
// Classic calls

namespace {

// The title and flags are set before show, so the first frame drawn already has them, and the
// window is listed first because relayout only walks the list.
WindowPtr finishNewWindow(const Rect& bounds, Int procID, const Bytes& title, bool visible, const WindowPtr& behind,
                          bool goAwayFlag, Int refCon)
{
    WindowPtr w = WindowRecord::make(bounds, procID);
    w->setTitle(title);
    w->setGoAwayFlag(goAwayFlag);
    w->setRefCon(refCon);
    WindowManager& wm = WindowManager::shared();
    wm.add(w, behind);
    if (visible) wm.show(w);
    return w;
}

WindowPtr portWindow()
{
    // Gives nullptr for a port without a window and for one whose window record is gone; the Inval
    // and Valid calls then do nothing.
    return thePort ? thePort->window.lock() : nullptr;
}

} // namespace

// Declared with the other port calls; the window's port is only known here.
void SetPort(const WindowPtr& window)
{
    if (window) thePort = window->port;
}

WindowPtr NewWindow(WindowStorage, const Rect& bounds, const Bytes& title, Boolean visible, Int procID,
                    const WindowPtr& behind, Boolean goAwayFlag, Int refCon)
{
    return finishNewWindow(bounds, procID, title, visible, behind, goAwayFlag, refCon);
}

WindowPtr GetNewWindow(Int windowID, WindowStorage, const WindowPtr& behind)
{
    Handle h = GetResource(os("WIND"), windowID);
    // The title's length byte is the last field that must be there.
    constexpr Int kMinimumSize = 19;
    if (!h || h->count() < kMinimumSize) return nullptr;
    Bytes title = h->pstr(18);
    // A length byte that claims more than the resource holds would make every reader of the title
    // trust bytes that are not there: keep what is there and say so.
    title[0] = static_cast<std::uint8_t>(title.size() - 1);
    // The rectangle fills bytes 0 to 7, followed by the kind at 8, visibility at 10, the close box
    // flag at 12, refCon at 14 and the title at 18.
    return finishNewWindow(h->rect(0), h->s16(8), title, h->u8(10) != 0, behind, h->u8(12) != 0, h->s32(14));
}

WindowPtr GetNewCWindow(Int windowID, WindowStorage storage, const WindowPtr& behind)
{
    return GetNewWindow(windowID, storage, behind);
}

void ShowWindow(const WindowPtr& w)
{
    if (w) WindowManager::shared().show(w);
}

void HideWindow(const WindowPtr& w)
{
    if (w) WindowManager::shared().hide(w);
}

void SelectWindow(const WindowPtr& w)
{
    if (w) WindowManager::shared().select(w);
}

void BringToFront(const WindowPtr& w)
{
    SelectWindow(w);
}

void CloseWindow(const WindowPtr& w)
{
    if (w) WindowManager::shared().close(w);
}

void DisposeWindow(const WindowPtr& w)
{
    CloseWindow(w);
}

void DisposWindow(const WindowPtr& w)
{
    CloseWindow(w);
}

void MoveWindow(const WindowPtr& w, Int h, Int v, Boolean front)
{
    if (w) WindowManager::shared().move(w, h, v, front);
}

void HiliteWindow(const WindowPtr& w, Boolean fHilite)
{
    if (w) w->setHilited(fHilite);
}

void SetWTitle(const WindowPtr& w, const Bytes& title)
{
    if (w) w->setTitle(title);
}

void GetWTitle(const WindowPtr& w, Bytes& title)
{
    title = w ? w->title() : Bytes{0};
}

void SetWRefCon(const WindowPtr& w, Int refCon)
{
    if (w) w->setRefCon(refCon);
}

Int GetWRefCon(const WindowPtr& w)
{
    return w ? w->refCon() : 0;
}

WindowPtr FrontWindow()
{
    return WindowManager::shared().front();
}

Int FindWindow(Point pt, WindowPtr& window)
{
    window = nullptr;
    // Tested before the windows, so rows 0 to 19 belong to the menu bar even where a window
    // reaches into them.
    if (pt.v < kMenuBarHeight) return inMenuBar;
    WindowPtr w = WindowManager::shared().window(pt);
    if (!w) return inDesk;
    window = w;
    // Any hit on the frame outside the content counts as inDrag, whatever the window's kind.
    return w->contentRect().contains(pt) ? inContent : inDrag;
}

void InvalRect(const Rect& r)
{
    WindowPtr w = portWindow();
    if (!w) return;
    const Point d = globalToLocalDelta(*w);
    // With the delta at v -50, h -100, a local corner at top 10, left 5 becomes global top 60,
    // left 105. The result is cut to the content, so an oversized rectangle adds nothing beyond
    // it.
    const Rect g = r.offsetBy(-d.h, -d.v).intersection(normalized(w->contentRect()));
    w->setUpdateRgn(w->updateRgn().unionWith(regionOf(g)));
}

void InvalRgn(const RgnHandle& rgn)
{
    WindowPtr w = portWindow();
    if (!w || !rgn) return;
    const Point d = globalToLocalDelta(*w);
    w->setUpdateRgn(w->updateRgn().unionWith(rgn->region.offsetBy(-d.h, -d.v)));
}

void ValidRect(const Rect& r)
{
    WindowPtr w = portWindow();
    if (!w) return;
    const Point d = globalToLocalDelta(*w);
    w->setUpdateRgn(w->updateRgn().subtracting(regionOf(r.offsetBy(-d.h, -d.v))));
}

void BeginUpdate(const WindowPtr& w)
{
    if (!w) return;
    const Region saved = w->port->visRgn ? w->port->visRgn->region : Region();
    w->savedVis = saved;
    const Point d = globalToLocalDelta(*w);
    // The update region must be used here before it is cleared below. Clearing it at the start
    // means that areas invalidated while drawing stay pending for the next update. savedVis holds
    // one region, so each call needs its EndUpdate before the next.
    w->port->visRgn = makeRgnHandle(saved.intersection(w->updateRgn().offsetBy(d.h, d.v)));
    w->setUpdateRgn(Region());
}

void EndUpdate(const WindowPtr& w)
{
    // Does nothing without a BeginUpdate. The region restored may differ from the one saved, since
    // relayout and hide replace it during an update.
    if (!w || !w->savedVis) return;
    w->port->visRgn = makeRgnHandle(*w->savedVis);
    w->savedVis.reset();
}

RgnHandle GetGrayRgn()
{
    return makeRgnHandle(Region(kGrayRect));
}

RgnHandle GrayRgn()
{
    return GetGrayRgn();
}
