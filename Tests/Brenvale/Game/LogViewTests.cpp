// The trail-log panel on the game window, and the log's text copy and its export to a file.
#include "CoreFixture.h"
#include "FailAtEveryStep.h"
#include "KillAtEveryStep.h"

#include "Game/Brenvale.h"
#include "Game/Files.h"
#include "Game/Init.h"
#include "Game/Log.h"
#include "Game/Model.h"
#include "Game/Packets.h"
#include "Game/Utils.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using namespace core_test;

namespace {

// Lays out a news payload as year, month, day and then the record's own bytes. The year and month
// are fixed at 1848 and 5, so the tests vary only the day: news(9, kStorm) is a two-byte year, 5,
// 9 and the two record bytes, six in all.
Bytes news(Int day, const Bytes& record)
{
    ByteWriter w;
    w.u16(1848);
    w.u8(5);
    w.u8(day);
    w.raw(record);
    return w.bytes;
}

// Hands a news packet to the log's filter, as the packet bus does.
void hear(Int day, const Bytes& record)
{
    PacketHeader p;
    p.type = kPacketNews;
    p.data = news(day, record);
    // The length counts the header as well as the data, so a six-byte payload gives 6 +
    // kPacketHeaderLength. It has to be set after data, whose size it uses.
    p.length = static_cast<Int>(p.data.size()) + kPacketHeaderLength;
    NewsFilter(p);
}

// Kind 20 (food found) is seen only by the player of its slot; kinds below 20 by everyone.
const Bytes kStorm{0, 0};
// The second byte is the slot. The fixtures set gMySlot to 0, so a record for slot 3 is stored in
// the log but never shown.
const Bytes kFoodFoundByOther{20, 3};

// Runs the log as the open panel shows it. Tests feed records with hear(), let the item's timer
// take them in with drain(), and then read the log's globals, which SetUp starts afresh with
// ResetLog().
class LogViewTest : public CoreTest {
protected:
    // The log is reset before the panel opens, so the item starts on an empty log. If the view is
    // missing, the fatal assertion makes GoogleTest skip the test body, which would otherwise use
    // gLogView unchecked; TearDown still runs.
    void SetUp() override
    {
        CoreTest::SetUp();
        gState->mode = kModeJourney;
        gMySlot = 0;
        ResetLog();
        openWindow();
        OpenPanel(LogPanel);
        pump();
        ASSERT_TRUE(gLogView);
    }
    void TearDown() override
    {
        gState->mode = 0;
        CoreTest::TearDown();
    }

    // One drain of the log item's timer.
    void drain()
    {
        // The bound is inclusive, so kLogTimer + 1 steps pass and a timer of that period comes due
        // whatever its phase. The clock moves one step at a time, with the timers run after each,
        // instead of in one jump.
        for (Int i = 0; i <= kLogTimer; ++i) {
            advance(1);
            TimersRun();
        }
    }

    // Every line of the window is laid out in the cache.
    static void expectWindowCached()
    {
        for (Int n = gLogTop; n < std::min(gLogTop + LogVisibleLines(), gLogInfo.lines); ++n) {
            bool found = false;
            for (Int c = 0; c < LogCacheCount(); ++c) {
                const LogLine& e = gLogCache[static_cast<std::size_t>(c)];
                found = found || (n >= e.firstLine && n < e.firstLine + e.nLines);
            }
            EXPECT_TRUE(found) << "line " << n;
        }
    }

    static void scrollBy(Int part)
    {
        // The same part goes into both halves of the message value. LogScrollAction acts on such a
        // message and returns 1; with two different parts it returns 0, as the scrolling test
        // checks.
        Msg m{kMsgClick, part << 16 | part, 0, {}};
        EXPECT_EQ(LogScrollAction(gLogView, m), 1);
    }
};

} // namespace

TEST_F(LogViewTest, TheItemIsSetUpOnceWithOneTimer)
{
    // The root's own timer and the log item's.
    EXPECT_EQ(TimerCount(), 2);
    // SetUp has already opened the item, so this is a second open message to the same view. It
    // must add neither a timer nor a news filter; a second filter would have each record heard
    // twice.
    Msg again{kMsgOpen, 0, 0, {}};
    LogItem(gLogView, again);
    EXPECT_EQ(TimerCount(), 2);
    EXPECT_EQ(gFilters.size(), 1u);
}

