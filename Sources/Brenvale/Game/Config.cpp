// The configuration file and the legends tables it holds.
#include "Game/Config.h"

#include "Game/Files.h"
#include "Game/Init.h"
#include "Game/Main_.h"
#include "Game/Management.h"
#include "Game/MenuItems.h"
#include "Game/Utils.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Menus.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>

// MARK: Legends

std::array<Legend, kLegendEntries> gLegends;
Int gLegendCount = 0;
Int gLegendMax = 0;
Int gLegendPad = 0;
Int gLegendFile = 0;

namespace {

// A name of at most 27 characters: the length byte is lowered to what is kept and present.
Bytes legendName(const Bytes& name)
{
    if (name.empty()) return Bytes{0};
    std::size_t n = std::min<std::size_t>({name[0], static_cast<std::size_t>(kLegendNameMax), name.size() - 1});
    Bytes out(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n + 1));
    out[0] = static_cast<std::uint8_t>(n);
    return out;
}

} // namespace

Bytes legendBytes()
{
    ByteWriter w;
    w.u16(gLegendCount);
    w.u16(gLegendMax);
    w.u16(gLegendPad);
    for (const Legend& entry : gLegends) {
        std::size_t start = w.bytes.size();
        w.raw(entry.name.data(), std::min<std::size_t>(entry.name.size(), kLegendNameField));
        w.pad(static_cast<Int>(start) + kLegendNameField);
        w.u32(entry.points);
    }
    assert(static_cast<Int>(w.bytes.size()) == kLegendsImageSize);
    return std::move(w.bytes);
}

void setLegends(const Bytes& image)
{
    ByteReader r(image);
    // A damaged count or capacity is held to the ten entries the table has, so no operation runs past them.
    gLegendCount = std::clamp<Int>(r.s16(), 0, kLegendEntries);
    gLegendMax = std::clamp<Int>(r.s16(), 0, kLegendEntries);
    gLegendPad = r.s16();
    for (Legend& entry : gLegends) {
        entry.name = legendName(r.raw(kLegendNameField));
        entry.points = r.s32();
    }
}

Int LegendRank(Int points)
{
    if (points < 1) return -1;
    if (gLegendCount < 1) return 0;
    for (Int i = 0; i < gLegendCount; ++i) {
        if (gLegends[static_cast<std::size_t>(i)].points < points) return i;
    }
    return gLegendCount < kLegendEntries ? gLegendCount : -1;
}

Int AddLegend(Int points, const Bytes& name)
{
    Int position = LegendRank(points);
    if (position < 0) return -1;
    for (Int i = kLegendEntries - 1; i > position; --i)
        gLegends[static_cast<std::size_t>(i)] = gLegends[static_cast<std::size_t>(i - 1)];
    gLegends[static_cast<std::size_t>(position)] = Legend{legendName(name), points};
    if (gLegendCount < gLegendMax) ++gLegendCount;
    return position;
}

Int FindLegend(const Bytes& name, Int points)
{
    for (Int i = 0; i < gLegendCount; ++i) {
        const Legend& entry = gLegends[static_cast<std::size_t>(i)];
        if (entry.points == points && entry.name == legendName(name)) return i;
    }
    return -1;
}

void RemoveLegend(Int index)
{
    if (index < 0 || index >= gLegendCount) return;
    // The places up to the last one in use move up; the last one in use itself only leaves the count.
    if (index < gLegendCount - 1) {
        for (Int i = index; i < gLegendCount; ++i)
            gLegends[static_cast<std::size_t>(i)] = i + 1 < kLegendEntries ? gLegends[static_cast<std::size_t>(i + 1)] : Legend{};
    }
    --gLegendCount;
}

// MARK: The configuration file

Handle gConfig = makeHandle(kConfigSize);
std::shared_ptr<Options> gOptions = std::make_shared<Options>();
Int gConfigRef = -1;
Int gConfigDate = 0;

namespace {

constexpr Int kOpenTries = 20;
constexpr Int kNetworkItemString = 4;

std::function<void(Int)> sAlertHook;
// Set once the start has read or made the configuration: from then on a file that cannot be opened, made
// or written no longer ends the game.
bool sStarted = false;
// Why the file could not be opened during play; the operation then goes on with the image it holds, its
// writes fail with this error, and CloseConfig ends it.
OSErr sUnopened = noErr;

void clearCreationLeftovers();

ParmBlkPtr fileBlock()
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioNamePtr = gConfigName;
    pb->ioVRefNum = gConfigVRef;
    pb->ioDirID = gConfigDirID;
    return pb;
}

