// Classic resource files: the reader, the Resource Manager with its search chain and shared handles,
// the string resources, and the writer that lays out resource files (for the resource compiler and tests).
#pragma once

#include "MacTypes.h"
#include "Memory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

constexpr OSErr resNotFound = -192;

// One resource file, read whole and parsed once; every resource's data is copied into its entry.
class ResourceFile {
public:
    struct Entry {
        ResType type = 0;
        Int id = 0;
        // Absent when the resource has no name; an empty array for a name of length 0.
        std::optional<Bytes> name;
        Int attrs = 0;
        Bytes data;
    };

    // What the reader made of the bytes. Only `none` and `emptyMap` are resource files; every other
    // problem leaves the file with no entries.
    enum class Problem {
        none,
        emptyMap,          // a map whose type count word has its high bit set: a file with no resources
        shortHeader,       // fewer than 16 bytes
        mapOutsideFile,    // fewer than map offset + 30 bytes
        damagedMap,        // a type list, reference, name or data block reaches past the end of the file
        tooManyEntries,    // the map would make the reader copy more than its budget (overlapping lists)
    };

    std::string path;
    Int refNum = 0;
    std::vector<Entry> entries;
    Problem problem = Problem::none;

    // The file at path, or nothing when the host cannot read it (missing, a folder, not a regular file,
    // unreadable, or larger than kMaxFileBytes). A file that was read always gives an object; a damaged
    // one has no entries at all (never some of them) and says why in `problem`.
    static std::shared_ptr<ResourceFile> read(const std::string& path, Int refNum);
    // The same from an image already in memory; never fails.
    static std::shared_ptr<ResourceFile> parse(const Bytes& image, std::string path = {}, Int refNum = 0);

    // Whether the bytes were a resource file (possibly one with no resources).
    bool isResourceFile() const { return problem == Problem::none || problem == Problem::emptyMap; }

    // Lookups in constant time: the first entry of a type and id, or of a type and name, in map order;
    // nothing when there is none.
    const Entry* find(ResType type, Int id) const;
    const Entry* findNamed(ResType type, const Bytes& name) const;
    // The positions in `entries` of one type's entries, in map order.
    const std::vector<std::size_t>& ofType(ResType type) const;
    // The types in map order.
    const std::vector<ResType>& types() const { return index_.types; }
    // Builds the lookups from `entries`; parse does, and whoever changes `entries` afterwards must too.
    void buildIndex();
    static const char* describe(Problem problem);

    // Larger files are refused unread, so a stray path cannot exhaust memory: data offsets are 24-bit,
    // so only one huge last block could make a real resource file larger than about 16 MiB.
    static constexpr Int kMaxFileBytes = Int{256} << 20;

private:
    struct Index {
        std::unordered_map<std::uint64_t, std::size_t> byId;          // type << 32 | 32-bit id
        std::unordered_map<std::string, std::size_t> byName; // 4 type bytes, then the name
        std::unordered_map<ResType, std::vector<std::size_t>> byType;
        std::vector<ResType> types;
    };
    Index index_;
};

using ResourceFileRef = std::shared_ptr<ResourceFile>;

// The process-wide, read-only resource store: the files opened at start-up, the search chain and the
// cache that hands out one shared Handle per resource.
class ResourceManager {
public:
    static ResourceManager& shared();

    // Reads the file; on success appends it, makes it current and answers its reference number (the
    // first file opened is 2); on failure sets ResError to fnfErr and answers -1.
    Int open(const std::string& path);
    // The same for an image in memory (tests and tools); `path` is only a label. Never fails.
    Int openImage(const Bytes& image, const std::string& path = "<memory>");
    // The same for a file already read. Files are never changed once read, so one may be opened again
    // after a reset without reading it again (the fuzzers keep the game's files so).
    Int open(ResourceFileRef file);

    // The files to search, in order: the current one (or the newest when no file has the current
    // number), then the ones opened before it, newest first.
    std::vector<ResourceFileRef> searchOrder(bool onlyCurrent);
    Handle get(ResType type, Int id, bool onlyCurrent);
    Handle named(ResType type, const Bytes& name);
    void release(const Handle& handle);
    bool exists(ResType type, Int id);
    Int size(ResType type, Int id);
    std::vector<Int> ids(ResType type, bool onlyCurrent);
    Int count(ResType type, bool onlyCurrent);
    // The index-th (from 1) resource of the type in the current file, or nothing.
    Handle indexed(ResType type, Int index);
    std::vector<ResType> types(bool onlyCurrent);
    // Every named entry of the type in all open files, in opening order.
    std::vector<std::pair<Int, Bytes>> named(ResType type);
    // The open files in opening order.
    std::vector<ResourceFileRef> files();

    // Read and written without the lock, as the classic calls do; atomic so that is no data race.
    std::atomic<Int> current{0};
    std::atomic<OSErr> resError{noErr};

