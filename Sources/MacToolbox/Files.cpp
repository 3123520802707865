#include "Files.h"

#include "Host/HostFileOps.h"
#include "Misc.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

// A single path component the host may see: the classic name's "/" is already a ":" here.
bool isSafeComponent(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos) return false;
    // The companion files of Finder information must stay out of reach of classic names.
    return !HostFiles::isCompanion(HostPath(name));
}

std::string normalizedFolder(const HostPath& folder)
{
    std::error_code ec;
    HostPath absolute = std::filesystem::absolute(folder, ec);
    std::string text = (ec ? folder : absolute).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

Int saturatingAdd(Int a, Int b)
{
    Int sum;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
    return sum;
}

HostFiles::OpenFile* openFile(Int refNum)
{
    auto& table = HostFiles::shared().open;
    auto it = table.find(refNum);
    return it == table.end() ? nullptr : &it->second;
}

// Where a read or write starts: by the low 2 bits of the mode, never before the start of the file.
Int ioPosition(const ParamBlockRec& pb, const HostFiles::OpenFile& file)
{
    Int position = 0;
    switch (pb.ioPosMode & 3) {
    case fsAtMark: position = file.mark; break;
    case fsFromStart: position = pb.ioPosOffset; break;
    case fsFromLEOF: position = saturatingAdd(HostFileOps::length(file.fd), pb.ioPosOffset); break;
    case fsFromMark: position = saturatingAdd(file.mark, pb.ioPosOffset); break;
    }
    return std::max<Int>(position, 0);
}

// The bytes a buffer can take or give from its offset to the end of its block; none for a negative offset.
Int bufferRoom(const Ptr& buffer)
{
    if (!buffer.block || buffer.offset < 0) return 0;
    return std::max<Int>(buffer.block->count() - buffer.offset, 0);
}

OSErr openByName(const std::optional<Bytes>& name, Int vRefNum, Int dirID, Int& refNum)
{
    HostFiles& files = HostFiles::shared();
    std::optional<HostPath> path = files.url(name, vRefNum, dirID);
    if (!path) return fnfErr;
    int fd = -1;
    if (OSErr err = HostFileOps::openFile(*path, fd); err != noErr) return err;
    refNum = files.nextRefNum++;
    files.open[refNum] = HostFiles::OpenFile{fd, *path, 0, false};
    return noErr;
}

OSErr getFInfoByName(const std::optional<Bytes>& name, Int vRefNum, Int dirID, FInfo& info, HostPath* found = nullptr)
{
    std::optional<HostPath> path = HostFiles::shared().url(name, vRefNum, dirID);
    if (!path || !HostFileOps::exists(*path)) return fnfErr;
    info = HostFiles::finderInfo(*path);
    if (found) *found = *path;
    return noErr;
}

} // namespace

// MARK: HostFiles

HostFiles& HostFiles::shared()
{
    static HostFiles* files = new HostFiles;
    return *files;
}

std::optional<HostPath> HostFiles::url(const std::optional<Bytes>& name, Int vRefNum, Int dirID)
{
    std::string text = name ? string(*name) : std::string();
    std::replace(text.begin(), text.end(), '/', ':');
    if (!isSafeComponent(text)) return std::nullopt;
    return folder(vRefNum, dirID) / text;
}

Bytes HostFiles::classicName(const HostPath& file)
{
    std::string text = file.filename().string();
    std::replace(text.begin(), text.end(), ':', '/');
    return pstr(text);
}

bool HostFiles::isAtItsName(Int refNum)
{
    const OpenFile* file = openFile(refNum);
    return file && HostFileOps::isFileAt(file->fd, file->url);
}

Int HostFiles::wd(const HostPath& folderPath)
{
    std::string wanted = normalizedFolder(folderPath);
    for (const auto& [number, registered] : folders) {
        if (normalizedFolder(registered) == wanted) return number;
    }
    Int number = nextWDRefNum--;
    folders[number] = HostPath(wanted);
    return number;
}

void HostFiles::queueScriptedFile(std::string name)
{
    std::lock_guard<std::mutex> guard(scriptLock);
    scriptedFiles.push_back(std::move(name));
}

