/*
 * Reads resource files from an image in memory, keeps the open ones in a list searched from the
 * current file back to the oldest, and hands out their resources as cached handles. On the way in,
 * walkMap checks the map and parse copies the entries and indexes them. Lookups then go through
 * the manager under its lock, and the free functions below forward to the one shared manager. In
 * the other direction a builder lays out an image that walkMap can read, with overrides that put
 * chosen numbers in place of the computed ones.
 */
#include "Resources.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using U64 = std::uint64_t;

constexpr ResType kStrType = 0x53545220;      // 'STR '
constexpr ResType kStrListType = 0x53545223;  // 'STR#'

// Bounds-checked big-endian reads on the file image with 64-bit offsets, so no sum of file fields can wrap.
struct Image {
    const Bytes& bytes;

    // Compares n with the room left after offset instead of adding the two, so a huge n cannot
    // wrap. With 20 bytes, has(18, 4) fails because 4 > 2, while has(20, 0) holds, which lets an
    // empty data block end exactly at the end of the file.
    bool has(U64 offset, U64 n) const { return offset <= bytes.size() && n <= bytes.size() - offset; }
    // This read and the wider ones below answer 0 when any of their bytes lies outside the image.
    // A zero is therefore no proof of a stored zero, and walkMap calls has first wherever the
    // difference matters.
    U64 u8(U64 o) const { return has(o, 1) ? bytes[o] : 0; }
    U64 u16(U64 o) const { return has(o, 2) ? (U64{bytes[o]} << 8) | bytes[o + 1] : 0; }
    U64 u24(U64 o) const { return has(o, 3) ? (U64{bytes[o]} << 16) | (U64{bytes[o + 1]} << 8) | bytes[o + 2] : 0; }
    U64 u32(U64 o) const { return has(o, 4) ? (u16(o) << 16) | u16(o + 2) : 0; }
};

// Where one reference's parts lie in the image; every range has been checked to lie inside it.
struct Reference {
    ResType type;
    Int id;
    bool named;
    U64 nameStart;
    U64 nameLength;
    Int attrs;
    U64 dataStart;
    U64 dataLength;
};

