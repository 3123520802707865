#include "Game/Files.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Sound_.h"
#include "Game/Utils.h"
#include "MacToolbox/Dialogs.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/StandardFile.h"

#include <algorithm>
#include <cassert>

GameFile gSaveFile;
Int gSaveRef = -1;
Handle gSave;
OSType gGameType = 0;

namespace {

constexpr Int kDamagedMessage = 1;
constexpr Int kOwnFileMessage = 2;
constexpr Int kNotASaveMessage = 3;
constexpr Int kNameTooLongMessage = 4;
constexpr Int kNameLostMessage = 5;
constexpr Int kNotAJourneyMessage = 8;
constexpr Int kNotFoundMessage = 9;
constexpr Int kOpenTries = 10;
// The longest name a put-file question may answer; a longer one would be cut to another file's name.
constexpr Int kLongestSaveName = 63;
constexpr Int kTryAgainItem = 1;
constexpr Int kGiveUpItem = 2;
// What went wrong, in 'STR#' 3031.
constexpr Int kFolderIsFileText = 3;
constexpr Int kReadOnlyText = 4;
constexpr Int kDanglingLinkText = 5;
constexpr Int kDiskFullText = 6;
constexpr Int kNoLeaveText = 7;
constexpr Int kFileReadOnlyText = 8;
constexpr Int kDiskFailedText = 9;
constexpr Int kHeldText = 11;

const FileKind kSavedGameKind{{kSavedGameType, kSavedTrainType}, 0, kOwnFileMessage, kNotASaveMessage};

void ReplyToFile(const SFReply& reply, GameFile& file)
{
    file.good = reply.good;
    file.copy = reply.copy;
    file.fType = reply.fType;
    file.vRefNum = reply.vRefNum;
    file.dirID = 0;
    std::size_t keep = reply.fName.empty() ? 0 : std::min<std::size_t>(reply.fName.size(), std::size_t{reply.fName[0]} + 1);
    file.fName.assign(reply.fName.begin(), reply.fName.begin() + static_cast<std::ptrdiff_t>(keep));
    if (file.fName.empty()) file.fName = Bytes{0};
}

void ShowMessage(const Bytes& text)
{
    SetAlertText(text);
    StopAlert(kGeneralAlert, nullptr);
}

void ShowMessage(Int listID, Int index)
{
    Bytes text;
    GetIndString(text, listID, index);
    ShowMessage(text);
}

// A message of the saved-game list about a file, its name in place of ^0.
void ShowNamedMessage(Int index, const Bytes& fileName)
{
    Bytes text;
    GetIndString(text, kFileMessagesID, index);
    ParamText(fileName);
    Bytes message = expandParams(chars(text));
    if (message.size() > 255) message.resize(255);
    message.insert(message.begin(), static_cast<std::uint8_t>(message.size()));
    SayOnStandardError(message);
    ShowMessage(message);
}

Boolean GameFileFilter(OSType fileType, const Bytes&)
{
    return fileType != kSavedGameType && fileType != kSavedTrainType;
}

Boolean AskSaveName()
{
    SFReply reply;
    // A cancelled question keeps the last name, so the next save proposes it again.
    if (!AskNameToWrite(pstr("Save current game as:"), gSaveFile.fName, kSavedGameKind, reply)) return false;
    ReplyToFile(reply, gSaveFile);
    return true;
}

Boolean AskOpenGame()
{
    Point where = QuestionCorner(kOpenDialogID, "LoadGameGetRes");
    // Saved games copied in since the start without their Finder information are offered too.
    RetypeSavedGames(0);
    WaitForSound();
    SFReply reply;
    SFGetFile(where, pstr(""), GameFileFilter, -1, nullptr, nullptr, reply);
    if (reply.good) {
        ReplyToFile(reply, gSaveFile);
        gGameType = reply.fType;
        return true;
    }
    // A file chosen but not answered: the player is told which and why, not left at the title guessing.
    if (reply.chosenName.size() > 1) ShowNamedMessage(reply.chosenMissing ? kNotFoundMessage : kNotAJourneyMessage, reply.chosenName);
    return false;
}

// Opens the named file of the chosen folder into gSaveRef, waiting out another program's hold on it.
OSErr OpenSave(const Bytes& name)
{
    OSErr err = noErr;
    for (Int attempt = 1; attempt <= kOpenTries; ++attempt) {
        err = HOpen(gSaveFile.vRefNum, gSaveFile.dirID, name, fsRdWrPerm, gSaveRef);
        if (err == noErr) return noErr;
        gSaveRef = -1;
        if (err != opWrErr && err != permErr) break;
        if (attempt < kOpenTries && err == opWrErr) {
            Int finalTicks = 0;
            Delay(30 + RandomN(30), finalTicks);
        }
    }
    DiskError(err, false);
    return err;
}

OSErr CloseSave()
{
    if (gSaveRef == -1) return noErr;
    OSErr err = FSClose(gSaveRef);
    gSaveRef = -1;
    return err;
}

OSErr Transfer(OSErr (*call)(const ParmBlkPtr&, Boolean), const Handle& buffer, Int count, Int posMode)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = gSaveRef;
    pb->ioBuffer = Ptr(buffer, 0);
    pb->ioReqCount = count;
    pb->ioPosMode = posMode;
    pb->ioPosOffset = 0;
    return call(pb, false);
}

