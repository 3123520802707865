// Templates of the text and record types: strings, windows, dialogs, alerts, item lists, controls, menus,
// menu bars and version records, each laid out field by field as its reader reads it.
#include "Compiler.h"
#include "Memory.h"

namespace rez {

namespace {

// Pairs a source word with the bit it sets in a menu item's style byte.
struct Style {
    const char* name;
    Int bits;
};
// Each style but plain has a bit of its own, so words combine with OR: bold and italic give 1 | 2
// = 3.
constexpr Style kStyles[] = {
    {"plain", 0}, {"bold", 1}, {"italic", 2}, {"underline", 4}, {"outline", 8}, {"shadow", 16}, {"condense", 32}, {"extend", 64},
};

// A style as a number or as words joined with '|' is not possible for words, so several words in a row
// add up: `style bold italic`.
std::optional<Int> styleWord(const Node& n)
{
    // `plain` answers an engaged 0, which differs from nullopt: menu() takes the first as a style
    // word and the second as the end of the style list.
    for (const auto& s : kStyles)
        if (n.isWord(s.name)) return s.bits;
    return std::nullopt;
}

std::optional<Bytes> strResource(const Node& body, Context& c)
{
    // Flattening first means the one string may sit inside nested braces and still count as a
    // single atom.
    auto atoms = flatten(body);
    if (atoms.size() != 1) {
        c.error(body.line, "'STR ' holds one string");
        return std::nullopt;
    }
    // The 255 limit comes from the Pascal string written below, whose length has to fit in one
    // byte.
    auto s = text(*atoms[0], c, "string", 255);
    if (!s) return std::nullopt;
    ByteWriter w;
    putPString(w, *s);
    return w.bytes;
}

// Writes a count word, then the strings as packed Pascal strings with no padding between them. An
// empty body gives a count of 0, and one bad string drops the whole resource.
std::optional<Bytes> strList(const Node& body, Context& c)
{
    ByteWriter w;
    auto atoms = flatten(body);
    if (atoms.size() > 32767) c.error(body.line, "more than 32767 strings");
    w.u16(static_cast<Int>(atoms.size()));
    for (const Node* a : atoms) {
        auto s = text(*a, c, "string", 255);
        if (!s) return std::nullopt;
        putPString(w, *s);
    }
    return w.bytes;
}

// Long strings: a word count, then each text's length word at the next even offset.
std::optional<Bytes> longStrList(const Node& body, Context& c)
{
    ByteWriter w;
    auto atoms = flatten(body);
    w.u16(static_cast<Int>(atoms.size()));
    for (const Node* a : atoms) {
        auto s = text(*a, c, "text", 32767);
        if (!s) return std::nullopt;
        w.u16(static_cast<Int>(s->size()));
        w.raw(*s);
        // The pad byte is not part of the length word. The count and length words are even in
        // size, so the text's own length decides: "abc" becomes 00 03 61 62 63 00.
        if (w.bytes.size() % 2) w.u8(0);
    }
    return w.bytes;
}

// The fixed fields take 18 bytes (rectangle 8, procID 2, the two flags 2 each, refCon 4), so the
// title starts at offset 18. The order of the writes is the record's layout and must not change.
std::optional<Bytes> window(const Node& body, Context& c)
{
    Record r(body, c, {"bounds", "procID", "visible", "goAway", "refCon", "title"});
    ByteWriter w;
    putRect(w, r.rect("bounds"));
    w.u16(r.s16("procID", 0));
    // Each flag fills a 16-bit slot: the value in the first byte, then a zero byte.
    w.u8(r.boolean("visible", false) ? 1 : 0);
    w.u8(0);
    w.u8(r.boolean("goAway", false) ? 1 : 0);
    w.u8(0);
    w.u32(r.s32("refCon", 0));
    putPString(w, r.text("title", 255));
    return w.bytes;
}

// Same layout as window() up to refCon; the item list's id then comes before the title, which
// moves to offset 20. An omitted procID is 1 here, not 0.
std::optional<Bytes> dialog(const Node& body, Context& c)
{
    Record r(body, c, {"bounds", "procID", "visible", "goAway", "refCon", "items", "title"});
    ByteWriter w;
    putRect(w, r.rect("bounds"));
    w.u16(r.s16("procID", 1));
    w.u8(r.boolean("visible", false) ? 1 : 0);
    w.u8(0);
    w.u8(r.boolean("goAway", false) ? 1 : 0);
    w.u8(0);
    w.u32(r.s32("refCon", 0));
    // Checked apart from the read below, whose default of 0 would otherwise stand in for a missing
    // id.
    if (!r.required("items")) return std::nullopt;
    w.u16(r.s16("items", 0));
    putPString(w, r.text("title", 255));
    return w.bytes;
}

// The stages word: either given whole, or built from the default item and the beep, the same in all four
// stages (only the first is read), with the classic "draw the alert" bit set.
std::optional<Bytes> alert(const Node& body, Context& c)
{
    Record r(body, c, {"bounds", "items", "stages", "defaultItem", "beep"});
    ByteWriter w;
    putRect(w, r.rect("bounds"));
    if (!r.required("items")) return std::nullopt;
    w.u16(r.s16("items", 0));
    if (r.find("stages")) {
        // With both forms given the error is reported and the whole word from 'stages' is still
        // written.
        if (r.find("defaultItem") || r.find("beep")) c.error(body.line, "give either 'stages' or 'defaultItem' and 'beep'");
        w.u16(r.u16("stages", 0));
    } else {
        Int def = r.integer("defaultItem", 1, 1, 2);
        Int beep = r.integer("beep", 0, 0, 3);
        // One stage is four bits: 8 when item 2 is the default, 4 to draw the alert, and the beep
        // count 0 to 3 in the low two bits. Default item 2 with beep 1 gives 8 | 4 | 1 = 13, so
        // the word is 0xDDDD; with neither key given it is 0x4444.
        Int stage = (def == 2 ? 8 : 0) | 4 | beep;
        w.u16(stage << 12 | stage << 8 | stage << 4 | stage);
    }
    return w.bytes;
}

// `data` tells itemList() what may follow the rectangle: a string, a resource id stored as two
// bytes, or nothing.
struct ItemKind {
    const char* name;
    Int kind;
    enum class Data { none, text, id } data;
};
// Searched by name for a kind word and by number for `item N`. The numbers go into the item's type
// byte, whose top bit marks a disabled item, so they must stay below 128.
constexpr ItemKind kItemKinds[] = {
    {"userItem", 0, ItemKind::Data::none},     {"button", 4, ItemKind::Data::text},     {"checkBox", 5, ItemKind::Data::text},
    {"radioButton", 6, ItemKind::Data::text},  {"control", 7, ItemKind::Data::id},      {"staticText", 8, ItemKind::Data::text},
    {"editText", 16, ItemKind::Data::text},    {"icon", 32, ItemKind::Data::id},        {"picture", 64, ItemKind::Data::id},
};

// Each entry: a kind word, `disabled` if wanted, the rectangle, then the text or resource id. `item N`
// gives a kind by number with its data as a string or hex.
std::optional<Bytes> itemList(const Node& body, Context& c)
{
    ByteWriter w;
    // The list stores its count less one: three items write 2, and an empty body gives -1.
    w.u16(static_cast<Int>(body.entries.size()) - 1);
    for (const auto& e : body.entries) {
        if (!e.key.empty() || e.atoms.empty() || e.atoms[0].kind != Node::Kind::word) {
            c.error(e.line, "expected an item: a kind such as button or staticText, then its rectangle and data");
            return std::nullopt;
        }
        const ItemKind* kind = nullptr;
        // Stays -1 for an item named by its kind word; 0 or more marks the `item N` form, which
        // accepts string or hex data whatever the kind.
        Int rawKind = -1;
        // Index of the first atom after the kind: 1 after a kind word, 2 after `item N`.
        std::size_t next = 1;
        for (const auto& k : kItemKinds)
            if (e.atoms[0].word == k.name) kind = &k;
        if (e.atoms[0].isWord("item")) {
            if (e.atoms.size() < 2) { c.error(e.line, "'item' needs a kind number"); return std::nullopt; }
            auto v = integer(e.atoms[1], c, "item kind", 0, 127);
            if (!v) return std::nullopt;
            rawKind = *v;
            // The number must match a table row, because the checks and messages below read the
            // kind's data and name through this pointer.
            for (const auto& k : kItemKinds)
                if (k.kind == rawKind) kind = &k;
            if (!kind) {
                c.error(e.atoms[1].line, "item kind " + std::to_string(rawKind) + " is none of 0, 4-8, 16, 32, 64");
                return std::nullopt;
            }
            next = 2;
        } else if (!kind) {
            c.error(e.atoms[0].line, "unknown item kind '" + e.atoms[0].word + "'");
            return std::nullopt;
        }
        bool disabled = false;
        std::optional<Rect> box;
        std::optional<Bytes> data;
        // The remaining atoms may come in any order. A second rectangle or second piece of data
        // matches no branch and ends in the error; of several `enabled` and `disabled` words the
        // last one wins.
        for (std::size_t i = next; i < e.atoms.size(); ++i) {
            const Node& a = e.atoms[i];
            if (a.isWord("disabled")) disabled = true;
            else if (a.isWord("enabled")) disabled = false;
            else if (a.kind == Node::Kind::list && !box) box = rect(a, c, "item rectangle");
            else if (!data && (a.kind == Node::Kind::string || a.kind == Node::Kind::hex) &&
                     (kind->data == ItemKind::Data::text || rawKind >= 0)) data = text(a, c, "item text", 255);
            else if (!data && a.kind == Node::Kind::number && kind->data == ItemKind::Data::id) {
                auto id = s16(a, c, "resource id");
                if (!id) return std::nullopt;
                // The id is stored high byte first, so 128 becomes 00 80.
                data = Bytes{static_cast<std::uint8_t>(*id >> 8), static_cast<std::uint8_t>(*id)};
            } else {
                c.error(a.line, std::string("unexpected ") + Node::kindName(a.kind) + " in a " + kind->name + " item");
                return std::nullopt;
            }
        }
        if (!box) { c.error(e.line, "item without its rectangle"); return std::nullopt; }
        // A text item may leave its data out and gets an empty string; an id item has no usable
        // default.
        if (!data && kind->data == ItemKind::Data::id) { c.error(e.line, std::string(kind->name) + " item without its resource id"); return std::nullopt; }
        Bytes d = data.value_or(Bytes{});
        // Four bytes that the Dialog Manager uses for the item's handle once the list is in
        // memory.
        w.u32(0);
        putRect(w, *box);
        // A disabled button is 4 | 128 = 132.
        w.u8(kind->kind | (disabled ? 128 : 0));
        w.u8(static_cast<Int>(d.size()));
        w.raw(d);
        // Keeps the next item on an even offset. The 14 bytes before the data are even, so the
        // data's length alone decides, and the length byte leaves the pad out.
        if (d.size() % 2) w.u8(0);
    }
    return w.bytes;
}

// The value comes before the visible flag, and max before min, in this record. Unlike a window, a
// control is visible unless the source says otherwise.
std::optional<Bytes> control(const Node& body, Context& c)
{
    Record r(body, c, {"bounds", "value", "visible", "max", "min", "procID", "refCon", "title"});
    ByteWriter w;
    putRect(w, r.rect("bounds"));
    w.u16(r.s16("value", 0));
    w.u8(r.boolean("visible", true) ? 1 : 0);
    w.u8(0);
    w.u16(r.s16("max", 0));
    w.u16(r.s16("min", 0));
    w.u16(r.s16("procID", 0));
    w.u32(r.s32("refCon", 0));
    putPString(w, r.text("title", 255));
    return w.bytes;
}

// A character given as a one-character string, a character literal or a number.
std::optional<Int> character(const Node& n, Context& c, const char* what)
{
    if (n.kind == Node::Kind::string) {
        // The bytes are Mac Roman, where one character is one byte, so the size check counts
        // characters.
        if (n.bytes.size() != 1) { c.error(n.line, std::string(what) + ": expected one character"); return std::nullopt; }
        return n.bytes[0];
    }
    return u8(n, c, what);
}

// Items: `item "text" [key "K"] [mark check|"x"|N] [icon N] [style bold ...|N] [disabled];` and
// `separator;` for the dimmed line.
std::optional<Bytes> menu(const Node& body, Context& c)
{
    Record r(body, c, {"id", "title", "enabled"}, true);
    // Without an `id` key the menu takes the resource's own id.
    Int menuID = r.s16("id", c.decl.id);
    Bytes title = r.text("title", 255);
    // Bit 0 enables the menu as a whole; bit n is added below for each enabled item n.
    std::uint32_t flags = r.boolean("enabled", true) ? 1 : 0;
    // Items are collected apart because the flags precede them in the record but are complete only
    // after the last item is read.
    ByteWriter items;
    int n = 0;
    for (const Entry* e : r.plain) {
        // Counts from 1 and includes separators, so that n matches the item's bit in the flags.
        ++n;
        Bytes itemText;
        Int icon = 0, key = 0, mark = 0, style = 0;
        bool enabled = true;
        std::size_t i = 1;
        if (e->atoms[0].isWord("separator")) {
            itemText = Bytes{'-'};
            enabled = false;
        } else if (e->atoms[0].isWord("item") && e->atoms.size() >= 2) {
            auto t = text(e->atoms[1], c, "item text", 255);
            if (!t) return std::nullopt;
            // The item list ends at a zero length byte, which is just what an empty text would
            // write.
            if (t->empty()) { c.error(e->atoms[1].line, "an empty item text would end the menu"); return std::nullopt; }
            itemText = *t;
            i = 2;
        } else {
            c.error(e->line, "expected 'item \"text\" ...' or 'separator'");
            return std::nullopt;
        }
        for (; i < e->atoms.size(); ++i) {
            const Node& a = e->atoms[i];
            const Node* arg = i + 1 < e->atoms.size() ? &e->atoms[i + 1] : nullptr;
            if (a.isWord("disabled")) { enabled = false; continue; }
            if (a.isWord("enabled")) { enabled = true; continue; }
            if (a.isWord("style")) {
                // Starting from 0 makes a later `style` replace an earlier one.
                style = 0;
                bool any = false;
                // Takes style words until another atom turns up, and leaves that one to the outer
                // loop: `style bold italic disabled` gives 3 and then disables the item. A number
                // counts only directly after `style` and ends the list.
                while (i + 1 < e->atoms.size()) {
                    const Node& s = e->atoms[i + 1];
                    if (auto bits = styleWord(s)) { style |= *bits; ++i; any = true; }
                    else if (s.kind == Node::Kind::number && !any) { style = u8(s, c, "style").value_or(0); ++i; any = true; break; }
                    else break;
                }
                if (!any) { c.error(a.line, "'style' needs style words or a number"); return std::nullopt; }
                continue;
            }
            // What is left must be key, mark or icon with a value after it, so a trailing `key` is
            // an error too.
            if (!arg || !(a.isWord("key") || a.isWord("mark") || a.isWord("icon"))) {
                c.error(a.line, "unexpected item part; expected key, mark, icon, style or disabled");
                return std::nullopt;
            }
            // Steps onto the value, so the outer loop does not read it as an item part.
            ++i;
            if (a.isWord("mark") && arg->isWord("check")) { mark = 0x12; continue; }
            auto v = a.isWord("icon") ? u8(*arg, c, "icon") : character(*arg, c, a.word.c_str());
            if (!v) return std::nullopt;
            (a.isWord("key") ? key : a.isWord("mark") ? mark : icon) = *v;
        }
        // The flags have 32 bits, and bit 0 belongs to the menu, which leaves bits 1 to 31 for
        // items. Three items with the second disabled give 1 | 2 | 8 = 11. A later item has no bit
        // to clear, and that includes a separator, which starts out disabled.
        if (n <= 31) {
            if (enabled) flags |= 1u << n;
        } else if (!enabled) {
            c.error(e->line, "item " + std::to_string(n) + " cannot be disabled: items past 31 are always enabled");
            return std::nullopt;
        }
        putPString(items, itemText);
        items.u8(icon);
        items.u8(key);
        items.u8(mark);
        items.u8(style);
    }
    ByteWriter w;
    w.u16(menuID);
    // In the Menu Manager's format these eight bytes hold the menu's width and height, its
    // definition procedure's id and a filler.
    w.zeros(8);
    w.u32(flags);
    putPString(w, title);
    w.raw(items.bytes);
    // The zero length byte that ends the item list.
    w.u8(0);
    return w.bytes;
}

// Writes a count word, then the menu ids in source order. One bad id drops the whole resource.
std::optional<Bytes> menuBar(const Node& body, Context& c)
{
    ByteWriter w;
    auto atoms = flatten(body);
    w.u16(static_cast<Int>(atoms.size()));
    for (const Node* a : atoms) {
        auto id = s16(*a, c, "menu id");
        if (!id) return std::nullopt;
        w.u16(*id);
    }
    return w.bytes;
}

// The published version record: BCD major, minor and bug-fix nibbles, stage, pre-release number, region,
// then the short and the long version strings.
std::optional<Bytes> version(const Node& body, Context& c)
{
    Record r(body, c, {"major", "minor", "bugFix", "stage", "nonRelease", "region", "short", "long"});
    Int major = r.integer("major", 1, 0, 99);
    Int minor = r.integer("minor", 0, 0, 9);
    Int bug = r.integer("bugFix", 0, 0, 9);
    // Final is the default; an unknown stage word is reported and leaves this value in place.
    Int stage = 0x80;
    if (const Node* s = r.one("stage")) {
        if (s->isWord("development")) stage = 0x20;
        else if (s->isWord("alpha")) stage = 0x40;
        else if (s->isWord("beta")) stage = 0x60;
        else if (s->isWord("final") || s->isWord("release")) stage = 0x80;
        else c.error(s->line, "stage: expected development, alpha, beta or final");
    }
    ByteWriter w;
    // One decimal digit per nibble: major 12 becomes 0x12, not 0x0C. The ranges above keep every
    // digit at 9 or less, so none spills into its neighbour.
    w.u8((major / 10) << 4 | (major % 10));
    // Minor 2 with bug fix 3 becomes 0x23.
    w.u8(minor << 4 | bug);
    w.u8(stage);
    w.u8(r.u8("nonRelease", 0));
    w.u16(r.u16("region", 0));
    putPString(w, r.text("short", 255));
    putPString(w, r.text("long", 255));
    return w.bytes;
}

} // namespace

// Appends to the caller's table and leaves its earlier entries alone. The template functions are
// local to this namespace block, so this table is how other code reaches them.
void registerTextTemplates(std::vector<std::pair<ResType, TemplateFn>>& out)
{
    // The trailing space is part of the type, since a resource type is four characters long.
    out.emplace_back(os("STR "), strResource);
    out.emplace_back(os("STR#"), strList);
    out.emplace_back(os("WST#"), longStrList);
    out.emplace_back(os("WIND"), window);
    out.emplace_back(os("DLOG"), dialog);
    out.emplace_back(os("ALRT"), alert);
    out.emplace_back(os("DITL"), itemList);
    out.emplace_back(os("CNTL"), control);
    out.emplace_back(os("MENU"), menu);
    out.emplace_back(os("MBAR"), menuBar);
    out.emplace_back(os("vers"), version);
}

} // namespace rez
