// One-bit QuickDraw: bitmaps, patterns, colours, drawing ports with their rasterizer, lines and outlines,
// bit transfer, and the classic calls on the current port.
//
// Pixel (h, v) of a bitmap lives at byte offset + (v - bounds.top) * rowBytes + ((h - bounds.left) >> 3),
// mask 0x80 >> ((h - bounds.left) & 7): columns count from bounds.left, the top bit is the leftmost pixel,
// a set bit is black. Patterns are anchored at the bitmap's top-left corner.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"
#include "Region.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct WindowRecord;
using WindowPtr = std::shared_ptr<WindowRecord>;

// ---------------------------------------------------------------------------------------------------
// Bitmaps, patterns and colours

// A value: copying it copies the four fields, not the pixels, which live in the shared block.
struct BitMap {
    Handle baseAddr;     // may be absent
    Int offset = 0;      // byte index in the block of the top row's first byte
    Int rowBytes = 0;
    Rect bounds{};

    BitMap() = default;
    BitMap(Handle base, Int off, Int rb, const Rect& b) : baseAddr(std::move(base)), offset(off), rowBytes(rb), bounds(b) {}
    // A new white bitmap over bounds: rowBytes = whole 16-bit words, offset 0.
    explicit BitMap(const Rect& b);

    // Reads outside bounds, outside the block or without a block are white; such writes are dropped.
    bool get(Int h, Int v) const;
    void set(Int h, Int v, bool black) const;
    // Same block object (or both none), same offset and rowBytes; bounds are not compared.
    bool sameStorage(const BitMap& other) const;
};

// A value: 8 rows, row 0 first, the top bit of each row the leftmost pixel.
struct Pattern {
    std::array<std::uint8_t, 8> rows{};

    Pattern() = default;
    constexpr explicit Pattern(const std::array<std::uint8_t, 8>& r) : rows(r) {}
    // Padded with zero bytes or cut to 8.
    explicit Pattern(const Bytes& bytes);
    // The most significant byte is row 0.
    static constexpr Pattern hex(std::uint64_t value)
    {
        std::array<std::uint8_t, 8> r{};
        for (int i = 0; i < 8; ++i) r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
        return Pattern(r);
    }

    bool bit(Int h, Int v) const { return (rows[static_cast<std::size_t>(v & 7)] >> (7 - (h & 7))) & 1; }
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

template <> struct std::hash<Pattern> {
    std::size_t operator()(const Pattern& p) const noexcept
    {
        std::uint64_t x = 0;
        for (std::uint8_t b : p.rows) x = (x << 8) | b;
        return std::hash<std::uint64_t>{}(x);
    }
};

struct RGBColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    RGBColor() = default;
    // Keeps the low 16 bits of each argument.
    constexpr RGBColor(Int r, Int g, Int b)
        : red(static_cast<std::uint16_t>(r)), green(static_cast<std::uint16_t>(g)), blue(static_cast<std::uint16_t>(b)) {}

    static const RGBColor black;
    static const RGBColor white;

    // Weighted luminance below one half; every drawing reduces colours to black or white by this.
    constexpr bool isBlack() const { return 30 * Int{red} + 59 * Int{green} + 11 * Int{blue} < 3276800; }
    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

template <> struct std::hash<RGBColor> {
    std::size_t operator()(const RGBColor& c) const noexcept
    {
        return std::hash<std::uint64_t>{}((std::uint64_t{c.red} << 32) | (std::uint64_t{c.green} << 16) | c.blue);
    }
};

constexpr Int blackColor = 33;
constexpr Int whiteColor = 30;
constexpr Int redColor = 205;
constexpr Int greenColor = 341;
constexpr Int blueColor = 409;
constexpr Int cyanColor = 273;
constexpr Int magentaColor = 137;
constexpr Int yellowColor = 69;

// Transfer modes. Only bits 0-1 (copy, or, xor, bic) and bit 2 (invert the source) act.
constexpr Int srcCopy = 0;
constexpr Int srcOr = 1;
constexpr Int srcXor = 2;
constexpr Int srcBic = 3;
constexpr Int notSrcCopy = 4;
constexpr Int notSrcOr = 5;
constexpr Int notSrcXor = 6;
constexpr Int notSrcBic = 7;
constexpr Int patCopy = 8;
constexpr Int patOr = 9;
constexpr Int patXor = 10;
constexpr Int patBic = 11;
constexpr Int notPatCopy = 12;
constexpr Int notPatOr = 13;
constexpr Int notPatXor = 14;
constexpr Int notPatBic = 15;
constexpr Int transparent = 36;
constexpr Int ditherCopy = 64;

// Text style bits.
constexpr Int normal = 0;
constexpr Int bold = 1;
constexpr Int italic = 2;
constexpr Int underline = 4;
constexpr Int outline = 8;
constexpr Int shadow = 16;
constexpr Int condense = 32;
constexpr Int extend = 64;

// ---------------------------------------------------------------------------------------------------
// Ports

struct PenState {
    Point pnLoc{};
    Point pnSize{1, 1};
    Int pnMode = patCopy;
    Pattern pnPat = Pattern::hex(~std::uint64_t{0});