OSErr WriteSaveData()
{
    for (;;) {
        OSErr err = Transfer(PBWrite, gSave, kSaveHeadBytes, fsFromStart);
        if (err == noErr) err = Transfer(PBWrite, gLogBuffer, kSaveLogBytes, fsFromMark);
        if (err == noErr) return noErr;
        // The player may make room while the alert shows; the whole file is written again.
        if (!TryWriteAgain(err)) {
            if (err != kWriteCancelled) DiskError(err, false);
            return err;
        }
    }
}

// Puts the finished file at temp in the saved game's place in one step: the name holds the earlier file
// until the new one is complete, then the new one. Only a file is replaced: a folder or anything else of
// that name stays, and the save is refused.
OSErr ReplaceSave(const Bytes& temp)
{
    OSErr err = HReplaceFile(gSaveFile.vRefNum, gSaveFile.dirID, temp, gSaveFile.fName);
    // Also drops what an interrupted replacement of an older version left.
    if (err == noErr) HDelete(gSaveFile.vRefNum, gSaveFile.dirID, SideName(gSaveFile.fName, ".old"));
    return err;
}

// Writes gSave and the log buffer beside the saved game and then puts the file in its place; the result
// is 0 or the first error, each error reported once.
OSErr WriteSave()
{
    const Int vol = gSaveFile.vRefNum;
    const Int dir = gSaveFile.dirID;
    const Bytes temp = SideName(gSaveFile.fName, ".saving");
    HDelete(vol, dir, temp);
    // Typed only once complete, so an interrupted save is never offered for opening.
    OSErr result = HCreate(vol, dir, temp, kGameCreator, 0);
    if (result != noErr) DiskError(result, false);
    if (result == noErr) result = OpenSave(temp);
    if (result == noErr) {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = gSaveRef;
        pb->ioMisc = kSaveFileBytes;
        if (result = PBSetEOF(pb, false); result != noErr) DiskError(result, false);
    }
    if (result == noErr) result = WriteSaveData();
    if (result == noErr) {
        FInfo info;
        info.fdType = kSavedGameType;
        info.fdCreator = kGameCreator;
        if (result = SetFInfo(temp, vol, info); result != noErr) DiskError(result, false);
    }
    // Closing pushes the data to the disk before the file takes the saved game's name.
    OSErr closed = CloseSave();
    if (result == noErr && closed != noErr) {
        result = closed;
        DiskError(result, false);
    }
    if (result == noErr) {
        if (result = ReplaceSave(temp); result != noErr) DiskError(result, false);
    }
    if (result != noErr) HDelete(vol, dir, temp);
    return result;
}

Bytes SaveHead()
{
    ByteWriter w;
    w.u32(os("VOLQ"));
    w.u16(1);
    w.raw(pstr("Saved Game"));
    w.pad(kSaveArrivedOffset);
    w.u16(gArrivedAt);
    Bytes state = gState->bytes();
    state.resize(kSaveStateBytes);
    w.raw(state);
    w.raw(gLogInfo.bytes());
    assert(static_cast<Int>(w.bytes.size()) == kSaveHeadBytes);
    return w.bytes;
}


Bytes Slice(const Bytes& bytes, Int offset, Int count)
{
    ByteReader r(bytes, offset);
    return r.raw(count);
}

// Puts a saved game into the journey and the trail log.
void ApplySave(const SavedGame& saved)
{
    gArrivedAt = saved.arrivedAt;
    auto kept = gTrain->x101C;
    gTrain->copy(*saved.state);
    gTrain->x101C = kept;
    std::copy_n(saved.log.begin(), std::min(gLogBuffer->bytes.size(), saved.log.size()), gLogBuffer->bytes.begin());
    gLogInfo.load(saved.logInfo);
}

