/*
 * Checks the rules that translate between a desktop host and the classic side: pointer positions,
 * keys and modifiers one way, screen pixels and menus the other. Nearly all of them are functions
 * of their arguments, so tables of cases suffice. QuitGate is the exception: it remembers open
 * panels and earlier close requests, and its answers depend on the order of calls.
 */
#include "Host/ShellModel.h"

#include "Events.h"
#include "Misc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace ShellModel;

TEST(HostShell, ViewPointsMapThroughScaleAndViewport)
{
    struct Case {
        double x, y;
        Int h, v;
    };
    const Rect viewport{20, 0, 342, 512};
    for (const Case& c : {Case{0.0, 0.0, 0, 20}, Case{1023.9, 643.9, 511, 341}, Case{3.0, 5.0, 1, 22},
                          Case{-0.5, -3.0, -1, 18}, Case{1030.0, 700.0, 515, 370}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The view point is divided by the scale, rounded down and moved by the viewport's corner:
        // 643.9 / 2 gives 321, plus 20 is 341. Rounding must go down and not toward zero, or -0.5
        // would land on column 0 instead of -1. Points outside the view are not clamped. The pair
        // is h, then v.
        EXPECT_EQ(globalPoint(c.x, c.y, 2, viewport), std::make_pair(c.h, c.v));
    }
    EXPECT_EQ(globalPoint(7.0, 9.0, 1, Rect{40, 10, 100, 100}), std::make_pair(Int{17}, Int{49}));
}

TEST(HostShell, TheViewIsShownTwiceItsSizeOnlyWhereTheWorkAreaHoldsTheWindow)
{
    struct Case {
        const char* name;
        Int areaWidth, areaHeight;
        Int scale;
    };
    // The 512 by 322 view under a 30-point menu bar in a frame of 16 by 48 points: 1040 by 722 at twice.
    const Case cases[] = {
        {"a desktop at scale 2 on 1400 by 1000", 700, 473, 1},
        {"1920 by 1080 below a top bar", 1920, 1053, 2},
        {"1366 by 768 below a top bar", 1366, 741, 2},
        {"1280 by 720 below a top bar", 1280, 693, 1},
        {"just wide and tall enough", 1040, 722, 2},
        {"a point too narrow", 1039, 722, 1},
        {"a point too short", 1040, 721, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the view is doubled, not the frame or menu bar: 2 * 512 + 16 = 1040 and 2 * 322 +
        // 78 = 722. An exact fit is enough; one point less in either direction gives 1.
        EXPECT_EQ(ShellModel::viewScale(512, 322, 16, 48 + 30, c.areaWidth, c.areaHeight), c.scale);
    }
}

TEST(HostShell, WithoutASessionBusThePanelsKeepTheirSettingsInMemory)
{
    struct Case {
        const char* user;
        const char* address;
        bool socket;
        std::optional<std::string> backend;
    };
    const Case cases[] = {
        {nullptr, nullptr, false, "memory"},
        {"", "", false, "memory"},
        {nullptr, "unix:path=/run/user/1000/bus", false, std::nullopt},
        {nullptr, nullptr, true, std::nullopt},
        {"dconf", nullptr, false, std::nullopt}, // the user's choice stays
        {"keyfile", nullptr, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user ? c.user : "unset") + " / " + (c.address ? c.address : "unset") + (c.socket ? " / socket" : ""));
        // An empty string counts as unset. "memory" is answered when there is no user choice, no
        // bus address and no socket; nullopt means the environment is left as it is.
        EXPECT_EQ(ShellModel::settingsBackend(c.user, c.address, c.socket), c.backend);
    }
}

TEST(HostShell, ModifiersMapToClassicBits)
{
    EXPECT_EQ(macModifiers(0), 0);
    EXPECT_EQ(macModifiers(kHostControl), cmdKey);
    EXPECT_EQ(macModifiers(kHostShift | kHostLock), shiftKey | alphaLock);
    EXPECT_EQ(macModifiers(kHostAlt | kHostSuper), optionKey | controlKey);
    // Bits that are not modifiers, such as a held mouse button, must not leak into the result.
    EXPECT_EQ(macModifiers(kHostControl | kHostShift | 0x100 /* button 1 */), cmdKey | shiftKey);
    // A modifier key's own event carries the state from before it.
    EXPECT_EQ(stateAfterModifierKey(0, 0xFFE1 /* Shift_L */, true), kHostShift);
    EXPECT_EQ(stateAfterModifierKey(kHostShift | kHostControl, 0xFFE2 /* Shift_R */, false), kHostControl);
    // Caps Lock toggles on the press, so pressing it while the lock is on clears the bit, and the
    // release changes nothing. Shift instead is set by its press and cleared by its release.
    EXPECT_EQ(stateAfterModifierKey(kHostLock, 0xFFE5 /* Caps_Lock */, true), 0u);
    EXPECT_EQ(stateAfterModifierKey(kHostLock, 0xFFE5, false), kHostLock);
    EXPECT_EQ(stateAfterModifierKey(kHostAlt, 'a', true), kHostAlt);
}

TEST(HostShell, KeysMapToClassicCharacters)
{
    struct Case {
        std::uint32_t keyval, unicode;
        Int character;
    };
    for (const Case& c : {
             Case{'a', 'a', 'a'}, Case{'Q', 'Q', 'Q'}, Case{0xFF0D, 13, 13}, Case{0xFF8D, 13, 3},
             Case{0xFF09, 9, 9}, Case{0xFE20, 0, 9}, Case{0xFF1B, 27, 27}, Case{0xFF08, 8, 8},
             Case{0xFFFF, 127, 127}, Case{0xFF52, 0, 30}, Case{0xFF54, 0, 31}, Case{0xFF51, 0, 28},
             Case{0xFF53, 0, 29}, Case{0xFF50, 0, 1}, Case{0xFF57, 0, 4}, Case{0xFF55, 0, 11},
             Case{0xFF56, 0, 12}, Case{0xFFBE, 0, 16}, Case{0xFFE0, 0, 16}, Case{0x00E9, 0xE9, 0x8E},
             Case{0x1000000 + 0x1F600, 0x1F600, 256}, Case{0xFF63 /* Insert */, 0, 256},
             Case{0xFFE1 /* Shift */, 0, 256}, Case{'1', '1', '1'},
         }) {
        SCOPED_TRACE(testing::Message() << std::hex << c.keyval);
        // 256 lies just past the byte range and means no character. Return gives 13 but keypad
        // Enter gives 3, and 0xE9 becomes its Mac Roman code 0x8E. Keys without a Unicode value,
        // such as the arrows, are found by keyval.
        EXPECT_EQ(macChar(c.keyval, c.unicode), c.character);
    }
}

TEST(HostShell, CommandChordsMatchOnAnyLayout)
{
    struct Case {
        const char* what;
        std::uint32_t keyval, unicode;
        std::vector<std::uint32_t> layout;
        std::uint32_t hardware;
        Int character;
    };
    // Keyvals: Cyrillic pe 0x6C7, its capital 0x6E7; Greek gamma 0x7E3.
    for (const Case& c : {
             Case{"Latin key as it stands", 'g', 'g', {'g', 'G'}, 34 + 8, 'g'},
             Case{"French layout keeps its own letter", 'a', 'a', {'a', 'A', 'q', 'Q'}, 16 + 8, 'a'},
             Case{"Russian with a Latin group", 0x6C7, 0x43F, {0x6C7, 0x6E7, 'g', 'G'}, 34 + 8, 'g'},
             Case{"Russian alone: the key's US symbol", 0x6C7, 0x43F, {0x6C7, 0x6E7}, 34 + 8, 'g'},
             Case{"Greek alone, a punctuation key", 0x7E3, 0x3B3, {}, 51 + 8, ','},
             Case{"special keys stay special", 0xFF0D, 13, {0x6C7}, 28 + 8, 13},
             Case{"no symbol anywhere", 0x1000000 + 0x1F600, 0x1F600, {}, 120 + 8, 256},
             Case{"Mac Roman letter falls back to Latin", 0xE9, 0xE9, {0xE9, 'e'}, 18 + 8, 'e'},
         }) {
        SCOPED_TRACE(c.what);
        // An ASCII symbol wins as typed, so the French 'a' stays 'a' although the key sits at the
        // US Q. Otherwise a Latin symbol elsewhere in the key's layout is taken, and failing that
        // the US symbol for the hardware code. That is why 0xE9 yields 'e' here, while macChar
        // gives 0x8E.
        EXPECT_EQ(commandChar(c.keyval, c.unicode, c.layout, c.hardware), c.character);
    }
}

TEST(HostShell, CloseRequestsAlwaysEndTheProgram)
{
    using A = QuitGate::Action;
    QuitGate gate;
    // The first request asks the game; a second one ends the process, so a game that does not
    // respond cannot keep the window open.
    EXPECT_EQ(gate.closeRequested(), A::AskGame);
    EXPECT_EQ(gate.closeRequested(), A::EndProcess);

    // Held while a panel is up, made once when the last one closes.
    gate.resetForTesting();
    // Panels are counted, so the held request waits until the last one closes. Two closes made
    // meanwhile merge into a single question, which counts as asked: the next close ends the
    // process.
    gate.panelOpened();
    gate.panelOpened();
    EXPECT_EQ(gate.closeRequested(), A::None);
    EXPECT_EQ(gate.closeRequested(), A::None);
    EXPECT_EQ(gate.panelClosed(), A::None);
    EXPECT_EQ(gate.panelClosed(), A::AskGame);
    EXPECT_EQ(gate.panelClosed(), A::None);
    EXPECT_EQ(gate.closeRequested(), A::EndProcess);

    // A panel closed with nothing held asks nothing.
    gate.resetForTesting();
    gate.panelOpened();
    EXPECT_EQ(gate.panelClosed(), A::None);
    EXPECT_EQ(gate.closeRequested(), A::AskGame);

    // A quit the game took back: the next close asks again, the one after ends.
    gate.withdrawn();
    EXPECT_EQ(gate.closeRequested(), A::AskGame);
    EXPECT_EQ(gate.closeRequested(), A::EndProcess);
}

TEST(HostShell, HardwareKeysMapToClassicKeyCodes)
{
    struct Case {
        std::uint32_t hardware;
        Int keyCode;
    };
    // X11 and Wayland report the evdev code plus 8.
    for (const Case& c : {Case{30 + 8, 0}, Case{16 + 8, 12}, Case{31 + 8, 1}, Case{28 + 8, 36}, Case{57 + 8, 49},
                          Case{1 + 8, 53}, Case{103 + 8, 126}, Case{108 + 8, 125}, Case{105 + 8, 123},
                          Case{106 + 8, 124}, Case{14 + 8, 51}, Case{15 + 8, 48}, Case{96 + 8, 76}, Case{11 + 8, 29},
                          Case{0, 127}, Case{7, 127}, Case{500, 127}, Case{84 + 8, 127}}) {
        SCOPED_TRACE(c.hardware);
        // 127 stands for no key code. Hardware 0 and 7 lie below the offset of 8, where an
        // unsigned subtraction would wrap around, and 500 lies far above the codes mapped here.
        EXPECT_EQ(macKeyCode(c.hardware), c.keyCode);
    }
}

TEST(HostShell, ScreenPixelsBecomeBlackAndWhiteWords)
{
    auto words = imageWords(Bytes{0, 1, 255, 0, 0, 7}, 3, 2);
    ASSERT_TRUE(words);
    // Zero is white and any other value black, so 7 looks the same as 1.
    EXPECT_EQ(*words, (std::vector<std::uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}));
    EXPECT_FALSE(imageWords(Bytes{}, 0, 0));
    EXPECT_FALSE(imageWords(Bytes{0, 0, 0}, 2, 2)) << "a buffer shorter than the picture";
    EXPECT_FALSE(imageWords(Bytes{0, 0}, -1, 2));
}