// Walks the map and hands each whole reference to visit, in map order. Answers the problem that stops the
// walk; the caller must drop whatever it kept when that is not `none`. Every reference costs its entry and
// the bytes it would copy; the total stays within budget, so overlapping reference lists (which can make a
// small file claim billions of entries) end the walk early.
template <typename Visit>
ResourceFile::Problem walkMap(const Bytes& bytes, U64 budget, Visit&& visit)
{
    using Problem = ResourceFile::Problem;
    // Holds a reference to bytes, so it must not outlive the call.
    const Image image{bytes};
    if (bytes.size() < 16) return Problem::shortHeader;
    const U64 dataArea = image.u32(0);
    const U64 map = image.u32(4);
    // The 30 bytes are the fixed part of the map up to and including the type count: the list
    // offsets sit at 24 and 26, and the count follows at 28 when the type list starts there, as
    // build writes it.
    if (!image.has(map, 30)) return Problem::mapOutsideFile;
    const U64 typeList = map + image.u16(map + 24);
    const U64 nameList = map + image.u16(map + 26);
    if (!image.has(typeList, 2)) return Problem::damagedMap;
    const U64 countWord = image.u16(typeList);
    // The count is stored less one, so a map without types holds 0xFFFF. Any value with the top
    // bit set is taken as empty, which leaves 0 to 32767 for 1 to 32768 types.
    if (countWord & 0x8000) return Problem::emptyMap;

    U64 spent = 0;
    // Inclusive bound because the stored count is one less than the number of types; the reference
    // loop below works the same way.
    for (U64 t = 0; t <= countWord; ++t) {
        const U64 typeEntry = typeList + 2 + 8 * t;
        if (!image.has(typeEntry, 8)) return Problem::damagedMap;
        const auto type = static_cast<ResType>(image.u32(typeEntry));
        const U64 lastRef = image.u16(typeEntry + 4);
        // Reference lists are measured from the start of the type list, not from the start of the
        // map.
        const U64 refList = typeList + image.u16(typeEntry + 6);
        for (U64 k = 0; k <= lastRef; ++k) {
            const U64 ref = refList + 12 * k;
            // Entries are 12 bytes apart but just the first 8 are read: id, name offset,
            // attributes and a 24-bit data offset. The last 4 are not needed, so a final entry may
            // lack them.
            if (!image.has(ref, 8)) return Problem::damagedMap;
            Reference r{};
            r.type = type;
            // Goes through 16 bits so that the sign survives: a stored 0xFFFF becomes id -1, not
            // 65535.
            r.id = static_cast<std::int16_t>(static_cast<std::uint16_t>(image.u16(ref)));
            const U64 nameOffset = image.u16(ref + 2);
            // 0xFFFF marks a reference without a name. A name of length 0 is different: it counts
            // as named and gives an empty name.
            r.named = nameOffset != 0xFFFF;
            if (r.named) {
                const U64 name = nameList + nameOffset;
                if (!image.has(name, 1)) return Problem::damagedMap;
                r.nameStart = name + 1;
                r.nameLength = image.u8(name);
                if (!image.has(r.nameStart, r.nameLength)) return Problem::damagedMap;
            }
            r.attrs = static_cast<Int>(image.u8(ref + 4));
            const U64 data = dataArea + image.u24(ref + 5);
            if (!image.has(data, 4)) return Problem::damagedMap;
            r.dataStart = data + 4;
            r.dataLength = image.u32(data);
            if (!image.has(r.dataStart, r.dataLength)) return Problem::damagedMap;
            // Charged before visit runs, so the visitor is never handed a reference that goes over
            // the budget. Each reference costs at least the size of an Entry, so even references
            // without data use the budget up and the walk ends.
            spent += sizeof(ResourceFile::Entry) + r.nameLength + r.dataLength;
            if (spent > budget) return Problem::tooManyEntries;
            visit(r);
        }
    }
    return Problem::none;
}

// A real file copies each data block once, so its entries cost about what the file holds; far more than
// that can only come from references that share their lists or data.
U64 copyBudget(const Bytes& image) { return 16 * U64{image.size()} + (U64{1} << 20); }

// Packs type and id into one integer, type in the high half. The cast to 32 bits keeps a negative
// id from spreading its sign bits over the type: id -1 fills just the low half with 0xFFFFFFFF.
U64 idKey(ResType type, Int id) { return U64(type) << 32 | static_cast<std::uint32_t>(id); }

// The type takes exactly four bytes in front, so two different pairs of type and name cannot give
// the same key. Names are matched byte for byte, so upper and lower case differ.
std::string nameKey(ResType type, const Bytes& name)
{
    std::string key{static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                    static_cast<char>(type)};
    key.append(name.begin(), name.end());
    return key;
}

// Reads a whole regular file; nothing for a folder, a device, a pipe or a file too large to be ours.
std::optional<Bytes> readRegularFile(const std::string& path)
{
    // Non-blocking so that opening a pipe cannot hang; it is refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor rather than on the path, so the answer is about the very file
    // that is read next. The size limit comes before the buffer is allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > ResourceFile::kMaxFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal interrupted the read before any byte arrived; try again from the same place.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // End of file before the expected size. Without this break the loop would spin, since got
        // would no longer grow.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read is taken as it was found.
    bytes.resize(got);
    return bytes;
}

} // namespace

// ResourceFile

const char* ResourceFile::describe(Problem problem)
{
    switch (problem) {
    case Problem::none: return "a resource file";
    case Problem::emptyMap: return "a resource file with no resources";
    case Problem::shortHeader: return "shorter than a resource file header";
    case Problem::mapOutsideFile: return "its resource map lies outside the file";
    case Problem::damagedMap: return "its resource map is damaged (a part of it reaches past the end of the file)";
    case Problem::tooManyEntries: return "its resource map claims more resources than the file can hold";
    }
    // Reached just for a value that is none of the enumerators; with no default case, a compiler
    // can still warn about a new one left out above.
    return "unknown";
}