// Each storm takes one line and the first record of a day brings a date line before it. Three
// storms make 1 + 3 = 4 lines, which fit the window, so there is nothing to scroll; twelve more
// make 16, which do not.
TEST_F(LogViewTest, TheViewFollowsTheEndAndTheScrollBarTracksIt)
{
    ASSERT_TRUE(gLogScroll);
    for (Int i = 0; i < 3; ++i) hear(9, kStorm);
    drain();
    EXPECT_EQ(gLogInfo.count, 4);  // the date line and three records
    EXPECT_EQ(gLogInfo.lines, 4);
    EXPECT_EQ(gLogMax, 0);
    EXPECT_EQ(gLogScroll->contrlMax, 0);

    for (Int i = 0; i < 12; ++i) hear(9, kStorm);
    drain();
    EXPECT_EQ(gLogInfo.lines, 16);
    // The highest top line is the one that puts the last line at the foot of the window. The
    // view's own top, the recorded maximum and the scroll bar's maximum and value must all agree
    // on it.
    const Int max = 16 - LogVisibleLines();
    EXPECT_EQ(gLogMax, max);
    EXPECT_EQ(gLogTop, max);
    EXPECT_EQ(gLogScroll->contrlMax, max);
    EXPECT_EQ(gLogScroll->contrlValue, max);
    expectWindowCached();
}

TEST_F(LogViewTest, TheWindowIsTheWholeLinesTheBoxHoldsSoTheNewestLineShows)
{
    for (Int i = 0; i < 20; ++i) hear(9, kStorm);
    drain();
    ASSERT_GT(LogLineHeight(), 0);
    // Margins of 3 at top and bottom; the rest holds whole lines, as many as fit.
    const Int box = gLogView->r.height() - 6;
    EXPECT_LE(LogVisibleLines() * LogLineHeight(), box);
    // When the count has reached kLogMostLines there may be room for a further line, so the check
    // that one more would not fit holds only below that cap.
    if (LogVisibleLines() < kLogMostLines) {
        EXPECT_GT((LogVisibleLines() + 1) * LogLineHeight(), box);
    }
    EXPECT_EQ(gLogTop + LogVisibleLines(), gLogInfo.lines);
}