constexpr Int kSettingsNotStored = 1;
constexpr Int kLegendsNotStored = 2;
constexpr Int kCannotKeepConfig = 10;
constexpr Int kConfigNotRead = 12;

std::optional<HostPath> filePath() { return HostFiles::shared().url(gConfigName, gConfigVRef, gConfigDirID); }

// Where the file is, as the player would look for it.
Bytes filePlace()
{
    const std::optional<HostPath> path = filePath();
    return PlaceText(path ? *path : HostPath(string(gConfigName)));
}

// Entry n of the storing messages with the file's place for ^0 and what went wrong with it for ^1.
Bytes storingMessage(Int n, OSErr err)
{
    Bytes text = IndString(kStoringStrings, n);
    FillParam(text, 0, filePlace());
    FillParam(text, 1, DiskTrouble(err, filePath()));
    return text;
}

// A start that can neither read nor make the configuration: the game ends, saying where and what went
// wrong, on the screen and on standard error.
[[noreturn]] void fatalDiskError(OSErr err)
{
    ErrorExit(kGeneralAlert, storingMessage(kCannotKeepConfig, err));
}

// A read or a change that failed during play: the player is told, the game goes on with what it holds.
void tellFailedInPlay(Int n, OSErr err)
{
    if (err == noErr || err == kWriteCancelled) return;
    const Bytes text = storingMessage(n, err);
    SayOnStandardError(text);
    if (!AlertsCanBeAnswered()) return;
    SetAlertText(text);
    StopAlert(kGeneralAlert, nullptr);
}

// Stop alert 2003 with message n of 'STR#' 3000.
void configAlert(Int n)
{
    if (sAlertHook) {
        sAlertHook(n);
        return;
    }
    SetAlertText(ConfigMessage(n));
    StopAlert(kGeneralAlert, nullptr);
}

// A file there that the game may not read is not called damaged: the player can mend its permissions.
bool fileRefusesReading()
{
    std::optional<HostPath> path = HostFiles::shared().url(gConfigName, gConfigVRef, gConfigDirID);
    return path && HostFiles::refusesReading(*path);
}

// An image is the game's own when its maker, version and identifying title are right.
bool imageIsValid(const HandleRec& image)
{
    if (static_cast<OSType>(image.u32(0)) != kConfigMaker) return false;
    Int version = image.s16(kConfigVersionOffset);
    if (version < 0 || version > 1) return false;
    Bytes title;
    GetIndString(title, kConfigStrings, kConfigTitleString);
    Bytes stored = image.pstr(kConfigTitleOffset);
    return stored == title;
}

// What an image that is not the game's own ends with: the newer-version message for versions of 2 or more.
[[noreturn]] void refuseImage(const HandleRec& image)
{
    ConfigError(image.s16(kConfigVersionOffset) < 2 ? kConfigInvalidMessage : kConfigNewerMessage);
}

// Replaces bytes [offset, offset + count) of the image with data, zero-filled where data is short.
void storeInImage(Int offset, Int count, const Bytes& data)
{
    for (Int i = 0; i < count; ++i)
        gConfig->set8(offset + i, i < static_cast<Int>(data.size()) ? data[static_cast<std::size_t>(i)] : 0);
}

Bytes imageRange(Int offset, Int count)
{
    Bytes out(static_cast<std::size_t>(count), 0);
    for (Int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(gConfig->u8(offset + i));
    return out;
}

} // namespace

void SetConfigAlertHook(std::function<void(Int message)> hook) { sAlertHook = std::move(hook); }

void ResetConfig()
{
    if (gConfigRef != -1) FSClose(gConfigRef);
    gConfigRef = -1;
    gConfigDate = 0;
    gConfig = makeHandle(kConfigSize);
    gOptions = std::make_shared<Options>();
    sAlertHook = nullptr;
    sStarted = false;
    sUnopened = noErr;
    gLegends = {};
    gLegendCount = gLegendMax = gLegendPad = gLegendFile = 0;
}

void ConfigInit()
{
    gConfig = makeHandle(kConfigSize);
    gOptions->mode = 0;
    clearCreationLeftovers();
    sStarted = false;
    ReadConfig();
    if (!ConfigIsValid()) refuseImage(*gConfig);
    sStarted = true;
    OpenConfig();
}

Boolean ConfigIsValid() { return imageIsValid(*gConfig); }

