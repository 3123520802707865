// Window records, their frames and the Window Manager: the one front-to-back window list, visible regions
// on the shared screen, update regions, activation notices and the classic window calls.
//
// A window's port draws straight into the screen bitmap; there is no backing store. Window regions
// (content, structure, update) are global screen coordinates, the port's visible and clip regions local
// ones: global = local + contentRect.topLeft - portRect.topLeft, which stays true after SetOrigin.
#pragma once

#include "Events.h"
#include "Geometry.h"
#include "MacTypes.h"
#include "QuickDraw.h"
#include "Region.h"

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Window definitions (procID & 15 selects the frame) and window kinds.
constexpr Int documentProc = 0;
constexpr Int dBoxProc = 1;
constexpr Int plainDBoxProc = 2;
constexpr Int altDBoxProc = 3;
constexpr Int noGrowDocProc = 4;
constexpr Int dialogKind = 2;
constexpr Int userKind = 8;

// Part codes of FindWindow.
constexpr Int inDesk = 0;
constexpr Int inMenuBar = 1;
constexpr Int inSysWindow = 2;
constexpr Int inContent = 3;
constexpr Int inDrag = 4;
constexpr Int inGrow = 5;
constexpr Int inGoAway = 6;

// A window. Shared, compared by identity, game thread only. Made with make(), which runs the virtual
// init so that a subclass (the dialog record) sets up its own fields first.
struct WindowRecord : std::enable_shared_from_this<WindowRecord> {
    // The window's drawing port, on the screen bitmap; its `window` names this record.
    const GrafPtr port;
    // The port's visible region saved by BeginUpdate until EndUpdate.
    std::optional<Region> savedVis;

    WindowRecord();
    virtual ~WindowRecord() = default;
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    // A hidden window in no window list.
    template <class W = WindowRecord> static std::shared_ptr<W> make(const Rect& bounds, Int procID)
    {
        std::shared_ptr<W> w = std::make_shared<W>();
        w->init(bounds, procID);
        return w;
    }

    // An identity that no other window of this process ever has, even after this one is gone: records
    // that name a window (controls, event tags) key by it rather than by address.
    Int windowID() const { return windowID_; }

    // The field accessors, which a subclass may override.
    virtual Int procID() const { return procID_; }
    virtual void setProcID(Int value) { procID_ = value; }
    virtual bool visible() const { return visible_; }
    virtual void setVisible(bool value) { visible_ = value; }
    // Highlighted as the active window; only the document frame shows it.
    virtual bool hilited() const { return hilited_; }
    virtual void setHilited(bool value) { hilited_ = value; }
    // Length-prefixed Mac Roman, length byte first.
    virtual Bytes title() const { return title_; }
    virtual void setTitle(const Bytes& value) { title_ = value; }
    virtual Int refCon() const { return refCon_; }
    virtual void setRefCon(Int value) { refCon_ = value; }
    virtual Int windowKind() const { return windowKind_; }
    virtual void setWindowKind(Int value) { windowKind_ = value; }
    // Claims a close box; none is drawn or tracked.
    virtual bool goAwayFlag() const { return goAwayFlag_; }
    virtual void setGoAwayFlag(bool value) { goAwayFlag_ = value; }
    // Global; only the Window Manager changes it, when moving the window.
    virtual Rect contentRect() const { return contentRect_; }
    // Global; the area waiting to be redrawn.
    virtual Region updateRgn() const { return updateRgn_; }
    virtual void setUpdateRgn(const Region& value) { updateRgn_ = value; }

    // Start values, the content rectangle and the port geometry: the port's bitmap is the screen's with
    // its bounds moved so that local (0, 0) is the content's top-left pixel; the visible region is empty
    // until the Window Manager lays the window out.
    virtual void init(const Rect& bounds, Int procID);
    virtual Rect portRect() const;
    // The content rectangle grown by the frame of the window's kind.
    virtual Rect structRect() const;
    // Draws the frame into the screen bitmap, limited to clip minus the content.
    virtual void drawFrame(const Region& clip);

private:
    friend class WindowManager;

    Int windowID_;
    Int procID_ = 0;
    bool visible_ = false;
    bool hilited_ = false;
    Bytes title_{0};
    Int refCon_ = 0;
    Int windowKind_ = userKind;
    bool goAwayFlag_ = false;
    Rect contentRect_{};
    Region updateRgn_;
    // The update put aside while a modal dialog was in front.
    Region heldUpdateRgn_;
};

// The storage argument of the creation calls: accepted in any form and ignored, every record is new.
struct WindowStorage {
    WindowStorage() = default;
    template <class T> WindowStorage(const T&) {}
};