// Answers a file object even for a bad image: problem then says why, and entries stays empty. That
// includes emptyMap, which also returns before the index is built, so lookups in such a file find
// nothing.
std::shared_ptr<ResourceFile> ResourceFile::parse(const Bytes& image, std::string path, Int refNum)
{
    auto file = std::make_shared<ResourceFile>();
    file->path = std::move(path);
    file->refNum = refNum;
    // Measure first, copy second: a damaged map gives no entries, and nothing is copied for it.
    std::size_t count = 0;
    file->problem = walkMap(image, copyBudget(image), [&](const Reference&) { ++count; });
    if (file->problem != Problem::none) return file;
    file->entries.reserve(count);
    // The same image and budget as the first walk, so this one visits the same references and its
    // result needs no second look. The ranges it copies were checked before visit was called.
    walkMap(image, copyBudget(image), [&](const Reference& r) {
        Entry e;
        e.type = r.type;
        e.id = r.id;
        auto at = [&](U64 offset) { return image.begin() + static_cast<std::ptrdiff_t>(offset); };
        if (r.named) e.name = Bytes(at(r.nameStart), at(r.nameStart + r.nameLength));
        e.attrs = r.attrs;
        e.data = Bytes(at(r.dataStart), at(r.dataStart + r.dataLength));
        file->entries.push_back(std::move(e));
    });
    file->buildIndex();
    return file;
}

// The index stores positions in entries, so it must be built again after entries are added,
// removed or reordered. try_emplace keeps what is already there: when two entries share a type and
// id, or a type and name, the first in map order answers lookups, while byType lists both. Types
// are recorded in order of first appearance.
void ResourceFile::buildIndex()
{
    index_ = Index{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        index_.byId.try_emplace(idKey(e.type, e.id), i);
        if (e.name) index_.byName.try_emplace(nameKey(e.type, *e.name), i);
        auto [it, fresh] = index_.byType.try_emplace(e.type);
        if (fresh) index_.types.push_back(e.type);
        it->second.push_back(i);
    }
}

// The pointer leads into entries, so it holds while the file lives and its entries do not change.
// The same is true of findNamed.
const ResourceFile::Entry* ResourceFile::find(ResType type, Int id) const
{
    auto it = index_.byId.find(idKey(type, id));
    return it == index_.byId.end() ? nullptr : &entries[it->second];
}

const ResourceFile::Entry* ResourceFile::findNamed(ResType type, const Bytes& name) const
{
    auto it = index_.byName.find(nameKey(type, name));
    return it == index_.byName.end() ? nullptr : &entries[it->second];
}

const std::vector<std::size_t>& ResourceFile::ofType(ResType type) const
{
    // One shared empty list, so that a reference can be returned for a type the file does not
    // have.
    static const std::vector<std::size_t> none;
    auto it = index_.byType.find(type);
    return it == index_.byType.end() ? none : it->second;
}

// Null means the file could not be read at all. A file that was read but has a bad map comes back
// as an object with its problem set.
std::shared_ptr<ResourceFile> ResourceFile::read(const std::string& path, Int refNum)
{
    auto bytes = readRegularFile(path);
    if (!bytes) return nullptr;
    return parse(*bytes, path, refNum);
}

// ResourceManager

ResourceManager& ResourceManager::shared()
{
    // Never deleted, so code that runs while the program exits can still use it.
    static ResourceManager* s = new ResourceManager;
    return *s;
}

// The caller must hold lock_. Numbers start at 2 and follow the position in files_, so the third
// file added gets 4. The new file becomes the current one, so searches begin with it. Any number
// the file had before is overwritten.
Int ResourceManager::add(std::shared_ptr<ResourceFile> file)
{
    Int refNum = static_cast<Int>(files_.size()) + 2;
    file->refNum = refNum;
    files_.push_back(std::move(file));
    current = refNum;
    return refNum;
}

