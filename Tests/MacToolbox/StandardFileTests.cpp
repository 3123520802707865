/*
 * Tests the classic open and save calls, SFGetFile and SFPutFile, against real files in a
 * temporary folder. With BV_HEADLESS set, answers come from a queue of scripted names; without it,
 * from callbacks installed through setPanels, which reply by calling done. Either way the outcome
 * lands in an SFReply, which the tests compare as Pascal strings and file types. The scripted
 * queue, the panels and the environment variable outlive a single test, so the fixture resets them
 * around each one.
 */
#include "StandardFile.h"

#include "App.h"
#include "Files.h"
#include "Misc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

class StandardFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's files.
        folder = std::filesystem::path(testing::TempDir()) / ("sf-" + std::to_string(::getpid()));
        // An id can be reused, so leftovers of a run that ended early are cleared first.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Sub");
        HostFiles::shared().reset();
        HostFiles::shared().setDataFolder(folder);
        StandardFile::setPanels({});
    }
    void TearDown() override
    {
        // A test's panels capture its locals by reference, and those are gone once its body ends,
        // so the panels must not stay installed.
        StandardFile::setPanels({});
        // Some tests unset this variable to reach the panels; the next test must find the headless
        // mode again.
        setenv("BV_HEADLESS", "1", 1);
        std::filesystem::remove_all(folder);
    }
    HostPath file(const std::string& name, OSType type)
    {
        HostPath p = folder / name;
        // The stream is a temporary: the file is written and closed before its type is attached in
        // the next statement.
        std::ofstream(p) << "x";
        HostFiles::setFinderInfo(p, FInfo{type, os("BRNV")});
        return p;
    }
    HostPath folder;
};

} // namespace

TEST_F(StandardFileTest, HeadlessAnswersAreTheScriptedNamesInTurn)
{
    file("First", os("BRDC"));
    HostFiles::shared().queueScriptedFile("First");
    // No such file is created: a save may name a new file, while an open needs an existing one.
    HostFiles::shared().queueScriptedFile("Second");
    SFReply reply;
    SFTypeList types{os("BRDC")};
    SFGetFile(Point{}, pstr(""), nullptr, 1, &types, nullptr, reply);
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.fName, pstr("First"));
    EXPECT_EQ(reply.fType, os("BRDC"));
    EXPECT_EQ(HostFiles::shared().folder(reply.vRefNum, 0), folder);
    SFPutFile(Point{}, pstr("Save as:"), pstr("Trail Log"), nullptr, reply);
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.fName, pstr("Second"));
    EXPECT_EQ(reply.fType, 0u);
    // Both queued names are used up, so this call ends as a cancel. It reuses the reply that held
    // "Second", which shows that old values are cleared.
    SFGetFile(Point{}, pstr(""), nullptr, -1, nullptr, nullptr, reply);
    EXPECT_FALSE(reply.good);
    // A Pascal string starts with its length byte, so a single 0 is the empty name.
    EXPECT_EQ(reply.fName, Bytes{0});
    EXPECT_EQ(reply.vRefNum, 0);
}

TEST_F(StandardFileTest, HeadlessIgnoresTheTypesButNotTheFilter)
{
    file("Notes", os("TEXT"));
    HostFiles::shared().queueScriptedFile("Notes");
    // Queued twice because each call uses up one name.
    HostFiles::shared().queueScriptedFile("Notes");
    SFReply reply;
    SFTypeList types{os("BRDC")};
    SFGetFile(Point{}, pstr(""), nullptr, 1, &types, nullptr, reply);
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.fType, os("TEXT"));
    // A filter returning true hides the file. "Notes" is TEXT, not BRDC, so it is refused here
    // although the type list above let it through.
    SFGetFile(Point{}, pstr(""), [](OSType t, const Bytes&) { return t != os("BRDC"); }, -1, nullptr, nullptr, reply);
    EXPECT_FALSE(reply.good);
    EXPECT_EQ(reply.fType, 0u);
}

