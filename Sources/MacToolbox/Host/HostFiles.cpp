#include "Host/HostFileOps.h"

#include "Memory.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Linux takes only namespaced attribute names; this is the classic name in the user namespace.
constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";
constexpr std::size_t kFinderInfoSize = 32;
constexpr const char* kCompanionPrefix = "._";

// AppleDouble: the classic companion format, so other systems that know it read the type too.
constexpr std::uint32_t kAppleDoubleMagic = 0x00051607;
constexpr std::uint32_t kAppleDoubleVersion = 0x00020000;
constexpr std::uint32_t kFinderInfoEntry = 9;
constexpr Int kAppleDoubleHeaderSize = 26;
constexpr Int kAppleDoubleEntrySize = 12;
// A companion holds a header, a few entries and the Finder information; anything larger is no companion of ours.
constexpr Int kCompanionMaxSize = 64 * 1024;

std::atomic<bool> sAttributesRefused{false};
std::function<HostFileOps::StepFault(std::string_view)> sStepHook;
std::atomic<bool> sReadsFail{false};

HostFileOps::StepFault step(std::string_view call)
{
    return sStepHook ? sStepHook(call) : HostFileOps::StepFault::none;
}

// What a failed step leaves in errno: a full disk, or a disk that fails.
int stepErrno(HostFileOps::StepFault fault) { return fault == HostFileOps::StepFault::full ? ENOSPC : EIO; }

// A step the tests make fail, as the disk would: the call then fails without touching anything.
bool failed(std::string_view call)
{
    const HostFileOps::StepFault fault = step(call);
    if (fault == HostFileOps::StepFault::none) return false;
    errno = stepErrno(fault);
    return true;
}

bool retryable(int error) { return error == EINTR; }

ssize_t getAttribute(const char* path, void* value, std::size_t size)
{
    if (sAttributesRefused.load()) { errno = ENOTSUP; return -1; }
    return ::getxattr(path, kFinderInfoAttribute, value, size);
}

int setAttribute(const char* path, const void* value, std::size_t size)
{
    if (failed("setxattr")) return -1;
    if (sAttributesRefused.load()) { errno = ENOTSUP; return -1; }
    return ::setxattr(path, kFinderInfoAttribute, value, size, 0);
}

// The attribute's first 32 bytes; nothing when the file has none or the filesystem refuses attributes.
std::optional<Bytes> readAttribute(const HostPath& file)
{
    // The size is asked first; it may change before the read, so a few tries are allowed.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = getAttribute(file.c_str(), nullptr, 0);
        if (size < 0) return std::nullopt;
        Bytes value(static_cast<std::size_t>(size));
        ssize_t got = getAttribute(file.c_str(), value.data(), value.size());
        if (got < 0) {
            if (errno == ERANGE) continue;
            return std::nullopt;
        }
        value.resize(std::min(static_cast<std::size_t>(got), kFinderInfoSize));
        return value;
    }
    return std::nullopt;
}

Bytes readSmallFile(const HostPath& path, Int limit)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    Bytes bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.resize(static_cast<std::size_t>(std::clamp<Int>(st.st_size, 0, limit)));
        const Int got = HostFileOps::readAt(fd, 0, bytes.data(), static_cast<Int>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(std::max<Int>(got, 0)));
    }
    ::close(fd);
    return bytes;
}

} // namespace

std::optional<Bytes> HostFileOps::parseCompanion(const Bytes& file)
{
    if (static_cast<Int>(file.size()) < kAppleDoubleHeaderSize) return std::nullopt;
    ByteReader r(file);
    auto u32 = [&r] { Int hi = r.u16(); return static_cast<std::uint32_t>((hi << 16) | r.u16()); };
    if (u32() != kAppleDoubleMagic) return std::nullopt;
    r.skip(4 + 16);
    Int entries = r.u16();
    for (Int i = 0; i < entries; ++i) {
        Int at = kAppleDoubleHeaderSize + i * kAppleDoubleEntrySize;
        if (at + kAppleDoubleEntrySize > static_cast<Int>(file.size())) return std::nullopt;
        r.pos = at;
        std::uint32_t id = u32();
        Int offset = u32();
        Int length = u32();
        if (id != kFinderInfoEntry) continue;
        Int end = std::min<Int>(offset + std::min<Int>(length, static_cast<Int>(kFinderInfoSize)), static_cast<Int>(file.size()));
        if (offset >= end) return Bytes{};
        return Bytes(file.begin() + offset, file.begin() + end);
    }
    return std::nullopt;
}

