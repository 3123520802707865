// What the templates share: the context of the resource being compiled, the value readers that check
// every field against its width, and the keyed-record reader.
#pragma once

#include "Geometry.h"
#include "Memory.h"
#include "Rez.h"
#include "Syntax.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rez {

class Context {
public:
    Context(const ResourceDecl& decl, Diagnostics& diag, std::vector<std::string>& inputs)
        : decl(decl), fDiag(diag), fInputs(inputs) {}

    const ResourceDecl& decl;

    void error(int line, const std::string& message) { fDiag.error(decl.file, line, message); }
    bool failed() const { return fDiag.failed(); }
    // A data file named in the source, relative to the source file's folder. Recorded as an input.
    std::optional<Bytes> readFile(const Node& pathNode);
    std::string resolve(const Bytes& relative) const;

private:
    Diagnostics& fDiag;
    std::vector<std::string>& fInputs;
};

// Scalars. Each reports its own error (naming `what`) and answers nothing on a wrong kind or range.
std::optional<Int> integer(const Node& n, Context& c, const char* what, Int min, Int max);
inline std::optional<Int> s16(const Node& n, Context& c, const char* what) { return integer(n, c, what, -32768, 32767); }
inline std::optional<Int> u16(const Node& n, Context& c, const char* what) { return integer(n, c, what, 0, 65535); }
inline std::optional<Int> s32(const Node& n, Context& c, const char* what)
{
    return integer(n, c, what, -2147483648LL, 2147483647LL);
}
inline std::optional<Int> u8(const Node& n, Context& c, const char* what) { return integer(n, c, what, 0, 255); }
std::optional<bool> boolean(const Node& n, Context& c, const char* what);
// A string or hex string of at most maxLength bytes.
std::optional<Bytes> text(const Node& n, Context& c, const char* what, std::size_t maxLength);
// {top, left, bottom, right} as signed 16-bit values.
std::optional<Rect> rect(const Node& n, Context& c, const char* what);
// {a, b}: two signed 16-bit values in the order written.
std::optional<std::pair<Int, Int>> pair(const Node& n, Context& c, const char* what);
// The atoms of a list, all entries flattened in order.
std::vector<const Node*> flatten(const Node& list);

void putRect(ByteWriter& w, const Rect& r);
void putPString(ByteWriter& w, const Bytes& text);

// A body of `key = value;` entries; unknown and repeated keys are errors. Entries without a key are
// collected in `plain` when the template takes them, else they are errors too.
class Record {
public:
    Record(const Node& body, Context& c, std::vector<std::string> keys, bool takesPlain = false);

    // The atoms of the entry with this key, or nothing when the source left it out.
    const Entry* find(const std::string& key) const;
    // The single atom of the key's entry; an error when the entry has more than one.
    const Node* one(const std::string& key) const;
    const Node* required(const std::string& key) const;

    Int integer(const std::string& key, Int fallback, Int min, Int max) const;
    Int s16(const std::string& key, Int fallback) const { return integer(key, fallback, -32768, 32767); }
    Int u16(const std::string& key, Int fallback) const { return integer(key, fallback, 0, 65535); }
    Int s32(const std::string& key, Int fallback) const { return integer(key, fallback, -2147483648LL, 2147483647LL); }
    Int u8(const std::string& key, Int fallback) const { return integer(key, fallback, 0, 255); }
    bool boolean(const std::string& key, bool fallback) const;
    Bytes text(const std::string& key, std::size_t maxLength) const;
    Rect rect(const std::string& key) const; // required

    std::vector<const Entry*> plain;

private:
    const Node& fBody;
    Context& fContext;
    std::vector<std::string> fKeys;
};

// A one-bit image from a source: `png "file.png"` or `rows { "#..#"; ... }`. Each pixel is ink or not and
// opaque or not (PNG alpha below half, or '.' in rows, is transparent).
struct Bitmap {
    Int width = 0;
    Int height = 0;
    std::vector<bool> ink;
    std::vector<bool> opaque;

    bool at(Int x, Int y) const { return ink[static_cast<std::size_t>(y * width + x)]; }
    // Rows of `rowBytes` bytes, most significant bit leftmost, 1 = ink.
    Bytes pack(Int rowBytes) const;
    Bytes packMask(Int rowBytes) const;
};
// A picture before it becomes one bit: grey levels (0 black, 255 white) and coverage per pixel.
struct GreyImage {
    Int width = 0;
    Int height = 0;
    std::vector<std::uint8_t> grey;
    std::vector<bool> opaque;
};
// How grey becomes ink: `threshold` (darker than half), `ordered` (rounded to white, 25%, 50%, 75% and
// black, then an 8 by 8 Bayer matrix, so each tone is one clean pattern) or `diffuse` (error diffusion).
enum class Conversion { threshold, ordered, diffuse };
Bitmap toOneBit(const GreyImage& image, Conversion how);

// Reads the bitmap that the atoms from `first` name; `used` gets the number of atoms read. The forms:
// `rows { ... }`, `png "f.png" [conversion]`, `svg "f.svg" [id "element"] [size {w, h}] [conversion]`.
std::optional<Bitmap> bitmap(const std::vector<Node>& atoms, std::size_t first, Context& c, std::size_t* used = nullptr);
std::optional<GreyImage> decodePng(const Bytes& file, std::string& problem);
// The document, or the element with that id placed as in the document, drawn at size (default: the
// document's own size in pixels).
std::optional<GreyImage> renderSvg(const Bytes& file, const std::string& elementId,
                                   std::optional<std::pair<Int, Int>> size, std::string& problem);
bool writeGreyPng(const std::string& path, const std::vector<std::uint8_t>& pixels, Int width, Int height);

// Templates, one per resource type, and the checks of raw data for the types a reader would reject.
using TemplateFn = std::function<std::optional<Bytes>(const Node& body, Context& c)>;
const TemplateFn* findTemplate(ResType type);
// A problem a reader would silently stumble over, or empty when the data is sound.
std::string checkData(ResType type, const Bytes& data);

// Template families in their own files.
void registerTextTemplates(std::vector<std::pair<ResType, TemplateFn>>& out);
void registerImageTemplates(std::vector<std::pair<ResType, TemplateFn>>& out);
void registerFontTemplates(std::vector<std::pair<ResType, TemplateFn>>& out);
void registerSoundTemplates(std::vector<std::pair<ResType, TemplateFn>>& out);
void registerGameTemplates(std::vector<std::pair<ResType, TemplateFn>>& out);

std::string checkImag(const Bytes& data);
std::string checkScript(const Bytes& data);

// Family records name strikes by id; the driver checks after the whole file is compiled that each one
// exists, since the family may come before its strikes.
struct StrikeReference {
    std::string file;
    int line = 0;
    Int id = 0;
};
std::vector<StrikeReference>& pendingStrikeReferences();

} // namespace rez