// The window list, front first, and what follows from its order. Game thread only. It registers itself
// with the Event Manager when made, as the source of activate and update events.
class WindowManager final : public EventWindowSource {
public:
    // Made on first use, never destroyed.
    static WindowManager& shared();

    // All open windows, visible or hidden, front first.
    std::vector<WindowPtr> windows;
    // Activate (true) and deactivate (false) notices in order, for the Event Manager.
    std::deque<std::pair<WindowPtr, bool>> pendingActivates;
    // The window last made active.
    WindowPtr lastActive;
    // Painted where no window covers the screen.
    Pattern desktop = Pattern::hex(0xAA55AA55AA55AA55ULL);

    // Directly behind `behind`; at the front when it is absent or not in the list.
    void add(const WindowPtr& w, const WindowPtr& behind);
    void show(const WindowPtr& w);
    void hide(const WindowPtr& w);
    // Hides the window and forgets it; no deactivate notice for it stays queued.
    void close(const WindowPtr& w);
    // Puts the window's pending update aside, so that a modal dialog in front is not handed it at every
    // fetch; it is pending again once a window is hidden (the dialog goes), and the screen under the
    // dialog is then drawn whole.
    void holdUpdate(const WindowPtr& w);
    // To the front and active.
    void select(const WindowPtr& w);
    // Moves the content's top-left corner to global (h, v); nothing is copied, the new place is
    // erased and invalidated.
    void move(const WindowPtr& w, Int h, Int v, bool front);
    // The front visible window whose structure rectangle holds the global point.
    WindowPtr window(Point at) const;
    // The first visible window, or nullptr.
    WindowPtr front() const;
    // Recomputes every visible region and redraws every frame; erases and invalidates what of
    // `exposed` (global) lies in some window's visible content and paints the desktop on the rest.
    void relayout(const Region& exposed);
    // Queues the deactivation of the last active window and the activation of the front one when
    // they differ.
    void checkActivation();

    // The Event Manager's view: the oldest notice, and the front visible window with a non-empty
    // update region.
    bool nextActivate(WindowPtr& window, bool& activate, bool remove) override;
    WindowPtr nextUpdate() override;

    // The window list and the notices as at start, registered again with the Event Manager; the screen
    // is not touched. Tests only.
    void resetForTesting();

private:
    WindowManager();
};

inline void InitWindows() {}
WindowPtr NewWindow(WindowStorage storage, const Rect& bounds, const Bytes& title, Boolean visible, Int procID,
                    const WindowPtr& behind, Boolean goAwayFlag, Int refCon);
// From 'WIND' id; nullptr when the resource is missing or too short to hold the title's length byte.
WindowPtr GetNewWindow(Int windowID, WindowStorage storage, const WindowPtr& behind);
WindowPtr GetNewCWindow(Int windowID, WindowStorage storage, const WindowPtr& behind);

void ShowWindow(const WindowPtr& w);
void HideWindow(const WindowPtr& w);
void SelectWindow(const WindowPtr& w);
void BringToFront(const WindowPtr& w);
void CloseWindow(const WindowPtr& w);
void DisposeWindow(const WindowPtr& w);
void DisposWindow(const WindowPtr& w);
void MoveWindow(const WindowPtr& w, Int h, Int v, Boolean front);
// Windows are not dragged, grown or closed by the mouse here.
inline void DragWindow(const WindowPtr&, Point, const Rect&) {}
inline Boolean TrackGoAway(const WindowPtr&, Point) { return false; }
inline void DrawGrowIcon(const WindowPtr&) {}
// The next two take effect on screen at the next layout.
void HiliteWindow(const WindowPtr& w, Boolean fHilite);
void SetWTitle(const WindowPtr& w, const Bytes& title);
void GetWTitle(const WindowPtr& w, Bytes& title);
void SetWRefCon(const WindowPtr& w, Int refCon);
Int GetWRefCon(const WindowPtr& w);
WindowPtr FrontWindow();
// The part of the screen under a global point, and the window there (nullptr for none).
Int FindWindow(Point pt, WindowPtr& window);
// On the current port's window, in its local coordinates; nothing when the port has no window.
void InvalRect(const Rect& r);
void InvalRgn(const RgnHandle& rgn);
void ValidRect(const Rect& r);
void BeginUpdate(const WindowPtr& w);
void EndUpdate(const WindowPtr& w);
// A new holder of the desktop below the menu bar.
RgnHandle GetGrayRgn();
RgnHandle GrayRgn();