std::optional<HostPath> HostFiles::scriptedAnswer()
{
    std::string name;
    {
        std::lock_guard<std::mutex> guard(scriptLock);
        if (scriptedFiles.empty()) return std::nullopt;
        name = std::move(scriptedFiles.front());
        scriptedFiles.pop_front();
    }
    // The script is outside input: a name that would leave the data folder answers the dialog as cancelled.
    if (!isSafeComponent(name)) return std::nullopt;
    HostPath data = dataFolder();
    HostFileOps::createFolders(data);
    return data / name;
}

void HostFiles::reset()
{
    for (auto& [number, file] : open) HostFileOps::closeFile(file.fd, file.url, false);
    open.clear();
    folders.clear();
    nextRefNum = 100;
    nextWDRefNum = -200;
    {
        std::lock_guard<std::mutex> guard(scriptLock);
        scriptedFiles.clear();
    }
    std::lock_guard<std::mutex> guard(folderLock);
    dataFolderPath.reset();
}

// MARK: Calls by name

OSErr HCreate(Int vRefNum, Int dirID, const Bytes& fileName, OSType creator, OSType fileType)
{
    std::optional<HostPath> path = HostFiles::shared().url(fileName, vRefNum, dirID);
    if (!path) return bdNamErr;
    HostFileOps::createFolders(path->parent_path());
    // Exclusive creation: a file that appears between a check and the create is never truncated.
    if (OSErr err = HostFileOps::createExclusive(*path); err != noErr) return err;
    FInfo info;
    info.fdType = fileType;
    info.fdCreator = creator;
    // A file whose type could not be written would be taken for something else: it is not made.
    if (!HostFiles::setFinderInfo(*path, info)) {
        HostFileOps::removeChild(path->parent_path(), path->filename().string());
        return ioErr;
    }
    return noErr;
}

OSErr Create(const Bytes& fileName, Int vRefNum, OSType creator, OSType fileType)
{
    return HCreate(vRefNum, 0, fileName, creator, fileType);
}

OSErr HDelete(Int vRefNum, Int dirID, const Bytes& fileName)
{
    std::optional<HostPath> path = HostFiles::shared().url(fileName, vRefNum, dirID);
    if (!path) return fnfErr;
    return HostFileOps::removeChild(path->parent_path(), path->filename().string());
}

OSErr FSDelete(const Bytes& fileName, Int vRefNum) { return HDelete(vRefNum, 0, fileName); }

namespace {

// A move within one folder by the host call move: fnfErr for a first name the host must never see,
// bdNamErr for such a second one.
OSErr moveByNames(Int vRefNum, Int dirID, const Bytes& fromName, const Bytes& toName,
                  OSErr (*move)(const HostPath&, const HostPath&))
{
    HostFiles& files = HostFiles::shared();
    std::optional<HostPath> from = files.url(fromName, vRefNum, dirID);
    if (!from) return fnfErr;
    std::optional<HostPath> to = files.url(toName, vRefNum, dirID);
    if (!to) return bdNamErr;
    return move(*from, *to);
}

} // namespace

OSErr HRename(Int vRefNum, Int dirID, const Bytes& oldName, const Bytes& newName)
{
    return moveByNames(vRefNum, dirID, oldName, newName, HostFileOps::renameItem);
}

OSErr Rename(const Bytes& oldName, Int vRefNum, const Bytes& newName) { return HRename(vRefNum, 0, oldName, newName); }

OSErr HReplaceFile(Int vRefNum, Int dirID, const Bytes& fileName, const Bytes& newName)
{
    return moveByNames(vRefNum, dirID, fileName, newName, HostFileOps::replaceItem);
}

OSErr HOpen(Int vRefNum, Int dirID, const Bytes& fileName, Int, Int& refNum)
{
    return openByName(fileName, vRefNum, dirID, refNum);
}

OSErr FSOpen(const Bytes& fileName, Int vRefNum, Int& refNum) { return openByName(fileName, vRefNum, 0, refNum); }

