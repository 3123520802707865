// Loading a saved game into the journey and resuming with one wagon of a saved train.
#include "Game/Journey.h"
#include "ProcessState.h"

#include "FontFixtures.h"
#include "TestSupport.h"

#include "Game/Brenvale.h"
#include "Game/Files.h"
#include "Game/Log.h"
#include "Game/Main_.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <atomic>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The range is not checked: offset plus count must stay within the bytes.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// Serialising a wagon lets a test compare all its stored fields at once and keep a snapshot that
// later changes to the wagon cannot touch.
Bytes wagonImage(const Wagon& wagon)
{
    ByteWriter w;
    wagon.write(w);
    return w.bytes;
}

// A saved game whose slots hold the given wagon indexes (255 empty), each slot named after its wagon.
Bytes savedFile(const std::vector<Int>& order, const std::string& trainName = "")
{
    GameState state;
    state.year = 1848;
    state.month = 6;
    state.day = 12;
    state.mode = kModeJourney | kModeMoving;
    state.opt245 = 2;
    // Slots counts every position while wagons counts the filled ones: {255, 255, 5} gives 3 slots
    // and 1 wagon.
    state.slots = static_cast<Int>(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        state.order[i] = order[i];
        if (order[i] == kNone) continue;
        ++state.wagons;
        state.names[i] = str15(pstr("Wagon " + std::to_string(order[i])));
        Wagon& wagon = *state.wagon[order[i] % kWagonSlots];
        // Flags, posted offer and node get values that a resumed journey must replace, so a test
        // can tell a reset field from one that was blank already. The money identifies the wagon:
        // number 4 holds 400.
        wagon.flags = kWagonHunting;
        wagon.x5E = kSupplyFood;
        wagon.money = 100 * order[i];
        wagon.node = 7;
    }
    Bytes name = pstr(trainName);
    std::copy(name.begin(), name.end(), state.x24B.begin());
    ByteWriter w;
    w.u32(os("VOLQ"));
    w.u16(1);
    w.pad(kSaveStateOffset);
    Bytes image = state.bytes();
    // The state image is brought to its fixed size before the rest of the file is padded, so that
    // what follows it keeps its offset.
    image.resize(kSaveStateBytes);
    w.raw(image);
    w.pad(kSaveFileBytes);
    return w.bytes;
}