// Fails with -1 just when the file cannot be read. One with a damaged map is still added and gets
// a number, but holds no entries.
Int ResourceManager::open(const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto file = ResourceFile::read(path, 0);
    if (!file) {
        resError = fnfErr;
        return -1;
    }
    return add(std::move(file));
}

Int ResourceManager::openImage(const Bytes& image, const std::string& path)
{
    std::lock_guard<std::mutex> guard(lock_);
    return add(ResourceFile::parse(image, path, 0));
}

Int ResourceManager::open(ResourceFileRef file)
{
    std::lock_guard<std::mutex> guard(lock_);
    return add(std::move(file));
}

// The caller must hold lock_ and make sure files_ is not empty, since the fallback is the index of
// the last file. That fallback applies when current names no open file, so the search then starts
// at the newest one.
std::size_t ResourceManager::searchStartLocked() const
{
    const Int cur = current;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i]->refNum == cur) return i;
    return files_.size() - 1;
}

std::vector<ResourceFileRef> ResourceManager::searchOrderLocked(bool onlyCurrent) const
{
    if (files_.empty()) return {};
    const std::size_t start = searchStartLocked();
    if (onlyCurrent) return {files_[start]};
    std::vector<ResourceFileRef> order;
    order.reserve(start + 1);
    // Counts down from the current file to the oldest. With files 2, 3 and 4 open and 3 current,
    // the order is 3, 2; file 4, opened later, is left out.
    for (std::size_t i = start + 1; i-- > 0;) order.push_back(files_[i]);
    return order;
}

std::vector<ResourceFileRef> ResourceManager::searchOrder(bool onlyCurrent)
{
    std::lock_guard<std::mutex> guard(lock_);
    return searchOrderLocked(onlyCurrent);
}

// The caller must hold lock_. Repeated requests for one resource get the same handle until it is
// released, so a change made through it is seen by later callers. The file's number is part of the
// key, so the same type and id in two files have separate handles.
Handle ResourceManager::cached(const ResourceFile& file, const ResourceFile::Entry& e)
{
    CacheKey key{e.type, e.id, file.refNum};
    auto it = loaded_.find(key);
    if (it != loaded_.end()) return it->second;
    Handle h = makeHandle(e.data);
    h->resType = e.type;
    h->resID = e.id;
    loaded_.emplace(key, h);
    return h;
}

Handle ResourceManager::get(ResType type, Int id, bool onlyCurrent)
{
    std::lock_guard<std::mutex> guard(lock_);
    // The search order walked in place: the game looks up a resource for nearly every text it shows.
    if (!files_.empty()) {
        const std::size_t start = searchStartLocked();
        // The decrement happens in the test, so i runs from start down to the lower bound without
        // an unsigned index passing below zero. With onlyCurrent the bound is start itself and one
        // file is tried.
        for (std::size_t i = start + 1; i-- > (onlyCurrent ? start : 0);) {
            if (const auto* e = files_[i]->find(type, id)) {
                resError = noErr;
                return cached(*files_[i], *e);
            }
        }
    }
    resError = resNotFound;
    return nullptr;
}

// Works in two steps: the name is turned into an id under the lock, then get fetches by that id.
// The handle therefore comes from the nearest file in the search order that has the id.
Handle ResourceManager::named(ResType type, const Bytes& name)
{
    std::optional<Int> id;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& file : searchOrderLocked(false)) {
            if (const auto* e = file->findNamed(type, name)) {
                id = e->id;
                break;
            }
        }
    }
    // The lock is not recursive: get takes it again, by type and id along the whole chain.
    if (!id) return nullptr;
    return get(type, *id, false);
}

// Takes the handle out of the cache by walking all of it, since the handle may have been
// relabelled and its own type and id cannot be relied on as the key. The next request for that
// resource makes a new handle.
void ResourceManager::release(const Handle& handle)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = loaded_.begin(); it != loaded_.end();) {
        if (it->second == handle) it = loaded_.erase(it);
        else ++it;
    }
}

bool ResourceManager::exists(ResType type, Int id)
{
    // Size answers -1 for a missing resource, so one with 0 bytes still exists.
    return size(type, id) >= 0;
}