OSErr FSClose(Int refNum)
{
    auto& table = HostFiles::shared().open;
    auto it = table.find(refNum);
    if (it == table.end()) return rfNumErr;
    HostFiles::OpenFile file = it->second;
    table.erase(it);
    // A file that was changed reaches the disk before its number is released; when it may not have, the
    // caller hears of it and must not take the file as written.
    return HostFileOps::closeFile(file.fd, file.url, file.written) ? noErr : HostFileOps::failure();
}

OSErr HGetFInfo(Int vRefNum, Int dirID, const Bytes& fileName, FInfo& fndrInfo)
{
    return getFInfoByName(fileName, vRefNum, dirID, fndrInfo);
}

OSErr GetFInfo(const Bytes& fileName, Int vRefNum, FInfo& fndrInfo) { return HGetFInfo(vRefNum, 0, fileName, fndrInfo); }

OSErr SetFInfo(const Bytes& fileName, Int vRefNum, const FInfo& fndrInfo)
{
    std::optional<HostPath> path = HostFiles::shared().url(fileName, vRefNum, 0);
    if (!path || !HostFileOps::exists(*path)) return fnfErr;
    return HostFiles::setFinderInfo(*path, fndrInfo) ? noErr : ioErr;
}

void GetVol(Bytes& volName, Int& vRefNum)
{
    volName = pstr("Macintosh HD");
    vRefNum = -1;
}

void HGetVol(Bytes& volName, Int& vRefNum, Int& dirID)
{
    GetVol(volName, vRefNum);
    dirID = 2;
}

OSErr SetVol(const std::optional<Bytes>&, Int) { return noErr; }

OSErr GetWDInfo(Int wdRefNum, Int& vRefNum, Int& dirID, Int& procID)
{
    vRefNum = wdRefNum;
    dirID = 0;
    procID = 0;
    return noErr;
}

void FlushVol(const std::optional<Bytes>&, Int) {}
OSErr HRstFLock(Int, Int, const Bytes&) { return noErr; }
OSErr RstFLock(const Bytes&, Int) { return noErr; }

// MARK: Parameter blocks

OSErr PBOpen(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    Int refNum = 0;
    pb->ioResult = openByName(pb->ioNamePtr, pb->ioVRefNum, pb->ioDirID, refNum);
    pb->ioRefNum = pb->ioResult == noErr ? refNum : 0;
    return pb->ioResult;
}

OSErr PBHOpen(const ParmBlkPtr& pb, Boolean async) { return PBOpen(pb, async); }

OSErr PBClose(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    return pb->ioResult = FSClose(pb->ioRefNum);
}

OSErr PBRead(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    Int position = ioPosition(*pb, *file);
    Int asked = std::max<Int>(pb->ioReqCount, 0);
    // Never more than the file still holds, so an absurd count costs nothing.
    Int count = std::min(asked, std::max<Int>(HostFileOps::length(file->fd) - position, 0));
    Int room = bufferRoom(pb->ioBuffer);
    Int got;
    if (count <= room) {
        got = count > 0 ? HostFileOps::readAt(file->fd, position, pb->ioBuffer.block->data() + pb->ioBuffer.offset, count) : 0;
    } else {
        Bytes scratch(static_cast<std::size_t>(count));
        got = HostFileOps::readAt(file->fd, position, scratch.data(), count);
        if (room > 0 && got > 0) std::copy_n(scratch.begin(), std::min(got, room), pb->ioBuffer.block->data() + pb->ioBuffer.offset);
    }
    // A failing disk is not the file's end: the caller must not take what it read as the whole file.
    if (got < 0) {
        pb->ioActCount = 0;
        return pb->ioResult = ioErr;
    }
    pb->ioActCount = got;
    file->mark = position + got;
    return pb->ioResult = got >= asked ? noErr : eofErr;
}

