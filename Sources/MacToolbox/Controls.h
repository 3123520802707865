// The Control Manager: control records with pluggable definition procedures, the registry of those
// procedures, each window's list of controls, the classic control calls, the two standard definitions
// (buttons, check boxes and radio buttons; scroll bars) and the tracking of a press on a control.
//
// Game thread only; nothing here is locked.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "QuickDraw.h"
#include "Region.h"
#include "Windows.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

struct ControlRecord;
using ControlHandle = std::shared_ptr<ControlRecord>;
using ControlPtr = ControlHandle;

// (variation = procID & 15, control, message, param) -> result; see the messages below.
using ControlDefProc = std::function<Int(Int variation, const ControlHandle& control, Int message, Int param)>;
// Called while a part is held down in TrackControl.
using ControlActionProc = std::function<void(const ControlHandle& control, Int part)>;

// Messages to a definition procedure. The toolbox sends only drawCntl, testCntl, initCntl and dispCntl.
constexpr Int drawCntl = 0;
constexpr Int testCntl = 1;     // param: the local point packed as Point::toLong
constexpr Int calcCRgns = 2;
constexpr Int initCntl = 3;
constexpr Int dispCntl = 4;
constexpr Int posCntl = 5;
constexpr Int thumbCntl = 6;
constexpr Int dragCntl = 7;
constexpr Int autoTrack = 8;
constexpr Int calcCntlRgn = 10;
constexpr Int calcThumbRgn = 11;

// Procedure ids of the standard definitions; useWFont is a variation flag for the first three.
constexpr Int pushButProc = 0;
constexpr Int checkBoxProc = 1;
constexpr Int radioButProc = 2;
constexpr Int useWFont = 8;
constexpr Int scrollBarProc = 16;

// Part codes.
constexpr Int inButton = 10;
constexpr Int inCheckBox = 11;
constexpr Int inUpButton = 20;
constexpr Int inDownButton = 21;
constexpr Int inPageUp = 22;
constexpr Int inPageDown = 23;
constexpr Int inThumb = 129;

// contrlHilite of an inactive control: dimmed and never hit.
constexpr Int kCtlInactive = 255;

// One control. Every field can be read and changed directly by the application and by definition
// procedures; procID and the definition are fixed when the record is made.
struct ControlRecord : std::enable_shared_from_this<ControlRecord> {
    Rect contrlRect{};              // local coordinates of `port`
    Boolean contrlVis = true;
    Int contrlHilite = 0;           // 0 normal, 1..254 the pressed part, 255 inactive
    Int contrlValue = 0;
    Int contrlMin = 0;
    Int contrlMax = 0;
    Bytes contrlTitle{0};           // length-prefixed Mac Roman
    Int contrlRfCon = 0;
    std::shared_ptr<void> contrlData;       // private state of a custom definition
    ControlActionProc contrlAction;         // TrackControl's default action; may be empty
    std::weak_ptr<WindowRecord> contrlOwner; // the window of `port`, when it has one
    GrafPtr port;

    // A record with the start values above and the definition registered under procID >> 4 (the
    // push-button definition when none is). It is put in no list and sent no message.
    static ControlHandle make(const GrafPtr& port, const Rect& rect, Int procID);

    Int procID() const { return procID_; }
    Int variation() const { return procID_ & 15; }
    // procID below 16 with the useWFont bit.
    bool useWindowFont() const { return procID_ < 16 && (procID_ & 8) != 0; }
    // The windowID() of the owner window at creation, 0 for a port without a window.
    Int ownerID() const { return ownerID_; }

    // Sends a message to the definition as it is; the caller chooses the current port.
    Int send(Int message, Int param);

private:
    friend class ControlManager;
    Int procID_ = 0;
    Int ownerID_ = 0;
    ControlDefProc def_;
};

// The owner argument of NewControl and GetNewControl: a window (or a record derived from one), a port,
// or nothing (nullptr, or an absent window or port), which means the current port.
class ControlOwner {
public:
    ControlOwner(std::nullptr_t) {}
    ControlOwner(const GrafPtr& port) : port_(port) {}
    template <class W, std::enable_if_t<std::is_base_of_v<WindowRecord, W>, int> = 0>
    ControlOwner(const std::shared_ptr<W>& window) : port_(window ? window->port : nullptr) {}

    // The port the control will draw into.
    GrafPtr port() const;

private:
    GrafPtr port_;
};

// The process-wide registry of definitions and the per-window control lists.
class ControlManager {
public:
    // Made on first use, never destroyed.
    static ControlManager& shared();

    // Stores the definition under its id, replacing any (0 and 1 included); controls already made keep
    // theirs. An empty procedure removes the entry, so the id falls back to the push-button definition.
    void registerDef(Int id, ControlDefProc proc);
    // The definition under the id, or an empty procedure.
    ControlDefProc definition(Int id) const;
    // The window's controls, newest first; empty for no window or a window without controls.
    std::vector<ControlHandle> list(const WindowPtr& window) const;