TEST(HostShell, ARowUpdateWritesAndAnswersOnlyTheColumnsThatChanged)
{
    constexpr std::uint32_t W = 0xFFFFFFFF, B = 0xFF000000, Old = 0x12345678;
    // 37 pixels: two steps of 16 and a tail.
    std::vector<std::uint8_t> wide(37, 0);
    wide[3] = wide[16] = wide[35] = 1;
    // The two rows differ at columns 16 and 20 only, so the first step of 16 and the tail match
    // and the answer is 16 to 21, right end exclusive.
    std::vector<std::uint8_t> wideShown = wide;
    wideShown[16] = 0;
    wideShown[20] = 9;
    struct Case { const char* what; std::vector<std::uint8_t> pixels, shown; bool all; Int left, right; };
    const std::vector<Case> cases = {
        {"nothing changed", {0, 1, 0, 1}, {0, 1, 0, 1}, false, 4, 4},
        {"one pixel in the middle", {0, 1, 1, 0}, {0, 1, 0, 0}, false, 2, 3},
        {"both ends, the middle kept", {1, 1, 0, 0}, {0, 1, 0, 1}, false, 0, 4},
        {"the first pixel", {1, 0, 0}, {0, 0, 0}, false, 0, 1},
        {"the last pixel", {0, 0, 7}, {0, 0, 0}, false, 2, 3},
        {"every column when all", {0, 1, 0}, {0, 1, 0}, true, 0, 3},
        {"a row wider than a step", wide, wideShown, false, 16, 21},
        {"a wide row, all", wide, wide, true, 0, 37},
        {"an empty row", {}, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t n = c.pixels.size();
        std::vector<std::uint8_t> shown = c.shown;
        // The extra word at the end catches a write past the row, and the Old filler reveals
        // columns written without need.
        std::vector<std::uint32_t> out(n + 1, Old);
        const auto [left, right] = updateRowWords(c.pixels.data(), static_cast<Int>(n), shown.data(), out.data(), c.all);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(shown, c.pixels);
        // Changed columns show their pixel; the rest and the word past the row are untouched.
        for (std::size_t x = 0; x <= n; ++x) {
            // The answer is one range, so unchanged columns between two changed ones are written
            // as well. With nothing changed both ends equal the row length, as in 4 and 4.
            const bool changed = x < n && static_cast<Int>(x) >= left && static_cast<Int>(x) < right;
            EXPECT_EQ(out[x], changed ? (c.pixels[x] == 0 ? W : B) : Old) << "column " << x;
        }
    }
}

namespace {

MenuInfo::Item item(const std::string& text, std::uint8_t key = 0, bool enabled = true, std::uint8_t mark = 0)
{
    MenuInfo::Item i;
    i.text = macRoman(text);
    i.key = key;
    i.enabled = enabled;
    i.mark = mark;
    return i;
}

MenuBar::Snapshot demoBar()
{
    MenuBar::Snapshot s;
    // The title is a Pascal string: length 1, then the character 0x14 that marks the apple menu.
    s.menus.push_back({128, Bytes{1, 0x14}, true, {item("About"), item("Ignored")}});
    s.menus.push_back({1001, pstr("File"), true, {item("New", 'N'), item("-", 0, false), item("Open", 0, false), item("Quit", 'Q', true, 0x12)}});
    s.menus.push_back({1002, pstr("Caf\xC3\xA9"), false, {item("Stir")}});
    return s;
}

} // namespace

TEST(HostShell, MenuMirrorModelFollowsTheSnapshot)
{
    MenuBarModel model = buildMenus(demoBar());
    ASSERT_TRUE(model.appleItem);
    EXPECT_EQ(model.appleItem->title, "About");
    // Item numbers start at 1 and separators count, so Quit below is item 4 of its menu.
    EXPECT_EQ(model.appleItem->choice, (Choice{128, 1}));
    ASSERT_EQ(model.menus.size(), 2u) << "the apple menu gets no menu of its own";

    const MenuModel& file = model.menus[0];
    EXPECT_EQ(file.title, "File");
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].key, U'n') << "key equivalents in lower case";
    EXPECT_EQ(file.items[0].choice, (Choice{1001, 1}));
    EXPECT_TRUE(file.items[1].separator);
    EXPECT_FALSE(file.items[2].enabled);
    EXPECT_TRUE(file.items[3].checked);
    EXPECT_EQ(file.items[3].choice, (Choice{1001, 4}));

    const MenuModel& cafe = model.menus[1];
    EXPECT_EQ(cafe.title, "Caf\xC3\xA9");
    EXPECT_FALSE(cafe.enabled);
    EXPECT_FALSE(cafe.items[0].enabled) << "a disabled menu disables its items";

    EXPECT_FALSE(buildMenus(MenuBar::Snapshot{}).appleItem);
    EXPECT_TRUE(buildMenus(MenuBar::Snapshot{}).menus.empty());
}