namespace {

// A file that lost its Finder information (a copy that drops attributes) is still the configuration when
// it holds a whole image of the game's own: it gets its type back. Anything else stays untouched.
bool retypeWholeImage()
{
    const Bytes bytes = ReadWholeFile(gConfigVRef, gConfigDirID, gConfigName, kConfigSize);
    if (static_cast<Int>(bytes.size()) != kConfigSize || !imageIsValid(*makeHandle(bytes))) return false;
    FInfo info;
    info.fdType = kConfigType;
    info.fdCreator = kConfigCreator;
    return SetFInfo(gConfigName, gConfigVRef, info) == noErr;
}

} // namespace

Boolean ConfigFileChanged()
{
    ParmBlkPtr pb = fileBlock();
    OSErr err = PBHGetFInfo(pb);
    if (err == noErr && pb->ioFlFndrInfo == FInfo{} && retypeWholeImage()) err = PBHGetFInfo(pb);
    if (err == noErr) {
        // Without leave to read the file its type cannot be read either.
        if (pb->ioFlFndrInfo.fdType != kConfigType || pb->ioFlFndrInfo.fdCreator != kConfigCreator)
            ConfigError(fileRefusesReading() ? kConfigUnreadableMessage : kConfigInvalidMessage);
        if (pb->ioFlMdDat == gConfigDate) return false;
        gConfigDate = pb->ioFlMdDat;
        return true;
    }
    if (err == fnfErr) CreateConfig();
    return true;
}

namespace {

// Locks the image's bytes of an open file for that open file alone, until it is closed.
OSErr lockImage(Int refNum)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = refNum;
    pb->ioPosMode = fsFromStart;
    pb->ioPosOffset = 0;
    pb->ioReqCount = kConfigSize;
    return PBLockRange(pb);
}

// Opens the file and takes its lock, which every other copy of the game is refused until the file is
// closed: a copy that finds the file locked is told it is busy, so read-modify-write runs one copy at a time.
OSErr openLocked(Int& refNum)
{
    constexpr Int kReplacedTries = 20;
    for (Int attempt = 1;; ++attempt) {
        if (OSErr err = HOpen(gConfigVRef, gConfigDirID, gConfigName, fsRdWrPerm, refNum); err != noErr) return err;
        // Only another holder makes the file busy; a file opened read-only or on a filesystem without locks
        // is used unlocked, since reading it is still safe.
        if (lockImage(refNum) == afpRangeOverlap) {
            FSClose(refNum);
            return opWrErr;
        }
        // Another copy may have put a new file in the name while this one waited for the lock on the old one.
        if (HostFiles::shared().isAtItsName(refNum) || attempt >= kReplacedTries) return noErr;
        FSClose(refNum);
    }
}

} // namespace

void OpenConfigFile()
{
    assert(gConfigRef == -1 && "the configuration file is opened once at a time");
    sUnopened = noErr;
    for (Int attempt = 1;; ++attempt) {
        Int refNum = -1;
        OSErr err = openLocked(refNum);
        if (err == noErr) {
            gConfigRef = refNum;
            return;
        }
        const bool unreadable = err == permErr && fileRefusesReading();
        if (unreadable || (err != permErr && err != opWrErr) || attempt >= kOpenTries) {
            if (!sStarted && unreadable) ConfigError(kConfigUnreadableMessage);
            if (!sStarted) fatalDiskError(err);
            sUnopened = err;
            return;
        }
        if (err == opWrErr) {
            // Another copy of the game holds the file: wait a little, differently for every copy.
            Int finalTicks = 0;
            Delay(30 + RandomN(60), finalTicks);
        }
    }
}

void CloseConfig()
{
    if (gConfigRef == -1 && sUnopened != noErr) {
        sUnopened = noErr;
        return;
    }
    if (gConfigRef == -1) Fatal(rfNumErr, "ConfCloseFile");
    FSClose(gConfigRef);
    gConfigRef = -1;
}

void ReadConfigFile()
{
    if (gConfigRef == -1 && sUnopened != noErr) return;
    // The image changes only when the whole file was read and is the game's own, so a short or foreign
    // file never reaches the cache and is never written back.
    Handle image = makeHandle(kConfigSize);
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = gConfigRef;
    pb->ioBuffer = Ptr(image, 0);
    pb->ioReqCount = kConfigSize;
    pb->ioPosMode = fsFromStart;
    pb->ioPosOffset = 0;
    OSErr err = PBRead(pb);
    // A file that ends too soon is a damaged configuration, not a failing disk.
    if (err == eofErr) ConfigError(kConfigInvalidMessage);
    if (err != noErr) {
        if (!sStarted) fatalDiskError(err);
        // During play a disk that fails to read costs nothing the game holds: it goes on with the image it
        // read before, and a later read tries the file again.
        gConfigDate = 0;
        tellFailedInPlay(kConfigNotRead, err);
        return;
    }
    if (!imageIsValid(*image)) refuseImage(*image);
    gConfig->bytes = std::move(image->bytes);
}