// The names of the game's own files: the configuration file, the hidden side files (".~...") that the
// configuration, the saves and the exports are made under, and the companions ("._...") that keep types.
bool IsOwnFileName(const Bytes& name)
{
    const Bytes text = chars(name);
    if (text.size() >= 2 && text[0] == '.' && (text[1] == '~' || text[1] == '_')) return true;
    return EqualString(name, gConfigName, false, true);
}

// Why a file of this kind may not take the chosen name, as a message of the saved-game list; 0 when it
// may. Only an earlier file of the kind is replaced: anything else of that name would be lost under it.
Int NameRefusal(const SFReply& reply, const FileKind& kind)
{
    if (reply.nameLost) return kNameLostMessage;
    if (reply.fName.empty() || reply.fName[0] > kLongestSaveName) return kNameTooLongMessage;
    if (IsOwnFileName(reply.fName)) return kind.ownFileMessage;
    FInfo info;
    if (HGetFInfo(reply.vRefNum, 0, reply.fName, info) != noErr) return 0;
    const bool sameKind = std::find(kind.types.begin(), kind.types.end(), info.fdType) != kind.types.end()
                          && (kind.creator == 0 || info.fdCreator == kind.creator);
    if (sameKind) return 0;
    // A copy that dropped the Finder information reads as nothing, or as text by its name.
    const bool untyped = info.fdCreator == 0 && info.fdFlags == 0 && (info.fdType == 0 || info.fdType == kTextType);
    if (untyped && kind.byContents && kind.byContents(ReadWholeFile(reply.vRefNum, 0, reply.fName, kind.limit))) return 0;
    return kind.otherFileMessage;
}

// A file that is a whole saved game by its contents: its Finder type, or 0 for anything else.
OSType SavedGameTypeOf(const Bytes& file)
{
    if (static_cast<Int>(file.size()) != kSaveFileBytes) return 0;
    ByteReader r(file);
    if (static_cast<OSType>((r.u16() << 16) | r.u16()) != os("VOLQ") || r.u16() != 1) return 0;
    if (Slice(file, kSaveTitleOffset, 11) != pstr("Saved Game")) return 0;
    const Bytes head = Slice(file, 0, kSaveHeadBytes);
    const Bytes log = Slice(file, kSaveHeadBytes, kSaveLogBytes);
    std::optional<SavedGame> saved = ReadSavedGame(head, log, kSavedTrainType);
    if (!saved) return 0;
    // This game saves one wagon; a train of several came from a game that saves trains.
    if (saved->state->wagons > 1) return kSavedTrainType;
    return ReadSavedGame(head, log, kSavedGameType) ? kSavedGameType : 0;
}

// Return and Enter try again; Command-period and Escape give up (the alert has no field to take them).
bool DiskFullFilter(const DialogPtr& dialog, EventRecord& event, Int& itemHit)
{
    const Int ch = event.message & charCodeMask;
    const bool giveUp = event.what == keyDown && ((ch == '.' && (event.modifiers & cmdKey) != 0) || ch == 27);
    if (!giveUp) return StdFilter(dialog, event, itemHit);
    itemHit = kGiveUpItem;
    FlashButton(dialog, itemHit);
    return true;
}

} // namespace

Boolean AskForRoom()
{
    if (!AlertsCanBeAnswered()) return false;
    WaitForSound();
    ParamText(IndString(kConfigStrings, kConfigDiskFullMessage), std::nullopt, std::nullopt, std::nullopt);
    const Handle alert = GetResource(os("ALRT"), kDiskFullAlert);
    if (!alert) Fatal(ResError(), "GetAlert");
    CenterAlert(alert);
    return StopAlert(kDiskFullAlert, DiskFullFilter) == kTryAgainItem;
}

Boolean TryWriteAgain(OSErr& err)
{
    if (err != dskFulErr) return false;
    if (AskForRoom()) return true;
    if (AlertsCanBeAnswered()) err = kWriteCancelled;
    return false;
}

Bytes PlaceText(const HostPath& place)
{
    constexpr std::size_t kPlaceShown = 80;
    Bytes text = macRoman(place.string());
    if (text.size() > kPlaceShown) {
        text.erase(text.begin(), text.end() - static_cast<std::ptrdiff_t>(kPlaceShown - 1));
        text.insert(text.begin(), 0xC9);  // the ellipsis
    }
    text.insert(text.begin(), static_cast<std::uint8_t>(text.size()));
    return text;
}

