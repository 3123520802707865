// Saved games: the save and open questions, and the file that holds the local journey state, the trail
// log's bookkeeping and its buffer.
#pragma once

#include "Game/Brenvale.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Geometry.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"
#include "MacToolbox/StandardFile.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The Standard File dialogs and the saved games' messages.
constexpr Int kSaveDialogID = -3999;
constexpr Int kOpenDialogID = -4000;
constexpr Int kFileMessagesID = 3030;

// The Finder type of a one-wagon saved game and of a saved train of several wagons, and their creator.
constexpr OSType kSavedGameType = 0x42524443;  // 'BRDC'
constexpr OSType kSavedTrainType = 0x5A564443; // 'ZVDC'
constexpr OSType kGameCreator = 0x42524E56;    // 'BRNV'

// The Finder type and creator of an exported trail log.
constexpr OSType kTextType = 0x54455854;    // 'TEXT'
constexpr OSType kTextCreator = 0x74747874; // 'ttxt'

// The file: the head (maker, version, title, the landmark just arrived at, the state image without its
// last block, the log's bookkeeping), then the log buffer.
constexpr Int kSaveTitleOffset = 6;
constexpr Int kSaveArrivedOffset = 38;
constexpr Int kSaveStateOffset = 40;
constexpr Int kSaveStateBytes = 4124;
constexpr Int kSaveLogInfoOffset = 4164;
constexpr Int kSaveLogInfoBytes = 34;
constexpr Int kSaveHeadBytes = 4198;
constexpr Int kSaveLogBytes = 10240;
constexpr Int kSaveFileBytes = kSaveHeadBytes + kSaveLogBytes;

// A file chosen in a Standard File question.
struct GameFile {
    Boolean good = false;
    Boolean copy = false;
    OSType fType = 0;
    Int vRefNum = 0;
    Int dirID = 0; // always 0: the volume reference names the folder
    Bytes fName{0};
};

// The file last chosen, kept for the whole run so the save question proposes the last name.
extern GameFile gSaveFile;
// The open saved-game file, -1 when none is open.
extern Int gSaveRef;
// The head being written or read; empty otherwise.
extern Handle gSave;
// The type of the last file chosen for opening.
extern OSType gGameType;

// The top-left corner of a Standard File question: its dialog's rectangle, centred on the game window.
Point QuestionCorner(Int dialogID, std::string_view failTag);

// What a file the player names may be written over: an earlier file of one of these types (and of this
// creator, unless 0), or one without Finder information (a copy that dropped it) whose first `limit` bytes
// are of the kind by their contents; never one of the game's own; the two messages of 'STR#' 3030 that
// refuse the rest.
struct FileKind {
    std::vector<OSType> types;
    OSType creator = 0;
    Int ownFileMessage = 0;
    Int otherFileMessage = 0;
    bool (*byContents)(const Bytes& file) = nullptr;
    Int limit = 0;
};
// Asks for a name to write a file of this kind under, in the put-file question at the save dialog's place,
// until the player gives one the game may write or cancels (false). A name cut to fit, one with
// characters the game cannot keep, one of the game's own files, or an earlier file of another kind is
// refused with a message saying why, and the question comes back.
Boolean AskNameToWrite(const Bytes& prompt, const Bytes& proposed, const FileKind& kind, SFReply& reply);

// What a write that the player gave up on a full disk answers: nothing more is said about it.
constexpr OSErr kWriteCancelled = -128;
// The full-disk question: Try Again (the default) and Cancel.
constexpr Int kDiskFullAlert = 2006;
// The messages about storing files and what went wrong with them.
constexpr Int kStoringStrings = 3031;

// On a full disk: asks the player to make room and try again (true), or to give the write up (false:
// Cancel, Command-period or Escape). With no one there to answer, false at once and nothing is shown.
Boolean AskForRoom();
// After a write failed with err: true when it is to be tried again, the player having made room on a full
// disk. Otherwise err stands, or becomes kWriteCancelled when the player gave the write up.
Boolean TryWriteAgain(OSErr& err);
// What went wrong with a file or folder, in words a player can act on: what the host shows of the place,
// else the disk-error text of err.
Bytes DiskTrouble(OSErr err, const std::optional<HostPath>& file);
// A place on the disk as the player would look for it; a long path keeps its end, the file's own name.
Bytes PlaceText(const HostPath& place);
// Asks for a name and saves the journey; false when the player cancels.
Boolean SaveGame();
// The hidden name ".~name" + suffix beside a file, which the file panels never offer; a long name is cut
// to keep it within 255 characters.
Bytes SideName(const Bytes& name, std::string_view suffix);
// The names of the files (not folders) in a folder, in the order the File Manager indexes them.
std::vector<Bytes> FolderFileNames(Int vRefNum);
// At start: a saved game or an exported log whose replacement was cut short, so that only its complete
// side file (".~name.saving", ".~name.old", ".~name.export") is left, takes its name again. Side files that
// no longer serve go: one never completed, and an earlier version kept beside the file that replaced it.
void RecoverSavedFiles();
// The bytes of a named file, at most limit + 1 of them (more than limit says the file is longer); none when
// it cannot be opened.
Bytes ReadWholeFile(Int vRefNum, Int dirID, const Bytes& name, Int limit);
// Gives a file of the folder that has no Finder information (copied by a tool that drops it) its saved
// game's type again when its contents are a whole saved game; other files are left as they are.
void RetypeSavedGames(Int vRefNum);
// Asks for a saved game and reads it into gTrain and the trail log; false when cancelled or when the file
// cannot be read. A file that cannot be read changes nothing.
Boolean LoadGameFile();

// A saved game as read from its file, checked before any of it reaches the journey: the state is ready to
// be copied into gTrain (no mode, occupied wagons' flags cleared).
struct SavedGame {
    Int arrivedAt = -2;
    std::shared_ptr<GameState> state;
    Bytes logInfo;
    Bytes log;
};
// Decodes the head and the log buffer of a saved game of the given type (short input reads as zeros);
// nothing when the file is damaged: a log that does not hold together (SavedLogIsSound), a date the
// journey's calendar cannot reach, or a one-wagon game without its wagon.
std::optional<SavedGame> ReadSavedGame(const Bytes& head, const Bytes& log, OSType type);