namespace {

// Writes the cached image over the start of the open file refNum; on a full disk the player may make room
// and have the write tried again, or give it up.
OSErr writeImage(Int refNum)
{
    for (;;) {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = refNum;
        pb->ioBuffer = Ptr(gConfig, 0);
        pb->ioReqCount = kConfigSize;
        pb->ioPosMode = fsFromStart;
        pb->ioPosOffset = 0;
        OSErr err = PBWrite(pb);
        if (err == noErr || !TryWriteAgain(err)) return err;
    }
}

constexpr std::size_t kCreationBaseMax = 200;
constexpr std::size_t kCreationTailDigits = 8;

// The hidden names of files being made beside the configuration file: ".~", the name, "." and 8 hex digits.
Bytes creationPrefix()
{
    Bytes prefix = {'.', '~'};
    Bytes base = chars(gConfigName);
    base.resize(std::min(base.size(), kCreationBaseMax));
    prefix.insert(prefix.end(), base.begin(), base.end());
    prefix.push_back('.');
    return prefix;
}

// A hidden name of this copy's own beside the configuration file, for the file being made.
Bytes creationName()
{
    std::random_device random;
    char tail[16];
    std::snprintf(tail, sizeof tail, "%08x", static_cast<unsigned>(random()));
    Bytes name = creationPrefix();
    name.insert(name.end(), tail, tail + kCreationTailDigits);
    name.insert(name.begin(), static_cast<std::uint8_t>(name.size()));
    return name;
}

bool isCreationName(const Bytes& name)
{
    const Bytes text = chars(name);
    const Bytes prefix = creationPrefix();
    if (text.size() != prefix.size() + kCreationTailDigits || !std::equal(prefix.begin(), prefix.end(), text.begin()))
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()), text.end(),
                       [](std::uint8_t c) { return std::isxdigit(c) != 0; });
}

// A start that was stopped while making the file leaves its part-made file behind for good otherwise.
// One that another copy is making at this moment goes too: that copy then makes its file again.
void clearCreationLeftovers()
{
    for (const Bytes& name : FolderFileNames(gConfigVRef)) {
        if (isCreationName(name)) HDelete(gConfigVRef, gConfigDirID, name);
    }
    HostFiles::clearStrayCompanions(HostFiles::shared().folder(gConfigVRef, gConfigDirID));
}

// The cached image made whole on the disk under a hidden name of this copy's own (temp), typed and open as
// refNum; refNum stays -1 when the file could not be opened.
OSErr makeWholeImage(Bytes& temp, Int& refNum)
{
    temp = creationName();
    refNum = -1;
    OSErr err = HCreate(gConfigVRef, gConfigDirID, temp, kConfigCreator, kConfigType);
    if (err == noErr) err = HOpen(gConfigVRef, gConfigDirID, temp, fsRdWrPerm, refNum);
    if (err == noErr) err = writeImage(refNum);
    if (err == noErr) {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = refNum;
        err = PBFlushFile(pb);
    }
    return err;
}

// A failure while a new image is made: the part-made file goes.
OSErr abandonImage(OSErr err, const Bytes& temp, Int refNum)
{
    if (refNum != -1) FSClose(refNum);
    HDelete(gConfigVRef, gConfigDirID, temp);
    return err;
}

} // namespace

// The open file is never written in place: a whole new image takes its name in one step, so a stop at any
// moment leaves the old configuration or the new one. The new file is locked before it takes the name and
// stays open in the old one's place, so no other copy comes between the write and CloseConfig. A write that
// fails leaves the old file open and whole, and nothing beside it.
OSErr WriteConfigFile()
{
    if (gConfigRef == -1 && sUnopened != noErr) return sUnopened;
    if (gConfigRef == -1) Fatal(rfNumErr, "ConfWriteFile");
    // A file the player made read-only is not written, as it was not when written in place.
    std::optional<HostPath> path = filePath();
    if (path && HostFiles::refusesWriting(*path)) return fLckdErr;
    for (Int attempt = 1;; ++attempt) {
        Bytes temp;
        Int refNum = -1;
        OSErr err = makeWholeImage(temp, refNum);
        if (err == noErr && lockImage(refNum) == afpRangeOverlap) err = opWrErr;
        if (err == noErr) err = HReplaceFile(gConfigVRef, gConfigDirID, temp, gConfigName);
        // The part-made file was cleared by another copy's start: it is made again.
        if (err == fnfErr && attempt < kOpenTries) {
            if (refNum != -1) FSClose(refNum);
            continue;
        }
        if (err != noErr) return abandonImage(err, temp, refNum);
        if (gConfigRef != -1) FSClose(gConfigRef);
        gConfigRef = refNum;
        return noErr;
    }
}