Int ResourceManager::size(ResType type, Int id)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& file : searchOrderLocked(false))
        if (const auto* e = file->find(type, id)) return static_cast<Int>(e->data.size());
    return -1;
}

// An id held by several files in the search order, or twice in one file, appears once for each
// entry. count adds up the same entries, so the two agree.
std::vector<Int> ResourceManager::ids(ResType type, bool onlyCurrent)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Int> out;
    for (const auto& file : searchOrderLocked(onlyCurrent))
        for (std::size_t i : file->ofType(type)) out.push_back(file->entries[i].id);
    return out;
}

Int ResourceManager::count(ResType type, bool onlyCurrent)
{
    std::lock_guard<std::mutex> guard(lock_);
    Int n = 0;
    for (const auto& file : searchOrderLocked(onlyCurrent)) n += static_cast<Int>(file->ofType(type).size());
    return n;
}

// Index runs from 1 over the entries of this type in the current file, in map order. Anything
// outside 1 to the number of entries gives null.
Handle ResourceManager::indexed(ResType type, Int index)
{
    std::optional<Int> id;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto order = searchOrderLocked(true);
        if (order.empty()) return nullptr;
        const auto& positions = order.front()->ofType(type);
        if (index < 1 || static_cast<U64>(index) > positions.size()) return nullptr;
        // Copied out as a plain number, because order and the list it keeps alive end with this
        // block.
        id = order.front()->entries[positions[static_cast<std::size_t>(index - 1)]].id;
    }
    // The first resource of that id in the file answers, as a lookup by id would.
    return get(type, *id, true);
}

// Lists a type once however many files hold it, in the order the search first meets it.
std::vector<ResType> ResourceManager::types(bool onlyCurrent)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<ResType> out;
    for (const auto& file : searchOrderLocked(onlyCurrent))
        for (ResType t : file->types())
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
}

// Goes through every open file, oldest first, including those opened after the current one, unlike
// the lookups that follow the search order.
std::vector<std::pair<Int, Bytes>> ResourceManager::named(ResType type)
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::pair<Int, Bytes>> out;
    for (const auto& file : files_)
        for (const auto& e : file->entries)
            if (e.type == type && e.name) out.emplace_back(e.id, *e.name);
    return out;
}

std::vector<ResourceFileRef> ResourceManager::files()
{
    std::lock_guard<std::mutex> guard(lock_);
    // A copy of the list, so the caller can walk it without the lock while other files are opened.
    return files_;
}

void ResourceManager::resetForTesting()
{
    std::lock_guard<std::mutex> guard(lock_);
    files_.clear();
    loaded_.clear();
    current = 0;
    resError = noErr;
}

// Classic calls

Handle GetResource(ResType type, Int id) { return ResourceManager::shared().get(type, id, false); }
Handle Get1Resource(ResType type, Int id) { return ResourceManager::shared().get(type, id, true); }
Handle GetNamedResource(ResType type, const Bytes& name) { return ResourceManager::shared().named(type, name); }

Handle Get1IndResource(ResType type, Int index) { return ResourceManager::shared().indexed(type, index); }

Int CountResources(ResType type) { return ResourceManager::shared().count(type, false); }
Int Count1Resources(ResType type) { return ResourceManager::shared().count(type, true); }
Int Count1Types() { return static_cast<Int>(ResourceManager::shared().types(true).size()); }

// Index counts from 1 among the current file's types; outside the range the answer is type 0.
void Get1IndType(ResType& type, Int index)
{
    std::vector<ResType> types = ResourceManager::shared().types(true);
    type = (index < 1 || static_cast<U64>(index) > types.size()) ? 0 : types[static_cast<std::size_t>(index - 1)];
}

void ReleaseResource(const Handle& handle)
{
    if (handle) ResourceManager::shared().release(handle);
}

// Once out of the cache, the handle is no longer shared with later requests: they get a new one,
// and the caller can change this one on its own. The cleared type marks it as no longer a
// resource; the id stays.
void DetachResource(const Handle& handle)
{
    if (!handle) return;
    ResourceManager::shared().release(handle);
    handle->resType = 0;
}

