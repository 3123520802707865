/*
 * Exercises the application shell: the main queue, the choice between a windowed and a headless
 * run, the pasteboard and the ways a run can end. Cases that end the process run inside
 * EXPECT_EXIT, which checks a child's exit status and its stderr text while the test process lives
 * on. The choice of shell comes from environment variables and process-wide hooks, so the tests
 * set or clear what they depend on before they call into BVApp. Scripts and resource files are
 * written to the temporary folder first, because the child reads them by path.
 */
#include "App.h"
#include "Events.h"
#include "OSUtils.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

TEST(App, MainQueueRunsPostsInOrder)
{
    std::vector<int> order;
    // Each closure copies i, since it runs only at the drain, after the loop variable is gone. The
    // vector is held by reference and must outlive that drain.
    for (int i = 0; i < 5; ++i) MainQueue::post([&order, i] { order.push_back(i); });
    std::thread other([&] { MainQueue::post([&order] { order.push_back(5); }); });
    // Joining before the drain fixes the sixth post's place behind the first five; otherwise the
    // expected order would depend on timing.
    other.join();
    EXPECT_TRUE(MainQueue::drain());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The result tells whether there was anything to run, and the first drain has emptied the
    // queue.
    EXPECT_FALSE(MainQueue::drain());
}

TEST(App, HeadlessWhateverTheVariableHolds)
{
    unsetenv("BV_HEADLESS");
    EXPECT_FALSE(BVApp::isHeadless()) << "the GTK shell is linked in";
    BVApp::setWindowedShell(nullptr);
    EXPECT_TRUE(BVApp::isHeadless()) << "without a windowed shell there is only the headless one";
    BVApp::setWindowedShell([](const std::string&, std::function<void()>) {});
    EXPECT_FALSE(BVApp::isHeadless());
    // Being set is what counts, not the value: both the empty string and "0" select the headless
    // shell.
    setenv("BV_HEADLESS", "", 1);
    EXPECT_TRUE(BVApp::isHeadless());
    setenv("BV_HEADLESS", "0", 1);
    EXPECT_TRUE(BVApp::isHeadless());
}

TEST(App, AShellWithoutADisplayFallsBackToHeadless)
{
    unsetenv("BV_HEADLESS");
    EXPECT_FALSE(BVApp::isHeadless());
    // The variable is unset and a windowed shell is present, so this call alone turns the answer
    // around.
    BVApp::becomeHeadless();
    EXPECT_TRUE(BVApp::isHeadless());
}

TEST(App, HeadlessPasteboardKeepsTheLastTextAndAHostReplacesIt)
{
    // No text yet is reported as an empty optional, which differs from a pasteboard holding an
    // empty string.
    EXPECT_FALSE(HostPasteboard::text().has_value());
    // The carriage return must come back as it is, with no conversion to a newline.
    HostPasteboard::setText("one\rtwo");
    EXPECT_EQ(HostPasteboard::text(), "one\rtwo");
    std::string hostText = "host";
    // Both closures refer to the local hostText, so they may stay installed only while this test
    // runs.
    HostPasteboard::setHost([&](const std::string& t) { hostText = t; }, [&] { return std::optional<std::string>(hostText); });
    EXPECT_EQ(HostPasteboard::text(), "host");
    HostPasteboard::setText("copied");
    EXPECT_EQ(hostText, "copied");
    HostPasteboard::setHost(nullptr, nullptr);
}

TEST(AppDeathTest, NoDisplayWithoutAScriptEndsWithStatusOneAndSaysWhy)
{
    // The threadsafe style starts the test program afresh for the child and repeats this body up
    // to EXPECT_EXIT, instead of carrying on in a forked copy of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("BV_HEADLESS");
            unsetenv("BV_SCRIPT");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            BVApp::run("Test", [] {});
        },
        testing::ExitedWithCode(1), "No display");
}

TEST(AppDeathTest, NoDisplayWithAScriptRunsHeadless)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string script = std::filesystem::temp_directory_path().string() + "/bv-nodisplay-" + std::to_string(::getpid());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the run opens it.
    std::ofstream(script) << "wait 5\n";
    EXPECT_EXIT(
        {
            unsetenv("BV_HEADLESS");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("BV_SCRIPT", script.c_str(), 1);
            BVApp::run("Test", [] {});
        },
        testing::ExitedWithCode(0), "running without one");
    std::filesystem::remove(script);
}