TEST_F(StandardFileTest, AChosenFileThatIsNotAnsweredIsNamedWithWhy)
{
    file("Notes", os("TEXT"));
    file("Game", os("BRDC"));
    auto gamesOnly = [](OSType t, const Bytes&) { return t != os("BRDC"); };
    struct Case {
        const char* queued; // nothing: the panel was cancelled
        bool good;
        Bytes chosen;
        bool missing;
    };
    // "Notes" is refused by the filter, "Gone West" does not exist, and "Sub" exists but is a
    // folder, so it is not missing. An accepted file and a cancel both leave chosenName empty.
    for (const Case& c : {Case{"Notes", false, pstr("Notes"), false}, Case{"Gone West", false, pstr("Gone West"), true},
                          Case{"Sub", false, pstr("Sub"), false}, Case{"Game", true, Bytes{0}, false}, Case{nullptr, false, Bytes{0}, false}}) {
        SCOPED_TRACE(c.queued ? c.queued : "cancelled");
        if (c.queued) HostFiles::shared().queueScriptedFile(c.queued);
        SFReply reply;
        SFGetFile(Point{}, pstr(""), gamesOnly, -1, nullptr, nullptr, reply);
        EXPECT_EQ(reply.good, c.good);
        EXPECT_EQ(reply.chosenName, c.chosen);
        EXPECT_EQ(reply.chosenMissing, c.missing);
        if (!c.good) {
            EXPECT_EQ(reply.fName, Bytes{0}) << "the reply itself is a cancel's";
        }
    }
    // Removed after the panel chose it: the same as a name that never was.
    unsetenv("BV_HEADLESS");
    // The file disappears before done is called, so existence has to be checked on the answer, not
    // when the panel opens. The save panel is null because this test only opens.
    StandardFile::setPanels(StandardFile::Panels{[&](const StandardFile::OpenRequest&, std::function<void(std::optional<HostPath>)> done) {
                                                     std::filesystem::remove(folder / "Game");
                                                     done(folder / "Game");
                                                 },
                                                 nullptr});
    SFReply reply;
    SFGetFile(Point{}, pstr(""), gamesOnly, -1, nullptr, nullptr, reply);
    EXPECT_FALSE(reply.good);
    EXPECT_EQ(reply.chosenName, pstr("Game"));
    EXPECT_TRUE(reply.chosenMissing);
}

TEST_F(StandardFileTest, PanelEnableRule)
{
    HostPath game = file("Game", os("BRDC"));
    HostPath text = file("Notes", os("TEXT"));
    SFTypeList types{os("BRDC"), os("ZVDC"), os("TEXT")};
    struct Case {
        Int numTypes;
        const SFTypeList* list;
        bool game, text;
    };
    // A count of 1 reads just BRDC, so the TEXT file is disabled; 3 reaches TEXT as well. The 0
    // and -1 cases restrict nothing, 9 exceeds the three listed types and still admits both files,
    // and a positive count without a list disables both.
    for (const Case& c : {Case{0, nullptr, true, true}, Case{-1, &types, true, true}, Case{1, &types, true, false},
                          Case{3, &types, true, true}, Case{9, &types, true, true}, Case{2, nullptr, false, false}}) {
        SCOPED_TRACE(c.numTypes);
        auto r = StandardFile::restriction(c.numTypes, c.list);
        EXPECT_EQ(StandardFile::enabled(game, r, nullptr), c.game);
        EXPECT_EQ(StandardFile::enabled(text, r, nullptr), c.text);
        // This filter hides everything, yet the folder stays enabled whatever the types say, so
        // the user can still browse into it.
        EXPECT_TRUE(StandardFile::enabled(folder / "Sub", r, [](OSType, const Bytes&) { return true; })) << "folders stay open";
    }
    auto hideGames = [](OSType, const Bytes& name) { return name == pstr("Game"); };
    // Without a type restriction the filter alone decides, and it receives the name as a Pascal
    // string.
    EXPECT_FALSE(StandardFile::enabled(game, std::nullopt, hideGames));
    EXPECT_TRUE(StandardFile::enabled(text, std::nullopt, hideGames));
}

