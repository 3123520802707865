// Saved games against a temporary data folder, the questions answered as a script answers them.
#include "Game/Files.h"
#include "ProcessState.h"

#include "CoreFixture.h"
#include "LandmarkFixture.h"
#include "FailAtEveryStep.h"
#include "KillAtEveryStep.h"
#include "TestSupport.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Utils.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using core_test::diskErrorKnown;
using core_test::keysLeft;
using core_test::pressReturn;

namespace {

namespace fs = std::filesystem;

// The range must lie inside bytes; nothing is checked here, so a caller tests the file's size
// first where it could be short.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// The log's bookkeeping image for a log of `end` bytes holding `count` records, indexed as the log indexes
// them, its last date line of lastDate.
Bytes logInfoImage(Int end, Int count, Int lastDate = 0)
{
    // pad fills up to an offset, it does not add that many bytes: the record count lands at 18,
    // the last date at 30, and the image is 34 bytes long. The first two words are the buffer's
    // start and the log's end as addresses, so end is added to the base. Blocks hold 8 records,
    // rounded up: 10 records make 2.
    ByteWriter w;
    w.u32(0x00100000);
    w.u32(0x00100000 + end);
    w.u16((count + 7) / 8);
    w.pad(18);
    w.u16(count);
    w.pad(30);
    w.u32(lastDate);
    return w.bytes;
}

// A date packs the year above the month and the day, so 9 May 1848 is 0x07380509 and packed dates
// compare in calendar order.
constexpr Int kMay9 = 1848 << 16 | 5 << 8 | 9;
constexpr Int kMay10 = 1848 << 16 | 5 << 8 | 10;

// A log of two days as the drain leaves it: 10 records in two blocks, the second day's date line last but one.
Bytes twoDaysLog()
{
    Bytes log = hex("7800 0738 0509"    // 9 May 1848
                    "0000 1403 0100"    // a storm, food found, a lost trail
                    "7703 0248 6900"    // "Hi" from slot 3
                    "3A21"              // a death
                    "6900 0100"         // a hunt
                    "4400 0100 0200 0000 0300 0000 0000 0000"  // a purchase
                    "7800 0738 050A"    // 10 May 1848
                    "0000");
    // The rest of the buffer is zero; the bookkeeping, not the bytes, says where the log ends.
    log.resize(kSaveLogBytes, 0);
    return log;
}
// The records take 6, 2, 2, 2, 6, 2, 4, 16, 6 and 2 bytes, 48 together. The second date line
// therefore starts at byte 40 and its day is byte 45, which the damage cases below rely on.
constexpr Int kTwoDaysEnd = 48;
constexpr Int kTwoDaysRecords = 10;

// A saved game's bytes: the head of the state, the log's bookkeeping and the log.
Bytes savedFile(const GameState& state, const Bytes& logInfo, const Bytes& log, Int arrivedAt = -2)
{
    // Builds the file by hand, so the reader is tested against a layout that does not come from
    // the save code. The header is filled up to 38, arrivedAt stands at 38, the state at 40, the
    // bookkeeping at 4164 and the log at 4198.
    ByteWriter w;
    w.u32(os("VOLQ"));
    w.u16(1);
    w.raw(pstr("Saved Game"));
    w.pad(38);
    w.u16(arrivedAt);
    // Just the first 4124 bytes of the state are in the file; the block from x101C on is not.
    w.raw(slice(state.bytes(), 0, 4124));
    w.raw(logInfo);
    w.raw(log);
    // Fills the file to its full length when the caller gives a short log or none.
    w.pad(kSaveFileBytes);
    return w.bytes;
}

// The file with the bytes at offset replaced.
Bytes patched(Bytes file, std::size_t offset, const Bytes& bytes)
{
    // The file came in by value, so the caller's image stays whole and can be damaged afresh for
    // the next case. The length does not change.
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
    return file;
}

// A train of wagons in the first slots, each named and with flags the load must clear.
void makeTrain(GameState& state, Int wagons)
{
    state.year = 1848;
    state.month = 5;
    state.day = 9;
    // Set to something other than 0, so that a load that kept the mode would be noticed.
    state.mode = kModeJourney | kModeMoving;
    state.wagons = wagons;
    state.slots = wagons;
    for (Int i = 0; i < wagons; ++i) {
        // Slot i leads to wagon i, and the money below differs for each, so wagons swapped or lost
        // on the way would show.
        state.order[i] = i;
        state.names[i] = str15(pstr("Wagon " + std::to_string(i + 1)));
        state.wagon[i]->flags = kWagonHunting;
        state.wagon[i]->flags2 = kWagonCrossed;
        state.wagon[i]->money = 1000 * (i + 1);
    }
}

// Runs saves and loads against a folder of its own. A test queues file names with answer() and key
// presses with pressReturn(), then calls SaveGame or LoadGameFile, which take them in place of a
// player. A question that finds no queued name counts as cancelled, so the number of answers
// queued decides how often a question may come back.
class FilesTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};
    fs::path folder;

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        Input::setWaiter(advancingWaiter(now));
        Input::shared().reset();
        HostFiles::shared().reset();
        folder = testFolder();
        HostFiles::shared().setDataFolder(folder);
        // Saves write the log as it stands: an earlier test's must not reach them.
        ResetLog();
        // The alerts, the message strings and the disk-error texts come from here, so a test
        // cannot go on without it.
        ASSERT_GE(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 1);
        // Errors are shown as in a scripted run, where someone answers them: here the queued Returns.
        setenv("BV_SCRIPT", "/dev/null", 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process and would otherwise carry over into tests
        // outside this fixture.
        unsetenv("BV_SCRIPT");
        HostFiles::shared().reset();
        Input::setWaiter(nullptr);
        // The clock source holds this fixture's address and must be taken out before the fixture
        // is destroyed.
        TickClock::setSource(nullptr);
    }

    fs::path path(const std::string& name) const { return folder / name; }

    // Puts a file in the folder with a type and the game's creator. A type of 0 still leaves
    // Finder information behind, which recovery treats differently from a file that has none;
    // tests of the latter remove the attribute afterwards.
    void writeFile(const std::string& name, const Bytes& bytes, OSType type)
    {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the Finder information is set, so that all the bytes are in the file by
        // then.
        out.close();
        ASSERT_TRUE(HostFiles::setFinderInfo(path(name), FInfo{type, kGameCreator}));
    }

    // A file that does not exist reads as empty bytes, so a comparison fails instead of the read.
    Bytes readFile(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<fs::path> listing() const { return HostFiles::listing(folder); }

    // Names are taken in the order they were queued, one for each time a question is asked.
    static void answer(const std::string& name) { HostFiles::shared().queueScriptedFile(name); }
};