// Just labels the handle with a type and id, which GetResInfo reports. No file's entries and no
// cache entry change, and the name is not kept.
void AddResource(const Handle& handle, ResType type, Int id, const Bytes&)
{
    if (!handle) return;
    handle->resType = type;
    handle->resID = id;
}

void GetResInfo(const Handle& handle, Int& id, ResType& type, Bytes& name)
{
    if (!handle) return;
    id = handle->resID;
    type = handle->resType;
    // A single zero length byte, the empty Pascal string. With a null handle none of the three
    // outputs is touched.
    name = Bytes{0};
}

Int SizeRsrc(const Handle& handle) { return handle ? handle->count() : -1; }
Int MaxSizeRsrc(const Handle& handle) { return SizeRsrc(handle); }
OSErr ResError() { return ResourceManager::shared().resError; }
Int CurResFile() { return ResourceManager::shared().current; }

void UseResFile(Int refNum)
{
    // The number is not compared with the open files. One that matches none, such as 1, makes
    // searches start at the newest file.
    if (refNum >= 1) ResourceManager::shared().current = refNum;
}

std::optional<Bytes> GetString(Int id)
{
    Handle h = GetResource(kStrType, id);
    if (!h) return std::nullopt;
    Bytes s = h->pstr(0);
    // A 0-byte resource has no length byte; it reads as the empty string.
    if (s.empty()) s = Bytes{0};
    return s;
}

void GetIndString(Bytes& str, Int id, Int index)
{
    // Filled once, in the caller's storage: the game looks up a string for nearly every text it shows.
    const Handle h = GetResource(kStrListType, id);
    // Finds where the wanted string's length byte lies, or -1. The list is a 16-bit count followed
    // by strings that each begin with a length byte, so the ones before must be stepped over. For
    // "ab" and "c", index 2 starts at offset 2, adds 2 + 1 and lands on 5. The offset is tested
    // before each read because a length byte may point past the data.
    const auto entry = [&]() -> Int {
        if (!h || h->count() < 2) return -1;
        Int count = h->s16(0);
        if (index < 1 || index > count) return -1;
        Int offset = 2;
        for (Int i = 1; i < index; ++i) {
            if (offset >= h->count()) return -1;
            offset += h->u8(offset) + 1;
        }
        return offset < h->count() ? offset : -1;
    }();
    if (entry < 0) {
        // One zero byte, so the caller gets an empty Pascal string rather than an empty buffer.
        str.assign(1, 0);
        return;
    }
    const auto start = h->bytes.begin() + static_cast<std::ptrdiff_t>(entry);
    // Copies the length byte and its text, but no further than the end of the resource. A string
    // cut short this way keeps its original length byte.
    str.assign(start, start + std::min<std::ptrdiff_t>(h->bytes.end() - start, std::ptrdiff_t{1} + *start));
}

// ResFileBuilder

ResFileBuilder& ResFileBuilder::add(ResType type, Int id, Bytes data, std::optional<Bytes> name, Int attrs)
{
    Resource r;
    r.type = type;
    r.id = id;
    r.name = std::move(name);
    r.attrs = attrs;
    r.data = std::move(data);
    return add(std::move(r));
}

ResFileBuilder& ResFileBuilder::add(Resource resource)
{
    resources.push_back(std::move(resource));
    return *this;
}

