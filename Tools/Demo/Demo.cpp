// The demo: one document window of the Window Manager, drawn on its update events, a menu bar from
// Demo.rsrc, a few shapes, a line of text in the system font from System.rsrc, and an echo of the last key
// (its eight bits as boxes, and in the text), the last click (a mark at the point) and the last file chosen
// through File > Open. Edit > Copy puts the echo's line on the clipboard and Edit > Paste shows the
// clipboard's text in it. Quits through File > Quit or Command-Q.
#include "App.h"
#include "Cursors.h"
#include "DemoResources.h"
#include "Events.h"
#include "Fonts.h"
#include "Menus.h"
#include "Misc.h"
#include "OSUtils.h"
#include "QuickDraw.h"
#include "Region.h"
#include "Resources.h"
#include "StandardFile.h"
#include "TextEdit.h"
#include "Windows.h"

#include <cstdio>
#include <string>

namespace {

// The window's content in global coordinates; everything inside is drawn in its local ones.
constexpr Rect kWindow{60, 24, 318, 488};
constexpr Rect kShapes{10, 16, 170, 448};
constexpr Rect kEcho{180, 16, 248, 448};
constexpr Int kKeyBox = 12;

struct DemoState {
    bool grid = false;
    Int lastKey = -1;
    Point lastClick{-1, -1};
    std::string opened;
    std::string pasted;
    bool quit = false;
};

DemoState gDemo;
MenuHandle gShapesMenu;
WindowPtr gWindow;

// The shapes were laid out on the screen; the window's content starts at (60, 24).
Rect local(Int top, Int left, Int bottom, Int right)
{
    return Rect{top - 60, left - 24, bottom - 60, right - 24};
}

void drawShapes()
{
    EraseRect(kShapes);
    FrameRect(kShapes);
    PaintRect(local(90, 60, 150, 140));
    FrameOval(local(90, 160, 150, 260));
    PaintOval(local(160, 180, 200, 240));
    FrameRoundRect(local(90, 280, 150, 380), 20, 20);
    FillRect(local(160, 60, 220, 140), qd.gray);
    FillRect(local(160, 280, 220, 380), qd.ltGray);
    MoveTo(400 - 24, 90 - 60);
    LineTo(460 - 24, 220 - 60);
    MoveTo(460 - 24, 90 - 60);
    LineTo(400 - 24, 220 - 60);
    if (gDemo.grid) {
        for (Int h = kShapes.left + 16; h < kShapes.right; h += 16) {
            MoveTo(h, kShapes.top + 1);
            LineTo(h, kShapes.bottom - 2);
        }
    }
}

std::string echoLine()
{
    std::string line = "Key: " + (gDemo.lastKey >= 0 ? fromMacRoman(Bytes{static_cast<std::uint8_t>(gDemo.lastKey)}) : "none");
    if (gDemo.lastClick.v >= 0)
        line += "   Click: h " + std::to_string(gDemo.lastClick.h) + ", v " + std::to_string(gDemo.lastClick.v);
    if (!gDemo.opened.empty()) line += "   File: " + gDemo.opened;
    if (!gDemo.pasted.empty()) line += "   Pasted: " + gDemo.pasted;
    return line;
}

void drawEcho()
{
    EraseRect(kEcho);
    FrameRect(kEcho);
    // The last key's character code, most significant bit first: a filled box for each set bit.
    for (Int bit = 0; bit < 8; ++bit) {
        Rect box{kEcho.top + 10, kEcho.left + 10 + bit * (kKeyBox + 4), kEcho.top + 10 + kKeyBox,
                 kEcho.left + 10 + bit * (kKeyBox + 4) + kKeyBox};
        FrameRect(box);
        if (gDemo.lastKey >= 0 && ((gDemo.lastKey >> (7 - bit)) & 1)) PaintRect(box.insetBy(2, 2));
    }
    MoveTo(kEcho.left + 10, kEcho.top + 48);
    DrawString(pstr(echoLine()));
    if (gDemo.lastClick.v >= 0) {
        Point p = gDemo.lastClick;
        MoveTo(p.h - 6, p.v);
        LineTo(p.h + 6, p.v);
        MoveTo(p.h, p.v - 6);
        LineTo(p.h, p.v + 6);
        FrameRect(Rect{p.v - 3, p.h - 3, p.v + 4, p.h + 4});
    }
}

void drawAll()
{
    EraseRect(gWindow->port->portRect);
    drawShapes();
    drawEcho();
}

void doMenu(Int choice)
{
    Int menu = choice >> 16, item = choice & 0xFFFF;
    if (menu == kFileMenu && item == kClearItem) {
        gDemo.lastKey = -1;
        gDemo.lastClick = Point{-1, -1};
        drawAll();
    } else if (menu == kFileMenu && item == kOpenItem) {
        // The host's open panel, or the script's next file answer when headless.
        SFReply reply;
        SFGetFile(Point{}, pstr(""), nullptr, -1, nullptr, nullptr, reply);
        gDemo.opened = reply.good ? string(reply.fName) : "(cancelled)";
        drawEcho();
    } else if (menu == kFileMenu && item == kQuitItem) {
        gDemo.quit = true;
    } else if (menu == kEditMenu && item == kCopyItem) {
        TEScrap::bytes() = macRoman(echoLine());
        TEScrap::toPasteboard();
    } else if (menu == kEditMenu && item == kPasteItem) {
        TEScrap::fromPasteboard();
        gDemo.pasted = fromMacRoman(TEScrap::bytes());
        drawEcho();
    } else if (menu == kShapesMenu && item == kInvertItem) {
        InvertRect(kShapes.insetBy(1, 1));
    } else if (menu == kShapesMenu && item == kGridItem) {
        // The mark changes without DrawMenuBar: the host's menus follow it all the same.
        gDemo.grid = !gDemo.grid;
        CheckItem(gShapesMenu, kGridItem, gDemo.grid);
        drawShapes();
        drawEcho();
    }
}

// A crosshair over the whole view, with a white outline so it shows on black too.
Cursor crosshair()
{
    Cursor c;
    for (std::size_t row = 0; row < 16; ++row) {
        std::uint16_t data = row == 7 ? 0xFFFE : 0x0100;
        std::uint16_t mask = row >= 6 && row <= 8 ? 0xFFFF : 0x0380;
        c.data[2 * row] = static_cast<std::uint8_t>(data >> 8);
        c.data[2 * row + 1] = static_cast<std::uint8_t>(data);
        c.mask[2 * row] = static_cast<std::uint8_t>(mask >> 8);
        c.mask[2 * row + 1] = static_cast<std::uint8_t>(mask);
    }
    c.data[30] = c.data[31] = 0;
    c.hotSpot = Point{7, 7};
    return c;
}

void demoMain()
{
    SetCursor(crosshair());
    // The desktop below the menu bar, then the window over it; its first update draws the content.
    WindowManager::shared().relayout(Region(Rect{20, 0, 342, 512}));
    gWindow = NewWindow(nullptr, kWindow, pstr("The Brenvale Demo"), false, noGrowDocProc, nullptr, true, 0);
    ShowWindow(gWindow);
    SetPort(gWindow->port);
    std::vector<MenuHandle> bar = GetNewMBar(kDemoMenuBar);
    SetMenuBar(bar);
    DrawMenuBar();
    gShapesMenu = GetMHandle(kShapesMenu);

    EventRecord event;
    while (!gDemo.quit) {
        if (!WaitNextEvent(everyEvent, event, 0)) continue;
        switch (event.what) {
        case mouseDown: {
            WindowPtr hit;
            Int part = FindWindow(event.where, hit);
            if (part == inMenuBar) {
                doMenu(MenuSelect(event.where));
            } else if (part == inContent && hit == gWindow) {
                Point at = event.where;
                GlobalToLocal(at);
                gDemo.lastClick = at;
                drawEcho();
            }
            break;
        }
        case updateEvt:
            if (event.window() == gWindow) {
                BeginUpdate(gWindow);
                drawAll();
                EndUpdate(gWindow);
            }
            break;
        case keyDown:
        case autoKey:
            if (event.modifiers & cmdKey) {
                doMenu(MenuKey(event.message & charCodeMask));
            } else {
                gDemo.lastKey = event.message & charCodeMask;
                drawEcho();
            }
            break;
        default:
            break;
        }
    }
    ExitToShell();
}

} // namespace

int main()
{
    // The system file first, as the game opens it: its fonts draw the window title and the text.
    std::string folder = applicationResourceFolder();
    BVApp::openResourceFiles("The Brenvale Demo cannot start", {folder + "/System.rsrc", folder + "/Demo.rsrc"});
    BVApp::run("The Brenvale Demo", demoMain);
}