Bytes DiskTrouble(OSErr err, const std::optional<HostPath>& file)
{
    Int text = 0;
    switch (file ? HostFiles::troubleAt(*file) : noErr) {
    case dirNFErr: text = kFolderIsFileText; break;
    case wPrErr: text = kReadOnlyText; break;
    case fnfErr: text = kDanglingLinkText; break;
    case permErr: text = kNoLeaveText; break;
    case fLckdErr: text = kFileReadOnlyText; break;
    default: break;
    }
    // A write given up on a full disk ends as one the disk refused.
    if (text == 0 && (err == dskFulErr || err == kWriteCancelled)) text = kDiskFullText;
    if (text == 0 && err == opWrErr) text = kHeldText;
    if (text != 0) return IndString(kStoringStrings, text);
    Bytes number{0};
    AppendNumber(err, number);
    Bytes message;
    if (ErrorMessage(number, message)) return message;
    return IndString(kStoringStrings, kDiskFailedText);
}

Bytes ReadWholeFile(Int vRefNum, Int dirID, const Bytes& name, Int limit)
{
    Int refNum = -1;
    if (HOpen(vRefNum, dirID, name, fsRdPerm, refNum) != noErr) return {};
    Handle bytes = NewHandle(limit + 1);
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = refNum;
    pb->ioBuffer = Ptr(bytes, 0);
    pb->ioReqCount = limit + 1;
    pb->ioPosMode = fsFromStart;
    PBRead(pb);
    FSClose(refNum);
    bytes->bytes.resize(static_cast<std::size_t>(std::clamp<Int>(pb->ioActCount, 0, limit + 1)));
    return bytes->bytes;
}

Boolean AskNameToWrite(const Bytes& prompt, const Bytes& proposed, const FileKind& kind, SFReply& reply)
{
    const Point where = QuestionCorner(kSaveDialogID, "SaveGameGetRes");
    // The panel lists the files of the kind, the names a player may write over.
    auto listed = [&kind](OSType type, const Bytes&) {
        return std::find(kind.types.begin(), kind.types.end(), type) == kind.types.end();
    };
    for (;;) {
        WaitForSound();
        SFPutFile(where, prompt, proposed, nullptr, reply, listed);
        if (!reply.good) return false;
        const Int refusal = NameRefusal(reply, kind);
        if (refusal == 0) return true;
        ShowMessage(kFileMessagesID, refusal);
    }
}

void RetypeSavedGames(Int vRefNum)
{
    for (const Bytes& name : FolderFileNames(vRefNum)) {
        if (IsOwnFileName(name)) continue;
        FInfo info;
        // Only a file without any Finder information: a type the player or another program gave stays.
        if (HGetFInfo(vRefNum, 0, name, info) != noErr || info != FInfo{}) continue;
        const OSType type = SavedGameTypeOf(ReadWholeFile(vRefNum, 0, name, kSaveFileBytes));
        if (type == 0) continue;
        info.fdType = type;
        info.fdCreator = kGameCreator;
        SetFInfo(name, vRefNum, info);
    }
}

Bytes SideName(const Bytes& name, std::string_view suffix)
{
    Bytes side = pstr(".~");
    Bytes base = chars(name);
    Bytes tail = pstr(suffix);
    std::size_t room = 255 - (side.size() - 1) - (tail.size() - 1);
    if (base.size() > room) base.resize(room);
    side.insert(side.end(), base.begin(), base.end());
    side.insert(side.end(), tail.begin() + 1, tail.end());
    side[0] = static_cast<std::uint8_t>(side.size() - 1);
    return side;
}

Point QuestionCorner(Int dialogID, std::string_view failTag)
{
    Handle dialog = GetResource(os("DLOG"), dialogID);
    // A dialog too short for its rectangle is as unusable as a missing one.
    if (!dialog || dialog->count() < 8) Fatal(ResError() != noErr ? ResError() : resNotFound, failTag);
    Rect r = dialog->rect(0);
    CenterRect(r);
    return Point{r.top, r.left};
}

std::vector<Bytes> FolderFileNames(Int vRefNum)
{
    std::vector<Bytes> names;
    for (Int index = 1;; ++index) {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioVRefNum = vRefNum;
        pb->ioFDirIndex = index;
        if (PBGetFInfo(pb) != noErr || !pb->ioNamePtr) break;
        names.push_back(*pb->ioNamePtr);
    }
    return names;
}

namespace {

// No save or export takes this long: a side file untouched for longer is nobody's work in progress.
constexpr Int kSideFileWorkSeconds = 10 * 60;

bool writtenLately(const Bytes& name)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioNamePtr = name;
    if (PBHGetFInfo(pb) != noErr) return true;
    return hostDateNow() - pb->ioFlMdDat < kSideFileWorkSeconds;
}

} // namespace

