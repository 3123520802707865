/*
 * Checks the script runner from text to effect: splitting into lines, parsing a line, reading
 * numbers and points, then running commands and looking at what they leave behind. Harness::run
 * sends a script through ScriptHost::lines and ScriptHost::run with hooks that record sleeps, file
 * names, quits and messages, so a script's pauses take no real time. Mouse, key and menu commands
 * act on the process-wide Input and MenuBar, which outlive a Harness; the key and menu tests reset
 * them first. The last tests cover atomic file writing, PNG coding and the live file hook.
 */
#include "Events.h"
#include "Files.h"
#include "Host/Shell.h"
#include "Menus.h"
#include "Misc.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Command = ScriptHost::Command;

// Runs scripts with recorded sleeps and a stand-in screen, file queue and exit.
struct Harness {
    std::vector<double> sleeps;
    std::vector<std::string> files;
    int quits = 0;
    std::optional<Bytes> png;
    std::ostringstream out, err;
    // The process id keeps parallel runs apart. Within one process each Harness has the same path,
    // so two must not be alive at once: the first one destroyed would remove the other's files.
    std::string folder = std::filesystem::temp_directory_path().string() + "/bvscript-" + std::to_string(::getpid());

    Harness() { std::filesystem::create_directories(folder); }
    ~Harness() { std::filesystem::remove_all(folder); }