TEST_F(FilesTest, SaveWritesTheHeadStateLogInfoAndLogInPlace)
{
    makeTrain(*gState, 1);
    // The first byte after the saved part of the state; the size and the slices below show that
    // the file goes straight on with the bookkeeping.
    gState->x101C[0] = 0xAB;
    gArrivedAt = 3;
    // Marks the first and last byte of the log buffer, so a block written short or shifted would
    // not compare equal.
    gLogBuffer->bytes[0] = 120;
    gLogBuffer->bytes[10239] = 0x5C;
    gLogInfo.load(logInfoImage(6, 1));
    answer("Trail");

    ASSERT_TRUE(SaveGame());

    Bytes file = readFile("Trail");
    // 40 bytes of header, 4124 of state, 34 of bookkeeping and 10240 of log.
    ASSERT_EQ(file.size(), 14438u);
    // The signature, a word of 1, the name as a Pascal string of 10 letters and zeros up to 38;
    // then gArrivedAt, and the first four bytes of the state: year 1848, month 5, day 9.
    EXPECT_EQ(slice(file, 0, 44), hex("564F4C51 0001 0A 53617665642047616D65"
                                      "000000000000000000000000000000000000000000"
                                      "0003 0738 05 09"));
    EXPECT_EQ(slice(file, 40, 4124), slice(gState->bytes(), 0, 4124));
    EXPECT_EQ(slice(file, 4164, 34), logInfoImage(6, 1));
    EXPECT_EQ(slice(file, 4198, 10240), gLogBuffer->bytes);
    FInfo info = HostFiles::finderInfo(path("Trail"));
    EXPECT_EQ(info.fdType, kSavedGameType);
    EXPECT_EQ(info.fdCreator, kGameCreator);
    EXPECT_EQ(listing(), std::vector<fs::path>{"Trail"}) << "nothing is left beside the saved game";
    EXPECT_EQ(gSaveFile.fName, pstr("Trail"));
    // gSave and gSaveRef are back at rest, so no save counts as under way and no file as open.
    EXPECT_FALSE(gSave);
    EXPECT_EQ(gSaveRef, -1);
}

TEST_F(FilesTest, SavingAgainReplacesTheFileAndACancelKeepsTheName)
{
    // What a save interrupted half-way through would have left.
    writeFile(".~Trail.saving", hex("00"), 0);
    writeFile(".~Trail.old", hex("00"), kSavedGameType);
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    // The year is the first word of the state, at byte 40 of the file, which makes it a quick mark
    // of which save is on disk: 0x0738 is 1848, 0x0739 is 1849 and 0x073A is 1850.
    gState->year = 1849;
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    EXPECT_EQ(slice(readFile("Trail"), 40, 2), hex("0739"));
    EXPECT_EQ(listing(), std::vector<fs::path>{"Trail"}) << "nothing is left beside it";

    EXPECT_FALSE(SaveGame()) << "no answer is a cancel";
    EXPECT_EQ(gSaveFile.fName, pstr("Trail")) << "the next save proposes the last name again";
    EXPECT_EQ(slice(readFile("Trail"), 40, 2), hex("0739"));
}

TEST_F(FilesTest, AFailedWriteKeepsThePreviousSavedGame)
{
    ASSERT_TRUE(diskErrorKnown(ioErr)) << "the disk-error texts are missing from the resource files";
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    Bytes before = readFile("Trail");

    // The host refuses to make any file as long as a saved game: the new file fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal would
    // end the process. 8192 bytes is less than the 14438 of a saved game, so the file is begun but
    // cannot be finished. Only the soft limit is lowered, which lets the old value be set again.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &small);
    gState->year = 1850;
    answer("Trail");
    // The Return answers the error alert. No second name is queued, so when the question comes
    // back it is cancelled and SaveGame gives false.
    pressReturn();
    Boolean saved = SaveGame();
    // Put back before anything is checked, since the limit holds for every file this process
    // writes.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved) << "the error brings the question back, and no answer cancels";
    EXPECT_FALSE(keysLeft()) << "the error was shown";
    EXPECT_EQ(readFile("Trail"), before);
    EXPECT_EQ(listing(), std::vector<fs::path>{"Trail"}) << "the half-written file is gone";
    EXPECT_EQ(gSaveRef, -1);
    EXPECT_FALSE(gSave);
}

TEST_F(FilesTest, AFullDiskAsksForRoomAndThenWritesTheWholeGame)
{
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    // The disk fills part-way through the first write; the player makes room and answers the alert.
    bool filled = false;
    // Cuts the first write short and lets the rest through, as if room had been made while the
    // alert was up. The hook refers to a local variable, so it is removed right after the save.
    HostFileOps::setStepHook([&filled](std::string_view call) {
        if (call != "write" || filled) return HostFileOps::StepFault::none;
        filled = true;
        return HostFileOps::StepFault::cutShort;
    });
    gState->year = 1850;
    answer("Trail");
    pressReturn();
    const Boolean saved = SaveGame();
    HostFileOps::setStepHook(nullptr);

    // One name was queued, so success means that the save went on after the alert without asking
    // for the name again.
    EXPECT_TRUE(saved);
    EXPECT_TRUE(filled);
    EXPECT_FALSE(keysLeft()) << "the full disk was told";
    const Bytes file = readFile("Trail");
    ASSERT_EQ(file.size(), static_cast<std::size_t>(kSaveFileBytes));
    // The size alone would not show a hole or a repeated stretch where the write was resumed; the
    // reader also checks the contents.
    EXPECT_TRUE(ReadSavedGame(slice(file, 0, kSaveHeadBytes), slice(file, kSaveHeadBytes, kSaveLogBytes), kSavedGameType));
    EXPECT_EQ(slice(file, 40, 2), hex("073A"));
    EXPECT_EQ(listing(), std::vector<fs::path>{"Trail"});
}