TEST(AppDeathTest, AScriptThatCannotBeReadEndsTheRunWithStatusOneAndNamesIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bv-app-script";
    // This also succeeds when the folders exist, which the child needs because it repeats the
    // setup.
    std::filesystem::create_directories(folder / "a folder");
    // The byte E9 opens a multi-byte sequence in UTF-8, but a newline follows it, so the text is
    // invalid.
    std::ofstream(folder / "latin1.txt") << "type caf\xe9\n";
    struct Case {
        std::string path;
        std::string why;
    };
    const Case cases[] = {
        {(folder / "script.txt").string(), "No such file or directory"},
        {(folder / "a folder").string(), "Is a directory"},
        {(folder / "latin1.txt").string(), "it is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The game would end the run at once with status 0: only the refusal gives 1.
        for (const char* headless : std::initializer_list<const char*>{"1", nullptr}) {
            // The path and reason become part of a regular expression, so the literal parentheses
            // around the reason are escaped. Both a forced headless run and one that merely lacks
            // a display must refuse the script.
            EXPECT_EXIT(
                {
                    if (headless) setenv("BV_HEADLESS", headless, 1);
                    else unsetenv("BV_HEADLESS");
                    unsetenv("DISPLAY");
                    unsetenv("WAYLAND_DISPLAY");
                    setenv("BV_SCRIPT", c.path.c_str(), 1);
                    BVApp::run("Test", [] {});
                },
                testing::ExitedWithCode(1), "The script " + c.path + " cannot be read \\(" + c.why + "\\)");
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(App, RequestQuitSetsTheFlagAndQueuesCommandQ)
{
    Input& in = Input::shared();
    // Shift is held down to show that the synthetic key event does not pick up modifiers from the
    // keyboard.
    in.setModifiers(shiftKey);
    BVApp::requestQuit();
    BVApp::requestQuit();
    EXPECT_TRUE(in.quitRequested.load());
    std::lock_guard<std::mutex> held(in.lock);
    // Two requests give two events, without merging. The count relies on a queue that was empty at
    // the start, and the assertion guards the indexing below.
    ASSERT_EQ(in.queue.size(), 2u);
    EXPECT_EQ(in.queue[0].what, keyDown);
    // Key code 12 (0x0C) is in the high byte and the character q (0x71) in the low one.
    EXPECT_EQ(in.queue[0].message, 0x0C71);
    // This is 0x100 for Command plus 0x80 for the mouse button being up; Shift, 0x200, is absent.
    EXPECT_EQ(in.queue[0].modifiers, 0x180);
    EXPECT_TRUE(in.keysDown[12]);
}

TEST(AppDeathTest, AGameThatReturnsEndsTheProcessWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("BV_HEADLESS", "1", 1);
    unsetenv("BV_SCRIPT");
    EXPECT_EXIT(
        {
            int hooks = 0;
            BVApp::willStart().push_back([&] { ++hooks; });
            BVApp::run("Test", [&] {
                // The text appears only if the start hook ran exactly once before the game and no
                // frame has been published, which reads as -1. The pattern below then needs that
                // text as well as the status.
                if (hooks == 1 && Screen::shared().published() == -1) std::fputs("started once, unpublished\n", stderr);
            });
        },
        testing::ExitedWithCode(0), "started once, unpublished");
}

TEST(AppDeathTest, ScriptQuitEndsTheProcessWhileTheGameRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string script = std::filesystem::temp_directory_path().string() + "/bv-quit-" + std::to_string(::getpid());
    std::ofstream(script) << "clik\nquit\nclik2\n";
    setenv("BV_HEADLESS", "", 1);
    setenv("BV_SCRIPT", script.c_str(), 1);
    // The game loops forever, so the script's quit has to end the process. The empty pattern
    // matches any output and leaves the status as the only check.
    EXPECT_EXIT(
        {
            std::fputs("", stdout);
            BVApp::run("Test", [] {
                EventRecord e;
                for (;;) WaitNextEvent(everyEvent, e, 0);
            });
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove(script);
}

TEST(AppDeathTest, ExitToShellHandsTheExitToTheMainQueue)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("BV_HEADLESS", "1", 1);
    unsetenv("BV_SCRIPT");
    EXPECT_EXIT(
        {
            BVApp::run("Test", [] {
                // Status 0 alone would not show that the game body was reached; this text does.
                std::fputs("leaving", stderr);
                ExitToShell();
            });
        },
        testing::ExitedWithCode(0), "leaving");
}

TEST(AppDeathTest, UnreadableResourceFilesSayWhichAndWhyAndEndWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bv-app-rsrc";
    std::filesystem::create_directories(folder);
    // The file is 16 + 240 = 256 bytes long, while each four-byte offset in its header reads
    // 0x7F7F7F7F.
    const std::string damaged = (folder / "Damaged.rsrc").string();
    // A header whose map lies past the end of the file.
    std::ofstream(damaged) << std::string(16, '\x7F') << std::string(240, 'x');
    const std::string missing = (folder / "Missing.rsrc").string();
    std::filesystem::remove(missing);
    // One refusal must list both files, each with its own reason. The second search folder is
    // passed with ".." in it, and the message has to show it resolved.
    EXPECT_EXIT(
        {
            unsetenv("BV_HEADLESS");
            unsetenv("BV_SCRIPT");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            BVApp::openResourceFiles("Test cannot start", {damaged, missing}, {folder.string(), folder.string() + "/../share/test"});
        },
        testing::ExitedWithCode(1), "Damaged.rsrc: not a resource file \\(its resource map lies outside the file\\).\n.*Missing.rsrc: no such "
                                    "file.\n.*looked for in " + folder.string() + " and " + folder.parent_path().string() + "/share/test\\.");
    std::filesystem::remove_all(folder);
}
