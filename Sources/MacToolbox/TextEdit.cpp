/*
 * Lays out, draws and edits text in a port. calc breaks the bytes into lineStarts, which the
 * drawing and hit-testing methods read, so it has to run again after the text, the font or the
 * width of destRect changes. Edits go through replaceSelection and then redraw, which lays out,
 * scrolls, erases and draws. The caret and the selection are inverted pixels: the same inversion
 * shows and removes them, so they must be removed before the selection moves. Copied text is kept
 * in one process-wide scrap and exchanged with the host pasteboard on the main thread.
 */
#include "TextEdit.h"

#include "App.h"
#include "Controls.h"
#include "Events.h"
#include "Fonts.h"
#include "Misc.h"

#include <cstdlib>
#include <algorithm>
#include <cassert>
#include <mutex>

namespace {

constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kSpace = 32;
// A caret toggles after this many ticks; a second click within the double-click time picks a word.
constexpr Int kCaretTicks = 32;
constexpr Int kDoubleClickTicks = 30;

// Narrows the port's clip region to rect and answers the region it replaced.
RgnHandle narrowClip(GrafPort& port, const Rect& rect)
{
    RgnHandle saved = port.clipRgn;
    // Installs a new region instead of changing the old one, so putting the saved handle back
    // restores the clip exactly. A port without a clip region is treated as unlimited.
    port.clipRgn = makeRgnHandle(saved ? saved->region.intersection(rect) : Region(rect));
    return saved;
}

// The port's clip region narrowed to rect until the guard ends.
class NarrowedClip {
public:
    NarrowedClip(const GrafPtr& port, const Rect& rect) : port_(port)
    {
        if (!port_) return;
        saved_ = narrowClip(*port_, rect);
    }
    ~NarrowedClip()
    {
        // Overwrites whatever clip is set by now, so guards on one port must end in the reverse of
        // the order they began.
        if (port_) port_->clipRgn = saved_;
    }
    NarrowedClip(const NarrowedClip&) = delete;
    NarrowedClip& operator=(const NarrowedClip&) = delete;

private:
    GrafPtr port_;
    RgnHandle saved_;
};

void eraseRect(GrafPort& port, const Rect& rect)
{
    if (!rect.isEmpty()) port.fill(Region(rect), port.bkPat, patCopy);
}

void invertRect(GrafPort& port, const Rect& rect)
{
    // Black with patXor flips the pixels, so a second call on the same rect restores them.
    if (!rect.isEmpty()) port.fill(Region(rect), qd.black, patXor);
}

Bytes prefix(const Bytes& text, Int length)
{
    // A length of -1 gives no bytes, and a length of 10 for 4 bytes gives those 4.
    const std::size_t n = static_cast<std::size_t>(std::clamp<Int>(length, 0, static_cast<Int>(text.size())));
    return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Control bytes, space, comma and period end a word; other punctuation belongs to it, so "it's" is
// one word.
bool isWordDelimiter(std::uint8_t byte) { return byte < 33 || byte == ',' || byte == '.'; }

} // namespace

// ---- Drawing context

TEDrawingContext::TEDrawingContext(const TERec& te, bool clip) : port_(te.inPort)
{
    // Swaps the record's text settings into the port until the destructor puts the port's own
    // back. The mode becomes srcOr whatever the record's txMode says.
    if (!port_) return;
    font_ = port_->txFont;
    face_ = port_->txFace;
    mode_ = port_->txMode;
    size_ = port_->txSize;
    port_->txFont = te.txFont;
    port_->txFace = te.txFace;
    port_->txMode = srcOr;
    port_->txSize = te.txSize;
    if (clip) {
        savedClip_ = narrowClip(*port_, te.viewRect);
        clipped_ = true;
    }
}

TEDrawingContext::~TEDrawingContext()
{
    if (!port_) return;
    port_->txFont = font_;
    port_->txFace = face_;
    port_->txMode = mode_;
    port_->txSize = size_;
    // Restored only if it was narrowed here; otherwise savedClip_ holds no region of the port.
    if (clipped_) port_->clipRgn = savedClip_;
}

// ---- The record

TERec::TERec(const Rect& dest, const Rect& view, const GrafPtr& port) : destRect(dest), viewRect(view), inPort(port)
{
    // The settings are copied once, so later changes to the port's font do not reach the record.
    if (inPort) {
        txFont = inPort->txFont;
        txFace = inPort->txFace;
        txMode = inPort->txMode;
        txSize = inPort->txSize;
    }
    hText = makeHandle(Bytes{});
    measureFont();
    calc();
}

Int TERec::teLength() const
{
    // The override is answered as it stands, even if it differs from the block. Code that indexes
    // bytes uses textLength instead.
    if (lenOverride) return *lenOverride;
    return hText ? hText->count() : 0;
}

void TERec::setTeLength(Int length)
{
    // Setting a length ends any override and makes the block itself that long.
    lenOverride.reset();
    if (hText && hText->count() != length) SetHandleSize(hText, length);
}

Int TERec::textLength() const
{
    // An override longer than the block must not let layout read past it.
    return std::clamp<Int>(teLength(), 0, hText ? hText->count() : 0);
}

void TERec::measureFont()
{
    if (!inPort) {
        lineHeight = fontAscent = 0;
        return;
    }
    TEDrawingContext settings(*this, false);
    FontInfo info = FontManager::shared().info(*inPort);
    lineHeight = info.ascent + info.descent + info.leading;
    fontAscent = info.ascent;
}

Int TERec::width(Int from, Int to) const
{
    // A reversed or out-of-range span measures 0 and does not read outside the block. Without a
    // port every width is 0.
    if (from >= to || from < 0 || to > textLength() || !inPort) return 0;
    TEDrawingContext settings(*this, false);
    return FontManager::shared().width(*inPort, hText->data() + from, static_cast<std::size_t>(to - from));
}

void TERec::calc()
{
    const Int wide = destRect.right - destRect.left;
    const Int n = textLength();
    lineStarts.assign(1, 0);
    // s is the start of the current line and i the byte being placed.
    Int s = 0;
    Int i = 0;
    while (i < n) {
        const std::uint8_t byte = hText->bytes[static_cast<std::size_t>(i)];
        if (byte == kReturn) {
            lineStarts.push_back(i + 1);
            s = i = i + 1;
        } else if (crOnly < 0 || i == s || width(s, i + 1) <= wide) {
            // The first byte of a line is accepted however narrow destRect is, so the loop moves
            // on. A negative crOnly breaks lines at returns alone.
            i = i + 1;
        } else {
            // Breaks after the last space of the line, or before byte i if there is none; either
            // way next is past s. With room for 4 equal bytes, "ab cd" gives starts 0, 3 and 5,
            // the space staying on the upper line.
            Int next = i;
            for (Int k = i - 1; k >= s; --k) {
                if (hText->bytes[static_cast<std::size_t>(k)] == kSpace) {
                    next = k + 1;
                    break;
                }
            }
            lineStarts.push_back(next);
            s = i = next;
        }
    }
    // The table ends with the text length, and even empty text gets the two entries 0 and 0, so
    // each line has a following entry to end it.
    if (!(lineStarts.size() >= 2 && lineStarts.back() == n)) lineStarts.push_back(n);
}

Int TERec::visibleEnd(Int line) const
{
    const Int start = lineStarts[static_cast<std::size_t>(line)];
    // The last entry marks the end of the text and starts no line.
    if (line + 1 >= static_cast<Int>(lineStarts.size())) return start;
    // A table not yet recomputed after the text shrank must not reach past the bytes.
    Int end = std::min(lineStarts[static_cast<std::size_t>(line + 1)], textLength());
    // The return is left out of drawing and hit-testing: in "ab\rcd" the first line spans 0 to 3,
    // but its visible end is 2.
    if (end > start && hText->bytes[static_cast<std::size_t>(end - 1)] == kReturn) --end;
    return end;
}

Int TERec::lineLeft(Int line) const
{
    assert(line >= 0 && line < static_cast<Int>(lineStarts.size()));
    const Int w = width(lineStarts[static_cast<std::size_t>(line)], visibleEnd(line));
    if (just == teJustRight) return destRect.right - w;
    if (just == teJustCenter) return (destRect.left + destRect.right - w) / 2;
    return destRect.left;
}

Int TERec::lineOf(Int offset) const
{
    for (Int line = 0; line < nLines(); ++line) {
        if (lineStarts[static_cast<std::size_t>(line + 1)] > offset) return line;
    }
    return std::max<Int>(nLines() - 1, 0);
}

TEPoint TERec::pointOf(Int offset) const
{
    const Int line = lineOf(offset);
    const Int start = lineStarts[static_cast<std::size_t>(line)];
    return TEPoint{lineLeft(line) + width(start, std::min(offset, textLength())), destRect.top + line * lineHeight};
}

Int TERec::offsetAt(Point pt) const
{
    if (lineStarts.size() < 2) return 0;
    // The divisor is at least 1 because lineHeight is 0 without a port. Points above or below the
    // text go to the first or last line.
    Int line = pt.v < destRect.top ? 0 : (pt.v - destRect.top) / std::max<Int>(lineHeight, 1);
    line = std::clamp<Int>(line, 0, nLines() - 1);
    Int x = lineLeft(line);
    const Int end = visibleEnd(line);
    for (Int i = lineStarts[static_cast<std::size_t>(line)]; i < end; ++i) {
        const Int w = width(i, i + 1);
        // The nearer side of a byte wins: for one 10 wide starting at 20, a click at 24 lands
        // before it and one at 25 after it.
        if (x + w / 2 > pt.h) return i;
        x += w;
    }
    return end;
}

void TERec::draw(const Rect*)
{
    if (!inPort) return;
    TEDrawingContext context(*this, true);
    // The pixels are taken to hold no caret now; were this still true, hilite would skip drawing
    // it.
    caretShown = false;
    for (Int line = 0; line < nLines(); ++line) {
        const Int top = destRect.top + line * lineHeight;
        // Lines run downwards, so nothing after this one can be in view.
        if (top > viewRect.bottom) break;
        if (top + lineHeight < viewRect.top) continue;
        inPort->pnLoc = Point{top + fontAscent, lineLeft(line)};
        const Int start = lineStarts[static_cast<std::size_t>(line)];
        const Int end = visibleEnd(line);
        if (start >= 0 && end > start) FontManager::shared().draw(*inPort, hText->data() + start, static_cast<std::size_t>(end - start));
    }
    if (active) hilite();
}

void TERec::redraw()
{
    // Scrolling looks up selEnd in lineStarts, so the layout comes first; the erase waits until
    // destRect has its final place.
    calc();
    scrollToSelection();
    if (!inPort) return;
    {
        TEDrawingContext context(*this, true);
        eraseRect(*inPort, viewRect);
    }
    draw();
}

void TERec::showCaret(bool on)
{
    // The caret is toggled by inversion, so drawing it when it is already shown would remove it.
    if (caretShown == on) return;
    if (inPort) {
        const TEPoint p = pointOf(selStart);
        // Narrowed here as well because TEIdle calls this without a drawing context.
        NarrowedClip clip(inPort, viewRect);
        invertRect(*inPort, Rect{p.top, p.h - 1, p.top + lineHeight, p.h});
    }
    caretShown = on;
    caretTime = TickCount();
}

void TERec::hilite()
{
    if (selStart == selEnd) {
        showCaret(true);
        return;
    }
    if (!inPort) return;
    const Int lo = std::min(selStart, selEnd);
    const Int hi = std::max(selStart, selEnd);
    const Int first = lineOf(lo);
    const Int last = lineOf(hi);
    for (Int line = first; line <= last; ++line) {
        const Int start = lineStarts[static_cast<std::size_t>(line)];
        const Int left = lineLeft(line);
        const Int from = line == first ? lo : start;
        const Int top = destRect.top + line * lineHeight;
        const Rect band{top, left + width(start, std::min(from, textLength())), top + lineHeight,
                        line == last ? left + width(start, std::min(hi, textLength())) : viewRect.right};
        invertRect(*inPort, band);
    }
}

void TERec::scrollToSelection()
{
    if (!autoView) return;
    const TEPoint p = pointOf(selEnd);
    Int dh = 0;
    if (p.h < viewRect.left) {
        dh = viewRect.left - p.h;
    } else if (p.h > viewRect.right - 1) {
        dh = viewRect.right - 1 - p.h;
    }
    Int dv = p.top < viewRect.top ? viewRect.top - p.top : 0;
    if (p.top + lineHeight > viewRect.bottom && viewRect.bottom - viewRect.top >= lineHeight) {
        dv = viewRect.bottom - p.top - lineHeight;
    }
    if (dh != 0 || dv != 0) destRect.offset(dh, dv);
}

void TERec::replaceSelection(const Bytes& bytes)
{
    if (!hText) return;
    const Int length = textLength();
    // The stored selection may be reversed or lie past the bytes, so both ends are ordered and
    // clamped before the erase.
    const Int lo = std::max<Int>(0, std::min(length, std::min(selStart, selEnd)));
    const Int hi = std::max<Int>(0, std::min(std::max(selStart, selEnd), length));
    Bytes& text = hText->bytes;
    text.erase(text.begin() + lo, text.begin() + std::max(lo, hi));
    text.insert(text.begin() + lo, bytes.begin(), bytes.end());
    // Leaves a caret after the new bytes: replacing 1 to 3 of "hello" with "X" gives "hXlo" and
    // offset 2. lineStarts is now out of date, so callers redraw.
    selStart = selEnd = lo + static_cast<Int>(bytes.size());
}

// ---- TextBox

void TextBox(const Bytes& text, Int length, const Rect& rect, Int just)
{
    TERec te(rect, rect, thePort);
    te.hText = makeHandle(prefix(text, length));
    te.just = just;
    // The constructor laid out an empty text, so the real one needs its own pass.
    te.calc();
    if (te.inPort) {
        NarrowedClip clip(te.inPort, rect);
        eraseRect(*te.inPort, rect);
    }
    te.draw();
}

// ---- The TE calls

namespace {

// Removes the caret or the selection as the record shows it now.
void hideSelection(TERec& te)
{
    // Call this before selStart, selEnd or destRect change; afterwards the inversion would hit
    // other pixels and leave the old mark behind.
    TEDrawingContext context(te, true);
    if (te.selStart == te.selEnd) {
        te.showCaret(false);
    } else {
        te.hilite();
    }
}

void showSelection(TERec& te)
{
    TEDrawingContext context(te, true);
    te.hilite();
}

} // namespace

TEHandle TENew(const Rect& destRect, const Rect& viewRect) { return std::make_shared<TERec>(destRect, viewRect, thePort); }

void TESetText(const Bytes& text, Int length, const TEHandle& te)
{
    if (!te) return;
    // A new block is installed, so a handle taken earlier from TEGetText keeps the old text.
    te->hText = makeHandle(prefix(text, length));
    te->selStart = te->selEnd = te->teLength();
    te->calc();
}

// This is the record's own block. After changing its bytes, call TECalText before anything that
// uses the layout.
Handle TEGetText(const TEHandle& te) { return te ? te->hText : nullptr; }

void TESetSelect(Int selStart, Int selEnd, const TEHandle& te)
{
    if (!te) return;
    const Int length = te->teLength();
    const Int a = std::clamp<Int>(selStart, 0, std::max<Int>(length, 0));
    const Int b = std::clamp<Int>(selEnd, 0, std::max<Int>(length, 0));
    // Removes the old mark while the record still describes it; the new one is inverted after the
    // move.
    if (te->active) hideSelection(*te);
    te->selStart = std::min(a, b);
    te->selEnd = std::max(a, b);
    te->scrollToSelection();
    if (te->active) showSelection(*te);
}

void TEActivate(const TEHandle& te)
{
    // A second activation must do nothing, or it would invert the selection back to plain text.
    if (!te || te->active) return;
    te->active = true;
    showSelection(*te);
}

void TEDeactivate(const TEHandle& te)
{
    if (!te || !te->active) return;
    hideSelection(*te);
    te->active = false;
}

void TEIdle(const TEHandle& te)
{
    if (!te || !te->active || te->selStart != te->selEnd) return;
    // Under a script the caret holds still, so a screenshot of a field does not depend on the moment.
    if (std::getenv("BV_SCRIPT")) {
        if (!te->caretShown) te->showCaret(true);
        return;
    }
    // showCaret renews caretTime, so the next toggle comes a full interval after this one.
    if (TickCount() - te->caretTime >= kCaretTicks) te->showCaret(!te->caretShown);
}

void TEKey(Int key, const TEHandle& te)
{
    if (!te) return;
    TERec& r = *te;
    const Int c = key & 255;
    switch (c) {
    case 29:
        if (r.selStart == r.selEnd) {
            // With a range selected, the key only collapses it to its end; the caret moves a byte
            // when there is no range.
            r.selStart = r.selEnd = std::min(r.selStart + 1, r.teLength());
        } else {
            r.selStart = r.selEnd;
        }
        break;
    case 28:
        if (r.selStart == r.selEnd) {
            r.selStart = r.selEnd = std::max<Int>(r.selStart - 1, 0);
        } else {
            r.selEnd = r.selStart;
        }
        break;
    case 30:
    case 31: {
        const TEPoint p = r.pointOf(r.selStart);
        // Aims one pixel above this line, or at the middle of the next. For a line at 32 that is
        // 16 high, that means 31 or 56.
        const Int v = c == 30 ? p.top - 1 : p.top + r.lineHeight + r.lineHeight / 2;
        r.selStart = r.selEnd = r.offsetAt(Point{v, p.h});
        break;
    }
    case 8:
        if (r.selStart == r.selEnd) {
            if (r.selStart <= 0) return;
            // Widens the caret to a range over the byte before it, so both cases delete through
            // the same call.
            r.selStart -= 1;
        }
        r.replaceSelection({});
        break;
    default:
        r.replaceSelection(Bytes{static_cast<std::uint8_t>(c)});
        break;
    }
    // The whole view is erased and drawn again, which also clears the old caret, so no case has to
    // hide it first.
    r.redraw();
}

void TEClick(Point pt, Boolean extend, const TEHandle& te)
{
    if (!te) return;
    TERec& r = *te;
    const Int off = r.offsetAt(pt);
    const Int now = TickCount();
    // Ticks start at 1, so a clickTime of 0 means no click yet: a record's first click is never a double.
    const bool isDouble = r.clickTime != 0 && now - r.clickTime < kDoubleClickTicks && off == r.clickLoc;
    r.clickTime = now;
    r.clickLoc = off;

    // Extending keeps selStart as the fixed end, even if the click falls before it.
    Int anchor = extend ? r.selStart : off;
    Int moving = off;
    if (isDouble && r.hText) {
        const Int n = r.textLength();
        const Bytes& text = r.hText->bytes;
        // Grows both ways from the click until a delimiter: in "ab, cd" a double click at offset 2
        // picks 0 to 2.
        Int start = std::min(off, n);
        while (start > 0 && !isWordDelimiter(text[static_cast<std::size_t>(start - 1)])) --start;
        Int end = std::min(off, n);
        while (end < n && !isWordDelimiter(text[static_cast<std::size_t>(end)])) ++end;
        anchor = start;
        moving = end;
    }
    TESetSelect(std::min(anchor, moving), std::max(anchor, moving), te);

    Point mouse;
    while (MouseTracking::stillDown(r.inPort, mouse)) {
        const Int off2 = r.offsetAt(mouse);
        // Redraws the selection only when the mouse reaches another offset, which avoids flicker
        // while it rests. After a double click the drag goes on byte by byte from the word's
        // start.
        if (off2 != moving) {
            TESetSelect(std::min(anchor, off2), std::max(anchor, off2), te);
            moving = off2;
        }
    }
    MouseTracking::consumeMouseUp();
}

void TECopy(const TEHandle& te)
{
    if (!te || !te->hText) return;
    const Int length = te->textLength();
    const Int lo = std::clamp<Int>(std::min(te->selStart, te->selEnd), 0, length);
    const Int hi = std::clamp<Int>(std::max(te->selStart, te->selEnd), 0, length);
    // Copying nothing keeps what the player copied last, here and on the desktop's clipboard.
    if (lo == hi) return;
    const auto& text = te->hText->bytes;
    TEScrap::bytes().assign(text.begin() + lo, text.begin() + hi);
    TEScrap::toPasteboard();
}

void TECut(const TEHandle& te)
{
    if (!te) return;
    // Copied first, since the bytes are gone after the replacement.
    TECopy(te);
    te->replaceSelection({});
    te->redraw();
}

void TEPaste(const TEHandle& te)
{
    if (!te) return;
    // Takes in text copied elsewhere on the desktop; if the pasteboard has no text, the last scrap
    // is pasted.
    TEScrap::fromPasteboard();
    te->replaceSelection(TEScrap::bytes());
    te->redraw();
}

void TEDelete(const TEHandle& te)
{
    if (!te) return;
    te->replaceSelection({});
    te->redraw();
}

void TEInsert(const Bytes& text, Int length, const TEHandle& te)
{
    if (!te) return;
    // Collapses the selection to its start, so the new text goes in before the selected bytes and
    // replaces none of them.
    te->selEnd = te->selStart;
    te->replaceSelection(prefix(text, length));
    te->redraw();
}

void TESetJust(Int just, const TEHandle& te)
{
    // Nothing is drawn here. Line breaks do not depend on just, so the next draw needs no new
    // layout for it.
    if (te) te->just = just;
}

void TEUpdate(const Rect&, const TEHandle& te)
{
    if (!te) return;
    // Draws over what is there without erasing, and covers the whole view whatever rect was
    // passed.
    te->calc();
    te->draw();
}

void TEScroll(Int dh, Int dv, const TEHandle& te)
{
    if (!te) return;
    te->destRect.offset(dh, dv);
    // With autoView on, this may shift the text again to bring selEnd back into view.
    te->redraw();
}

void TECalText(const TEHandle& te)
{
    if (te) te->calc();
}

void TEAutoView(Boolean flag, const TEHandle& te)
{
    if (te) te->autoView = flag;
}

void TESelView(const TEHandle& te)
{
    if (te) te->scrollToSelection();
}

Int TEScrpLength()
{
    // Fetched first, so the length is that of the text after its conversion to Mac Roman.
    TEScrap::fromPasteboard();
    return static_cast<Int>(TEScrap::bytes().size());
}

// Answers the scrap as last fetched, without asking the host; TEScrpLength fetches it.
Handle TEScrapHandle() { return makeHandle(TEScrap::bytes()); }

// ---- The scrap and the host pasteboard

namespace {

struct ScrapState {
    Bytes bytes;
};

ScrapState& sScrap()
{
    static ScrapState* s = new ScrapState;
    return *s;
}

// Mac Roman bytes of pasteboard text: line ends (LF or CR LF) become CRs, and the usual host-text rule
// applies: exact when every character has a Mac Roman form, else ASCII kept and the rest '?'.
Bytes scrapBytes(const std::string& text)
{
    std::string classic;
    classic.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the CR of a CR LF pair and lets the LF become the CR, so "a\r\nb" turns into
        // "a\rb". A lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        classic.push_back(text[i] == '\n' ? '\r' : text[i]);
    }
    return macRoman(classic);
}

} // namespace

Bytes& TEScrap::bytes() { return sScrap().bytes; }

void TEScrap::toPasteboard()
{
    std::string text = fromMacRoman(bytes());
    // The closure owns its text, so a later change to the scrap cannot alter a write still in the
    // queue.
    auto write = [text = std::move(text)] { HostPasteboard::setText(text); };
    // Posted, not waited for: the main queue runs in order, so a later read sees this write.
    if (MainQueue::isMainThread()) {
        write();
    } else {
        MainQueue::post(std::move(write));
    }
}

void TEScrap::fromPasteboard()
{
    std::optional<std::string> text =
        GameThread::onMain<std::optional<std::string>>([] { return HostPasteboard::text(); });
    // Without text on the pasteboard the scrap keeps its bytes.
    if (text) bytes() = scrapBytes(*text);
}

void TEScrap::resetForTesting()
{
    sScrap().bytes.clear();
    HostPasteboard::resetForTesting();
}