TEST_F(LogViewTest, ScrollingMovesByLinesAndPagesWithinTheLog)
{
    // A log two lines short of two windows: a page, one line less than the window, reaches either end.
    const Int max = LogVisibleLines() - 2;
    for (Int i = 0; i < 2 * LogVisibleLines() - 3; ++i) hear(9, kStorm);
    drain();
    ASSERT_EQ(gLogMax, max);
    ASSERT_GE(max, 4);
    struct Case {
        Int part;
        Int top;
    };
    // The cases run in order, each from where the last one stopped, and the first starts at the
    // end of the log. The second and fifth push against an end and must stay there; the fourth
    // pages down from 1 and is held at max instead of running past it.
    const Case cases[] = {{inPageUp, 0}, {inUpButton, 0}, {inDownButton, 1}, {inPageDown, max}, {inDownButton, max},
                          {inUpButton, max - 1}, {inPageUp, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        scrollBy(c.part);
        EXPECT_EQ(gLogTop, c.top);
        EXPECT_EQ(gLogScroll->contrlValue, c.top);
        expectWindowCached();
    }
    // The halves name two different parts, so nothing is to scroll and the action returns 0.
    Msg other{kMsgClick, inUpButton << 16 | inDownButton, 0, {}};
    EXPECT_EQ(LogScrollAction(gLogView, other), 0);

    // A drag of the thumb leaves the value where the window is to go.
    gLogScroll->contrlValue = 4;
    // This goes to the panel itself and not to LogScrollAction. The panel must take the new top
    // line from the control's value, set just before.
    Msg thumb{kMsgClick, inThumb << 16 | 2, 0, {}};
    EXPECT_EQ(LogPanel(FindPanel(LogPanel), thumb), 1);
    EXPECT_EQ(gLogTop, 4);
    expectWindowCached();
}

TEST_F(LogViewTest, AReaderScrolledUpIsPulledToTheEndOnlyAfterAPause)
{
    for (Int i = 0; i < 20; ++i) hear(9, kStorm);
    drain();
    scrollBy(inPageUp);
    const Int top = gLogTop;
    ASSERT_LT(top, gLogMax);

    // The drain lets only kLogTimer + 1 steps pass after the scroll, less than the follow delay,
    // so the new record must leave the reader's place alone.
    hear(9, kStorm);
    drain();
    EXPECT_EQ(gLogTop, top);
    expectWindowCached();

    // Once the delay has passed since the scroll, the next record takes the view back to the end.
    advance(kLogFollowDelay);
    hear(9, kStorm);
    drain();
    EXPECT_EQ(gLogTop, gLogMax);
    EXPECT_EQ(gLogMax, gLogInfo.lines - LogVisibleLines());
    expectWindowCached();
}

TEST_F(LogViewTest, ADayWithOnlyHiddenNewsShowsItsDateOnlyBeforeALaterVisibleRecord)
{
    hear(9, kFoodFoundByOther);
    drain();
    // The two records are the date and the hidden find. Both are counted, but neither takes a line
    // while the day has nothing visible to show.
    EXPECT_EQ(gLogInfo.count, 2);
    EXPECT_EQ(gLogInfo.lines, 0);

    hear(9, kStorm);
    drain();
    EXPECT_EQ(gLogInfo.lines, 2);
    ASSERT_EQ(LogCacheCount(), 2);
    EXPECT_EQ(gLogCache[0].msg.u8(0), kNewsDate);
    EXPECT_EQ(gLogCache[0].firstLine, 0);
    EXPECT_EQ(gLogCache[1].index, 2);
    EXPECT_EQ(gLogCache[1].firstLine, 1);
}

TEST_F(LogViewTest, ReopeningOnAFilledLogRebuildsItsIndexAndShowsTheEnd)
{
    for (Int i = 0; i < 17; ++i) hear(9, kStorm);
    drain();
    // Copies are taken before the panel closes, because closing resets the log. They serve both to
    // put the records back and to compare the rebuilt index with.
    const LogInfo laidOut = gLogInfo;
    const auto offsets = gBlockOffsets;
    const auto blockLines = gBlockLines;
    const Bytes buffer = gLogBuffer->bytes;
    ClosePanel(LogPanel);
    pump();
    EXPECT_FALSE(gLogView);
    EXPECT_EQ(gLogInfo.count, 0);  // closing empties the log

    // As a loaded game leaves it: the records, their end and count, nothing laid out.
    gLogBuffer->bytes = buffer;
    // The end is carried over as a distance from the base, so it stays right even if the base
    // differs after the reset.
    gLogInfo.end = gLogInfo.base + (laidOut.end - laidOut.base);
    gLogInfo.count = laidOut.count;
    // The block tables are wiped so that matching values below can only come from the rebuild and
    // not from what the first layout left behind.
    gBlockOffsets.fill(0);
    gBlockLines.fill(0);
    OpenPanel(LogPanel);
    pump();
    ASSERT_TRUE(gLogView);
    EXPECT_EQ(gLogInfo.count, 18);
    EXPECT_EQ(gLogInfo.blocks, laidOut.blocks);
    EXPECT_EQ(gLogInfo.lines, laidOut.lines);
    for (Int k = 0; k < laidOut.blocks; ++k) {
        EXPECT_EQ(gBlockOffsets[static_cast<std::size_t>(k)], offsets[static_cast<std::size_t>(k)]);
        EXPECT_EQ(gBlockLines[static_cast<std::size_t>(k)], blockLines[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(gLogMax, laidOut.lines - LogVisibleLines());
    EXPECT_EQ(gLogTop, gLogMax);
    expectWindowCached();
}

// A game saved with its log opens to the same log, laid out again, and takes news on; a copy of it damaged
// in the log's bookkeeping (a trim of 0xFFFF bytes still to be laid out) is refused, and the log on screen
// runs on.
TEST_F(LogViewTest, ASavedLogOpensLaidOutAndTakesNewsOnWhileADamagedOneIsRefused)
{
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(testFolder());
    // The damaged file's message is answered as in a scripted run: by the queued Return.
    setenv("BV_SCRIPT", "/dev/null", 1);
    GameState& state = *gState;
    // The date and slots give the saved game a state to go with its log. The date is the 10th, the
    // day of the last record heard before the save.
    state.year = 1848;
    state.month = 5;
    state.day = 10;
    state.slots = state.wagons = 1;
    state.order[0] = 0;
    // Ten storms on the 9th with their date line make 11 records; the storm on the 10th adds its
    // own date line and itself, which gives 13.
    for (Int i = 0; i < 10; ++i) hear(9, kStorm);
    hear(10, kStorm);
    drain();
    const LogInfo laidOut = gLogInfo;
    ASSERT_EQ(laidOut.count, 13);
    HostFiles::shared().queueScriptedFile("Trail");
    ASSERT_TRUE(SaveGame());
    const std::filesystem::path folder = HostFiles::shared().dataFolder();
    {
        std::ifstream in(folder / "Trail", std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only two bytes in the saved log information change, so the rest of the file is still a
        // good save and the refusal must come from this field.
        file[kSaveLogInfoOffset + 10] = file[kSaveLogInfoOffset + 11] = 0xFF;
        std::ofstream out(folder / "Damaged", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // A stream writes the bytes alone, so the copy is given a saved game's type and creator
    // separately.
    ASSERT_TRUE(HostFiles::setFinderInfo(folder / "Damaged", FInfo{kSavedGameType, kGameCreator}));

    HostFiles::shared().queueScriptedFile("Damaged");
    // The Return is queued before the load, which has to find it waiting when the message comes
    // up. An empty key queue afterwards shows that a message took it.
    pressReturn();
    EXPECT_FALSE(LoadGameFile());
    EXPECT_FALSE(keysLeft()) << "the damaged file's message was shown";
    hear(10, kStorm);
    drain();
    // The 10th already has its date line, so this storm adds a single record. The storm on the
    // 11th, further down, opens a new day and adds two.
    EXPECT_EQ(gLogInfo.count, laidOut.count + 1);
    EXPECT_EQ(gLogTop, gLogMax);

    // Leaving the travel screen empties the log; opening the game and the screen again brings it back.
    ClosePanel(LogPanel);
    pump();
    HostFiles::shared().queueScriptedFile("Trail");
    ASSERT_TRUE(LoadGameFile());
    OpenPanel(LogPanel);
    pump();
    EXPECT_EQ(gLogInfo.count, laidOut.count);
    EXPECT_EQ(gLogInfo.lines, laidOut.lines);
    hear(11, kStorm);
    drain();
    EXPECT_EQ(gLogInfo.count, laidOut.count + 2) << "the new day's date line and its storm";
    EXPECT_EQ(gLogInfo.lines, laidOut.lines + 2);
    EXPECT_EQ(gLogTop, gLogMax);
    expectWindowCached();

    unsetenv("BV_SCRIPT");
    HostFiles::shared().reset();
}

// No line is drawn in the item's bottom margin, where no scroll moves or erases it.
TEST_F(LogViewTest, TheLinesStayInsideTheTextAreaWhileTheLogScrolls)
{
    const Rect r = gLogView->r;
    // Looks through the bottom three rows of the item, its margin, and stops at the first black
    // pixel.
    auto inkInBottomMargin = [&r] {
        for (Int v = r.bottom - 3; v < r.bottom; ++v)
            for (Int h = r.left; h < r.right; ++h)
                if (gWindow->port->portBits.get(h, v)) return true;
        return false;
    };
    // Nine storms and a date line must overflow the window, or the records that follow would not
    // scroll it; the assertion on gLogMax makes sure of that.
    for (Int i = 0; i < 9; ++i) hear(9, kStorm);
    drain();
    pump();
    ASSERT_GT(gLogMax, 0);
    EXPECT_FALSE(inkInBottomMargin());
    // Following the end line by line shows what a full redraw shows.
    for (Int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        hear(9, kStorm);
        drain();
        pump();
        EXPECT_FALSE(inkInBottomMargin());
        // The pixels are taken after the scroll and before the redraw at the same top line. A line
        // that scrolling left misplaced or half erased would show as a difference between the two.
        const auto scrolled = pixelRows(*gWindow->port, r);
        ScrollLog(gLogView, -1, gLogTop);
        EXPECT_EQ(pixelRows(*gWindow->port, r), scrolled);
    }
}

// MARK: - Text and export

namespace {

// Works on the text copy in gLogTE and its export with no log panel open. Records are put into the
// log with FlushNews() instead of by the item's timer, and every export goes to the test's own
// folder.
class LogTextTest : public CoreTest {
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        CoreTest::SetUp();
        HostFiles::shared().reset();
        folder = testFolder();
        HostFiles::shared().setDataFolder(folder);
        setenv("BV_SCRIPT", "/dev/null", 1);
        openWindow();
        ByteWriter months;
        // A string list resource is a count followed by Pascal strings. May has to be the fifth,
        // because the news records carry month 5.
        months.u16(5);
        for (const char* m : {"January", "February", "March", "April", "May"}) months.raw(pstr(m));
        openTestResources({{"STR#", 3014, months.bytes}});
        gState->mode = kModeJourney;
        gMySlot = 0;
        ResetLog();
        ClearLogText();
        ASSERT_TRUE(gLogTE);
    }
    void TearDown() override
    {
        gState->mode = 0;
        gPlaying = 0;
        unsetenv("BV_SCRIPT");
        HostFiles::shared().reset();
        CoreTest::TearDown();
    }

    // Three days of news of which the middle one is hidden from this player. The log holds six
    // records, a date and an event for each day, but only four of them become lines of text.
    static void fixtureLog()
    {
        hear(9, kStorm);
        hear(10, kFoodFoundByOther);
        hear(11, Bytes{1, 0});
        FlushNews();
    }

    static std::string text(const TEHandle& te)
    {
        // Takes only teLength() bytes from the text handle, so anything the handle may hold beyond
        // the text is not compared.
        const Bytes& b = te->hText->bytes;
        return std::string(b.begin(), b.begin() + te->teLength());
    }


    // Returns an empty string for a missing file as well as for an empty one. Where the difference
    // matters, a test has to check the folder's listing too.
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// In Mac Roman 0xA5 is the bullet, and each line ends in a carriage return. May 10 is absent, date
// line and all, because its only record is hidden.
const std::string kFixtureText = "\xA5 May 9, 1848 \xA5\rA gale on the heights holds up the train.\r"
                                 "\xA5 May 11, 1848 \xA5\rA thunderstorm breaks over the train.\r";
// The same text as the exported file holds it: UTF-8, a line feed after each line.
const std::string kFixtureExport = "\xE2\x80\xA2 May 9, 1848 \xE2\x80\xA2\nA gale on the heights holds up the train.\n"
                                   "\xE2\x80\xA2 May 11, 1848 \xE2\x80\xA2\nA thunderstorm breaks over the train.\n";

} // namespace

TEST_F(LogTextTest, TheTextHoldsEveryVisibleRecordOnItsOwnLine)
{
    fixtureLog();
    LogUpdate(gLogTE);
    EXPECT_EQ(text(gLogTE), kFixtureText);
}

TEST_F(LogTextTest, AppendingToAFullTextFirstDropsItsFirstLine)
{
    std::string first = "first line\r";
    // The first line is 11 bytes, so the filler of kLogTextLimit - 10 brings the text to one byte
    // over the limit. The filler has no line end, so dropping the first line leaves it whole for
    // the append.
    std::string filler(kLogTextLimit + 1 - first.size(), 'x');
    TESetText(Bytes(first.begin(), first.end()), static_cast<Int>(first.size()), gLogTE);
    // TextEdit holds a selection within the text, so 32767 puts the insertion point at the end and
    // the filler goes in after the first line.
    TESetSelect(32767, 32767, gLogTE);
    TEInsert(Bytes(filler.begin(), filler.end()), static_cast<Int>(filler.size()), gLogTE);
    ASSERT_EQ(gLogTE->teLength(), kLogTextLimit + 1);
    LogAppendString(gLogTE, pstr("end"), true);
    EXPECT_EQ(text(gLogTE), filler + "end\r");
}

TEST_F(LogTextTest, TheWholeLogAddedAtOnceDropsTheSameLinesAsAppendsOneByOne)
{
    // Over the limit, each line added first drops the oldest line, whether it comes alone or with the log.
    std::string start;
    // Filling stops within 40 bytes of the limit. The fixture's lines come to over a hundred
    // bytes, so they must push the text across the limit partway through and force old lines out.
    for (Int i = 0; start.size() <= static_cast<std::size_t>(kLogTextLimit) - 40; ++i) start += "line " + std::to_string(i) + " of the old text\r";
    fixtureLog();
    // The second text stands in for line-by-line appends. Its view rectangle lies above the
    // window's origin, so it does not draw over anything.
    const TEHandle oneByOne = TENew(Rect{0, 0, 100, 100}, Rect{-100, 0, -1, 100});
    // A negative crOnly turns off word wrap, so a line ends only at a carriage return and dropping
    // the first line takes a whole line of the log.
    oneByOne->crOnly = -1;
    for (const TEHandle& te : {gLogTE, oneByOne}) TESetText(Bytes(start.begin(), start.end()), static_cast<Int>(start.size()), te);
    LogUpdate(gLogTE);
    for (const char* line : {"\xA5 May 9, 1848 \xA5", "A gale on the heights holds up the train.", "\xA5 May 11, 1848 \xA5",
                                    "A thunderstorm breaks over the train."}) {
        Bytes text(line, line + std::strlen(line));
        // The length goes in front to make a Pascal string. The size is read before the insertion,
        // so the count does not include itself.
        text.insert(text.begin(), static_cast<std::uint8_t>(text.size()));
        LogAppendString(oneByOne, text, true);
    }
    EXPECT_EQ(text(gLogTE), text(oneByOne));
    EXPECT_EQ(text(gLogTE).substr(text(gLogTE).size() - kFixtureText.size()), kFixtureText);
    EXPECT_NE(text(gLogTE).substr(0, 6), "line 0") << "the oldest lines went";
}

TEST_F(LogTextTest, ExportDuringAJourneyWritesTheLogAsATextFileAndEmptiesTheCopy)
{
    // No LogUpdate() comes before the export here. During a journey ExportLog() has to bring the
    // text up to date itself, or the file would lack the fixture's lines.
    gPlaying = 2;
    fixtureLog();
    HostFiles::shared().queueScriptedFile("Trail Log");
    ExportLog();
    EXPECT_EQ(readFile("Trail Log"), kFixtureExport);
    const FInfo info = HostFiles::finderInfo(folder / "Trail Log");
    EXPECT_EQ(info.fdType, 0x54455854);
    EXPECT_EQ(info.fdCreator, 0x74747874);
    EXPECT_EQ(gLogTE->teLength(), 0);
    EXPECT_EQ(gLogInfo.count, 6);  // the log itself is untouched
    // A value of -1 means that no export file is left open; the failing exports check the same.
    EXPECT_EQ(gLogRef, -1);

    // Again to the same name, outside a journey: the copy as it stands (now empty) replaces the file.
    gPlaying = 0;
    HostFiles::shared().queueScriptedFile("Trail Log");
    ExportLog();
    EXPECT_EQ(readFile("Trail Log"), "");
    // An empty read could also mean a missing file. The count shows that the file exists and that
    // nothing else was left beside it.
    EXPECT_EQ(HostFiles::listing(folder).size(), 1u);
}

TEST_F(LogTextTest, AFailedWriteIsReportedAndLeavesTheEarlierFile)
{
    ASSERT_TRUE(diskErrorKnown(ioErr)) << "the disk-error texts are missing from the resource files";
    std::ofstream(folder / "Trail Log") << "earlier";
    // Outside a journey the text copy is written as it stands.
    for (Int i = 0; i < 100; ++i) LogAppendString(gLogTE, pstr(std::string(80, 'a')), true);
    ASSERT_GT(gLogTE->teLength(), 4096);
    // The host refuses files beyond 4 KB: the write fails half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again right after the export.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    HostFiles::shared().queueScriptedFile("Trail Log");
    pressReturn();
    ExportLog();
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(keysLeft()) << "the error was shown";
    EXPECT_EQ(readFile("Trail Log"), "earlier");
    EXPECT_EQ(HostFiles::listing(folder).size(), 1u) << "the half-written file is gone";
    EXPECT_EQ(gLogRef, -1);
}

TEST_F(LogTextTest, AnExportKilledAtAnyStepLeavesTheEarlierOrTheNewFileWhole)
{
    fixtureLog();
    LogUpdate(gLogTE);
    std::ofstream(folder / "Trail Log") << "earlier";
    // The earlier file carries an export's type and creator, so it may be replaced; a file without
    // them is judged by its contents, and this one would not pass.
    HostFiles::setFinderInfo(folder / "Trail Log", FInfo{0x54455854, 0x74747874});
    const int steps = killAtEveryStep(
        [] {
            HostFiles::shared().queueScriptedFile("Trail Log");
            ExportLog();
        },
        [&](int, bool finished) {
            // Recovery runs before the folder is judged, so what counts is the state after it: the
            // old contents or the new, never a part of either.
            RecoverSavedFiles();
            const std::string file = readFile("Trail Log");
            EXPECT_TRUE(file == "earlier" || file == kFixtureExport) << file;
            EXPECT_EQ(HostFiles::finderInfo(folder / "Trail Log").fdType, 0x54455854);
            // A killed run may leave other files in the folder. Only the run that got to its end
            // must leave the export alone there.
            if (finished) {
                EXPECT_EQ(HostFiles::listing(folder).size(), 1u);
            }
            for (const auto& name : HostFiles::listing(folder)) std::filesystem::remove(folder / name);
            std::ofstream(folder / "Trail Log") << "earlier";
            HostFiles::setFinderInfo(folder / "Trail Log", FInfo{0x54455854, 0x74747874});
        });
    // Guards against a pass in which the export was hardly interrupted at all.
    EXPECT_GT(steps, 3);
}

TEST_F(LogTextTest, AnExportTakesNoFileItDidNotWrite)
{
    GetIndString(gConfigName, 3000, 5);
    const FInfo exported{0x54455854, 0x74747874};
    struct Case {
        const char* name;
        OSType type;
        OSType creator;
        Int message;
    };
    // The message is the item of string list 3030 that the refusal shows: 6 for names the game
    // keeps for itself, 7 for an existing file that is no export, 4 for a name over 63 letters,
    // and 5 for a name whose letters Mac Roman lacks.
    const Case cases[] = {
        {"Brenvale Configuration", os("BRCF"), os("BRNV"), 6},
        {".~Marsh Family.saving", os("BRDC"), os("BRNV"), 6},
        {"Marsh Family", os("BRDC"), os("BRNV"), 7},
        {"notes.txt", 0, 0, 7},              // read as text by its name, but not the game's
        {"Letter", os("TEXT"), os("ABCD"), 7},
        {"A trail log whose name runs on well past the sixty-three letters a name holds.txt", 0, 0, 4},
        {"Trail log export of sixty-four letters, one more than it may.txt", 0, 0, 4},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", 0, 0, 5},
    };
    fixtureLog();
    LogUpdate(gLogTE);
    for (const Case& c : cases) {
        // These names are refused for themselves, so no file is needed. The others are refused
        // with a file in place, whose contents must survive.
        if (c.message == 4 || c.message == 5) continue;
        std::ofstream(folder / c.name) << "keep";
        if (c.type) HostFiles::setFinderInfo(folder / c.name, FInfo{c.type, c.creator});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal's alert, then the question again: the player chooses another name.
        HostFiles::shared().queueScriptedFile(c.name);
        pressReturn();
        HostFiles::shared().queueScriptedFile("Trail Log.txt");
        ExportLog();
        EXPECT_FALSE(keysLeft()) << "the refusal was shown";
        EXPECT_EQ(paramStrings[0], IndString(3030, c.message));
        if (c.message == 6 || c.message == 7) {
            EXPECT_EQ(readFile(c.name), "keep");
        }
        EXPECT_EQ(readFile("Trail Log.txt"), kFixtureExport);
        EXPECT_EQ(HostFiles::finderInfo(folder / "Trail Log.txt"), exported) << "an earlier export is replaced";
    }
    // Sixty-three letters are as many as a name may hold.
    const std::string longest = "Trail log exports of sixty-three letters, as many as it may.txt";
    HostFiles::shared().queueScriptedFile(longest);
    ExportLog();
    EXPECT_EQ(readFile(longest), kFixtureExport);
    // A lone zero byte is an empty Pascal string; it clears the name that was loaded at the start,
    // so that later tests do not see it.
    gConfigName = Bytes{0};
}

TEST_F(LogTextTest, AnExportCopiedWithoutItsTypeIsKnownByItsContents)
{
    const FInfo exported{0x54455854, 0x74747874};
    fixtureLog();
    LogUpdate(gLogTE);
    struct Case {
        const char* what;
        std::string contents;
        bool replaced;
    };
    // The refused texts each break one trait of an export: it opens with a date line, ends its
    // lines with a line feed alone, holds only characters Mac Roman has, and ends with a line end.
    // An empty file is accepted because an empty log exports as one.
    const Case cases[] = {
        {"a copied export", kFixtureExport, true},
        {"an empty log's export", "", true},
        {"a letter", "Dear Hester,\nthe wagons are ready.\n", false},
        {"a date line with other line ends", "\xE2\x80\xA2 May 9, 1848 \xE2\x80\xA2\r\nWe left.\r\n", false},
        {"a date line in a text the log never holds", "\xE2\x80\xA2 May 9, 1848 \xE2\x80\xA2\n\xE6\x97\xA5\n", false},
        {"no line end at the end", "\xE2\x80\xA2 May 9, 1848 \xE2\x80\xA2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
        // As cp -r leaves it: the bytes, no Finder information.
        std::ofstream(folder / "Trail Log.txt", std::ios::binary) << c.contents;
        HostFiles::shared().queueScriptedFile("Trail Log.txt");
        // A refusal needs two more answers, Return for the alert and another name. An accepted
        // file must use neither.
        if (!c.replaced) {
            pressReturn();
            HostFiles::shared().queueScriptedFile("Another Log.txt");
        }
        ExportLog();
        if (c.replaced) {
            EXPECT_EQ(readFile("Trail Log.txt"), kFixtureExport);
            EXPECT_EQ(HostFiles::finderInfo(folder / "Trail Log.txt"), exported);
        } else {
            EXPECT_FALSE(keysLeft()) << "the refusal was shown";
            EXPECT_EQ(paramStrings[0], IndString(3030, 7));
            EXPECT_EQ(readFile("Trail Log.txt"), c.contents) << "anything else of that name is kept";
            EXPECT_EQ(readFile("Another Log.txt"), kFixtureExport);
        }
    }
}

TEST_F(LogTextTest, GivingUpAnExportOnAFullDiskKeepsTheEarlierFile)
{
    fixtureLog();
    LogUpdate(gLogTE);
    std::ofstream(folder / "Trail Log.txt") << "earlier";
    HostFiles::setFinderInfo(folder / "Trail Log.txt", FInfo{0x54455854, 0x74747874});
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Command-period");
        // Writes are cut short for as long as the queued key is unread, so the disk seems full
        // until the question takes the key. Writes after that go through, so a code path that
        // carried on despite the key would replace the earlier file and be caught.
        HostFileOps::setStepHook([](std::string_view call) {
            return call == "write" && keysLeft() ? HostFileOps::StepFault::cutShort : HostFileOps::StepFault::none;
        });
        // The two passes queue the two ways to cancel: Escape, with key code 0x35, and the period,
        // 0x2F, with the Command key held.
        Input::shared().key(escape ? 27 : '.', escape ? 0x35 : 0x2F, escape ? 0 : cmdKey, true, false);
        HostFiles::shared().queueScriptedFile("Trail Log.txt");
        ExportLog();
        HostFileOps::setStepHook(nullptr);
        Input::shared().reset();
        EXPECT_EQ(paramStrings[0], IndString(3000, 17)) << "the full disk was asked about";
        EXPECT_EQ(readFile("Trail Log.txt"), "earlier");
        EXPECT_EQ(HostFiles::listing(folder).size(), 1u) << "no side file is left";
        EXPECT_EQ(gLogRef, -1);
    }
}

TEST_F(LogTextTest, TheExportQuestionProposesATextNameAndListsExportsOnly)
{
    // The variable is cleared for this test so that the request reaches the panels set below, and
    // is put back once the export returns.
    unsetenv("BV_HEADLESS");
    std::ofstream(folder / "Trail Log.txt") << "x";
    HostFiles::setFinderInfo(folder / "Trail Log.txt", FInfo{0x54455854, 0x74747874});
    std::ofstream(folder / "Marsh Family") << "x";
    HostFiles::setFinderInfo(folder / "Marsh Family", FInfo{os("BRDC"), os("BRNV")});
    StandardFile::SaveRequest asked;
    StandardFile::setPanels(StandardFile::Panels{
        nullptr, [&](const StandardFile::SaveRequest& r, std::function<void(std::optional<HostPath>)> done) {
            // The request is copied because it is examined after ExportLog() has returned. The
            // empty answer stands for a cancelled panel, so no file is written.
            asked = r;
            done(std::nullopt);
        }});
    ExportLog();
    StandardFile::setPanels({});
    setenv("BV_HEADLESS", "1", 1);
    EXPECT_EQ(asked.defaultName, "Trail Log.txt");
    // Calling an empty std::function throws, so the filter's presence is asserted before it is
    // used.
    ASSERT_TRUE(asked.listed);
    EXPECT_TRUE(asked.listed(folder / "Trail Log.txt"));
    EXPECT_FALSE(asked.listed(folder / "Marsh Family"));
    EXPECT_TRUE(asked.listed(folder)) << "folders stay open";
}

TEST_F(LogTextTest, AnExportFailedAtAnyStepKeepsTheEarlierOrTheNewFileAndSaysSo)
{
    fixtureLog();
    LogUpdate(gLogTE);
    for (bool earlier : {false, true}) {
        for (bool refused : {false, true}) {
            SCOPED_TRACE(std::string(earlier ? "over an earlier export" : "the first export") + (refused ? ", without attributes" : ""));
            // With attributes refused, the type and creator must still read back correctly from
            // whatever file is present. The setting outlives a single export, so it is turned off
            // again at the end.
            HostFiles::setAttributesRefused(refused);
            // Puts the folder back to its starting state before the first step and after each one.
            // The second loop deletes whatever the listing did not name, so a leftover from one
            // failure cannot affect the next.
            auto place = [&] {
                for (const auto& name : HostFiles::listing(folder)) std::filesystem::remove(folder / name);
                for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
                if (!earlier) return;
                std::ofstream(folder / "Trail Log.txt") << "earlier";
                HostFiles::setFinderInfo(folder / "Trail Log.txt", FInfo{0x54455854, 0x74747874});
            };
            place();
            const int steps = failAtEveryStep(
                [] {
                    unsetenv("BV_SCRIPT");
                    HostFiles::shared().queueScriptedFile("Trail Log.txt");
                    ExportLog();
                },
                [&](const StepFailure& f) {
                    RecoverSavedFiles();
                    const bool present = std::filesystem::exists(folder / "Trail Log.txt");
                    // The file may be absent only when there was no earlier export to lose.
                    EXPECT_TRUE(present || !earlier) << "the earlier export is never lost";
                    const std::string file = present ? readFile("Trail Log.txt") : "";
                    if (present) {
                        EXPECT_TRUE(file == "earlier" || file == kFixtureExport) << file;
                        EXPECT_EQ(HostFiles::finderInfo(folder / "Trail Log.txt"), (FInfo{0x54455854, 0x74747874}));
                    }
                    // A step can fail after the new file is already in place, so silence is
                    // accepted only with the complete new text. With the old file, or none, the
                    // player must have been told.
                    if (file != kFixtureExport) {
                        EXPECT_NE(f.said.find("The Brenvale: "), std::string::npos) << "the failure was not told";
                    }
                    place();
                });
            EXPECT_GT(steps, 3);
            place();
        }
    }
    HostFiles::setAttributesRefused(false);
}

TEST_F(LogTextTest, ExportingOverAFolderRefusesAndKeepsIt)
{
    ASSERT_TRUE(diskErrorKnown(dupFNErr)) << "the disk-error texts are missing from the resource files";
    std::filesystem::create_directories(folder / "Trail Log");
    // The file inside shows that the folder was kept with its contents and not replaced by an
    // empty one of the same name.
    std::ofstream(folder / "Trail Log" / "Keep") << "x";
    fixtureLog();
    HostFiles::shared().queueScriptedFile("Trail Log");
    // Answers the error message, so the export can return; the key being gone afterwards shows
    // that the message appeared.
    pressReturn();
    ExportLog();
    EXPECT_FALSE(keysLeft());
    EXPECT_TRUE(std::filesystem::exists(folder / "Trail Log" / "Keep"));
    EXPECT_EQ(HostFiles::listing(folder).size(), 1u);
}