    friend bool operator==(const PenState&, const PenState&) = default;
};

class GrafPort;
using GrafPtr = std::shared_ptr<GrafPort>;

// A drawing environment. Shared and compared by identity; game thread only.
class GrafPort {
public:
    BitMap portBits;
    Rect portRect{};
    RgnHandle visRgn;
    RgnHandle clipRgn;
    Point pnLoc{};
    Point pnSize{1, 1};
    Int pnMode = patCopy;
    Pattern pnPat = Pattern::hex(~std::uint64_t{0});
    Int pnVis = 0;
    Pattern bkPat{};
    Pattern fillPat = Pattern::hex(~std::uint64_t{0});
    Int txFont = 0;
    Int txFace = 0;
    Int txMode = srcOr;
    Int txSize = 0;
    Int spExtra = 0;
    RGBColor fgColor{0, 0, 0};
    RGBColor bkColor{65535, 65535, 65535};
    std::weak_ptr<WindowRecord> window;      // the owning window, not kept alive by the port
    std::shared_ptr<RegionRecorder> recording; // present between OpenRgn and CloseRgn

    // A port on bits: portRect = bounds, visRgn = bounds, clipRgn = the wide-open rectangle.
    explicit GrafPort(const BitMap& bits);
    // An offscreen port on a new white bitmap.
    explicit GrafPort(const Rect& bounds);
    static GrafPtr make(const BitMap& bits) { return std::make_shared<GrafPort>(bits); }
    static GrafPtr make(const Rect& bounds) { return std::make_shared<GrafPort>(bounds); }

    PenState penState() const { return PenState{pnLoc, pnSize, pnMode, pnPat}; }
    void setPenState(const PenState& s);

    // The rasterizer every shape ends in: clip to vis, clip and bounds, then set pixels by the mode.
    // While a region is being recorded, the shape is xored into it instead.
    void fill(const Region& shape, const Pattern& pattern, Int mode);
    void paint(const Region& shape);
    void erase(const Region& shape);
    void invert(const Region& shape);
    void fillShape(const Region& shape, const Pattern& pattern);

    // Lines and outlines with the pen.
    void lineTo(Int h, Int v);
    void frame(const Region& outer, const Region& inner);
    void frameRect(const Rect& r);
    void frameRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight);
    void frameOval(const Rect& r);
    void frameRgn(const Region& r);

    // Bit transfer. The port's regions clip only when dst is the port's own bitmap.
    void copyBits(const BitMap& src, const BitMap& dst, const Rect& srcRect, const Rect& dstRect, Int mode,
                  const Region* maskRgn = nullptr);
    void copyMask(const BitMap& src, const BitMap& mask, const BitMap& dst, const Rect& srcRect,
                  const Rect& maskRect, const Rect& dstRect);
    // Shifts the pixels of rect by (dh, dv) and erases what is uncovered; answers the erased part.
    Region scrollRect(const Rect& rect, Int dh, Int dv);

    // True when bm is this port's own bitmap (same storage and same bounds).
    bool isOwnBitmap(const BitMap& bm) const;
    // (visRgn ∩ clipRgn) ∩ portBits.bounds.
    Region drawableRegion() const;
    // Where a shape of the given bounds need be built: the bitmap's bounds, as nothing outside them is
    // drawn, or the whole shape while a region is being recorded.
    Rect shapeLimit(const Rect& shape) const { return recording ? shape : portBits.bounds; }
};

// The current port; before any SetPort, a private port over a 1 by 1 bitmap.
extern GrafPtr thePort;