TEST_F(FilesTest, GivingUpOnAFullDiskKeepsTheEarlierGameAndGoesBackAtOnce)
{
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    const Bytes before = readFile("Trail");
    gState->year = 1850;
    // The whole state as it was before giving up, compared afterwards byte for byte.
    const Bytes journey = gState->bytes();
    for (Int key : {Int{27}, Int{'.'}}) {
        SCOPED_TRACE(key == 27 ? "Escape" : "Command-period");
        // The disk stays full until the question is answered; a second name would be taken if it came back.
        HostFileOps::setStepHook([](std::string_view call) {
            // The disk is full for as long as the key is waiting. Once the alert has taken it,
            // writes work again, so a save that carried on regardless would succeed and be caught
            // below.
            return call == "write" && keysLeft() ? HostFileOps::StepFault::cutShort : HostFileOps::StepFault::none;
        });
        answer("Trail");
        answer("Other");
        // 0x35 and 0x2F are the key codes of Escape and the period; the period cancels only with
        // the Command key, hence the modifier.
        Input::shared().key(static_cast<std::uint8_t>(key), key == 27 ? 0x35 : 0x2F, key == '.' ? cmdKey : 0, true, false);
        const Boolean saved = SaveGame();
        HostFileOps::setStepHook(nullptr);
        Input::shared().reset();

        EXPECT_FALSE(saved);
        EXPECT_EQ(paramStrings[0], IndString(kConfigStrings, kConfigDiskFullMessage)) << "the full disk was asked about";
        // Other is still first in the queue, so no second question took it. Taking it out here
        // also leaves the queue empty for the next key.
        EXPECT_EQ(HostFiles::shared().scriptedAnswer(), path("Other")) << "the save question did not come back";
        EXPECT_EQ(readFile("Trail"), before) << "the earlier game stays, whole";
        EXPECT_EQ(listing(), std::vector<fs::path>{"Trail"}) << "no side file is left";
        EXPECT_EQ(gState->bytes(), journey) << "the journey is untouched";
        EXPECT_EQ(gSaveRef, -1);
        EXPECT_FALSE(gSave);
    }
    answer("Trail");
    ASSERT_TRUE(SaveGame()) << "saved again once there is room";
    EXPECT_EQ(slice(readFile("Trail"), 40, 2), hex("073A"));
}

TEST_F(FilesTest, AFailedFlushFailsTheSaveAndKeepsTheEarlierGame)
{
    ASSERT_TRUE(diskErrorKnown(ioErr)) << "the disk-error texts are missing from the resource files";
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    const Bytes before = readFile("Trail");
    // The new file's own flush, its folder's as it is closed, and its folder's once it has the name.
    struct Flush {
        const char* call;
        int nth;
    };
    // The last case fails after the new file already has its name, so keeping the earlier game
    // there means putting it back, not just leaving it alone.
    for (Flush flush : {Flush{"fsync", 1}, Flush{"fsync folder", 1}, Flush{"fsync folder", 2}}) {
        SCOPED_TRACE(std::string(flush.call) + " " + std::to_string(flush.nth));
        int seen = 0;
        HostFileOps::setStepHook([flush, &seen](std::string_view call) {
            // The count goes up only for calls of the wanted name, because the second test is
            // skipped for the others. Exactly the nth such call fails and later ones work, so
            // cleaning up can still succeed.
            return call == flush.call && ++seen == flush.nth ? HostFileOps::StepFault::fail : HostFileOps::StepFault::none;
        });
        gState->year = 1850;
        answer("Trail");
        pressReturn();
        const Boolean saved = SaveGame();
        HostFileOps::setStepHook(nullptr);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(keysLeft()) << "the failure was told";
        EXPECT_GE(seen, flush.nth) << "the flush was reached";
        EXPECT_EQ(readFile("Trail"), before);
        // Walks the directory itself, so that any entry at all beside the saved game would show.
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), fs::directory_iterator()), std::vector<fs::path>{path("Trail")})
            << "nothing is left beside it";
    }
}

TEST_F(FilesTest, AJourneyThatRunsIntoTheNewCenturySavesAndOpensAgain)
{
    makeTrain(*gTrain, 1);
    gTrain->year = 1899;
    gTrain->month = 12;
    gTrain->day = 31;
    // Moves gTrain from 31 December 1899 to 1 January 1900. The state that gets saved is gState,
    // so the train is copied there next.
    AdvanceDate();
    gState->copy(*gTrain);
    answer("Century");
    ASSERT_TRUE(SaveGame());
    // Changed so that the 1900 checked below can only have come from the file.
    gTrain->year = 1848;
    answer("Century");
    ASSERT_TRUE(LoadGameFile()) << "a file the game wrote, it opens again";
    EXPECT_EQ((std::array<Int, 3>{gTrain->year, gTrain->month, gTrain->day}), (std::array<Int, 3>{1900, 1, 1}));
}