TEST(HostShell, MenuValidationReadsTheBuiltSnapshot)
{
    MenuBar::Snapshot s = demoBar();
    struct Case {
        Choice choice;
        bool enabled;
    };
    for (const Case& c : {Case{{1001, 1}, true}, Case{{1001, 3}, false}, Case{{1001, 0}, false}, Case{{1001, 5}, false},
                          Case{{1002, 1}, false}, Case{{999, 1}, false}, Case{{128, 1}, true}}) {
        SCOPED_TRACE(testing::Message() << c.choice.menuID << "/" << c.choice.item);
        // Item 0 and item 5 lie outside the four items of menu 1001, and 999 names no menu; such
        // choices are answered as disabled.
        EXPECT_EQ(choiceEnabled(s, c.choice), c.enabled);
    }
}

TEST(HostShell, UnderAModalDialogNoMirroredItemActs)
{
    MenuBar::Snapshot s = demoBar();
    s.modal = true;
    const MenuBarModel model = buildMenus(s);
    ASSERT_TRUE(model.appleItem);
    EXPECT_FALSE(model.appleItem->enabled);
    for (const MenuModel& m : model.menus)
        for (const MenuItemModel& i : m.items) EXPECT_FALSE(i.enabled) << i.title;
    // The modal flag has to be honoured here as well as in buildMenus, since a choice is validated
    // against the snapshot and not against the built model. Without the flag both choices would be
    // enabled.
    EXPECT_FALSE(choiceEnabled(s, Choice{1001, 1}));
    EXPECT_FALSE(choiceEnabled(s, Choice{128, 1}));
}
