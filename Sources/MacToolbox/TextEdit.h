// TextEdit: the single-style text record (layout, drawing, caret and selection), the TE calls that edit and
// select, TextBox, and the process-wide scrap exchanged with the host pasteboard.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"
#include "QuickDraw.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

constexpr Int teJustLeft = 0;
constexpr Int teJustCenter = 1;
constexpr Int teJustRight = -1;
constexpr Int teFlushDefault = 0;

// Where the insertion point before an offset is drawn.
struct TEPoint {
    Int h = 0;
    Int top = 0;
    friend bool operator==(const TEPoint&, const TEPoint&) = default;
};

// A record over a handle of Mac Roman text laid out in lines inside destRect and drawn clipped to viewRect.
// Callers may read and set every field from destRect to hText, and autoView; lineStarts is theirs to read
// only; the fields after it are TextEdit's own. Game thread only.
class TERec {
public:
    Rect destRect{};
    Rect viewRect{};
    Int lineHeight = 0;
    Int fontAscent = 0;
    Int selStart = 0;
    Int selEnd = 0;
    Boolean active = false;
    Int just = teJustLeft;
    Int crOnly = 0;       // negative: lines end only at carriage returns
    Int txFont = 0;
    Int txFace = 0;
    Int txMode = srcOr;   // kept; text is always drawn in srcOr
    Int txSize = 0;
    GrafPtr inPort;
    Handle hText;         // may be absent: then the text is empty
    std::optional<Int> lenOverride;
    // Entry i is the start of line i, the last entry the text length; the empty text has [0, 0].
    std::vector<Int> lineStarts{0};
    Boolean autoView = false;
    Boolean caretShown = false;
    Int caretTime = 0;
    Int clickTime = 0;
    Int clickLoc = 0;

    // A record on port: text settings copied from the port, an empty text, measured and laid out.
    TERec(const Rect& dest, const Rect& view, const GrafPtr& port);

    // lenOverride when present, else the byte count of hText (0 without one).
    Int teLength() const;
    // Clears lenOverride and resizes hText (cut at the end or zero-filled) when its size differs.
    void setTeLength(Int length);
    // teLength bounded by the bytes that exist: what layout and editing read.
    Int textLength() const;
    Int nLines() const { return lineStarts.empty() ? 0 : static_cast<Int>(lineStarts.size()) - 1; }

    void measureFont();
    void calc();
    // Pixel width of the bytes from..to; 0 for an empty range or one outside the text.
    Int width(Int from, Int to) const;
    Int lineLeft(Int line) const;
    TEPoint pointOf(Int offset) const;
    Int offsetAt(Point pt) const;
    // Draws every line that meets the view (nothing is erased), then the caret or selection when active.
    void draw(const Rect* rect = nullptr);
    // Inverts the selection, or shows the caret for an empty one. Callers set up the drawing context.
    void hilite();
    void showCaret(bool on);
    // calc, scrollToSelection, erase the view, draw.
    void redraw();
    // With autoView, moves destRect so the end of the selection is visible; nothing is redrawn.
    void scrollToSelection();
    // Replaces the bytes of the selection, leaving the caret after them; nothing is laid out or drawn.
    void replaceSelection(const Bytes& bytes);

    // The line of an offset as the insertion point sees it: the first line whose next start exceeds it.
    Int lineOf(Int offset) const;
    // The end of line's visible part (a final CR excluded).
    Int visibleEnd(Int line) const;
};
using TEHandle = std::shared_ptr<TERec>;
using TEPtr = TEHandle;

// For its lifetime, the port measures and draws with the record's text settings in srcOr; with clip, the
// port's clip region is also narrowed to the record's viewRect. Restores both; thePort is not changed.
class TEDrawingContext {
public:
    TEDrawingContext(const TERec& te, bool clip);
    ~TEDrawingContext();
    TEDrawingContext(const TEDrawingContext&) = delete;
    TEDrawingContext& operator=(const TEDrawingContext&) = delete;

private:
    GrafPtr port_;
    Int font_ = 0, face_ = 0, mode_ = 0, size_ = 0;
    RgnHandle savedClip_;
    bool clipped_ = false;
};

// ---- The TE calls. Each does nothing (TEGetText answers nullptr) when given no record.

inline void TEInit() {}
TEHandle TENew(const Rect& destRect, const Rect& viewRect);
inline void TEDispose(const TEHandle&) {}
// A negative length counts as 0; a length beyond the text takes all of it.
void TESetText(const Bytes& text, Int length, const TEHandle& te);
Handle TEGetText(const TEHandle& te);
void TESetSelect(Int selStart, Int selEnd, const TEHandle& te);
void TEActivate(const TEHandle& te);
void TEDeactivate(const TEHandle& te);
void TEIdle(const TEHandle& te);
// Tracks the press until the button is released.
void TEClick(Point pt, Boolean extend, const TEHandle& te);
void TEKey(Int key, const TEHandle& te);
void TECut(const TEHandle& te);
void TECopy(const TEHandle& te);
void TEPaste(const TEHandle& te);
void TEDelete(const TEHandle& te);
void TEInsert(const Bytes& text, Int length, const TEHandle& te);
void TESetJust(Int just, const TEHandle& te);
void TEUpdate(const Rect& rect, const TEHandle& te);
void TEScroll(Int dh, Int dv, const TEHandle& te);
void TECalText(const TEHandle& te);
void TEAutoView(Boolean flag, const TEHandle& te);
void TESelView(const TEHandle& te);
// Reads the pasteboard into the scrap first.
Int TEScrpLength();
// A copy of the scrap; the pasteboard is not read.
Handle TEScrapHandle();

// Draws the first length bytes of text wrapped in rect, erased first, with thePort's text settings.
void TextBox(const Bytes& text, Int length, const Rect& rect, Int just);

// ---- The scrap

// The one scrap every record and the Dialog Manager share, exchanged with HostPasteboard (App.h). Game thread.
namespace TEScrap {
Bytes& bytes();
// Posts the scrap, as host text, to the pasteboard on the main queue without waiting.
void toPasteboard();
// Replaces the scrap with the pasteboard's text (line feeds become CRs, characters without a Mac Roman form
// become '?'), waiting for the main queue; a pasteboard without text leaves it as it was.
void fromPasteboard();
// Tests only: the scrap emptied and the host pasteboard back to its empty in-process store.
void resetForTesting();
} // namespace TEScrap