TEST_F(FilesTest, ASaveKilledAtAnyStepLeavesTheEarlierOrTheNewGameWhole)
{
    struct Case {
        const char* what;
        bool earlier;
        bool refused; // the filesystem refuses attributes: the type lives in a companion, moved on its own
    };
    for (Case c : {Case{"the first save", false, false}, Case{"a save over an earlier one", true, false},
                   Case{"the first save without attributes", false, true},
                   Case{"a save over an earlier one without attributes", true, true}}) {
        SCOPED_TRACE(c.what);
        // A switch for the whole process, not for this test alone, so it is turned off again after
        // the last case.
        HostFiles::setAttributesRefused(c.refused);
        makeTrain(*gState, 1);
        // The earlier save is of 1848 and the interrupted one of 1849, so the year in the file
        // tells which of the two survived.
        gState->year = 1848;
        Bytes before;
        if (c.earlier) {
            answer("Trail");
            ASSERT_TRUE(SaveGame());
            before = readFile("Trail");
        }
        gState->year = 1849;
        // The first function is the save that is cut off, once at each step it makes; the second
        // looks at the folder after each try. The name is queued inside the first, so every try
        // has its own answer.
        const int steps = killAtEveryStep(
            [] {
                answer("Trail");
                SaveGame();
            },
            [&](int, bool finished) {
                // A start after the kill puts back what an interrupted replacement left.
                RecoverSavedFiles();
                HostFiles::clearStrayCompanions(folder);
                for (const auto& entry : fs::directory_iterator(folder)) {
                    const std::string name = entry.path().filename().string();
                    // Every companion has its file; a companion's copy under way is reused by the next save.
                    if (HostFiles::isCompanion(name) && name != "._._Trail") {
                        // A companion is named after its file with "._" in front, so dropping two
                        // characters from ._Trail gives Trail.
                        EXPECT_TRUE(fs::exists(path(name.substr(2)))) << name << " is left without its file";
                    }
                }
                const bool present = fs::exists(path("Trail"));
                // No file at all is a fair result only when there was nothing to lose.
                EXPECT_TRUE(present || !c.earlier) << "the earlier game is never lost";
                if (present) {
                    Bytes file = readFile("Trail");
                    // Anything other than the earlier bytes must be the whole new game. For a
                    // first save before is empty, so any file found goes through these checks.
                    if (file != before) {
                        ASSERT_EQ(file.size(), static_cast<std::size_t>(kSaveFileBytes));
                        EXPECT_EQ(slice(file, 40, 2), hex("0739"));
                    }
                    EXPECT_EQ(HostFiles::finderInfo(path("Trail")).fdType, kSavedGameType);
                    EXPECT_TRUE(ReadSavedGame(slice(file, 0, kSaveHeadBytes), slice(file, kSaveHeadBytes, kSaveLogBytes), kSavedGameType));
                }
                if (finished) {
                    std::vector<fs::path> all;
                    for (const auto& entry : fs::directory_iterator(folder)) all.push_back(entry.path().filename());
                    std::sort(all.begin(), all.end());
                    // A save that ran to its end leaves the game alone, or the game and the
                    // companion that carries its type where attributes are refused.
                    const std::vector<fs::path> expected =
                        c.refused ? std::vector<fs::path>{"._Trail", "Trail"} : std::vector<fs::path>{"Trail"};
                    EXPECT_EQ(all, expected);
                }
                // The next try starts from the earlier file alone.
                for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
                if (c.earlier) writeFile("Trail", before, kSavedGameType);
            });
        // Guards against a run that met hardly any steps, in which the checks above would have
        // proved next to nothing.
        EXPECT_GT(steps, 3);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    }
    HostFiles::setAttributesRefused(false);
}

TEST_F(FilesTest, ASaveFailedAtAnyStepKeepsTheEarlierOrTheNewGameAndSaysSo)
{
    for (bool earlier : {false, true}) {
        for (bool refused : {false, true}) {
            SCOPED_TRACE(std::string(earlier ? "over an earlier save" : "the first save") + (refused ? ", without attributes" : ""));
            HostFiles::setAttributesRefused(refused);
            makeTrain(*gState, 1);
            gState->year = 1848;
            Bytes before;
            if (earlier) {
                answer("Trail");
                ASSERT_TRUE(SaveGame());
                before = readFile("Trail");
            }
            gState->year = 1849;
            // Like the kill test, but the step reports failure and the save goes on. The result
            // carries how the run ended and what it wrote to standard error.
            const int steps = failAtEveryStep(
                [] {
                    // Nobody answers the alert: the error goes to standard error, the question comes back unanswered.
                    unsetenv("BV_SCRIPT");
                    answer("Trail");
                    SaveGame();
                },
                [&](const StepFailure& f) {
                    // A failed step must not make the game exit with an error.
                    EXPECT_FALSE(f.exited && f.status != 0) << f.said;
                    RecoverSavedFiles();
                    const bool present = fs::exists(path("Trail"));
                    EXPECT_TRUE(present || !earlier) << "the earlier game is never lost";
                    const Bytes file = present ? readFile("Trail") : Bytes{};
                    // A step can fail after the new game is in place, or where it does no harm. So
                    // each failure must end in one of two ways: the new game is on disk, or the
                    // player was told.
                    const bool saved = present && file != before;
                    if (present) {
                        EXPECT_EQ(HostFiles::finderInfo(path("Trail")).fdType, kSavedGameType) << "offered";
                        EXPECT_TRUE(ReadSavedGame(slice(file, 0, kSaveHeadBytes), slice(file, kSaveHeadBytes, kSaveLogBytes), kSavedGameType));
                    }
                    if (saved) {
                        EXPECT_EQ(slice(file, 40, 2), hex("0739"));
                    } else {
                        EXPECT_NE(f.said.find("The Brenvale: "), std::string::npos) << "the failure was not told";
                    }
                    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
                    if (earlier) writeFile("Trail", before, kSavedGameType);
                });
            EXPECT_GT(steps, 3);
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        }
    }
    HostFiles::setAttributesRefused(false);
}

TEST_F(FilesTest, AFolderCopiedWithoutAttributesIsOfferedWhole)
{
    // The data folder as cp -r leaves it on a new machine: every file, no Finder information.
    GetIndString(gConfigName, kConfigStrings, kConfigNameString);
    // Trail has one wagon and Company three. With the types gone, recovery has to give each its
    // own type back from the contents.
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    makeTrain(*gState, 3);
    writeFile("Company", savedFile(*gState, logInfoImage(0, 0), Bytes(kSaveLogBytes, 0)), kSavedTrainType);
    // Begins with a saved game's four-byte signature and has nothing after it, so the signature
    // alone must not be enough.
    writeFile("Notes", hex("564F4C51"), os("TEXT"));
    const Bytes game = readFile("Trail");
    for (const char* name : {"Trail", "Company", "Notes"}) ::removexattr(path(name).c_str(), "user.com.apple.FinderInfo");
    // One byte short of a saved game.
    writeFile("Short", slice(game, 0, kSaveFileBytes - 1), 0);
    ::removexattr(path("Short").c_str(), "user.com.apple.FinderInfo");
    // Makes sure the attribute really is gone; otherwise the checks after recovery would pass
    // without it doing anything.
    ASSERT_EQ(HostFiles::finderInfo(path("Trail")), FInfo{});

    RecoverSavedFiles();
    EXPECT_EQ(HostFiles::finderInfo(path("Trail")), (FInfo{kSavedGameType, kGameCreator}));
    EXPECT_EQ(HostFiles::finderInfo(path("Company")), (FInfo{kSavedTrainType, kGameCreator}));
    EXPECT_EQ(HostFiles::finderInfo(path("Notes")), FInfo{}) << "only a whole saved game is recognised";
    EXPECT_EQ(HostFiles::finderInfo(path("Short")), FInfo{});
    EXPECT_EQ(readFile("Trail"), game);

    answer("Trail");
    ASSERT_TRUE(LoadGameFile());
    EXPECT_EQ(gGameType, kSavedGameType);
    // gConfigName is a global that outlives the test, so it is emptied again.
    gConfigName = Bytes{0};
}

