// The File Manager over host folders: the data folder, working directories, the open-file table, Finder
// information, the calls by name and the parameter-block calls that read and write a file's bytes.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "Memory.h"

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Permissions and positioning modes.
constexpr Int fsCurPerm = 0;
constexpr Int fsRdPerm = 1;
constexpr Int fsWrPerm = 2;
constexpr Int fsRdWrPerm = 3;
constexpr Int fsRdWrShPerm = 4;
constexpr Int fsAtMark = 0;
constexpr Int fsFromStart = 1;
constexpr Int fsFromLEOF = 2;
constexpr Int fsFromMark = 3;

// PBLockRange: another open file holds part of the range.
constexpr OSErr afpRangeOverlap = -5021;

// Finder information. Only the type, the creator and the low 16 bits of the flags are stored.
struct FInfo {
    OSType fdType = 0;
    OSType fdCreator = 0;
    Int fdFlags = 0;
    Point fdLocation;
    Int fdFldr = 0;

    friend bool operator==(const FInfo&, const FInfo&) = default;
};

using HostPath = std::filesystem::path;

// The File Manager's world on the host: every file lives in the data folder or in a folder registered as a
// working directory. Process-wide; used on the game thread, except finderInfo (also called by the open
// panel's filter on the main thread) and the scripted answers (under scriptLock).
class HostFiles {
public:
    struct OpenFile {
        int fd = -1;
        HostPath url;
        Int mark = 0;
        bool written = false;
    };

    static HostFiles& shared();

    // The folder of all the game's files: BV_DATA, else "The Brenvale" in the user's data folder. Not
    // created here.
    HostPath dataFolder();
    void setDataFolder(HostPath folder);

    // The folder of a working-directory number; any other number is the data folder, created (with its
    // parents) when missing.
    HostPath folder(Int vRefNum, Int dirID);
    // The host path of a classic name in the folder of vRefNum, or nothing for a name the host must never
    // see: one that decodes to "", "." or "..", holds a NUL, or could be taken for a companion file.
    std::optional<HostPath> url(const std::optional<Bytes>& name, Int vRefNum, Int dirID);
    // The classic name of a host file: its last component with ":" shown as "/" again, in Mac Roman (at
    // most 255 characters, "?" for what Mac Roman lacks).
    static Bytes classicName(const HostPath& file);
    // The working-directory number of a host folder, registering it the first time.
    Int wd(const HostPath& folder);

    // Reads the attribute (or the companion file where the filesystem refuses attributes); without one, a
    // ".txt" file reads as 'TEXT' and anything else as all zero. Keeps no state.
    static FInfo finderInfo(const HostPath& file);
    // Writes the type, creator and flags; where attributes are refused they go to the companion file, so a
    // file's type is never lost. Answers whether either store took them.
    static bool setFinderInfo(const HostPath& file, const FInfo& info);

    // Whether the open file refNum is still the file its name leads to (another program may have put a new
    // file in its place); false for a number that is not open.
    bool isAtItsName(Int refNum);

    // A regular file at the path that the host will not open for reading, or for writing (its permissions).
    static bool refusesReading(const HostPath& file);
    static bool refusesWriting(const HostPath& file);

    // What keeps the game from making or writing a file at the path, as a result code: dirNFErr when a
    // folder on the way is something else (a file), wPrErr when the file's folder or its disk refuses
    // writing, fnfErr when the file is a link to nothing, permErr when the file refuses reading, fLckdErr
    // when it refuses only writing; noErr when none of these is seen.
    static OSErr troubleAt(const HostPath& file);

    // Companion files hold Finder information beside their file ("._name") where attributes are refused.
    static HostPath companionOf(const HostPath& file);
    static bool isCompanion(const HostPath& file);
    // Removes the companions of hidden files ("._.name") whose file is gone, as a move stopped part-way
    // leaves them.
    static void clearStrayCompanions(const HostPath& folder);
    // The names in a folder that a file panel should show: companion files are left out. Sorted.
    static std::vector<HostPath> listing(const HostPath& folder);

    // The answers the automation script gives the next file dialogs: appended by the script host's thread,
    // taken oldest first by Standard File on the game thread; both under scriptLock. An answer is the name
    // in the data folder (created when missing); a name that is no single file name ("", ".", "..", a "/"
    // or a NUL in it) is used up and answers nothing, as a cancelled dialog.
    void queueScriptedFile(std::string name);
    std::optional<HostPath> scriptedAnswer();

    // Tests stand in for a filesystem that refuses user extended attributes.
    static void setAttributesRefused(bool refused);

    // Test support: closes every open file and forgets all tables and the data folder.
    void reset();