    // The hooks capture this and point at out and err, so the Harness must outlive whatever runs
    // with them. png is read when a shot is taken, which lets a test set it between two runs.
    ScriptHost::Hooks hooks()
    {
        ScriptHost::Hooks h;
        h.sleep = [this](double s) { sleeps.push_back(s); };
        h.quit = [this] { ++quits; };
        h.screenPNG = [this] { return png; };
        h.pictureSize = [] { return std::pair<Int, Int>{0, 0}; };
        // Top, left, bottom, right: a script's points gain 20 vertically and nothing horizontally.
        h.viewport = [] { return Rect{20, 0, 342, 512}; };
        h.queueFile = [this](const std::string& name) { files.push_back(name); };
        h.out = &out;
        h.err = &err;
        return h;
    }
    void run(const std::string& script)
    {
        auto lines = ScriptHost::lines(script);
        // A failed ASSERT returns from run alone; the calling test goes on to its own checks.
        ASSERT_TRUE(lines);
        ScriptHost::run(*lines, folder, hooks());
    }
    // Copies the queue under Input's lock and leaves the events in place, so a second call sees
    // them again. A caller that already holds the lock must not call this, since std::mutex is not
    // recursive.
    std::vector<EventRecord> events()
    {
        Input& in = Input::shared();
        std::lock_guard<std::mutex> held(in.lock);
        return {in.queue.begin(), in.queue.end()};
    }
    std::string read(const std::string& name)
    {
        // A file that can't be opened reads as an empty string too.
        std::ifstream f(folder + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST(ScriptHost, ParsesCommandsWordsAndTheRestOfTheLine)
{
    struct Case {
        const char* line;
        bool skipped;
        Command command;
        std::vector<std::string> words;
        std::string rest;
    };
    // The rest is the trimmed line without its first five characters, whatever the command. That
    // fits a four-letter word and one space: "file My Game " gives "My Game", while "click 10 5"
    // keeps the space before 10 and "menudump out.txt" gives "ump out.txt". Words split at spaces
    // and not at tabs, so "click\t10" stays one unknown word, and case matters.
    const Case cases[] = {
        {"", true, Command::unknown, {}, ""},
        {"  \t ", true, Command::unknown, {}, ""},
        {"# a comment", true, Command::unknown, {}, ""},
        {"   # indented comment", true, Command::unknown, {}, ""},
        {"click 10 5", false, Command::click, {"click", "10", "5"}, " 10 5"},
        {"\t click   10  5 \t", false, Command::click, {"click", "10", "5"}, "   10  5"},
        {"type  Hi there", false, Command::type, {"type", "Hi", "there"}, " Hi there"},
        {"type", false, Command::type, {"type"}, ""},
        {"file My Game ", false, Command::file, {"file", "My", "Game"}, "My Game"},
        {"click\t10 5", false, Command::unknown, {"click\t10", "5"}, "\t10 5"},
        {"Quit", false, Command::unknown, {"Quit"}, ""},
        {"clik 1 2", false, Command::unknown, {"clik", "1", "2"}, "1 2"},
        {"menudump out.txt", false, Command::menudump, {"menudump", "out.txt"}, "ump out.txt"},
        {"wait 0.25", false, Command::wait, {"wait", "0.25"}, "0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = ScriptHost::parse(c.line);
        ASSERT_EQ(!parsed, c.skipped);
        if (!parsed) continue;
        EXPECT_EQ(parsed->command, c.command);
        EXPECT_EQ(parsed->words, c.words);
        EXPECT_EQ(parsed->rest, c.rest);
    }
}

TEST(ScriptHost, NumbersAcceptOnlyPlainDecimals)
{
    struct Case {
        const char* word;
        Int integer;
        std::optional<double> decimal;
    };
    // A number is an optional single sign, digits, and at most one point with digits on both
    // sides. The integer reader answers 0 for whatever it can't take, fractions and overflow
    // included, so 0 may mean "0" or a refusal; the decimal reader tells these apart with nullopt.
    // Twenty nines overflow the integer but are still a valid decimal.
    const Case cases[] = {
        {"0", 0, 0.0},
        {"42", 42, 42.0},
        {"+7", 7, 7.0},
        {"-12", -12, -12.0},
        {"0.25", 0, 0.25},
        {"-1.5", 0, -1.5},
        {"", 0, std::nullopt},
        {"+", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {"+-3", 0, std::nullopt},
        {"1.", 0, std::nullopt},
        {".5", 0, std::nullopt},
        {"1e3", 0, std::nullopt},
        {"0x10", 0, std::nullopt},
        {"12abc", 0, std::nullopt},
        {"nan", 0, std::nullopt},
        {"inf", 0, std::nullopt},
        {"1.2.3", 0, std::nullopt},
        {"99999999999999999999", 0, 99999999999999999999.0},
        {"9223372036854775807", 9223372036854775807, 9223372036854775807.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ScriptHost::integer(c.word), c.integer);
        EXPECT_EQ(ScriptHost::decimal(c.word), c.decimal);
    }
}

TEST(ScriptHost, WaitDefaultsToOneSecondAndIsClamped)
{
    struct Case {
        const char* line;
        double seconds;
    };
    // A word that isn't a plain decimal falls back to one second, while a valid one is clamped. So
    // "1e9" waits 1 because exponents are refused, 99999999 is cut to kMaxWaitSeconds, and -1
    // becomes 0.
    const Case cases[] = {
        {"wait", 1}, {"wait 0.25", 0.25}, {"wait soon", 1}, {"wait -1", 0}, {"wait 0", 0},
        {"wait 2 extra", 2}, {"wait 99999999", ScriptHost::kMaxWaitSeconds}, {"wait 1e9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_DOUBLE_EQ(ScriptHost::waitSeconds(*ScriptHost::parse(c.line)), c.seconds);
    }
    Harness h;
    h.run("wait -1\nwait\nwait 0.25\n");
    // A wait that comes to 0 never reaches the sleep hook: three commands leave two sleeps.
    EXPECT_EQ(h.sleeps, (std::vector<double>{1, 0.25}));
}

TEST(ScriptHost, PointsAreRelativeToTheViewport)
{
    struct Case {
        std::vector<std::string> words;
        Rect viewport;
        std::pair<Int, Int> hv;
    };
    // The pair is horizontal first, while Rect starts with its top. For the words "x" and "-3" in
    // a viewport at top 40, left 8, the bad word counts as 0, giving 8 + 0 and 40 - 3 = 37. Each
    // argument is clamped to a million either way before the viewport's corner is added, hence 20
    // - 1'000'000. The result is not confined to the viewport.
    const Case cases[] = {
        {{"click", "10", "5"}, Rect{20, 0, 342, 512}, {10, 25}},
        {{"click", "10"}, Rect{20, 0, 342, 512}, {10, 20}},
        {{"click"}, Rect{20, 0, 342, 512}, {0, 20}},
        {{"click", "x", "-3"}, Rect{40, 8, 300, 500}, {8, 37}},
        {{"click", "99999999999", "-99999999999"}, Rect{20, 0, 342, 512}, {1'000'000, 20 - 1'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(ScriptHost::point(c.words, c.viewport), c.hv);
    }
}

TEST(ScriptHost, LinesSplitAtLineFeedsAndRejectNonUtf8)
{
    EXPECT_EQ(ScriptHost::lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    // One carriage return at the end of a line is dropped, on the last line as well, but one
    // inside the line stays part of the text. A final line feed leaves an empty last line, which
    // parse then skips.
    EXPECT_EQ(ScriptHost::lines("a\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(ScriptHost::lines("wait 1\r\nquit\r"), (std::vector<std::string>{"wait 1", "quit"}));
    EXPECT_EQ(ScriptHost::lines("type a\rb\n"), (std::vector<std::string>{"type a\rb", ""}));
    EXPECT_EQ(ScriptHost::lines("caf\xC3\xA9"), (std::vector<std::string>{"caf\xC3\xA9"}));
    // Refused in turn: a lead byte without its continuation bytes, an overlong form, and an
    // encoded surrogate. A single bad sequence rejects the whole script, not just its line.
    EXPECT_FALSE(ScriptHost::lines("caf\xE9"));
    EXPECT_FALSE(ScriptHost::lines("\xC0\x80"));
    EXPECT_FALSE(ScriptHost::lines("\xED\xA0\x80"));
}

TEST(ScriptHost, ClickPressesAndReleasesWithItsPauses)
{
    Harness h;
    h.run("click 10 5\nmove 30 40\n");
    auto events = h.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, mouseDown);
    // Point is vertical first: "click 10 5" lands at 20 + 5 = 25 down and 10 across.
    EXPECT_EQ(events[0].where, (Point{25, 10}));
    EXPECT_EQ(events[1].what, mouseUp);
    EXPECT_EQ(events[1].where, (Point{25, 10}));
    EXPECT_EQ(h.sleeps, (std::vector<double>{0.08, 0.1}));
    EXPECT_EQ(Input::shared().mouseLocation(), (Point{60, 30})) << "move queues nothing";
}

TEST(ScriptHost, DownAndUpChangeTheButtonMoveKeepsIt)
{
    Harness h;
    h.run("down 1 1\nmove 2 2\nup 3 3\nup 4 4\n");
    auto events = h.events();
    // Of the four commands only the first down and the first up queue events. The second up finds
    // the button already up and adds nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, mouseDown);
    EXPECT_EQ(events[1].what, mouseUp);
    EXPECT_EQ(events[1].where, (Point{23, 3}));
    EXPECT_TRUE(h.sleeps.empty());
}

TEST(ScriptHost, TypeSendsOneKeyDownPerCharacter)
{
    Harness h;
    // The second line holds two characters in five UTF-8 bytes. The first has a Mac Roman code,
    // 0x8E, and the second has none and becomes "?". With the eight of "Hi there" that makes ten
    // events and ten pauses.
    h.run("type Hi there\ntype \xC3\xA9\xE2\x98\x83\n");
    auto events = h.events();
    std::string typed;
    for (const EventRecord& e : events) {
        EXPECT_EQ(e.what, keyDown);
        EXPECT_EQ(e.message >> 8, 0) << "key code 0";
        // btnState is set while the button is up, so plain keystrokes carry it.
        EXPECT_EQ(e.modifiers, btnState);
        typed.push_back(static_cast<char>(e.message & 0xFF));
    }
    EXPECT_EQ(typed, "Hi there\x8E?");
    EXPECT_EQ(h.sleeps, std::vector<double>(10, 0.05));
}

TEST(ScriptHost, KeyNamesCommandPrefixAndStickyModifiers)
{
    struct Case {
        const char* line;
        Int message;
        Int modifiers;
    };
    // The message holds the key code above the character byte: 0x240D is key 0x24 with character
    // 0x0D. Names are matched by exact case, so "Return" is no name and sends its first letter
    // with key code 0. No argument at all means return.
    const Case cases[] = {
        {"key", 0x240D, btnState},
        {"key return", 0x240D, btnState},
        {"key enter", 0x4C03, btnState},
        {"key tab", 0x3009, btnState},
        {"key esc", 0x351B, btnState},
        {"key backspace", 0x3308, btnState},
        {"key left", 0x7B1C, btnState},
        {"key right", 0x7C1D, btnState},
        {"key up", 0x7E1E, btnState},
        {"key down", 0x7D1F, btnState},
        {"key space", 0x3120, btnState},
        {"key cmd-q", 0x71, cmdKey | btnState},
        {"key cmd-return", 0x240D, cmdKey | btnState},
        {"key Return", 'R', btnState},
        {"key x", 'x', btnState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The queue is shared by the whole process; without the reset the earlier rows' events
        // would be counted here.
        Input::shared().reset();
        Harness h;
        h.run(c.line);
        auto events = h.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, c.message);
        EXPECT_EQ(events[0].modifiers, c.modifiers);
        EXPECT_EQ(h.sleeps, std::vector<double>{0.1});
    }

    Input::shared().reset();
    Harness h;
    // Events in order: 0 is cmd-w, 1 and 2 the first click, 3 the typed letter, 4 and 5 the second
    // click.
    h.run("key cmd-\nkey cmd-w\nclick 0 0\ntype a\nclick 0 0\n");
    auto events = h.events();
    ASSERT_EQ(events.size(), 6u) << "cmd- alone sends nothing";
    EXPECT_EQ(events[1].modifiers, cmdKey) << "the press carries the command key";
    EXPECT_EQ(events[2].modifiers, cmdKey | btnState);
    EXPECT_EQ(events[4].modifiers, 0) << "type clears it";
}

TEST(ScriptHost, MenuChoosesOnlyWithTwoArgumentsAndOnlyAnEnabledItem)
{
    Input::shared().reset();
    MenuBar::shared().reset();
    MenuHandle file = NewMenu(1001, pstr("File"));
    // A leading "(" disables an item, so item 2 is there but can't be chosen; items count from 1.
    AppendMenu(file, pstr("New;(Open;Quit"));
    MenuHandle off = NewMenu(1002, pstr("Off"));
    AppendMenu(off, pstr("Gone"));
    off->enabled = false;
    SetMenuBar({file, off});
    DrawMenuBar();
    Harness h;
    h.run("menu 1001\nmenu 1001 3\nmenu x y\nmenu 1001 2\nmenu 1002 1\nmenu 1001 4\nmenu 1001 1\n");
    auto events = h.events();
    ASSERT_EQ(events.size(), 2u) << "a disabled, absent or unnumbered item is never chosen";
    // Each of the seven lines pauses, even "menu 1001", which lacks its item number and is passed
    // over without a message. "x y" reads as 0 0.
    EXPECT_EQ(h.sleeps, std::vector<double>(7, 0.2));
    EXPECT_EQ(h.out.str(), "script: menu 0 0 is disabled, nothing chosen\n"
                           "script: menu 1001 2 is disabled, nothing chosen\n"
                           "script: menu 1002 1 is disabled, nothing chosen\n"
                           "script: menu 1001 4 is disabled, nothing chosen\n");
    // h.events() takes this same lock, so it has to be called before this line.
    std::lock_guard<std::mutex> held(Input::shared().lock);
    // A choice packs the menu id above 16 bits of item number: 1001 * 65536 + 3 = 65601539.
    // Choices are numbered from 1, and slot 3 reads 0 because only two were made.
    EXPECT_EQ(Input::shared().menuChoices[1], 1001 * 65536 + 3);
    EXPECT_EQ(Input::shared().menuChoices[2], 1001 * 65536 + 1);
    EXPECT_EQ(Input::shared().menuChoices[3], 0);
    MenuBar::shared().reset();
}

TEST(ScriptHost, FileQueuesTheTrimmedRestOfTheLine)
{
    Harness h;
    h.run("file My Game  \nfile\nfile   ../x\n");
    // The runner passes names on unchecked, "../x" and the empty one included; refusing them is
    // left to the queue behind the live hook.
    EXPECT_EQ(h.files, (std::vector<std::string>{"My Game", "", "../x"}));
}

TEST(ScriptHost, UnknownCommandsAreReportedAndQuitStops)
{
    Harness h;
    h.run("clik 1 2\nquit\nkey\n");
    EXPECT_EQ(h.out.str(), "script: unknown command clik\n");
    EXPECT_EQ(h.quits, 1);
    EXPECT_TRUE(h.events().empty()) << "lines after quit are never read";
}

TEST(ScriptHost, ShotWritesThePictureOrSaysThereIsNone)
{
    Harness h;
    h.run("shot\n");
    EXPECT_EQ(h.err.str(), "shot: no picture (0x0)\n");
    EXPECT_FALSE(std::filesystem::exists(h.folder + "/shot.png"));

    h.png = Bytes{1, 2, 3};
    std::string absolute = h.folder + "/abs.png";
    // A bare name is placed in the script's folder, while an absolute path is used as it stands.
    h.run("shot\nshot other.png\nshot " + absolute + "\n");
    EXPECT_EQ(h.read("shot.png"), "\x01\x02\x03");
    EXPECT_EQ(h.read("other.png"), "\x01\x02\x03");
    EXPECT_EQ(h.read("abs.png"), "\x01\x02\x03");
    // Four because the shot that found no picture pauses as well.
    EXPECT_EQ(h.sleeps, std::vector<double>(4, 0.1));
    for (const auto& entry : std::filesystem::directory_iterator(h.folder))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "no temporary is left behind";
}

TEST(ScriptHost, MenudumpWritesThePublishedListing)
{
    Harness h;
    h.run("menudump\n");
    EXPECT_EQ(h.read("menus.txt"), "");
    MenuHandle file = NewMenu(128, pstr("File"));
    // "!" sets the mark from the character after it. In the listing a disabled item ends in " -"
    // and a marked one in " *", with items indented under their menu's title.
    AppendMenu(file, pstr("New;(Open;Quit!\x12"));
    SetMenuBar({file});
    DrawMenuBar();
    h.run("menudump listing.txt\n");
    EXPECT_EQ(h.read("listing.txt"), "File\n  New\n  Open -\n  Quit *\n");
}

TEST(ScriptHost, AtomicWriteReplacesAndFailsCleanly)
{
    Harness h;
    std::string path = h.folder + "/f.bin";
    EXPECT_TRUE(writeFileAtomically(path, Bytes{'a', 'b'}));
    EXPECT_TRUE(writeFileAtomically(path, Bytes{'c'}));
    EXPECT_EQ(h.read("f.bin"), "c");
    // The write does not create a missing parent folder; it reports failure.
    EXPECT_FALSE(writeFileAtomically(h.folder + "/missing/f.bin", Bytes{'x'}));
}

TEST(ScriptHost, PNGRoundTripsOneBitPictures)
{
    // 10 by 3, not a multiple of 8 wide, with black in the last column.
    HostShell::Picture picture{Bytes(30, 0), 10, 3};
    // One byte per pixel, row by row: index 29 is row 2, column 9. Ten pixels need two bytes a row
    // when packed as bits, so columns 8 and 9 test the partly filled second byte.
    for (Int i : {0, 9, 11, 15, 29}) picture.pixels[static_cast<std::size_t>(i)] = 1;
    auto png = HostShell::encodePNG(picture.pixels, 10, 3);
    ASSERT_TRUE(png);
    EXPECT_EQ(Bytes(png->begin(), png->begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    EXPECT_EQ(HostShell::decodePNG(*png), picture);

    EXPECT_FALSE(HostShell::encodePNG(Bytes(5, 0), 10, 3)) << "short buffer";
    EXPECT_FALSE(HostShell::encodePNG(Bytes{}, 0, 0));
    Bytes damaged = *png;
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(HostShell::decodePNG(damaged));
    EXPECT_FALSE(HostShell::decodePNG(Bytes{1, 2, 3}));
}

TEST(ScriptHost, ScriptedFileAnswersNeverLeaveTheDataFolder)
{
    Harness h;
    HostFiles::shared().setDataFolder(h.folder + "/data");
    ScriptHost::Hooks live = ScriptHost::Hooks::live();
    live.sleep = [](double) {};
    // The explicit length is needed for the NUL inside "a\0b": without it the string would end
    // there, after 80 of its 94 characters, and the last line would be lost.
    auto lines = ScriptHost::lines(std::string("file My Game\nfile ../outside\nfile /etc/passwd\nfile a/../../b\nfile ..\n"
                                               "file\nfile a\0b\nfile Saved\n", 94));
    ASSERT_TRUE(lines);
    ScriptHost::run(*lines, h.folder, live);
    struct Case {
        const char* name;
        bool answered;
    };
    // One row per script line, in order. A refused name still uses up its turn in the queue and
    // answers nullopt, so "Saved" is the eighth answer and not the second. The name in a refused
    // row serves only as a label.
    const Case cases[] = {{"My Game", true}, {"../outside", false}, {"/etc/passwd", false}, {"a/../../b", false},
                          {"..", false},     {"", false},           {"a\\0b", false},      {"Saved", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = HostFiles::shared().scriptedAnswer();
        ASSERT_EQ(answer.has_value(), c.answered);
        if (answer) {
            EXPECT_EQ(*answer, HostPath(h.folder + "/data") / c.name);
        }
    }
    EXPECT_FALSE(HostFiles::shared().scriptedAnswer()) << "the queue is empty";
}
