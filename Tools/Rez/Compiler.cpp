/*
 * Compiles resource source text into a list of resources and lays that list out as a resource
 * file. Each parsed declaration takes its bytes from a raw body or from the template for its type,
 * then passes checkData; duplicates and font references are checked once all sources are in.
 * Errors are collected in Diagnostics rather than ending the work, so one run can report many, but
 * a failed run yields no resources. Templates read their fields through Record and the value
 * functions. The pending strike references are shared by the whole process, so compiles must not
 * overlap.
 */
#include "Compiler.h"

#include "Memory.h"
#include "Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace rez {

// ---- Context

std::string Context::resolve(const Bytes& relative) const
{
    // Relative names count from the folder of the declaring source, not from the working
    // directory: "../art/a.bin" in "src/menus.r" gives "art/a.bin".
    std::string rel(relative.begin(), relative.end());
    std::filesystem::path base = std::filesystem::path(decl.file).parent_path();
    return (base / rel).lexically_normal().string();
}

std::optional<Bytes> Context::readFile(const Node& pathNode)
{
    if (pathNode.kind != Node::Kind::string) {
        error(pathNode.line, "expected a file name in quotes");
        return std::nullopt;
    }
    std::string path = resolve(pathNode.bytes);
    // Recorded before the file is opened, so an unreadable file is listed among the inputs too.
    fInputs.push_back(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error(pathNode.line, "cannot read " + path);
        return std::nullopt;
    }
    std::ostringstream data;
    data << in.rdbuf();
    std::string s = data.str();
    return Bytes(s.begin(), s.end());
}

// ---- Values

std::optional<Int> integer(const Node& n, Context& c, const char* what, Int min, Int max)
{
    if (n.kind != Node::Kind::number) {
        c.error(n.line, std::string(what) + ": expected a number, found " + Node::kindName(n.kind));
        return std::nullopt;
    }
    // Both limits are themselves allowed.
    if (n.number < min || n.number > max) {
        c.error(n.line, std::string(what) + ": " + std::to_string(n.number) + " is outside " + std::to_string(min) + ".." +
                            std::to_string(max));
        return std::nullopt;
    }
    return n.number;
}

std::optional<bool> boolean(const Node& n, Context& c, const char* what)
{
    if (n.isWord("true") || n.isWord("yes")) return true;
    if (n.isWord("false") || n.isWord("no")) return false;
    if (n.kind == Node::Kind::number && (n.number == 0 || n.number == 1)) return n.number == 1;
    c.error(n.line, std::string(what) + ": expected true or false");
    return std::nullopt;
}

// Takes quoted text or a hex string, and the limit counts bytes. Text that is too long is an error
// and is never cut.
std::optional<Bytes> text(const Node& n, Context& c, const char* what, std::size_t maxLength)
{
    if (n.kind != Node::Kind::string && n.kind != Node::Kind::hex) {
        c.error(n.line, std::string(what) + ": expected a string, found " + Node::kindName(n.kind));
        return std::nullopt;
    }
    if (n.bytes.size() > maxLength) {
        c.error(n.line, std::string(what) + ": " + std::to_string(n.bytes.size()) + " characters, at most " +
                            std::to_string(maxLength) + " fit");
        return std::nullopt;
    }
    return n.bytes;
}

// Drops the keys and the grouping into entries, keeping only the order of the values. The pointers
// lead into the list, which must outlive the result.
std::vector<const Node*> flatten(const Node& list)
{
    std::vector<const Node*> out;
    for (const auto& e : list.entries)
        for (const auto& a : e.atoms) out.push_back(&a);
    return out;
}