    std::map<Int, HostPath> folders;
    std::map<Int, OpenFile> open;
    Int nextRefNum = 100;
    Int nextWDRefNum = -200;
    std::mutex scriptLock;
    std::deque<std::string> scriptedFiles;

private:
    HostFiles() = default;
    std::mutex folderLock;
    std::optional<HostPath> dataFolderPath;
};

// The host modification date in seconds since 1904, without a time-zone offset; the current time when the
// host gives none.
Int modDate(const HostPath& item);
// The host's clock now, on the scale of modDate (whatever BV_DATE says), to tell how long ago a file changed.
Int hostDateNow();

OSErr HCreate(Int vRefNum, Int dirID, const Bytes& fileName, OSType creator, OSType fileType);
OSErr Create(const Bytes& fileName, Int vRefNum, OSType creator, OSType fileType);
OSErr HDelete(Int vRefNum, Int dirID, const Bytes& fileName);
OSErr FSDelete(const Bytes& fileName, Int vRefNum);
OSErr HRename(Int vRefNum, Int dirID, const Bytes& oldName, const Bytes& newName);
OSErr Rename(const Bytes& oldName, Int vRefNum, const Bytes& newName);
// Safe saving: the complete file fileName takes the place of newName in one step, replacing an earlier file
// of that name (never a folder, which answers dupFNErr), so newName always names a whole file.
OSErr HReplaceFile(Int vRefNum, Int dirID, const Bytes& fileName, const Bytes& newName);
OSErr HOpen(Int vRefNum, Int dirID, const Bytes& fileName, Int permission, Int& refNum);
OSErr FSOpen(const Bytes& fileName, Int vRefNum, Int& refNum);
OSErr FSClose(Int refNum);
OSErr HGetFInfo(Int vRefNum, Int dirID, const Bytes& fileName, FInfo& fndrInfo);
OSErr GetFInfo(const Bytes& fileName, Int vRefNum, FInfo& fndrInfo);
OSErr SetFInfo(const Bytes& fileName, Int vRefNum, const FInfo& fndrInfo);
void GetVol(Bytes& volName, Int& vRefNum);
void HGetVol(Bytes& volName, Int& vRefNum, Int& dirID);
OSErr SetVol(const std::optional<Bytes>& volName, Int vRefNum);
OSErr GetWDInfo(Int wdRefNum, Int& vRefNum, Int& dirID, Int& procID);
void FlushVol(const std::optional<Bytes>& volName, Int vRefNum);
OSErr HRstFLock(Int vRefNum, Int dirID, const Bytes& fileName);
OSErr RstFLock(const Bytes& fileName, Int vRefNum);

// The File Manager parameter block; every number 0 and every optional field absent when made. An absent
// buffer is a Ptr without a block.
struct ParamBlockRec {
    Int ioResult = 0;
    std::optional<Bytes> ioNamePtr;
    Int ioVRefNum = 0;
    Int ioRefNum = 0;
    Int ioVersNum = 0;
    Int ioPermssn = 0;
    Int ioMisc = 0;
    Ptr ioBuffer;
    Int ioReqCount = 0;
    Int ioActCount = 0;
    Int ioPosMode = 0;
    Int ioPosOffset = 0;
    Int ioDirID = 0;
    Int ioFDirIndex = 0;
    Int ioFlAttrib = 0;
    FInfo ioFlFndrInfo;
    Int ioFlMdDat = 0;
    Int ioFlLgLen = 0;
    Int ioVAtrb = 0;
    Int ioVolIndex = 0;
};
using ParmBlkPtr = std::shared_ptr<ParamBlockRec>;
using HParamBlockRec = ParamBlockRec;
using HParmBlkPtr = ParmBlkPtr;

inline ParmBlkPtr makeParamBlock() { return std::make_shared<ParamBlockRec>(); }

// Every call completes before it returns; async is accepted and ignored. A missing block answers paramErr.
OSErr PBOpen(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBHOpen(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBClose(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBRead(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBWrite(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBSetEOF(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBGetEOF(const ParmBlkPtr& pb, Boolean async = false);
// Pushes the open file's data and its folder entry to the disk: 0, -51, or -36 when that may not have happened.
OSErr PBFlushFile(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBGetFInfo(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBHGetFInfo(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBGetVInfo(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBLockRange(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBUnlockRange(const ParmBlkPtr& pb, Boolean async = false);
OSErr PBEject(const ParmBlkPtr& pb);
OSErr FSRead(Int refNum, Int& count, const Ptr& buffer);
OSErr FSWrite(Int refNum, Int& count, const Ptr& buffer);
OSErr SetEOF(Int refNum, Int logEOF);