Bytes ResFileBuilder::build() const
{
    // Types in order of first appearance, each with its resources in the order added.
    std::vector<ResType> typeOrder;
    // Points into resources, which does not change while this const method runs.
    std::vector<std::vector<const Resource*>> byType;
    for (const auto& r : resources) {
        auto it = std::find(typeOrder.begin(), typeOrder.end(), r.type);
        if (it == typeOrder.end()) {
            typeOrder.push_back(r.type);
            byType.emplace_back();
            it = typeOrder.end() - 1;
        }
        byType[static_cast<std::size_t>(it - typeOrder.begin())].push_back(&r);
    }

    ByteWriter data;
    ByteWriter names;
    struct Placed {
        Int dataOffset;
        Int nameOffset;
    };
    std::vector<std::vector<Placed>> placed(byType.size());
    for (std::size_t t = 0; t < byType.size(); ++t) {
        for (const Resource* r : byType[t]) {
            // Offsets count from the start of the data area, where each block begins with its
            // 4-byte length. 0xFFFF stands until a name is written, and walkMap reads it as no
            // name.
            Placed p{static_cast<Int>(data.bytes.size()), 0xFFFF};
            // An override changes just the number written. The real data still follows in full, so
            // the positions of later blocks do not move.
            data.u32(r->dataLength.value_or(static_cast<Int>(r->data.size())));
            data.raw(r->data);
            if (r->name) {
                p.nameOffset = static_cast<Int>(names.bytes.size());
                // A name's length has one byte, so at most 255 characters are written.
                std::size_t n = std::min<std::size_t>(r->name->size(), 255);
                names.u8(r->nameLength.value_or(static_cast<Int>(n)));
                names.raw(r->name->data(), n);
            }
            placed[t].push_back(p);
        }
    }

    const Int dataStart = kDataAreaStart;
    const Int mapStart = dataStart + static_cast<Int>(data.bytes.size());
    // The type list follows 16 bytes of header copy, 4 of handle, 2 of file number, 2 of
    // attributes and 4 for the two list offsets: 28 in all.
    const Int typeListAt = 28;
    const Int typeCount = static_cast<Int>(typeOrder.size());
    Int refCount = 0;
    for (const auto& list : byType) refCount += static_cast<Int>(list.size());
    // The names come after the type count, 8 bytes for each type and 12 for each reference. One
    // type with two resources puts them at 28 + 2 + 8 + 24 = 62.
    const Int nameListAt = typeListAt + 2 + 8 * typeCount + 12 * refCount;
    const Int mapSize = nameListAt + static_cast<Int>(names.bytes.size());

    ByteWriter header;
    header.u32(dataOffset.value_or(dataStart));
    header.u32(mapOffset.value_or(mapStart));
    header.u32(dataLength.value_or(static_cast<Int>(data.bytes.size())));
    header.u32(mapLength.value_or(mapSize));

    ByteWriter out;
    out.raw(header.bytes);
    out.pad(dataStart);
    out.raw(data.bytes);
    // The map: a copy of the header, the next-map handle and file reference number, the attributes,
    // the two list offsets, then the type list, the reference lists and the names.
    out.raw(header.bytes);
    out.u32(0);
    out.u16(0);
    out.u16(fileAttributes);
    out.u16(typeListOffset.value_or(typeListAt));
    out.u16(nameListOffset.value_or(nameListAt));
    // Without resources this is -1, whose low 16 bits are the 0xFFFF that walkMap reports as
    // emptyMap.
    out.u16(typeCountMinusOne.value_or(typeCount - 1));
    // Counted from the type list, as walkMap reads it. With two types, the first holding three
    // resources, the lists start at 18 and at 18 + 36 = 54.
    Int refListAt = 2 + 8 * typeCount;
    for (std::size_t t = 0; t < typeOrder.size(); ++t) {
        auto o = typeOverrides.find(typeOrder[t]);
        const TypeOverride none;
        const TypeOverride& ov = o == typeOverrides.end() ? none : o->second;
        out.u32(typeOrder[t]);
        out.u16(ov.countMinusOne.value_or(static_cast<Int>(byType[t].size()) - 1));
        out.u16(ov.refListOffset.value_or(refListAt));
        refListAt += 12 * static_cast<Int>(byType[t].size());
    }
    // Must go through the types and their resources in the same order as the loop above, since the
    // offsets written there assume it.
    for (std::size_t t = 0; t < typeOrder.size(); ++t) {
        for (std::size_t k = 0; k < byType[t].size(); ++k) {
            const Resource& r = *byType[t][k];
            const Placed& p = placed[t][k];
            out.u16(r.id);
            out.u16(r.nameOffset.value_or(p.nameOffset));
            out.u8(r.attrs);
            Int offset = r.dataOffset.value_or(p.dataOffset);
            // The data offset has 24 bits, written as the high byte and then the low 16: 0x012345
            // becomes 0x01 and 0x2345.
            out.u8(offset >> 16);
            out.u16(offset);
            out.u32(r.reserved);
        }
    }
    out.raw(names.bytes);
    out.raw(trailer);
    // Can just shorten the image; a negative or larger value leaves it whole.
    if (truncateTo && *truncateTo >= 0 && static_cast<U64>(*truncateTo) < out.bytes.size())
        out.bytes.resize(static_cast<std::size_t>(*truncateTo));
    return out.bytes;
}

