// Templates of the game's own types: sprite scripts, trail dots and the default configuration.
#include "Compiler.h"
#include "Memory.h"

#include <algorithm>
#include <map>

namespace rez {

namespace {

// Compiles sprite scripts, trail dots and the configuration image, and checks raw script data. A
// script is assembled in two passes, first to find the byte offset of each label and then to write
// the instructions, and the bytes are walked once more before they are accepted. The same walk
// serves the raw data check, so compiled and hand-supplied scripts meet the same rules. The other
// two templates write fixed layouts in order, the configuration embedding two legends tables of
// equal size.
struct Op {
    const char* name;
    Int code;
    int args;
};
// The last number counts the values written in the source, not the words stored. They differ for
// loop, which takes two values but stores three words, so each size calculation treats code 7
// apart.
constexpr Op kOps[] = {
    {"nop", 0, 0},        {"wait", 1, 1},      {"glideBy", 2, 3},  {"glideTo", 3, 3},  {"frame", 4, 1},
    {"nextFrame", 5, 0},  {"prevFrame", 6, 0}, {"loop", 7, 2},     {"hide", 8, 0},     {"show", 9, 0},
    {"setFlag", 10, 1},   {"waitFlag", 11, 1}, {"mode", 12, 1},    {"callWorld", 13, 1}, {"callSprite", 254, 1},
    {"end", 255, 0},
};

// The pointer refers to the static table and stays valid; an unknown code gives null.
const Op* opByCode(Int code)
{
    for (const auto& op : kOps)
        if (op.code == code) return &op;
    return nullptr;
}

// Walks one script as the interpreter would: every instruction whole and known, every loop landing on an
// instruction, and the last one an end or an endless loop, since running off the end stops the game.
std::string walkScript(const Bytes& s)
{
    // Byte offsets at which instructions begin, kept so that the second loop can tell a real
    // target from the middle of an instruction.
    std::vector<Int> starts;
    Int pc = 0, size = static_cast<Int>(s.size()), lastOp = -1, lastCount = -1;
    if (size == 0) return "an empty script";
    while (pc < size) {
        starts.push_back(pc);
        Int len = s[static_cast<std::size_t>(pc)];
        if (pc + 1 >= size) return "the script ends inside an instruction";
        Int code = s[static_cast<std::size_t>(pc + 1)];
        const Op* op = opByCode(code);
        if (!op) return "unknown opcode " + std::to_string(code) + " at byte " + std::to_string(pc);
        // The length byte counts itself and the opcode, so a wait needs at least 4 bytes and a
        // loop 8. The minimum also makes pc advance on every round and guarantees that the target
        // bytes of a loop, read below, exist.
        if (len < 2 + 2 * (code == 7 ? 3 : op->args) || pc + len > size)
            return "the instruction at byte " + std::to_string(pc) + " has a bad length " + std::to_string(len);
        lastOp = code;
        // The cast restores the sign, so the bytes FF FF read as -1. For other opcodes the value
        // is unused, as the final test looks at it only after a loop.
        lastCount = code == 7 ? static_cast<std::int16_t>(s[static_cast<std::size_t>(pc + 2)] << 8 | s[static_cast<std::size_t>(pc + 3)]) : -1;
        pc += len;
    }
    // With a wait at byte 0 and a loop at byte 4, target 0 is accepted, while target 2 is refused
    // because no instruction starts there.
    for (Int at : starts) {
        if (s[static_cast<std::size_t>(at + 1)] != 7) continue;
        Int target = s[static_cast<std::size_t>(at + 6)] << 8 | s[static_cast<std::size_t>(at + 7)];
        if (std::find(starts.begin(), starts.end(), target) == starts.end() || target > at)
            return "the loop at byte " + std::to_string(at) + " jumps to byte " + std::to_string(target) + ", not an earlier instruction";
    }
    // A count of zero or less is taken as endless. A script ending in a loop with count 3 is
    // refused, since control would pass beyond it once the loop is done.
    if (lastOp != 255 && !(lastOp == 7 && lastCount <= 0)) return "the script runs off its end: finish it with 'end' or an endless loop";
    return {};
}

// One script: entries `op args...;` and `label NAME;` marks a loop target. Loops run back to a label.
std::optional<Bytes> script(const Node& list, Context& c)
{
    // Maps each name to the offset of the instruction after it; a label itself takes no bytes.
    std::map<std::string, Int> labels;
    // Pass 1 places the labels, pass 2 writes.
    Int pc = 0;
    for (const auto& e : list.entries) {
        if (!e.key.empty() || e.atoms.empty() || e.atoms[0].kind != Node::Kind::word) {
            c.error(e.line, "expected an instruction");
            return std::nullopt;
        }
        if (e.atoms[0].isWord("label")) {
            if (e.atoms.size() != 2 || e.atoms[1].kind != Node::Kind::word) { c.error(e.line, "label NAME"); return std::nullopt; }
            if (!labels.emplace(e.atoms[1].word, pc).second) c.error(e.line, "label '" + e.atoms[1].word + "' given twice");
            continue;
        }
        const Op* op = nullptr;
        for (const auto& o : kOps)
            if (e.atoms[0].word == o.name) op = &o;
        if (!op) { c.error(e.line, "unknown instruction '" + e.atoms[0].word + "'"); return std::nullopt; }
        // Must equal the length that pass 2 writes for the same instruction, or every later label
        // would point to the wrong byte.
        pc += 2 + 2 * (op->code == 7 ? 3 : op->args);
    }
    ByteWriter w;
    for (const auto& e : list.entries) {
        if (e.atoms[0].isWord("label")) continue;
        // Pass 1 has already refused unknown names, so this search finds an entry and the pointer
        // can be used untested.
        const Op* op = nullptr;
        for (const auto& o : kOps)
            if (e.atoms[0].word == o.name) op = &o;
        if (static_cast<int>(e.atoms.size()) - 1 != op->args) {
            c.error(e.line, std::string(op->name) + " takes " + std::to_string(op->args) + " values");
            return std::nullopt;
        }
        w.u8(2 + 2 * (op->code == 7 ? 3 : op->args));
        w.u8(op->code);
        if (op->code == 7) {
            auto count = s16(e.atoms[1], c, "loop count");
            const Node& t = e.atoms[2];
            if (t.kind != Node::Kind::word || !labels.count(t.word)) {
                c.error(t.line, "a loop goes back to a label");
                return std::nullopt;
            }
            if (!count) return std::nullopt;
            // The order is count, a zero word, then the target, which puts the target at bytes 6
            // and 7 of the instruction, where walkScript reads it.
            w.u16(*count);
            w.u16(0);
            w.u16(labels[t.word]);
            continue;
        }
        for (int i = 1; i <= op->args; ++i) {
            auto v = s16(e.atoms[static_cast<std::size_t>(i)], c, op->name);
            if (!v) return std::nullopt;
            w.u16(*v);
        }
    }
    return w.bytes;
}

std::optional<Bytes> scripts(const Node& body, Context& c)
{
    ByteWriter w;
    w.u16(static_cast<Int>(body.entries.size()));
    for (const auto& e : body.entries) {
        if (!e.key.empty() || e.atoms.size() != 2 || !e.atoms[0].isWord("script") || e.atoms[1].kind != Node::Kind::list) {
            c.error(e.line, "expected 'script { ... }'");
            return std::nullopt;
        }
        auto s = script(e.atoms[1], c);
        if (!s) return std::nullopt;
        // The assembler checks instructions one at a time; this walk adds the rules for the script
        // as a whole, such as how it must end.
        std::string problem = walkScript(*s);
        if (!problem.empty()) {
            c.error(e.line, problem);
            return std::nullopt;
        }
        // The length counts its own four bytes. A wait followed by an end is 4 + 2 bytes of code,
        // so 10 is stored.
        w.u32(4 + static_cast<Int>(s->size()));
        w.raw(*s);
    }
    return w.bytes;
}

// Dots of the trail: `start = {h, v}` and then points `{h, v}` (or `move dh, dv`), each stored as the
// signed byte move from the one before.
std::optional<Bytes> trailDots(const Node& body, Context& c)
{
    Record r(body, c, {"start"}, true);
    // The current absolute position, updated by both entry forms so that they can be mixed. From
    // start {100, 50}, the point {103, 48} stores 3, -2, and `move 1, 1` then leads to {104, 49}.
    // The start itself is not written, and without one the first point is measured from {0, 0}.
    std::pair<Int, Int> at{0, 0};
    if (const Node* n = r.one("start")) at = pair(*n, c, "start {h, v}").value_or(at);
    ByteWriter w;
    for (const Entry* e : r.plain) {
        Int dh = 0, dv = 0;
        if (e->atoms.size() == 1 && e->atoms[0].kind == Node::Kind::list) {
            auto p = pair(e->atoms[0], c, "point {h, v}");
            if (!p) return std::nullopt;
            dh = p->first - at.first;
            dv = p->second - at.second;
            at = *p;
        } else if (e->atoms.size() == 3 && e->atoms[0].isWord("move")) {
            auto h = s16(e->atoms[1], c, "dh"), v = s16(e->atoms[2], c, "dv");
            if (!h || !v) return std::nullopt;
            dh = *h;
            dv = *v;
            at = {at.first + dh, at.second + dv};
        } else {
            c.error(e->line, "expected a point {h, v} or 'move dh, dv'");
            return std::nullopt;
        }
        // Tested on the difference, since two valid points can still lie too far apart: from {0,
        // 0} to {200, 0} does not fit.
        if (dh < -128 || dh > 127 || dv < -128 || dv > 127) {
            c.error(e->line, "a move of (" + std::to_string(dh) + ", " + std::to_string(dv) + ") does not fit two signed bytes");
            return std::nullopt;
        }
        w.u8(dh);
        w.u8(dv);
    }
    return w.bytes;
}

// A legends table: capacity, the uninterpreted third word, and up to ten `entry "name", points`.
std::optional<Bytes> legends(const Node& list, Context& c)
{
    Record r(list, c, {"capacity", "pad"}, true);
    if (r.plain.size() > 10) {
        c.error(list.line, "a legends table holds ten entries");
        return std::nullopt;
    }
    ByteWriter w;
    w.u16(static_cast<Int>(r.plain.size()));
    w.u16(r.integer("capacity", 10, 0, 10));
    w.u16(r.u16("pad", 0));
    // Ten slots are written however many entries there are, the spare ones with an empty name and
    // zero points, so the table is always 6 + 10 * 32 = 326 bytes.
    for (std::size_t i = 0; i < 10; ++i) {
        Bytes name;
        Int points = 0;
        if (i < r.plain.size()) {
            const Entry* e = r.plain[i];
            if (e->atoms.size() != 3 || !e->atoms[0].isWord("entry")) {
                c.error(e->line, "expected 'entry \"name\", points'");
                return std::nullopt;
            }
            // At most 27 characters, which with the length byte fill the 28-byte name field
            // exactly.
            name = text(e->atoms[1], c, "legend name", 27).value_or(Bytes{});
            points = integer(e->atoms[2], c, "points", 0, 0xFFFFFFFFLL).value_or(0);
        }
        std::size_t start = w.bytes.size();
        putPString(w, name);
        w.pad(static_cast<Int>(start) + 28);
        w.u32(points);
    }
    return w.bytes;
}

// The configuration file's first image: header, the options field by field, then the two legends tables.
std::optional<Bytes> configuration(const Node& body, Context& c)
{
    Record r(body, c, {"maker", "version", "name", "hint", "password", "x10B", "mode", "x10E", "speed", "huntTime", "x111",
                       "opt248", "opt244", "opt245", "opt246", "legends0", "legends1"});
    ByteWriter w;
    w.u32(r.integer("maker", os("VOLQ"), 0, 0xFFFFFFFFLL));
    w.u16(r.s16("version", 1));
    // Writes a length-prefixed string in a field of constant width. Each width used below is one
    // more than the longest text allowed, to leave room for the length byte. The padding is given
    // as the position where the field ends, not as a number of bytes.
    auto fixed = [&](const Bytes& text, Int width) {
        std::size_t start = w.bytes.size();
        putPString(w, text);
        w.pad(static_cast<Int>(start) + width);
    };
    fixed(r.text("name", 31), 32);
    fixed(r.text("hint", 255), 256);
    fixed(r.text("password", 10), 11);
    w.u8(r.u8("x10B", 0));
    w.u16(r.integer("mode", 0, 0, 2));
    w.u8(r.u8("x10E", 0));
    w.u8(r.u8("speed", 0));
    w.u8(r.u8("huntTime", 0));
    Bytes opaque = r.text("x111", 141);
    // Shorter data is filled with zeros so that the fields after it keep their offsets.
    opaque.resize(141, 0);
    w.raw(opaque);
    w.u8(r.u8("opt248", 0));
    w.u8(r.u8("opt244", 0));
    w.u8(r.u8("opt245", 0));
    w.u8(r.u8("opt246", 0));
    for (const char* key : {"legends0", "legends1"}) {
        Bytes table;
        if (const Node* n = r.one(key)) {
            if (n->kind != Node::Kind::list) { c.error(n->line, std::string(key) + " takes { }"); return std::nullopt; }
            auto t = legends(*n, c);
            if (!t) return std::nullopt;
            table = *t;
        } else {
            // An omitted table has the same size as a compiled one. Byte 3 is the low byte of the
            // capacity word, so this is an empty table with the default capacity of 10.
            table.assign(326, 0);
            table[3] = 10;
        }
        w.raw(table);
    }
    return w.bytes;
}

} // namespace

std::string checkScript(const Bytes& data)
{
    if (data.size() < 2) return "no script count";
    std::size_t o = 2;
    int index = 0;
    while (o < data.size()) {
        if (o + 4 > data.size()) return "script " + std::to_string(index) + "'s length lies past the end";
        // Read as signed, so a length with its top bit set turns negative and fails the test
        // below. That test's minimum of 4 also ensures that the offset moves forward each time.
        Int len = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[o] << 24 | data[o + 1] << 16 | data[o + 2] << 8 | data[o + 3]));
        if (len < 4 || o + static_cast<std::size_t>(len) > data.size()) return "script " + std::to_string(index) + "'s length leads outside the resource";
        // Only the bytes after the length are passed on, because loop targets count from the
        // script's first instruction.
        std::string p = walkScript(Bytes(data.begin() + static_cast<std::ptrdiff_t>(o + 4), data.begin() + static_cast<std::ptrdiff_t>(o + static_cast<std::size_t>(len))));
        if (!p.empty()) return "script " + std::to_string(index) + ": " + p;
        o += static_cast<std::size_t>(len);
        ++index;
    }
    return {};
}

void registerGameTemplates(std::vector<std::pair<ResType, TemplateFn>>& out)
{
    out.emplace_back(os("Scpt"), scripts);
    out.emplace_back(os("HVof"), trailDots);
    out.emplace_back(os("CONF"), configuration);
}

} // namespace rez