// The QuickDraw globals.
struct QDGlobals {
    GrafPtr& thePort;         // the same variable as the global thePort
    const BitMap screenBits;  // the screen's bitmap: a copy of the fields sharing the screen's block
    Int randSeed = 1;
    const Pattern white = Pattern::hex(0);
    const Pattern black = Pattern::hex(~std::uint64_t{0});
    const Pattern gray = Pattern::hex(0xAA55AA55AA55AA55ULL);
    const Pattern ltGray = Pattern::hex(0x8822882288228822ULL);
    const Pattern dkGray = Pattern::hex(0x77DD77DD77DD77DDULL);
};
extern QDGlobals qd;

// The next pseudo-random number in -32767 ... 32767; steps qd.randSeed.
Int Random();

// The silhouette mask of srcRect, laid at dst's top-left corner (dstRect is not used).
void CalcMask(const BitMap& src, const BitMap& dst, const Rect& srcRect, const Rect& dstRect);

// Text drawing (DrawChar, DrawString, DrawText, TextFont, TextFace, TextMode, TextSize, SpaceExtra, the
// measuring calls) lives with the fonts: it reads the port's tx fields, draws glyphs with copyBits into
// portBits in txMode (so the port's regions clip and the screen is marked), and advances pnLoc.

// ---------------------------------------------------------------------------------------------------
// Classic calls on thePort

inline void InitGraf() {}
inline void OpenPort(const GrafPtr&) {}
inline void ClosePort(const GrafPtr&) {}
void SetPort(const GrafPtr& port);
// Defined by the Window Manager, which knows the window record: thePort becomes the window's port.
void SetPort(const WindowPtr& window);
void GetPort(GrafPtr& port);
void SetPortBits(const BitMap& bm);
void PortSize(Int width, Int height);
void SetOrigin(Int h, Int v);
void GlobalToLocal(Point& p);
void LocalToGlobal(Point& p);
void ClipRect(const Rect& r);
void GetClip(const RgnHandle& rgn);
void SetClip(const RgnHandle& rgn);

void MoveTo(Int h, Int v);
void Move(Int dh, Int dv);
void LineTo(Int h, Int v);
void Line(Int dh, Int dv);
void PenSize(Int width, Int height);
void PenPat(const Pattern& pat);
void PenMode(Int mode);
void PenNormal();
void GetPenState(PenState& state);
void SetPenState(const PenState& state);
void HidePen();
void ShowPen();
void GetPen(Point& p);
void BackPat(const Pattern& pat);

void ForeColor(Int color);
void BackColor(Int color);
void RGBForeColor(const RGBColor& c);
void RGBBackColor(const RGBColor& c);
void GetForeColor(RGBColor& c);
void GetBackColor(RGBColor& c);

void FrameRect(const Rect& r);
void PaintRect(const Rect& r);
void EraseRect(const Rect& r);
void InvertRect(const Rect& r);
inline void InverRect(const Rect& r) { InvertRect(r); }
void FillRect(const Rect& r, const Pattern& pat);

void FrameRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight);
void PaintRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight);
void EraseRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight);
void InvertRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight);
inline void InverRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight) { InvertRoundRect(r, ovalWidth, ovalHeight); }
void FillRoundRect(const Rect& r, Int ovalWidth, Int ovalHeight, const Pattern& pat);

void FrameOval(const Rect& r);
void PaintOval(const Rect& r);
void EraseOval(const Rect& r);
void InvertOval(const Rect& r);
void FillOval(const Rect& r, const Pattern& pat);

void FrameRgn(const RgnHandle& rgn);
void PaintRgn(const RgnHandle& rgn);
void EraseRgn(const RgnHandle& rgn);
void InvertRgn(const RgnHandle& rgn);
inline void InverRgn(const RgnHandle& rgn) { InvertRgn(rgn); }
void FillRgn(const RgnHandle& rgn, const Pattern& pat);

// Starts recording on thePort, replacing any recording it had.
void OpenRgn();
// Ends recording on thePort and stores the recorded region (the empty region when none was open).
void CloseRgn(const RgnHandle& rgn);

void CopyBits(const BitMap& src, const BitMap& dst, const Rect& srcRect, const Rect& dstRect, Int mode,
              const RgnHandle& maskRgn);
void CopyMask(const BitMap& src, const BitMap& mask, const BitMap& dst, const Rect& srcRect, const Rect& maskRect,
              const Rect& dstRect);
void ScrollRect(const Rect& r, Int dh, Int dv, const RgnHandle& updateRgn);