TEST_F(FilesTest, AStartPutsBackCompleteSideFilesBesideAMissingNameAndClearsThoseThatNoLongerServe)
{
    Bytes game = savedFile(*gState, logInfoImage(0, 0), Bytes(kSaveLogBytes, 0));
    writeFile(".~Trail.saving", game, kSavedGameType);      // typed: complete
    writeFile(".~Camp.saving", game, 0);                    // untyped: cut short
    // An .old file beside a missing name is the earlier game, set aside by a replacement that did
    // not finish, so it goes back under its name.
    writeFile(".~Ford.old", game, kSavedTrainType);
    writeFile(".~Notes.export", hex("41"), os("TEXT"));
    writeFile(".~Kept.saving", game, kSavedGameType);
    writeFile("Kept", hex("01"), kSavedGameType);           // the name is there: the side file stays
    // Side files that no longer serve go: cut short beside a whole file, and an earlier version kept
    // beside the file that replaced it.
    writeFile(".~Kept.export", hex("41"), 0);
    HostFiles::setFinderInfo(path(".~Kept.export"), FInfo{0, kTextCreator});
    writeFile(".~Ford2.old", game, kSavedGameType);
    writeFile("Ford2", game, kSavedGameType);
    // A side file without any Finder information may be a copy of a whole one: it stays.
    writeFile(".~Copied.saving", game, 0);
    ::removexattr(path(".~Copied.saving").c_str(), "user.com.apple.FinderInfo");
    // Cut short a while ago; a fresh one may be another copy's save still under way, and stays.
    for (const char* stale : {".~Camp.saving", ".~Kept.export"})
        fs::last_write_time(path(stale), fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The same as Camp's side file except for its age: written just now, where Camp's is set an
    // hour back.
    writeFile(".~Busy.saving", game, 0);
    RecoverSavedFiles();
    // Trail, Ford and Notes got their files back from the side files. Camp's cut-short file,
    // Kept's old export and the .old beside Ford2 are gone. Busy, Copied and the typed one beside
    // Kept stay.
    EXPECT_EQ(listing(), (std::vector<fs::path>{".~Busy.saving", ".~Copied.saving", ".~Kept.saving", "Ford", "Ford2", "Kept",
                                                "Notes", "Trail"}));
    EXPECT_EQ(readFile("Trail"), game);
    // An existing file is not replaced, even by a complete side file of the same name.
    EXPECT_EQ(readFile("Kept"), hex("01"));
}

TEST_F(FilesTest, TheDataFolderAndItsFilesAreTheUsersAlone)
{
    // Neither of these two folders exists yet, so the modes checked below are the ones the game
    // gave them.
    HostFiles::shared().setDataFolder(folder / "inner" / "The Brenvale");
    makeTrain(*gState, 1);
    answer("Trail");
    ASSERT_TRUE(SaveGame());
    struct stat st {};
    ASSERT_EQ(::stat((folder / "inner" / "The Brenvale").c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type: the owner may use the folder,
    // and group and others get nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder / "inner" / "The Brenvale" / "Trail").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, SavingOverAFolderRefusesAndKeepsIt)
{
    ASSERT_TRUE(diskErrorKnown(dupFNErr)) << "the disk-error texts are missing from the resource files";
    fs::create_directories(path("Trail"));
    // A file inside shows that the folder was not emptied or swapped for a new one of the same
    // name.
    writeFile("Trail/Keep", hex("01"), os("TEXT"));
    answer("Trail");
    // Answers the alert; the question then comes back, finds no name and is cancelled.
    pressReturn();
    EXPECT_FALSE(SaveGame());
    EXPECT_FALSE(keysLeft());
    EXPECT_TRUE(fs::exists(path("Trail/Keep")));
    EXPECT_EQ(listing(), std::vector<fs::path>{"Trail"});
}

TEST_F(FilesTest, ASaveRefusesTheGamesOwnFilesAndFilesThatAreNoSavedGame)
{
    // The save compares the chosen name with this one, so it has to be set before the
    // configuration file can be refused.
    GetIndString(gConfigName, kConfigStrings, kConfigNameString);
    const Bytes config = Bytes{'V', 'O', 'L', 'Q', 0, 1};
    writeFile("Brenvale Configuration", config, kConfigType);
    writeFile("Notes.txt", hex("4E6F746573"), os("TEXT"));
    writeFile("Untyped", hex("01"), 0);
    writeFile("Train", hex("02"), kSavedTrainType);
    makeTrain(*gState, 1);
    struct Case {
        const char* name;
        Int message;
    };
    // The number is the refusal's place in string list 3030. The second case differs from the
    // first in capitals alone, so the comparison must ignore case. The side-file names are refused
    // although no such files exist.
    const Case cases[] = {
        {"Brenvale Configuration", 2},
        {"brenvale configuration", 2},
        {".~Brenvale Configuration.0badf00d", 2},
        {".~Trail.saving", 2},
        {"Notes.txt", 3},
        {"Untyped", 3},
        // Names the game cannot keep: cut to fit, or two of them made one.
        {"A journey whose name runs on well past the sixty-three letters a name holds", 4},
        {"A journey whose name is sixty-four letters, one more than it may", 4},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal's alert, then the question again: the player chooses another name.
        answer(c.name);
        pressReturn();
        // Both names serve a single SaveGame call: the first is refused, the second is taken when
        // the question returns.
        answer("Trail");
        ASSERT_TRUE(SaveGame());
        EXPECT_FALSE(keysLeft()) << "the refusal was shown";
        EXPECT_EQ(paramStrings[0], IndString(3030, c.message));
        EXPECT_EQ(gSaveFile.fName, pstr("Trail"));
    }
    EXPECT_EQ(readFile("Brenvale Configuration"), config);
    EXPECT_EQ(HostFiles::finderInfo(path("Brenvale Configuration")).fdType, kConfigType);
    EXPECT_EQ(readFile("Notes.txt"), hex("4E6F746573"));
    EXPECT_EQ(readFile("Untyped"), hex("01"));
    // None of the refused names led to a file, and Trail is the one file added.
    EXPECT_EQ(listing(), (std::vector<fs::path>{"Brenvale Configuration", "Notes.txt", "Trail", "Train", "Untyped"}));

    // Sixty-three letters are as many as a name may hold.
    const std::string longest = "A journey whose name is sixty-three letters; as many as it may.";
    answer(longest);
    ASSERT_TRUE(SaveGame());
    EXPECT_EQ(gSaveFile.fName, pstr(longest));
    EXPECT_EQ(readFile(longest).size(), static_cast<std::size_t>(kSaveFileBytes));
    fs::remove(path(longest));

    // A saved game of either kind is replaced as before.
    answer("Train");
    ASSERT_TRUE(SaveGame());
    EXPECT_EQ(readFile("Train").size(), static_cast<std::size_t>(kSaveFileBytes));
    // Saving over a train file also changes its type to that of a saved game.
    EXPECT_EQ(HostFiles::finderInfo(path("Train")).fdType, kSavedGameType);
    gConfigName = Bytes{0};
}

TEST_F(FilesTest, TheSaveQuestionListsTheSavedGamesOnly)
{
    writeFile("Brenvale Configuration", hex("564F4C51"), kConfigType);
    writeFile("Trail", hex("01"), kSavedGameType);
    writeFile("Company", hex("01"), kSavedTrainType);
    writeFile("Trail Log.txt", hex("01"), os("TEXT"));
    // With BV_HEADLESS unset the question goes to the panels set below, which lets the test see
    // the request itself.
    unsetenv("BV_HEADLESS");
    StandardFile::SaveRequest asked;
    // The save panel keeps the request and answers with no path, which is a cancel.
    StandardFile::setPanels(StandardFile::Panels{
        nullptr, [&](const StandardFile::SaveRequest& r, std::function<void(std::optional<HostPath>)> done) {
            asked = r;
            done(std::nullopt);
        }});
    makeTrain(*gState, 1);
    EXPECT_FALSE(SaveGame());
    // The panel refers to a local variable of this test and must not outlive it; the next line
    // puts the environment back for the tests that follow.
    StandardFile::setPanels({});
    setenv("BV_HEADLESS", "1", 1);
    ASSERT_TRUE(asked.listed);
    std::vector<bool> listed;
    // Asks the request's own filter about each file. Both kinds of saved game pass; the
    // configuration and the exported log do not.
    for (const char* name : {"Brenvale Configuration", "Trail", "Company", "Trail Log.txt"}) listed.push_back(asked.listed(path(name)));
    EXPECT_EQ(listed, (std::vector<bool>{false, true, true, false}));
}

TEST_F(FilesTest, TheRefusalsReadInFullInTheAlert)
{
    for (Int n : {2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(n);
        Bytes text = IndString(3030, n);
        // The first byte of a Pascal string is its length, so a size of 1 would be an empty text.
        ASSERT_GT(text.size(), 1u);
        // The open refusals name a file: a name as long as a save may take.
        ParamText(pstr(std::string(63, 'W')));
        // The placeholders are filled from the strings ParamText has just set, so the text is
        // measured with a name of 63 wide letters in it.
        EXPECT_TRUE(core_test::fitsTheGeneralAlert(expandParams(chars(text))));
    }
}

TEST_F(FilesTest, LoadingRestoresTheJourneyAndTheLogButKeepsTheTrainsLastBlock)
{
    makeTrain(*gState, 2);
    gState->wagon[1]->node = 42;
    gArrivedAt = 4;
    // A date line of 6 bytes and a record of 2, matching the bookkeeping loaded below: an end of
    // 8, 2 records and a last date of 9 May.
    Bytes log(10240, 0);
    const Bytes records = hex("7800 0738 0509 2D05");
    std::copy(records.begin(), records.end(), log.begin());
    std::copy(log.begin(), log.end(), gLogBuffer->bytes.begin());
    gLogInfo.load(logInfoImage(8, 2, kMay9));
    answer("Trail");
    ASSERT_TRUE(SaveGame());

    // What the running game holds before the load.
    gTrain->year = 1999;
    // This block is not in the file, so the load has nothing to put there and the running game's
    // bytes must survive.
    gTrain->x101C.fill(0x5A);
    gArrivedAt = -2;
    std::fill(gLogBuffer->bytes.begin(), gLogBuffer->bytes.end(), 0);
    gLogInfo.load(logInfoImage(0, 0));
    answer("Trail");
    ASSERT_TRUE(LoadGameFile());

    // Worked out from the state that was saved: mode and both wagon flags cleared, and x101C as
    // the running game had it. Comparing whole images also catches a change to any other field.
    GameState expected;
    expected.copy(*gState);
    expected.mode = 0;
    for (Int i = 0; i < 2; ++i) {
        expected.wagon[i]->flags = 0;
        expected.wagon[i]->flags2 = 0;
    }
    expected.x101C.fill(0x5A);
    EXPECT_EQ(gTrain->bytes(), expected.bytes());
    EXPECT_EQ(gArrivedAt, 4);
    EXPECT_EQ(gLogBuffer->bytes, log);
    EXPECT_EQ(gLogInfo.bytes(), logInfoImage(8, 2, kMay9));
    EXPECT_EQ(gGameType, kSavedGameType);
    EXPECT_FALSE(gSave);
    EXPECT_EQ(gSaveRef, -1);
}

TEST_F(FilesTest, ATrainFileLoadsAndOtherFilesAreNotOffered)
{
    GameState train;
    makeTrain(train, 3);
    writeFile("Company", savedFile(train, logInfoImage(0, 0), {}), kSavedTrainType);
    answer("Company");
    ASSERT_TRUE(LoadGameFile());
    EXPECT_EQ(gGameType, kSavedTrainType);
    EXPECT_EQ(gTrain->wagons, 3);
    EXPECT_EQ(gTrain->names[2], str15(pstr("Wagon 3")));

    // A year that no file here holds; if it is still there, nothing was loaded.
    gTrain->year = 1234;
    writeFile("Notes", savedFile(train, logInfoImage(0, 0), {}), os("TEXT"));
    // A file chosen that cannot be opened is named, with why, and nothing is loaded.
    struct Case {
        const char* name;
        std::string message;
    };
    // 0xD2 and 0xD3 are the curly quotes in Mac Roman, the encoding of the alert's text. Standard
    // error gets the same message converted by fromMacRoman.
    for (const Case& c : {Case{"Notes", "\xD2Notes\xD3 is not a saved journey of this game, so it cannot be opened."},
                          Case{"Gone West", "\xD2Gone West\xD3 could not be found. It may have been moved or removed since it was chosen."}}) {
        SCOPED_TRACE(c.name);
        // Cleared so that a message left by the round before cannot pass for this one.
        paramStrings[0] = pstr("");
        answer(c.name);
        pressReturn();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadGameFile());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(keysLeft()) << "the message was shown";
        EXPECT_EQ(chars(paramStrings[0]), Bytes(c.message.begin(), c.message.end()));
        EXPECT_NE(said.find("The Brenvale: " + fromMacRoman(Bytes(c.message.begin(), c.message.end()))), std::string::npos)
            << "and said on standard error: " << said;
        EXPECT_EQ(gTrain->year, 1234);
        // The type is still that of Company, loaded at the start of the test.
        EXPECT_EQ(gGameType, kSavedTrainType) << "nothing was chosen";
    }
}

TEST_F(FilesTest, AShortOrDamagedFileChangesNothing)
{
    GameState oneWagon;
    makeTrain(oneWagon, 1);
    GameState noWagon;
    noWagon.year = 1848;
    noWagon.month = 5;
    noWagon.day = 9;
    Bytes full = savedFile(oneWagon, logInfoImage(0, 0), {});
    // Two records of 2 bytes each, the first valid and the second, 61 00, of a kind the log does
    // not have.
    Bytes badKind = savedFile(oneWagon, logInfoImage(4, 2), hex("2D01 6100"));
    // A whole game with a log; each case below damages one field of it that a later step relies on.
    const Bytes game = savedFile(oneWagon, logInfoImage(kTwoDaysEnd, kTwoDaysRecords, kMay10), twoDaysLog());
    // The start of each block in the file, so a patch reads as block plus field: logInfo + 18 is
    // the record count, log + 45 the day of the second date line, date + 2 the journey's month.
    constexpr std::size_t logInfo = kSaveLogInfoOffset;
    constexpr std::size_t log = kSaveHeadBytes;
    constexpr std::size_t date = kSaveStateOffset;
    struct Case {
        const char* name;
        Bytes file;
        OSType type;
        Int code; // the disk error shown; 0 for the message about a damaged file
    };
    // Each value sits just past a limit. An end of 0x2802 is 10242, two bytes past the buffer;
    // 0x2C is 44, inside the date line at 40 to 45; 0x2F is 47, an odd byte. 0x0B makes 11 records
    // of 10, and 0x0029 is 41 display lines where four a record allow 40. Day 08 at log + 45 puts
    // the second date line before the first, and 07380509 is a last date one day before the log's
    // own.
    const Case cases[] = {
        {"shorter than the head", slice(full, 0, 100), kSavedGameType, eofErr},
        {"the log cut short", slice(full, 0, 5000), kSavedGameType, eofErr},
        {"a record of no kind in the log", badKind, kSavedGameType, 0},
        {"a one-wagon game without its wagon", savedFile(noWagon, logInfoImage(0, 0), {}), kSavedGameType, 0},
        {"bytes dropped by a trim of 0xFFFF", patched(game, logInfo + 10, hex("FFFF")), kSavedGameType, 0},
        {"bytes dropped by a trim still to be laid out", patched(game, logInfo + 10, hex("0008")), kSavedGameType, 0},
        {"records dropped by a trim", patched(game, logInfo + 12, hex("0008")), kSavedGameType, 0},
        {"lines dropped by a trim", patched(game, logInfo + 14, hex("0001")), kSavedGameType, 0},
        {"a trim's top line", patched(game, logInfo + 16, hex("0003")), kSavedGameType, 0},
        {"the log's end past the buffer", patched(game, logInfo + 4, hex("00102802")), kSavedGameType, 0},
        {"the log's end before its start", patched(game, logInfo + 4, hex("000FFFFE")), kSavedGameType, 0},
        {"the log's end inside a record", patched(game, logInfo + 4, hex("0010002C")), kSavedGameType, 0},
        {"the log's end on an odd byte", patched(game, logInfo + 4, hex("0010002F")), kSavedGameType, 0},
        {"a record more than the log holds", patched(game, logInfo + 18, hex("000B")), kSavedGameType, 0},
        {"blocks not those of the records", patched(game, logInfo + 8, hex("0001")), kSavedGameType, 0},
        {"display lines below 0", patched(game, logInfo + 24, hex("FFFF")), kSavedGameType, 0},
        {"more display lines than four a record", patched(game, logInfo + 24, hex("0029")), kSavedGameType, 0},
        {"the last date of no day", patched(game, logInfo + 30, hex("FFFFFFFF")), kSavedGameType, 0},
        {"the last date before the log's last date line", patched(game, logInfo + 30, hex("07380509")), kSavedGameType, 0},
        {"a date line of month 13", patched(game, log + 4, hex("0D")), kSavedGameType, 0},
        {"a date line of 30 February", patched(game, log + 4, hex("021E")), kSavedGameType, 0},
        {"date lines out of order", patched(game, log + 45, hex("08")), kSavedGameType, 0},
        {"the journey's month 255", patched(game, date + 2, hex("FF")), kSavedGameType, 0},
        {"the journey's day 0", patched(game, date + 3, hex("00")), kSavedGameType, 0},
        {"31 April", patched(game, date + 2, hex("041F")), kSavedGameType, 0},
        {"29 February of a year that is not a leap year", patched(game, date, hex("0739021D")), kSavedGameType, 0},
        {"the year 0", patched(game, date, hex("0000")), kSavedGameType, 0},
        {"a year below 0", patched(game, date, hex("FFFF")), kSavedGameType, 0},
        {"a train file's month 0", patched(game, date + 2, hex("00")), kSavedTrainType, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without these texts the error would end the whole run, so the case is reported and
        // skipped and the others still get their turn.
        if (c.code != 0 && !diskErrorKnown(c.code)) {
            ADD_FAILURE() << "the disk-error texts are missing from the resource files";
            continue;
        }
        if (c.code == 0 && !GetResource(os("ALRT"), 2003)) {
            ADD_FAILURE() << "alert 2003 is missing from the resource files";
            continue;
        }
        // Set again for each case to values found in none of the files, so that even a partial
        // load would leave a trace.
        gTrain->year = 1234;
        gArrivedAt = 7;
        std::fill(gLogBuffer->bytes.begin(), gLogBuffer->bytes.end(), 0x77);
        gLogInfo.load(logInfoImage(10, 3));
        writeFile("Bad", c.file, c.type);
        answer("Bad");
        pressReturn();
        EXPECT_FALSE(LoadGameFile());
        EXPECT_FALSE(keysLeft()) << "the error was shown";
        EXPECT_EQ(gTrain->year, 1234);
        EXPECT_EQ(gArrivedAt, 7);
        // The log is read after the head, so a buffer still full of 0x77 shows that nothing is
        // stored until the whole file has been accepted.
        EXPECT_EQ(gLogBuffer->bytes, Bytes(10240, 0x77));
        EXPECT_EQ(gLogInfo.bytes(), logInfoImage(10, 3));
        EXPECT_FALSE(gSave);
        EXPECT_EQ(gSaveRef, -1);
    }
}

// These tests call the reader on bytes in memory and need no folder, clock or resources, so they
// do without the fixture.
TEST(SavedGameReader, DecodesWithoutTheModeAndWithTheWagonsFlagsCleared)
{
    GameState train;
    makeTrain(train, 2);
    train.order[0] = 33; // a stray order entry names wagon 1, as the slot's wagon always does
    train.order[1] = 255;
    Bytes file = savedFile(train, logInfoImage(0, 0), {}, 12);
    std::optional<SavedGame> saved = ReadSavedGame(slice(file, 0, 4198), slice(file, 4198, 10240), kSavedGameType);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->arrivedAt, 12);
    EXPECT_EQ(saved->state->mode, 0);
    // The stray entry 33 leads to wagon 1, whose flags are cleared. No slot leads to wagon 0 any
    // more, so it keeps the flags makeTrain gave it.
    EXPECT_EQ(saved->state->wagon[1]->flags, 0);
    EXPECT_EQ(saved->state->wagon[0]->flags, kWagonHunting) << "only occupied slots' wagons";
    EXPECT_EQ(saved->log.size(), 10240u);

    // Slot counts past the order table are read as the whole table.
    train.slots = 200;
    file = savedFile(train, logInfoImage(0, 0), {});
    EXPECT_TRUE(ReadSavedGame(slice(file, 0, 4198), {}, kSavedTrainType)) << "a missing log reads as an empty one";
    EXPECT_FALSE(ReadSavedGame({}, {}, kSavedTrainType)) << "an empty train file has no date";
    file = savedFile(train, logInfoImage(2, 1), {});
    EXPECT_FALSE(ReadSavedGame(slice(file, 0, 4198), hex("7600 FF"), kSavedTrainType)) << "a record running past the log's end";
    EXPECT_FALSE(ReadSavedGame({}, {}, kSavedGameType)) << "a one-wagon game needs its wagon";
}

TEST(SavedGameReader, AWholeLogAndEveryDayOfTheCalendarRead)
{
    GameState train;
    makeTrain(train, 1);
    const Bytes game = savedFile(train, logInfoImage(kTwoDaysEnd, kTwoDaysRecords, kMay10), twoDaysLog());
    // Splits a file where the game does, after the head, and reads it as a one-wagon game.
    auto reads = [](const Bytes& file) {
        return ReadSavedGame(slice(file, 0, kSaveHeadBytes), slice(file, kSaveHeadBytes, kSaveLogBytes), kSavedGameType).has_value();
    };
    EXPECT_TRUE(reads(game));
    // 0x28 is 40 lines for 10 records, the most that is accepted; the damage cases refuse 41.
    EXPECT_TRUE(reads(patched(game, kSaveLogInfoOffset + 24, hex("0028")))) << "four lines a record";
    EXPECT_TRUE(reads(patched(game, kSaveLogInfoOffset + 30, hex("0738050C")))) << "a last date after the last date line";
    // Every day of the calendar, past the turn of the century too.
    for (const char* day : {"0738021D", "0738011F", "07380C1F", "0737060C", "07090101", "076B0C1F", "076C0101", "07D0021D", "7FFF0C1F"}) {
        SCOPED_TRACE(day);
        // Replaces year, month and day together. 07D0021D is 29 February 2000, a leap year because
        // 400 divides it, and 7FFF is the largest year a signed word holds. The log still has its
        // dates of May 1848, so a journey dated 1801 shows that the two are not compared.
        EXPECT_TRUE(reads(patched(game, kSaveStateOffset, hex(day))));
    }
    // Days the calendar does not have are damage: counted on from, they would run it off its end.
    for (const char* day : {"076C021D", "0739021D", "0738041F", "80000101", "00000101"}) {
        SCOPED_TRACE(day);
        // 076C021D is 29 February 1900, which is no leap year although 4 divides it; 8000 is a
        // negative year when read as a signed word, and the last has the year 0.
        EXPECT_FALSE(reads(patched(game, kSaveStateOffset, hex(day))));
    }
    EXPECT_TRUE(reads(savedFile(train, logInfoImage(0, 0), {}))) << "an empty log";
}

} // namespace