namespace {

Bytes makeCompanion(const Bytes& info)
{
    ByteWriter w;
    w.u32(kAppleDoubleMagic);
    w.u32(kAppleDoubleVersion);
    w.zeros(16);
    w.u16(1);
    w.u32(kFinderInfoEntry);
    w.u32(kAppleDoubleHeaderSize + kAppleDoubleEntrySize);
    w.u32(kFinderInfoSize);
    w.raw(info);
    w.pad(kAppleDoubleHeaderSize + kAppleDoubleEntrySize + static_cast<Int>(kFinderInfoSize));
    return w.bytes;
}

// Overwrites in place and then cuts, so a crash part-way never leaves an empty companion behind.
bool writeCompanion(const HostPath& file, const Bytes& info)
{
    HostPath companion = HostFiles::companionOf(file);
    if (failed("open companion")) return false;
    int fd = ::open(companion.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    Bytes bytes = makeCompanion(info);
    bool ok = HostFileOps::writeAt(fd, 0, bytes.data(), static_cast<Int>(bytes.size()))
              && HostFileOps::setLength(fd, static_cast<Int>(bytes.size()));
    // The type is only kept once it is on the disk.
    if (ok) ok = !failed("fsync") && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

HostPath userDataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return HostPath(xdg);
    if (const char* home = std::getenv("HOME"); home && home[0]) return HostPath(home) / ".local" / "share";
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && pw.pw_dir)
        return HostPath(pw.pw_dir) / ".local" / "share";
    return HostPath(".local") / "share";
}

bool removeTree(int parent, const char* name)
{
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) { ::close(fd); return false; }
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    bool ok = true;
    for (const std::string& child : names) {
        struct stat st {};
        if (::fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) { ok = false; continue; }
        if (S_ISDIR(st.st_mode)) ok = removeTree(fd, child.c_str()) && ok;
        else if (::unlinkat(fd, child.c_str(), 0) != 0) ok = false;
    }
    ::closedir(dir);
    return ok && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

bool HostFileOps::exists(const HostPath& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool HostFileOps::isFolder(const HostPath& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void HostFileOps::createFolders(const HostPath& folder)
{
    // The game's folders hold the password's hash and the player's journeys: the user's alone.
    HostPath made;
    for (const HostPath& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST && !HostFileOps::isFolder(made)) return;
    }
}

OSErr HostFileOps::createExclusive(const HostPath& path)
{
    if (failed("create")) return HostFileOps::failure();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return errno == EEXIST ? dupFNErr : HostFileOps::failure();
    ::close(fd);
    return noErr;
}

OSErr HostFileOps::removeChild(const HostPath& folder, const std::string& name)
{
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return (errno == ENOENT || errno == ENOTDIR) ? fnfErr : ioErr;
    OSErr result = noErr;
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        result = errno == ENOENT ? fnfErr : ioErr;
    } else if (S_ISDIR(st.st_mode)) {
        if (!removeTree(dir, name.c_str())) result = ioErr;
    } else if (failed("unlink") || ::unlinkat(dir, name.c_str(), 0) != 0) {
        result = ioErr;
    }
    if (result == noErr) ::unlinkat(dir, (kCompanionPrefix + name).c_str(), 0);
    ::close(dir);
    return result;
}

namespace {

// False when the folder's entries may not have reached the disk.
bool syncFolder(const HostPath& folder)
{
    if (failed("fsync folder")) return false;
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    // A folder that cannot be synced (some filesystems refuse) is taken as written.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

// Where a file's type lives in a companion, the companion must reach its new name before the file does:
// a stop between the two steps then leaves the earlier file (or none) under the name, never an untyped
// one. The companion is copied, not moved, so the file keeps its type under its old name until it has moved.
// Its copy is made whole under the companion's own companion name, which no classic name can reach (cut
// to the host's longest name).
bool placeCompanionBytes(const Bytes& bytes, const HostPath& to)
{
    constexpr std::size_t kLongestName = 255;
    HostPath target = HostFiles::companionOf(to);
    std::string scratchName = HostFiles::companionOf(target).filename().string();
    scratchName.resize(std::min(scratchName.size(), kLongestName));
    HostPath scratch = target.parent_path() / scratchName;
    if (failed("open companion")) return false;
    int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = HostFileOps::writeAt(fd, 0, bytes.data(), static_cast<Int>(bytes.size()));
    if (ok) ok = !failed("fsync") && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || failed("rename companion") || ::rename(scratch.c_str(), target.c_str()) != 0) {
        ::unlink(scratch.c_str());
        return false;
    }
    return true;
}

bool placeCompanion(const HostPath& from, const HostPath& to)
{
    return placeCompanionBytes(readSmallFile(HostFiles::companionOf(from), kCompanionMaxSize), to);
}

// After a move: the companion under the old name has served; where the file has none, a companion left
// under the new name would give it a type that is not its own.
void settleCompanions(const HostPath& from, const HostPath& to, bool placed)
{
    if (!failed("unlink companion")) ::unlink(HostFiles::companionOf(placed ? from : to).c_str());
}

} // namespace

OSErr HostFileOps::renameItem(const HostPath& from, const HostPath& to)
{
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno == ENOENT ? fnfErr : ioErr;
    struct stat target {};
    if (::lstat(to.c_str(), &target) == 0) return dupFNErr;
    struct stat companion {};
    const bool placed = ::lstat(HostFiles::companionOf(from).c_str(), &companion) == 0;
    // A file whose type could not go with it stays where it is.
    if (placed && !placeCompanion(from, to)) return ioErr;
    // A companion put in place for a move that then fails would type whatever takes the name later.
    auto undo = [&](OSErr err) {
        if (placed && ::lstat(to.c_str(), &target) != 0) ::unlink(HostFiles::companionOf(to).c_str());
        return err;
    };
    if (failed("rename")) return undo(ioErr);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return undo(dupFNErr);
        if (errno == ENOENT) return undo(fnfErr);
        if (errno != EINVAL && errno != ENOSYS) return undo(ioErr);
        // A filesystem without no-replace renames: a file is linked into place, which never replaces
        // either; only where links are refused too is the name checked, then renamed.
        if (S_ISREG(st.st_mode) && ::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
        } else {
            if (errno == EEXIST || ::lstat(to.c_str(), &target) == 0) return undo(dupFNErr);
            if (::rename(from.c_str(), to.c_str()) != 0) return undo(ioErr);
        }
    }
    settleCompanions(from, to, placed);
    return noErr;
}