TEST_F(StandardFileTest, NamesComeBackClassic)
{
    // A long name comes back whole, for the caller to refuse; one that Mac Roman cannot hold says so.
    struct Case {
        std::string host;
        Bytes classic;
        bool lost;
    };
    // A colon separates folders in classic paths, so it becomes a slash. One character outside Mac
    // Roman turns the other non-ASCII ones into '?' too: é alone gives 0x8E, but next to the emoji
    // it is lost. The last name is nine bytes but three characters, hence three marks.
    for (const Case& c : {Case{"a:b", pstr("a/b"), false}, Case{std::string(70, 'x'), pstr(std::string(70, 'x')), false},
                          Case{"Caf\xC3\xA9", Bytes{4, 'C', 'a', 'f', 0x8E}, false},
                          Case{"Caf\xC3\xA9 \xF0\x9F\x98\x80", pstr("Caf? ?"), true},
                          Case{"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", pstr("???"), true}}) {
        SCOPED_TRACE(c.host);
        // Starts as the opposite of the expected value, so the check passes only if saveName
        // writes the flag in both cases.
        bool lost = !c.lost;
        EXPECT_EQ(StandardFile::saveName(folder / c.host, &lost), c.classic);
        EXPECT_EQ(lost, c.lost);
    }
    HostFiles::shared().queueScriptedFile("\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");
    SFReply put;
    SFPutFile(Point{}, pstr(""), pstr(""), nullptr, put);
    EXPECT_TRUE(put.good);
    // The save still succeeds; the flag leaves it to the caller to deal with the damaged name.
    EXPECT_TRUE(put.nameLost);
    file("Trip:1", os("BRDC"));
    HostFiles::shared().queueScriptedFile("Trip:1");
    SFReply reply;
    SFGetFile(Point{}, pstr(""), nullptr, -1, nullptr, nullptr, reply);
    EXPECT_EQ(reply.fName, pstr("Trip/1"));
}

TEST_F(StandardFileTest, WindowedQuestionsGoToTheHostPanels)
{
    unsetenv("BV_HEADLESS");
    HostPath game = file("Game", os("BRDC"));
    HostPath text = file("Notes", os("TEXT"));
    std::vector<bool> offered;
    StandardFile::SaveRequest asked;
    // The panels capture this by reference, so changing it later changes what they answer.
    std::optional<HostPath> answer = game;
    StandardFile::setPanels(StandardFile::Panels{
        [&](const StandardFile::OpenRequest& r, std::function<void(std::optional<HostPath>)> done) {
            EXPECT_EQ(r.folder, folder);
            // The request carries the type list as a predicate: with BRDC alone, the game is
            // offered and the text is not.
            offered = {r.enabled(game), r.enabled(text)};
            done(answer);
        },
        [&](const StandardFile::SaveRequest& r, std::function<void(std::optional<HostPath>)> done) {
            asked = r;
            done(answer);
        }});
    SFReply reply;
    SFTypeList types{os("BRDC")};
    SFGetFile(Point{}, pstr(""), nullptr, 1, &types, nullptr, reply);
    EXPECT_EQ(offered, (std::vector<bool>{true, false}));
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.fName, pstr("Game"));

    SFPutFile(Point{}, pstr("Export log to:"), pstr("Trail Log"), nullptr, reply);
    EXPECT_EQ(asked.prompt, "Export log to:");
    EXPECT_EQ(asked.defaultName, "Trail Log");
    EXPECT_TRUE(reply.good);
    EXPECT_EQ(reply.fType, 0u) << "a save answer has no type, even for an existing file";

    // An empty optional is how a panel reports a cancel.
    answer.reset();
    SFPutFile(Point{}, pstr(""), pstr("x"), nullptr, reply);
    EXPECT_FALSE(reply.good);
    // The reply still held "Game" from the earlier save, so a cancel has to clear it.
    EXPECT_EQ(reply.fName, Bytes{0});
    SFGetFile(Point{}, pstr(""), nullptr, -1, nullptr, nullptr, reply);
    EXPECT_FALSE(reply.good);
}