    // Closes every file and empties the cache, as at start: reference numbers count from 2 again.
    void resetForTesting();

private:
    ResourceManager() = default;
    Int add(std::shared_ptr<ResourceFile> file);
    // Where the search starts: the current file, else the newest.
    std::size_t searchStartLocked() const;
    std::vector<ResourceFileRef> searchOrderLocked(bool onlyCurrent) const;

    struct CacheKey {
        ResType type;
        Int id;
        Int refNum;
        bool operator==(const CacheKey&) const = default;
    };
    struct CacheKeyHash {
        std::size_t operator()(const CacheKey& k) const
        {
            using W = std::uint64_t;
            return std::hash<W>()((W(k.type) << 32) ^ (W(k.id) << 16) ^ W(k.refNum));
        }
    };
    Handle cached(const ResourceFile& file, const ResourceFile::Entry& e);

    std::vector<ResourceFileRef> files_;
    std::unordered_map<CacheKey, Handle, CacheKeyHash> loaded_;
    std::mutex lock_;
};

// Classic calls.
Handle GetResource(ResType type, Int id);
Handle Get1Resource(ResType type, Int id);
Handle GetNamedResource(ResType type, const Bytes& name);
Handle Get1IndResource(ResType type, Int index);
Int CountResources(ResType type);
Int Count1Resources(ResType type);
Int Count1Types();
void Get1IndType(ResType& type, Int index);
void ReleaseResource(const Handle& handle);
void DetachResource(const Handle& handle);
// Nothing is loaded lazily and nothing is ever written back.
inline void LoadResource(const Handle&) {}
inline void SetResLoad(Boolean) {}
inline void RmveResource(const Handle&) {}
inline void ChangedResource(const Handle&) {}
inline void WriteResource(const Handle&) {}
inline void UpdateResFile(Int) {}
void AddResource(const Handle& handle, ResType type, Int id, const Bytes& name);
void GetResInfo(const Handle& handle, Int& id, ResType& type, Bytes& name);
Int SizeRsrc(const Handle& handle);
Int MaxSizeRsrc(const Handle& handle);
OSErr ResError();
Int CurResFile();
void UseResFile(Int refNum);
// The length-prefixed string of 'STR ' id, or nothing when there is no such resource.
std::optional<Bytes> GetString(Int id);
// Entry index (from 1) of 'STR#' id; the empty string when the resource or the entry is missing.
void GetIndString(Bytes& str, Int id, Int index);

// Lays out resources in the classic resource-file format: types in order of first appearance, each
// type's resources in the order added, data blocks and names in the same order. Fields are cut to their
// widths in the file (ids to 16 bits, names to 255 characters). The optional overrides replace a
// computed offset, count or length with any value, to make malformed files.
struct ResFileBuilder {
    struct Resource {
        ResType type = 0;
        Int id = 0;
        std::optional<Bytes> name;   // characters without a length byte; absent for no name
        Int attrs = 0;
        Bytes data;
        Int reserved = 0;            // the 4 bytes after the data offset, never read

        std::optional<Int> nameOffset;   // the reference's 16-bit name offset (0xFFFF: no name)
        std::optional<Int> dataOffset;   // the reference's 24-bit offset into the data area
        std::optional<Int> dataLength;   // the 32-bit length word in front of the data
        std::optional<Int> nameLength;   // the name's length byte (the characters stay as they are)
    };
    struct TypeOverride {
        std::optional<Int> countMinusOne;   // 16-bit
        std::optional<Int> refListOffset;   // 16-bit, from the type list's count word
    };

    std::vector<Resource> resources;

    // Header (and its copy at the start of the map).
    std::optional<Int> dataOffset;
    std::optional<Int> mapOffset;
    std::optional<Int> dataLength;
    std::optional<Int> mapLength;
    // Map.
    std::optional<Int> typeListOffset;      // from the start of the map
    std::optional<Int> nameListOffset;      // from the start of the map
    std::optional<Int> typeCountMinusOne;   // the signed 16-bit count word
    Int fileAttributes = 0;
    std::map<ResType, TypeOverride> typeOverrides;
    // Bytes after the laid-out image, and a cut of the finished image to this many bytes.
    Bytes trailer;
    std::optional<Int> truncateTo;

    ResFileBuilder& add(ResType type, Int id, Bytes data, std::optional<Bytes> name = std::nullopt, Int attrs = 0);
    ResFileBuilder& add(Resource resource);

    // The finished file image.
    Bytes build() const;
    // Why the resources cannot be laid out faithfully (an id outside 16 bits, a name over 255 characters,
    // a data area past the reach of 24-bit offsets, lists past 16-bit offsets...), or nothing when they
    // can. The overrides are not judged. build() lays such a list out all the same, cutting the fields.
    std::optional<std::string> layoutProblem() const;
    // Writes the image to path; false when the host cannot write it.
    bool write(const std::string& path) const;

    // Where the classic layout puts the data area: after the 16-byte header and 240 reserved bytes.
    static constexpr Int kDataAreaStart = 256;
};

// The application's own resource folder: "Resources" in the folder of the running executable. Empty when
// the executable's location is unknown.
std::string applicationResourceFolder();