OSErr HostFileOps::replaceItem(const HostPath& from, const HostPath& to)
{
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno == ENOENT ? fnfErr : ioErr;
    struct stat target {};
    if (::stat(to.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return dupFNErr;
    // Until the rename the name keeps the earlier file, whole, now under the new file's type.
    const bool placed = ::lstat(HostFiles::companionOf(from).c_str(), &st) == 0;
    const Bytes earlier = placed ? readSmallFile(HostFiles::companionOf(to), kCompanionMaxSize) : Bytes{};
    // The name's type goes back to the earlier file's.
    auto retypeEarlier = [&] {
        if (placed && (earlier.empty() || !placeCompanionBytes(earlier, to))) ::unlink(HostFiles::companionOf(to).c_str());
    };
    if (placed && !placeCompanion(from, to)) return ioErr;
    // The earlier file stays linked under a hidden name until the folder's entry for the new one is on the
    // disk, so a flush that fails can put it back. The name is the companion of a hidden file that never
    // exists, which a start clears (clearStrayCompanions) when a stop left it.
    std::string keptName = "._.~" + to.filename().string() + ".kept";
    keptName.resize(std::min<std::size_t>(keptName.size(), 255));
    const HostPath kept = to.parent_path() / keptName;
    ::unlink(kept.c_str());
    const bool keeping = ::lstat(to.c_str(), &target) == 0 && ::link(to.c_str(), kept.c_str()) == 0;
    if (failed("rename") || ::rename(from.c_str(), to.c_str()) != 0) {
        const OSErr err = errno == ENOENT ? fnfErr : ioErr;
        if (keeping) ::unlink(kept.c_str());
        retypeEarlier();
        return err;
    }
    settleCompanions(from, to, placed);
    if (syncFolder(to.parent_path())) {
        if (keeping) ::unlink(kept.c_str());
        return noErr;
    }
    // Until the folder's entry is on the disk a crash may bring back either file: the earlier one is put
    // back, and the caller must not take the new one as written.
    if (keeping && ::rename(kept.c_str(), to.c_str()) == 0) {
        retypeEarlier();
        syncFolder(to.parent_path());
    }
    ::unlink(kept.c_str());
    return ioErr;
}

void HostFileOps::setStepHook(std::function<StepFault(std::string_view)> hook) { sStepHook = std::move(hook); }

OSErr HostFileOps::failure() { return errno == ENOSPC || errno == EDQUOT ? dskFulErr : ioErr; }

void HostFileOps::setReadsFail(bool fail) { sReadsFail.store(fail); }

OSErr HostFileOps::openFile(const HostPath& path, int& fd)
{
    if (failed("open")) return ioErr;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG) ? fnfErr : permErr;
    if (!S_ISREG(st.st_mode)) return permErr;
    // Non-blocking only for the open itself, so a FIFO put in the file's place cannot hang the game.
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int opened = ::open(path.c_str(), O_RDWR | kFlags);
    if (opened < 0) opened = ::open(path.c_str(), O_RDONLY | kFlags);
    if (opened < 0) return errno == ENOENT ? fnfErr : permErr;
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(opened);
        return permErr;
    }
    int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    return noErr;
}