void CreateConfig()
{
    Handle source = GetResource(os("CONF"), kConfigTemplateID);
    if (!source) Fatal(ResError(), "ConfCreate1");
    Bytes image = source->bytes;
    image.resize(static_cast<std::size_t>(kConfigSize), 0);
    const Bytes held = gConfig->bytes;
    gConfig->bytes = image;

    // Made whole under a name of its own, then linked into place without replacing anything: the name never
    // holds a part-made file, and a file that another copy put there meanwhile is kept for the caller to read.
    for (Int attempt = 1;; ++attempt) {
        Bytes temp;
        Int refNum = -1;
        OSErr err = makeWholeImage(temp, refNum);
        if (refNum != -1) {
            if (OSErr closed = FSClose(refNum); err == noErr) err = closed;
        }
        if (err == noErr) {
            err = HRename(gConfigVRef, gConfigDirID, temp, gConfigName);
            if (err == dupFNErr) err = noErr;
        }
        // The part-made file was cleared by another copy's start: it is made again.
        if (err == fnfErr && attempt < kOpenTries) continue;
        if (err != noErr) {
            abandonImage(err, temp, -1);
            if (!sStarted) fatalDiskError(err);
            // During play the game goes on with the image it holds; its writes are told as they fail.
            gConfig->bytes = held;
            return;
        }
        HDelete(gConfigVRef, gConfigDirID, temp);
        return;
    }
}

void ReadConfig()
{
    if (ConfigFileChanged()) {
        OpenConfigFile();
        ReadConfigFile();
        CopyOptionsOut();
        CloseConfig();
    } else {
        CopyOptionsOut();
    }
}

void CopyOptionsOut() { gOptions->load(imageRange(kConfigOptionsOffset, kOptionsSize)); }

void OpenConfig()
{
    if (gOptions->mode != 0) configAlert(kConfigModeMessage);
    if (MenuHandle menu = GetMenu(kManagementMenu)) {
        Bytes text;
        GetIndString(text, kManagementStrings, kNetworkItemString);
        SetItem(menu, kNetworkItem, text);
    }
}

void OpenConfigForUpdate()
{
    ConfigFileChanged();
    OpenConfigFile();
    ReadConfigFile();
}

void WriteOptions()
{
    storeInImage(kConfigOptionsOffset, kOptionsSize, gOptions->bytes());
    tellFailedInPlay(kSettingsNotStored, WriteConfigFile());
}

Bytes GetLegends(Int k)
{
    assert(k >= 0 && k < kLegendTables);
    k = std::clamp<Int>(k, 0, kLegendTables - 1);
    return imageRange(kConfigLegendsOffset + kLegendsImageSize * k, kLegendsImageSize);
}

Bytes ReadLegends(Int k)
{
    if (ConfigFileChanged()) {
        OpenConfigFile();
        ReadConfigFile();
        CloseConfig();
    }
    return GetLegends(k);
}

void WriteLegends(Int k, const Bytes& table)
{
    assert(k >= 0 && k < kLegendTables);
    k = std::clamp<Int>(k, 0, kLegendTables - 1);
    storeInImage(kConfigLegendsOffset + kLegendsImageSize * k, kLegendsImageSize, table);
    tellFailedInPlay(kLegendsNotStored, WriteConfigFile());
}

// Writes the cached image as it stands, over whatever another copy stored since it was read.
void FlushConfig()
{
    ConfigFileChanged();
    OpenConfigFile();
    tellFailedInPlay(kSettingsNotStored, WriteConfigFile());
    CloseConfig();
}

void ConfigError(Int n)
{
    if (sAlertHook) {
        sAlertHook(n);
        ExitHooks::setExitStatus(1);
        ExitToShell();
    }
    ErrorExit(kGeneralAlert, ConfigMessage(n));
}

Bytes ConfigMessage(Int n)
{
    Bytes text;
    GetIndString(text, kConfigStrings, n);
    FillParam(text, 0, filePlace());
    return text;
}