void RecoverSavedFiles()
{
    const std::vector<Bytes> names = FolderFileNames(0);
    struct Side {
        std::string_view suffix;
        OSType type;
    };
    // A side file that is typed is complete: saves and exports are typed only once written.
    for (const Bytes& side : names) {
        for (Side kind : {Side{".saving", kSavedGameType}, Side{".saving", kSavedTrainType}, Side{".old", kSavedGameType},
                          Side{".old", kSavedTrainType}, Side{".export", kTextType}}) {
            Bytes text = chars(side);
            if (text.size() <= 2 + kind.suffix.size() || text[0] != '.' || text[1] != '~') continue;
            if (!std::equal(kind.suffix.begin(), kind.suffix.end(), text.end() - static_cast<std::ptrdiff_t>(kind.suffix.size())))
                continue;
            Bytes name = pstr(std::string(text.begin() + 2, text.end() - static_cast<std::ptrdiff_t>(kind.suffix.size())));
            // A name cut short to fit cannot be told from the side file's: those stay as they are.
            if (SideName(name, kind.suffix) != side) continue;
            FInfo info;
            if (HGetFInfo(0, 0, side, info) != noErr) continue;
            // Made by the game and never typed: cut short, it serves nothing, unless it is fresh enough to
            // be another copy's save or export still under way.
            const OSType maker = kind.type == kTextType ? kTextCreator : kGameCreator;
            if (info == FInfo{0, maker}) {
                if (!writtenLately(side)) HDelete(0, 0, side);
                break;
            }
            if (info.fdType != kind.type) continue;
            FInfo named;
            if (HGetFInfo(0, 0, name, named) == fnfErr) HRename(0, 0, side, name);
            // An earlier version kept while the file that replaced it took the name.
            else if (kind.suffix == ".old") HDelete(0, 0, side);
        }
    }
    RetypeSavedGames(0);
}

Boolean SaveGame()
{
    while (AskSaveName()) {
        gSave = makeHandle(SaveHead());
        OSErr err = WriteSave();
        gSave.reset();
        if (err == noErr) return true;
        // Given up on a full disk: back to where the player was, to save again once there is room.
        if (err == kWriteCancelled) return false;
    }
    return false;
}

std::optional<SavedGame> ReadSavedGame(const Bytes& head, const Bytes& log, OSType type)
{
    SavedGame saved;
    saved.arrivedAt = ByteReader(head, kSaveArrivedOffset).s16();
    saved.logInfo = Slice(head, kSaveLogInfoOffset, kSaveLogInfoBytes);
    saved.log = Slice(log, 0, kSaveLogBytes);
    if (!SavedLogIsSound(saved.log, saved.logInfo)) return std::nullopt;
    saved.state = std::make_shared<GameState>();
    GameState& state = *saved.state;
    state.load(Slice(head, kSaveStateOffset, kSaveStateBytes));
    // The date is shown and counted on from as it stands: it must be a day of the journey's calendar, which
    // is every day the journey itself can reach.
    if (!IsTrailDate(state.year, state.month, state.day)) return std::nullopt;
    state.mode = 0;
    bool anyWagon = false;
    for (Int slot = 0; slot < std::clamp<Int>(state.slots, 0, kWagonSlots); ++slot) {
        if (state.order[slot] == kNone) continue;
        anyWagon = true;
        Wagon& wagon = *state.wagon[state.order[slot] % kWagonSlots];
        wagon.flags = 0;
        wagon.flags2 = 0;
    }
    // A one-wagon game resumes with its wagon at once; without one there is nothing to travel with.
    if (type == kSavedGameType && !anyWagon) return std::nullopt;
    return saved;
}

Boolean LoadGameFile()
{
    if (!AskOpenGame()) return false;
    gSave = NewHandle(kSaveHeadBytes);
    if (OpenSave(gSaveFile.fName) != noErr) {
        gSave.reset();
        return false;
    }
    // The log is read aside and taken only with the rest, so a failed read leaves the trail log as it was.
    Handle log = NewHandle(kSaveLogBytes);
    OSErr err = Transfer(PBRead, gSave, kSaveHeadBytes, fsFromStart);
    if (err == noErr) err = Transfer(PBRead, log, kSaveLogBytes, fsFromMark);
    if (err != noErr) DiskError(err, false);
    CloseSave();
    std::optional<SavedGame> saved;
    if (err == noErr) {
        saved = ReadSavedGame(gSave->bytes, log->bytes, gGameType);
        if (!saved) ShowMessage(kFileMessagesID, kDamagedMessage);
    }
    if (saved) ApplySave(*saved);
    gSave.reset();
    return saved.has_value();
}