// Runs each test on a simulated clock and a private data folder, with the game's resource file
// open. A test offers a file, calls LoadGame, which takes the queued answer, and then drives the
// resume panel through click.
class JourneyTest : public ::testing::Test {
protected:
    std::atomic<std::uint64_t> now{5'000'000'000};

    void SetUp() override
    {
        TickClock::setSource([this] { return now.load(); });
        // Waiting moves the simulated clock forward instead of sleeping, so loops that wait for
        // ticks can end.
        Input::setWaiter(advancingWaiter(now));
        HostFiles::shared().reset();
        HostFiles::shared().setDataFolder(testFolder());
        ASSERT_GE(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 1);
        gPlaying = 0;
    }
    void TearDown() override
    {
        HostFiles::shared().reset();
        Input::setWaiter(nullptr);
        // The clock source captures this fixture, so it must be removed before the fixture is
        // destroyed or a later tick would read a dead object.
        TickClock::setSource(nullptr);
    }

    // Writes the file and answers the open question with it.
    static void offer(const Bytes& bytes, OSType type)
    {
        fs::path file = HostFiles::shared().dataFolder() / "Journey";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the bytes to disk before the file is tagged and offered. The type set
        // next decides whether it loads as a one-wagon game or as a train.
        out.close();
        // A failed assertion returns from this helper alone: the file is then not queued, yet the
        // calling test runs on.
        ASSERT_TRUE(HostFiles::setFinderInfo(file, FInfo{type, kGameCreator}));
        HostFiles::shared().queueScriptedFile("Journey");
    }

    // Sends the panel a click with the answer in the high word and the item in the low word. Item
    // 1 resumes, 2 cancels and 3 is the list, where the answer is a row counted from 1, negative
    // for a single click and positive for a double one.
    static Int click(Int item, Int answer = 1)
    {
        Msg msg;
        msg.what = kMsgClick;
        msg.param = (answer << 16) + item;
        return ResumePanel(std::make_shared<ViewRec>(), msg);
    }
};

TEST_F(JourneyTest, AOneWagonGameResumesAtOnceLedByThisMachine)
{
    offer(savedFile({255, 255, 5}), kSavedGameType);
    LoadGame();

    const GameState& train = *gTrain;
    EXPECT_EQ(gMySlot, 2);
    // The file was saved with the moving bit set as well; after loading, just the journey bit is
    // left.
    EXPECT_EQ(train.mode, kModeJourney);
    EXPECT_EQ(train.wagons, 1);
    EXPECT_EQ(train.startWagons, 1);
    EXPECT_EQ(train.leader, gMyID);
    EXPECT_EQ(train.x249, kNone);
    EXPECT_EQ(train.opt245, 1);
    EXPECT_EQ(train.order[2], 5) << "the wagon keeps its place";
    const Wagon& mine = *train.wagon[5];
    EXPECT_EQ(mine.node, gMyID);
    EXPECT_EQ(mine.flags, 0);
    EXPECT_EQ(mine.x5E, kNone) << "no trade offer stays posted";
    EXPECT_EQ(gLoaded, 1);
    EXPECT_EQ(gPlaying, 2);
    EXPECT_FALSE(gResume);
}

TEST_F(JourneyTest, ATrainFileFillsTheResumeRecordAndResumesWithThePickedWagon)
{
    offer(savedFile({0, 1, 2}, "Brave Co"), kSavedTrainType);
    LoadGame();
    ASSERT_TRUE(gResume);
    ASSERT_EQ(gResume->count(), kResumeBytes);
    // Byte 3 is the length of the train name, 8, and the name's field fills 16 bytes up to offset
    // 19.
    EXPECT_EQ(slice(gResume->bytes, 0, 19), hex("2A 03 00 08 4272617665 20 436F 00000000000000"));
    // One byte follows per slot, 0 where a wagon sits and FF where the slot is empty.
    Bytes occupied(32, 0xFF);
    occupied[0] = occupied[1] = occupied[2] = 0;
    EXPECT_EQ(slice(gResume->bytes, 19, 32), occupied);
    // Names start at offset 52 in fields of 16 bytes, so slot 2 lies at 84: a length of 7, "Wagon
    // 2" and eight zeros.
    EXPECT_EQ(slice(gResume->bytes, 52 + 16 * 2, 16), hex("07 5761676F6E2032 0000000000000000"));
    EXPECT_EQ(slice(gResume->bytes, 52 + 16 * 3, 16), Bytes(16, 0));
    EXPECT_EQ(gPlaying, 0) << "the journey waits for the choice";

    gResumeChoice = -1;
    gResumeCount = ListResumeWagons(nullptr, gResumeSlots, gResumeChoice);
    ASSERT_EQ(gResumeCount, 3);
    EXPECT_EQ(gResumeChoice, -1) << "nothing is picked among several wagons";
    EXPECT_EQ((std::vector<Int>{gResumeSlots[0], gResumeSlots[1], gResumeSlots[2]}), (std::vector<Int>{0, 1, 2}));

    // The image is taken before the choice, because resuming rewrites the wagons in place.
    Bytes third = wagonImage(*gTrain->wagon[2]);
    EXPECT_EQ(click(3, -3), 1) << "a single click on the third row";
    EXPECT_EQ(gResumeChoice, 2);
    EXPECT_EQ(click(1), 1);

    const GameState& train = *gTrain;
    EXPECT_EQ(gMySlot, 2);
    std::array<Int, kWagonSlots> order;
    order.fill(kNone);
    order[2] = 0;
    EXPECT_EQ(train.order, order);
    // Rebuilding the wagon from its snapshot and changing the node alone proves that every other
    // stored field came across untouched.
    Wagon expected;
    ByteReader r(third);
    expected.read(r);
    expected.node = gMyID;
    EXPECT_EQ(wagonImage(*train.wagon[0]), wagonImage(expected)) << "wagon 0 becomes the picked wagon";
    EXPECT_EQ(train.wagons, 1);
    EXPECT_EQ(train.startWagons, 1);
    EXPECT_EQ(train.mode, kModeJourney);
    EXPECT_EQ(gLoaded, 1);
    EXPECT_EQ(gPlaying, 2);
    EXPECT_FALSE(gResume);
}

TEST_F(JourneyTest, ADoubleClickResumesAndTheOnlyWagonIsPickedAtOnce)
{
    // Slot 1 holds wagon 4, so row 0, slot 1 and wagon 4 are three different numbers and a mix-up
    // between them would show.
    offer(savedFile({255, 4}), kSavedTrainType);
    LoadGame();
    gResumeChoice = -1;
    gResumeCount = ListResumeWagons(nullptr, gResumeSlots, gResumeChoice);
    EXPECT_EQ(gResumeCount, 1);
    EXPECT_EQ(gResumeChoice, 0);
    EXPECT_EQ(click(3, 1), 1) << "a double click on the row";
    EXPECT_EQ(gMySlot, 1);
    EXPECT_EQ(gTrain->order[1], 0);
    // 400 is the money of wagon 4, which shows that its contents moved into wagon 0.
    EXPECT_EQ(gTrain->wagon[0]->money, 400);
    EXPECT_EQ(gPlaying, 2);
}

TEST_F(JourneyTest, NoPickCancelOrFailedLoadReturnsToTheTitle)
{
    // The train's log: a date line and a storm. An abandoned load leaves none of it for the next journey.
    Bytes withLog = savedFile({0, 1});
    // The end address lies 8 bytes past the base: a 6-byte date line and a 2-byte storm, counted
    // as two records in one block. The last date, 0738060C, is 12 June 1848.
    const Bytes logInfo = hex("00100000 00100008 0001 0000 0000 0000 0000 0002 00000000 0000 00000000 0738060C");
    const Bytes log = hex("7800 0738 060C 0000");
    std::copy(logInfo.begin(), logInfo.end(), withLog.begin() + kSaveLogInfoOffset);
    std::copy(log.begin(), log.end(), withLog.begin() + kSaveHeadBytes);

    offer(withLog, kSavedTrainType);
    LoadGame();
    ASSERT_EQ(gLogInfo.count, 2);
    gResumeChoice = -1;
    gResumeCount = ListResumeWagons(nullptr, gResumeSlots, gResumeChoice);
    // Set to a non-zero value first, so that the return to 0 is seen to come from the click.
    gPlaying = 1;
    click(1);
    EXPECT_EQ(gPlaying, 0) << "resume with nothing picked";
    EXPECT_FALSE(gResume);
    EXPECT_EQ(gLogInfo.count, 0);

    offer(withLog, kSavedTrainType);
    LoadGame();
    ASSERT_EQ(gLogInfo.count, 2);
    gPlaying = 1;
    click(2);
    EXPECT_EQ(gPlaying, 0) << "cancel";
    EXPECT_FALSE(gResume);
    EXPECT_EQ(gLogInfo.count, 0);

    gPlaying = 1;
    LoadGame(); // no answer: the question was cancelled
    EXPECT_EQ(gPlaying, 0);
}

TEST_F(JourneyTest, TheListShowsTheNamesInSlotOrderAndKeepsThePickedSlot)
{
    offer(savedFile({3, 255, 1, 0}), kSavedTrainType);
    LoadGame();
    GrafPtr port = testPort(Rect{0, 0, 200, 200});
    thePort = port;
    // The list starts with one column and no rows; filling it has to add them.
    ListHandle list = LNew(Rect{0, 0, 100, 100}, Rect{0, 0, 0, 1}, Point{12, 100}, 0, port, false, false, false, true);
    std::array<Int, 32> slots{};
    Int choice = -1;
    ASSERT_EQ(ListResumeWagons(list, slots, choice), 3);
    std::vector<std::string> names;
    for (Int row = 0; row < 3; ++row) {
        Bytes cell(32, 0);
        // The length goes in as the room available and comes back as the size of the cell, so it
        // is set anew for each row.
        Int length = 32;
        LGetCell(cell, length, Cell{row, 0}, list);
        names.push_back(std::string(cell.begin(), cell.begin() + length));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Wagon 3", "Wagon 1", "Wagon 0"}));
    EXPECT_EQ((std::vector<Int>{slots[0], slots[1], slots[2]}), (std::vector<Int>{0, 2, 3}));

    // Filled again with the second row picked, the same slot stays picked.
    choice = 1;
    ListHandle again = LNew(Rect{0, 0, 100, 100}, Rect{0, 0, 0, 1}, Point{12, 100}, 0, port, false, false, false, true);
    ASSERT_EQ(ListResumeWagons(again, slots, choice), 3);
    // The choice is a row, not a slot: row 1 stands for slot 2 here.
    EXPECT_EQ(choice, 1);
    Cell selected{0, 0};
    // The search starts at the given cell and moves it to the first selected one.
    EXPECT_TRUE(LGetSelect(true, selected, again));
    EXPECT_EQ(selected.v, 1);

    gResume.reset();
    choice = 1;
    EXPECT_EQ(ListResumeWagons(again, slots, choice), 0);
    EXPECT_EQ(choice, 1) << "without a load under way nothing changes";
}

TEST_F(JourneyTest, TheResumePanelOwnsTheKeysWhileOpen)
{
    View panel = std::make_shared<ViewRec>();
    Msg open;
    open.what = kMsgOpen;
    EXPECT_EQ(ResumePanel(panel, open), 0x010D23DC) << "layer 1, the whole window, 'DITL' 9180";
    EXPECT_EQ(gKeyPanel, panel);
    EXPECT_EQ(gReturnItem, 2) << "the second push button from the last-loaded item: item 1";
    EXPECT_EQ(gCancelItem, 1);
    EXPECT_EQ(gOutlineItem, 2);
    EXPECT_EQ(gEditItems, 0);
    Handle items = GetResource(os("DITL"), 9180);
    ASSERT_TRUE(items);
    // A dialog item list begins with its item count less one.
    EXPECT_GE(items->u16(0) + 1, 3) << "resume, cancel and the list";

    Msg close;
    close.what = kMsgClose;
    ResumePanel(panel, close);
    EXPECT_FALSE(gKeyPanel);
    EXPECT_EQ(gReturnItem, 0);
}

} // namespace