namespace {
// Demands exactly count values, each one a number that s16 accepts. The first bad one gives up the
// whole list.
std::optional<std::vector<Int>> numbers(const Node& n, Context& c, const char* what, std::size_t count)
{
    if (n.kind != Node::Kind::list) {
        c.error(n.line, std::string(what) + ": expected { } with " + std::to_string(count) + " numbers");
        return std::nullopt;
    }
    auto atoms = flatten(n);
    if (atoms.size() != count) {
        c.error(n.line, std::string(what) + ": expected " + std::to_string(count) + " numbers, found " + std::to_string(atoms.size()));
        return std::nullopt;
    }
    std::vector<Int> out;
    for (const Node* a : atoms) {
        auto v = s16(*a, c, what);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}
} // namespace

std::optional<Rect> rect(const Node& n, Context& c, const char* what)
{
    auto v = numbers(n, c, what, 4);
    if (!v) return std::nullopt;
    return Rect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::optional<std::pair<Int, Int>> pair(const Node& n, Context& c, const char* what)
{
    auto v = numbers(n, c, what, 2);
    if (!v) return std::nullopt;
    return std::make_pair((*v)[0], (*v)[1]);
}

void putRect(ByteWriter& w, const Rect& r)
{
    w.u16(r.top);
    w.u16(r.left);
    w.u16(r.bottom);
    w.u16(r.right);
}

// The length is a single byte, so the caller must hold the text to 255 bytes, for instance through
// the maxLength of text().
void putPString(ByteWriter& w, const Bytes& text)
{
    w.u8(static_cast<Int>(text.size()));
    w.raw(text);
}

// ---- Record

Record::Record(const Node& body, Context& c, std::vector<std::string> keys, bool takesPlain)
    : fBody(body), fContext(c), fKeys(std::move(keys))
{
    // Unknown and repeated names are reported once, here, so the getters below needn't look for
    // them. An unknown name never enters this set and is therefore reported as unknown each time
    // it occurs.
    std::set<std::string> seen;
    for (const auto& e : body.entries) {
        if (e.key.empty()) {
            // The record keeps pointers into the body, which must live as long as the record.
            if (takesPlain) plain.push_back(&e);
            else c.error(e.line, "expected 'name = value'; the fields here are " + [&] {
                std::string s;
                for (const auto& k : fKeys) s += (s.empty() ? "" : ", ") + k;
                return s;
            }());
            continue;
        }
        bool known = false;
        for (const auto& k : fKeys) known |= k == e.key;
        if (!known) c.error(e.line, "unknown field '" + e.key + "'");
        else if (!seen.insert(e.key).second) c.error(e.line, "field '" + e.key + "' given twice");
    }
}

// The first entry of that name wins; a second one has already been reported by the constructor.
const Entry* Record::find(const std::string& key) const
{
    for (const auto& e : fBody.entries)
        if (e.key == key) return &e;
    return nullptr;
}

// An entry without a value gives null just like an absent one. With several values the error is
// reported and the first is still returned, so the template can carry on and find further
// mistakes.
const Node* Record::one(const std::string& key) const
{
    const Entry* e = find(key);
    if (!e || e->atoms.empty()) return nullptr;
    if (e->atoms.size() > 1) fContext.error(e->line, "'" + key + "' takes one value");
    return &e->atoms[0];
}

// The message is for an absent field only, but null also comes back for an entry without a value,
// so callers must test the result.
const Node* Record::required(const std::string& key) const
{
    const Node* n = one(key);
    if (!n && !find(key)) fContext.error(fBody.line, "missing field '" + key + "'");
    return n;
}

// The fallback serves both an absent field and a bad value. In the second case an error has been
// reported as well, and compileSource then drops the resource, so the fallback never reaches the
// output.
Int Record::integer(const std::string& key, Int fallback, Int min, Int max) const
{
    const Node* n = one(key);
    if (!n) return fallback;
    // The rez:: is needed: inside the class the plain name would find this member instead of the
    // free function.
    return rez::integer(*n, fContext, key.c_str(), min, max).value_or(fallback);
}

bool Record::boolean(const std::string& key, bool fallback) const
{
    const Node* n = one(key);
    if (!n) return fallback;
    return rez::boolean(*n, fContext, key.c_str()).value_or(fallback);
}

Bytes Record::text(const std::string& key, std::size_t maxLength) const
{
    const Node* n = one(key);
    if (!n) return {};
    return rez::text(*n, fContext, key.c_str(), maxLength).value_or(Bytes{});
}

// Unlike the getters above, this one treats an absent field as an error; the empty rectangle only
// lets the template go on.
Rect Record::rect(const std::string& key) const
{
    const Node* n = required(key);
    if (!n) return {};
    return rez::rect(*n, fContext, key.c_str()).value_or(Rect{});
}

// ---- Templates

const TemplateFn* findTemplate(ResType type)
{
    // Built on the first call and never freed or changed afterwards, so the returned pointers stay
    // valid until the program ends. If a type were registered twice, the first registration would
    // win.
    static const auto* table = [] {
        auto* t = new std::vector<std::pair<ResType, TemplateFn>>;
        registerTextTemplates(*t);
        registerImageTemplates(*t);
        registerFontTemplates(*t);
        registerSoundTemplates(*t);
        registerGameTemplates(*t);
        return t;
    }();
    for (const auto& [t, fn] : *table)
        if (t == type) return &fn;
    return nullptr;
}

// Font references that can only be settled when all resources are known. The list outlives a
// single compile, hence the clearing in the compile functions and in checkDuplicates.
std::vector<StrikeReference>& pendingStrikeReferences()
{
    static auto* refs = new std::vector<StrikeReference>;
    return *refs;
}

namespace {

// A raw body: nothing but hex strings, or `file "name"` entries that take a file's bytes whole.
std::optional<Bytes> rawBody(const Node& body, Context& c, bool& isRaw)
{
    // An empty body is not raw and goes to the template. One entry of another form is enough to
    // hand the whole body to the template.
    isRaw = !body.entries.empty();
    for (const auto& e : body.entries) {
        bool hex = e.key.empty() && e.atoms.size() == 1 && e.atoms[0].kind == Node::Kind::hex;
        bool file = e.key.empty() && e.atoms.size() == 2 && e.atoms[0].isWord("file");
        if (!hex && !file) isRaw = false;
    }
    if (!isRaw) return std::nullopt;
    Bytes out;
    for (const auto& e : body.entries) {
        // Hex and file entries may be mixed; their bytes are joined in the order written.
        if (e.atoms[0].kind == Node::Kind::hex) {
            out.insert(out.end(), e.atoms[0].bytes.begin(), e.atoms[0].bytes.end());
        } else {
            auto data = c.readFile(e.atoms[1]);
            // isRaw stays true here, so the caller doesn't try a template on a body whose file
            // couldn't be read.
            if (!data) return std::nullopt;
            out.insert(out.end(), data->begin(), data->end());
        }
    }
    return out;
}

void compileSource(const SourceFile& source, Output& out, Diagnostics& diag)
{
    for (const auto& decl : source.resources) {
        Context c(decl, diag, out.inputs);
        // A template may report an error and still return data made from fallbacks. Comparing the
        // message count before and after catches that, without blaming this declaration for
        // earlier errors.
        std::size_t errorsBefore = diag.messages().size();
        bool isRaw = false;
        std::optional<Bytes> data = rawBody(decl.body, c, isRaw);
        if (!isRaw) {
            const TemplateFn* fn = findTemplate(decl.type);
            if (!fn) {
                c.error(decl.line, "no template for '" + osString(decl.type) + "': give its data as hex strings $\"...\"");
                continue;
            }
            data = (*fn)(decl.body, c);
        }
        if (!data || diag.messages().size() > errorsBefore) continue;
        std::string problem = checkData(decl.type, *data);
        if (!problem.empty()) {
            c.error(decl.line, "'" + osString(decl.type) + "' " + std::to_string(decl.id) + ": " + problem);
            continue;
        }
        CompiledResource r;
        r.type = decl.type;
        r.id = decl.id;
        // The name stays unset when none was given, which is different from an empty name.
        if (decl.hasName) r.name = decl.name;
        r.attrs = decl.attrs;
        r.data = std::move(*data);
        r.file = decl.file;
        r.line = decl.line;
        out.resources.push_back(std::move(r));
    }
}

// Lookups take the first of two equal (type, id) pairs and the first (or, for fonts, the last) of two
// equal names, so either would silently hide a resource.
void checkDuplicates(const Output& out, Diagnostics& diag)
{
    // The maps point into out.resources, which must not grow while they are in use.
    std::map<std::pair<ResType, Int>, const CompiledResource*> ids;
    std::map<std::pair<ResType, Bytes>, const CompiledResource*> names;
    for (const auto& r : out.resources) {
        // emplace leaves an existing entry alone, so with three equal ids the second and third
        // both cite the first.
        auto [it, fresh] = ids.emplace(std::make_pair(r.type, r.id), &r);
        if (!fresh)
            diag.error(r.file, r.line, "'" + osString(r.type) + "' " + std::to_string(r.id) + " is already defined at " +
                                           it->second->file + ":" + std::to_string(it->second->line));
        // Unnamed resources can't clash. Names are compared byte for byte and only within one
        // type.
        if (r.name) {
            auto [nit, nfresh] = names.emplace(std::make_pair(r.type, *r.name), &r);
            if (!nfresh)
                diag.error(r.file, r.line, "'" + osString(r.type) + "' named \"" + std::string(r.name->begin(), r.name->end()) +
                                               "\" is already defined at " + nit->second->file + ":" + std::to_string(nit->second->line));
        }
    }
    // Done after the loop so that a reference may come before its strike, or in another source
    // file.
    for (const auto& ref : pendingStrikeReferences()) {
        bool found = ids.count({os("NFNT"), ref.id}) || ids.count({os("FONT"), ref.id});
        if (!found) diag.error(ref.file, ref.line, "no 'NFNT' or 'FONT' " + std::to_string(ref.id) + " in this file");
    }
    pendingStrikeReferences().clear();
}

} // namespace

Output compileFiles(const std::vector<std::string>& paths, Diagnostics& diag)
{
    Output out;
    // Declared outside the loop, so the same table is passed to the parser for all the paths.
    std::map<std::string, Int> constants;
    pendingStrikeReferences().clear();
    for (const auto& path : paths) {
        out.inputs.push_back(path);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            diag.error(path, 0, "cannot read the source file");
            // An unreadable source is an error, but the remaining sources are still compiled so
            // that their errors show too.
            continue;
        }
        std::ostringstream s;
        s << in.rdbuf();
        SourceFile source = parseSource(s.str(), path, constants, diag);
        compileSource(source, out, diag);
    }
    checkDuplicates(out, diag);
    // All or nothing: one error empties the list, while the inputs are kept.
    if (diag.failed()) out.resources.clear();
    return out;
}

// Does the same for text already in memory. The path is handed to the parser as the source's name;
// it is not opened here and not added to the inputs.
Output compileText(const std::string& text, const std::string& path, Diagnostics& diag)
{
    Output out;
    std::map<std::string, Int> constants;
    pendingStrikeReferences().clear();
    SourceFile source = parseSource(text, path, constants, diag);
    compileSource(source, out, diag);
    checkDuplicates(out, diag);
    if (diag.failed()) out.resources.clear();
    return out;
}

Bytes buildResourceFile(const Output& output, std::string* problem)
{
    ResFileBuilder builder;
    for (const auto& r : output.resources) builder.add(r.type, r.id, r.data, r.name, r.attrs);
    // An empty string means the layout has no problem. The bytes are built and returned either
    // way, so a caller has to look at the problem before using them.
    if (problem) *problem = builder.layoutProblem().value_or("");
    return builder.build();
}

} // namespace rez