    // For the creation paths (NewControl, GetNewControl and those of dialogs and lists): puts the
    // control at the front of its owner window's list; nothing for a control without a window.
    void insert(const ControlHandle& control);
    // Removes every occurrence of the control from its owner window's list.
    void remove(const ControlHandle& control);
    // Empties and forgets the window's list, answering what it held, newest first.
    std::vector<ControlHandle> takeAll(const WindowPtr& window);

    // The registry back to {0: standardButton, 1: scrollBar} and no lists. Tests only.
    void resetForTesting();

private:
    ControlManager();
    std::map<Int, ControlDefProc> defs_;
    std::map<Int, std::vector<ControlHandle>> controls_; // by windowID(), newest first
};

// Greys what is drawn in r on the current port as a dimmed control shows it: the grey pattern takes every
// other pixel of ink two or more pixels thick and leaves one-pixel strokes whole, so every letter of a dimmed
// title keeps its shape at 1x while the whole reads grey. Clipped as drawing is.
void DimRect(const Rect& r);

// The standard definitions, registered under ids 0 and 1.
Int standardButton(Int variation, const ControlHandle& control, Int message, Int param);
Int scrollBar(Int variation, const ControlHandle& control, Int message, Int param);

// Creation and disposal.
ControlHandle NewControl(ControlOwner owner, const Rect& boundsRect, const Bytes& title, Boolean visible, Int value,
                         Int min, Int max, Int procID, Int refCon);
// From 'CNTL' id; nullptr when the resource is missing or shorter than 22 bytes.
ControlHandle GetNewControl(Int controlID, ControlOwner owner);
void DisposeControl(const ControlHandle& control);
void KillControls(const WindowPtr& window);

// Display. "Drawn" always means: the control's port current, the drawCntl message, thePort restored.
void ShowControl(const ControlHandle& control);
void HideControl(const ControlHandle& control);
// Oldest first, so newer controls lie on top.
void DrawControls(const WindowPtr& window);
void Draw1Control(const ControlHandle& control);
// The region is not used.
void UpdtControl(const WindowPtr& window, const RgnHandle& updateRgn);
void UpdateControls(const WindowPtr& window, const RgnHandle& updateRgn);
// Neither erases nor draws.
void MoveControl(const ControlHandle& control, Int h, Int v);
void SizeControl(const ControlHandle& control, Int width, Int height);
void HiliteControl(const ControlHandle& control, Int state);

// Settings.
void SetCtlValue(const ControlHandle& control, Int value);
Int GetCtlValue(const ControlHandle& control);
void SetCtlMin(const ControlHandle& control, Int min);
Int GetCtlMin(const ControlHandle& control);
void SetCtlMax(const ControlHandle& control, Int max);
Int GetCtlMax(const ControlHandle& control);
void SetCTitle(const ControlHandle& control, const Bytes& title);
void GetCTitle(const ControlHandle& control, Bytes& title);
void SetCRefCon(const ControlHandle& control, Int refCon);
Int GetCRefCon(const ControlHandle& control);
void SetCtlAction(const ControlHandle& control, ControlActionProc action);
ControlActionProc GetCtlAction(const ControlHandle& control);
// There are no auxiliary records: aux becomes nothing and the answer is false.
struct AuxCtlRec {};
using AuxCtlHandle = std::shared_ptr<AuxCtlRec>;
Boolean GetAuxCtl(const ControlHandle& control, AuxCtlHandle& aux);

// Finding and tracking; points are local coordinates of the control's port.
// The newest visible, active control of the window that the point hits, and its part; 0 and nothing else.
Int FindControl(Point pt, const WindowPtr& window, ControlHandle& control);
// The definition's answer at the point; visibility and hilite are the definition's concern.
Int TestControl(const ControlHandle& control, Point pt);
// Follows the press until the button is released; the part released in (the thumb's 129 after a drag),
// else 0. With useDefault the control's own contrlAction replaces `action`.
Int TrackControl(const ControlHandle& control, Point startPt, ControlActionProc action, Boolean useDefault);

// The poll shared by the mouse-tracking loops (TrackControl, the List Manager's LClick).
namespace MouseTracking {
// One pass: the service step, a wait of at most one tick, then whether the press still lasts (no queued
// mouse-up and the button down). `local` is the pointer in the port's local coordinates: where it is
// while the press lasts, where it was released (the queued mouse-up's point) when it has ended. thePort
// is left as it was.
bool stillDown(const GrafPtr& port, Point& local);
// Removes the oldest queued mouse-up, the end of the press, so the caller's next event call misses it.
void consumeMouseUp();
} // namespace MouseTracking