// Answers the first limit the resources exceed, or nothing. It looks at the resources themselves
// and not at the overrides, which may put any number into a field.
std::optional<std::string> ResFileBuilder::layoutProblem() const
{
    std::vector<ResType> typeOrder;
    std::vector<U64> perType;
    U64 dataBytes = 0;
    U64 nameBytes = 0;
    for (const auto& r : resources) {
        const std::string what = "'" + osString(r.type) + "' " + std::to_string(r.id);
        // Ids are signed in the file, as walkMap reads them back.
        if (r.id < -32768 || r.id > 32767) return what + ": the id does not fit in 16 bits";
        if (r.attrs < 0 || r.attrs > 255) return what + ": the attributes do not fit in a byte";
        if (r.name && r.name->size() > 255) return what + ": the name is longer than 255 characters";
        if (r.data.size() > 0xFFFFFFFFu) return what + ": the data is larger than 4 GiB";
        if (dataBytes > 0xFFFFFF) return what + ": the data lies past the 16 MiB that data offsets reach";
        if (r.name && nameBytes > 0xFFFE) return what + ": the name lies past the 64 KiB that name offsets reach";
        dataBytes += 4 + r.data.size();
        if (r.name) nameBytes += 1 + r.name->size();
        auto it = std::find(typeOrder.begin(), typeOrder.end(), r.type);
        if (it == typeOrder.end()) {
            typeOrder.push_back(r.type);
            perType.push_back(0);
            it = typeOrder.end() - 1;
        }
        // The count is stored less one in 16 bits, so 65536 still fits, as 65535.
        if (++perType[static_cast<std::size_t>(it - typeOrder.begin())] > 65536)
            return "'" + osString(r.type) + "': more than 65536 resources of one type";
    }
    if (typeOrder.size() > 32768) return "more than 32768 types";
    // Each type's reference list must start within 16 bits of the type list.
    U64 refListAt = 2 + 8 * U64{typeOrder.size()};
    for (std::size_t t = 0; t < typeOrder.size(); ++t) {
        // This is the tighter limit on types: 8191 of them put the first list at 65530, while 8192
        // put it at 65538, out of reach.
        if (refListAt > 0xFFFF) return "'" + osString(typeOrder[t]) + "': the reference list lies past 64 KiB of the type list";
        refListAt += 12 * perType[t];
    }
    // After the loop refListAt is the end of the last list, so adding 28 gives the same name list
    // offset that build computes.
    if (28 + refListAt > 0xFFFF) return "the name list lies past 64 KiB of the map";
    if (U64(kDataAreaStart) + dataBytes > 0xFFFFFFFF) return "the file is larger than 4 GiB";
    return std::nullopt;
}

bool ResFileBuilder::write(const std::string& path) const
{
    Bytes image = build();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing writes out what is still buffered, so a full disk may show up just here; the result
    // is tested afterwards for that reason.
    f.close();
    return !f.fail();
}

std::string applicationResourceFolder()
{
    std::string exe(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    // readlink cuts a long path without saying so, so a completely filled buffer is treated as
    // cut. It adds no terminator either, hence the resize to n below.
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return {};
    exe.resize(static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    // A program at /opt/game/app gives /opt/game/Resources. The folder is not checked for
    // existence; an empty string means the program's own path could not be found.
    return exe.substr(0, slash) + "/Resources";
}