OSErr PBWrite(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    Int position = ioPosition(*pb, *file);
    if (!pb->ioBuffer.block) return pb->ioResult = ioErr;
    Int count = std::min(std::max<Int>(pb->ioReqCount, 0), bufferRoom(pb->ioBuffer));
    if (count > 0) {
        // A write that fails (a file opened for reading only, a full disk) is reported, never taken as done;
        // a full disk as such, so the caller can ask for room and write again.
        if (!HostFileOps::writeAt(file->fd, position, pb->ioBuffer.block->data() + pb->ioBuffer.offset, count))
            return pb->ioResult = HostFileOps::failure();
        file->written = true;
    }
    pb->ioActCount = count;
    file->mark = position + count;
    return pb->ioResult = noErr;
}

OSErr PBSetEOF(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    if (!HostFileOps::setLength(file->fd, std::max<Int>(pb->ioMisc, 0))) return pb->ioResult = HostFileOps::failure();
    file->written = true;
    return pb->ioResult = noErr;
}

OSErr PBGetEOF(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    pb->ioMisc = HostFileOps::length(file->fd);
    return pb->ioResult = noErr;
}

OSErr PBFlushFile(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    return pb->ioResult = HostFileOps::syncFile(file->fd, file->url) ? noErr : HostFileOps::failure();
}

OSErr PBGetFInfo(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    FInfo info;
    HostPath path;
    if (pb->ioFDirIndex > 0) {
        // By index: the nth file of the folder, its name given back.
        HostFiles& files = HostFiles::shared();
        HostPath folder = files.folder(pb->ioVRefNum, pb->ioDirID);
        Int n = 0;
        for (const HostPath& name : HostFiles::listing(folder)) {
            if (HostFileOps::isFolder(folder / name) || ++n < pb->ioFDirIndex) continue;
            pb->ioNamePtr = HostFiles::classicName(name);
            break;
        }
        if (n < pb->ioFDirIndex) return pb->ioResult = fnfErr;
    }
    if (OSErr err = getFInfoByName(pb->ioNamePtr, pb->ioVRefNum, pb->ioDirID, info, &path); err != noErr)
        return pb->ioResult = err;
    pb->ioFlFndrInfo = info;
    pb->ioFlMdDat = modDate(path);
    pb->ioFlAttrib = 0;
    pb->ioFlLgLen = HostFileOps::itemSize(path);
    return pb->ioResult = noErr;
}

OSErr PBHGetFInfo(const ParmBlkPtr& pb, Boolean async) { return PBGetFInfo(pb, async); }

OSErr PBGetVInfo(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    pb->ioVAtrb = 0;
    return pb->ioResult = noErr;
}

// The range is ioReqCount bytes from the position ioPosMode and ioPosOffset give, as for a read.
OSErr PBLockRange(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    return pb->ioResult = HostFileOps::lockRange(file->fd, ioPosition(*pb, *file), pb->ioReqCount, true);
}

OSErr PBUnlockRange(const ParmBlkPtr& pb, Boolean)
{
    if (!pb) return paramErr;
    HostFiles::OpenFile* file = openFile(pb->ioRefNum);
    if (!file) return pb->ioResult = rfNumErr;
    return pb->ioResult = HostFileOps::lockRange(file->fd, ioPosition(*pb, *file), pb->ioReqCount, false);
}

OSErr PBEject(const ParmBlkPtr&) { return noErr; }

namespace {

// FSRead and FSWrite: a fresh block at the mark, the count in and out.
OSErr atMark(OSErr (*call)(const ParmBlkPtr&, Boolean), Int refNum, Int& count, const Ptr& buffer)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = refNum;
    pb->ioBuffer = buffer;
    pb->ioReqCount = count;
    pb->ioPosMode = fsAtMark;
    OSErr err = call(pb, false);
    count = pb->ioActCount;
    return err;
}

} // namespace

OSErr FSRead(Int refNum, Int& count, const Ptr& buffer) { return atMark(PBRead, refNum, count, buffer); }
OSErr FSWrite(Int refNum, Int& count, const Ptr& buffer) { return atMark(PBWrite, refNum, count, buffer); }

OSErr SetEOF(Int refNum, Int logEOF)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = refNum;
    pb->ioMisc = logEOF;
    return PBSetEOF(pb);
}