bool HostFileOps::syncFile(int fd, const HostPath& path)
{
    const bool ok = !failed("fsync") && ::fsync(fd) == 0;
    const int why = errno;
    // A newly created file is only safe once its folder's entry for it is on the disk too.
    const bool placed = syncFolder(path.parent_path());
    if (!ok) errno = why;
    return placed && ok;
}

bool HostFileOps::closeFile(int fd, const HostPath& path, bool sync)
{
    const bool ok = !sync || syncFile(fd, path);
    // A close that fails may have lost what was written (a network disk reports it only here).
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    return ok && (closed || !sync);
}

bool HostFileOps::isFileAt(int fd, const HostPath& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

Int HostFileOps::length(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<Int>(st.st_size) : 0;
}

Int HostFileOps::readAt(int fd, Int position, std::uint8_t* buffer, Int count)
{
    Int done = 0;
    while (done < count) {
        if (sReadsFail.load()) {
            errno = EIO;
            return -1;
        }
        ssize_t got = ::pread(fd, buffer + done, static_cast<std::size_t>(count - done), static_cast<off_t>(position + done));
        if (got < 0 && retryable(errno)) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool HostFileOps::writeAt(int fd, Int position, const std::uint8_t* buffer, Int count)
{
    Int done = 0;
    while (done < count) {
        const StepFault fault = step("write");
        if (fault == StepFault::fail || fault == StepFault::full) {
            errno = stepErrno(fault);
            return false;
        }
        // Cut short: part of the bytes reach the file, then the disk fails.
        const Int asked = fault == StepFault::cutShort ? (count - done) / 2 : count - done;
        ssize_t put = asked > 0 ? ::pwrite(fd, buffer + done, static_cast<std::size_t>(asked), static_cast<off_t>(position + done)) : 0;
        if (fault == StepFault::cutShort) {
            errno = ENOSPC;
            return false;
        }
        if (put < 0 && retryable(errno)) continue;
        if (put == 0) errno = EIO;
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

bool HostFileOps::setLength(int fd, Int length)
{
    if (failed("truncate")) return false;
    while (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
        if (!retryable(errno)) return false;
    }
    return true;
}

OSErr HostFileOps::lockRange(int fd, Int position, Int count, bool lock)
{
    if (count < 0 || position < 0) return paramErr;
    // Open-file-description locks: owned by the open file, not the process, and released when it closes.
    struct flock range {};
    range.l_type = lock ? F_WRLCK : F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(position);
    range.l_len = static_cast<off_t>(count);
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno == EAGAIN || errno == EACCES) return afpRangeOverlap;
        if (!retryable(errno)) return ioErr;
    }
    return noErr;
}

Int HostFileOps::itemSize(const HostPath& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<Int>(st.st_size) : 0;
}

std::optional<Bytes> HostFileOps::readFinderBytes(const HostPath& file)
{
    if (std::optional<Bytes> attribute = readAttribute(file)) return attribute;
    Bytes companion = readSmallFile(HostFiles::companionOf(file), kCompanionMaxSize);
    return HostFileOps::parseCompanion(companion);
}

bool HostFileOps::writeFinderBytes(const HostPath& file, const Bytes& info)
{
    if (setAttribute(file.c_str(), info.data(), info.size()) == 0) {
        // A companion left from a time the attribute was refused would only mislead.
        ::unlink(HostFiles::companionOf(file).c_str());
        return true;
    }
    // Only a filesystem without attributes takes the companion: after any other failure the attribute
    // that is there would still win over it on reading.
    if (errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    return HostFileOps::exists(file) && writeCompanion(file, info);
}

// MARK: HostFiles, host side

HostPath HostFiles::dataFolder()
{
    std::lock_guard<std::mutex> guard(folderLock);
    if (!dataFolderPath) {
        const char* env = std::getenv("BV_DATA");
        dataFolderPath = (env && env[0]) ? HostPath(env) : userDataHome() / "The Brenvale";
    }
    return *dataFolderPath;
}

void HostFiles::setDataFolder(HostPath folder)
{
    std::lock_guard<std::mutex> guard(folderLock);
    dataFolderPath = std::move(folder);
}

HostPath HostFiles::folder(Int vRefNum, Int)
{
    if (auto it = folders.find(vRefNum); it != folders.end()) return it->second;
    HostPath data = dataFolder();
    HostFileOps::createFolders(data);
    return data;
}

FInfo HostFiles::finderInfo(const HostPath& file)
{
    FInfo info;
    std::optional<Bytes> bytes = HostFileOps::readFinderBytes(file);
    if (bytes && bytes->size() >= 8) {
        ByteReader r(*bytes);
        auto u32 = [&r] { Int hi = r.u16(); return static_cast<OSType>((hi << 16) | r.u16()); };
        info.fdType = u32();
        info.fdCreator = u32();
        info.fdFlags = bytes->size() >= 10 ? r.u16() : 0;
        return info;
    }
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".txt") info.fdType = os("TEXT");
    return info;
}

bool HostFiles::setFinderInfo(const HostPath& file, const FInfo& info)
{
    ByteWriter w;
    w.u32(info.fdType);
    w.u32(info.fdCreator);
    w.u16(info.fdFlags & 0xFFFF);
    w.pad(kFinderInfoSize);
    return HostFileOps::writeFinderBytes(file, w.bytes);
}

namespace {

bool refusesOpening(const HostPath& file, int mode)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int fd = ::open(file.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

} // namespace

bool HostFiles::refusesReading(const HostPath& file) { return refusesOpening(file, O_RDONLY); }
bool HostFiles::refusesWriting(const HostPath& file) { return refusesOpening(file, O_WRONLY); }

OSErr HostFiles::troubleAt(const HostPath& file)
{
    struct stat st {};
    HostPath walked;
    for (const HostPath& part : file.parent_path()) {
        walked /= part;
        if (::stat(walked.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return dirNFErr;
    }
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(file.c_str(), &st) != 0 && errno == ENOENT) return fnfErr;
    const HostPath folder = file.parent_path().empty() ? HostPath(".") : file.parent_path();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) return wPrErr;
    if (refusesReading(file)) return permErr;
    if (refusesWriting(file)) return fLckdErr;
    return noErr;
}

HostPath HostFiles::companionOf(const HostPath& file)
{
    return file.parent_path() / (kCompanionPrefix + file.filename().string());
}

bool HostFiles::isCompanion(const HostPath& file)
{
    return file.filename().string().rfind(kCompanionPrefix, 0) == 0;
}

std::vector<HostPath> HostFiles::listing(const HostPath& folder)
{
    std::vector<HostPath> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isCompanion(it->path())) names.push_back(it->path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void HostFiles::clearStrayCompanions(const HostPath& folder)
{
    std::error_code ec;
    std::vector<HostPath> stray;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isCompanion(name)) continue;
        const std::string file = name.substr(std::strlen(kCompanionPrefix));
        // Only a hidden file's: a visible one's may be the user's, and a companion's own is a copy under way.
        if (file.size() < 2 || file[0] != '.' || isCompanion(file)) continue;
        struct stat st {};
        if (::lstat((folder / file).c_str(), &st) != 0 && errno == ENOENT) stray.push_back(it->path());
    }
    for (const HostPath& path : stray) {
        if (!failed("unlink companion")) ::unlink(path.c_str());
    }
}

void HostFiles::setAttributesRefused(bool refused) { sAttributesRefused.store(refused); }

namespace {
constexpr Int kSecondsFrom1904To1970 = 2082844800;
}

Int hostDateNow()
{
    const Int seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return seconds + kSecondsFrom1904To1970;
}

Int modDate(const HostPath& item)
{
    struct stat st {};
    if (::stat(item.c_str(), &st) != 0) return hostDateNow();
    Int seconds = static_cast<Int>(st.st_mtim.tv_sec);
    // Cut toward zero: a moment before 1970 with a fraction counts up to the whole second after it.
    if (seconds < 0 && st.st_mtim.tv_nsec > 0) seconds += 1;
    return seconds + kSecondsFrom1904To1970;
}
