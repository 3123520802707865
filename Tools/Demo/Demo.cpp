// The demo: one window drawn straight onto the screen through a port on the screen's bitmap (there are no
// window records yet), a menu bar from Demo.rsrc, a few shapes, a line of text, and an echo of the last key
// (its eight bits as boxes, and in the text) and the last click (a mark at the point). Quits through
// File > Quit or Command-Q.
#include "App.h"
#include "DemoResources.h"
#include "Events.h"
#include "Fonts.h"
#include "Menus.h"
#include "Misc.h"
#include "OSUtils.h"
#include "QuickDraw.h"
#include "Resources.h"

#include <cstdio>
#include <string>

namespace {

constexpr Rect kWindow{40, 24, 320, 488};
constexpr Rect kTitleBar{40, 24, 58, 488};
constexpr Rect kShapes{70, 40, 230, 472};
constexpr Rect kEcho{240, 40, 308, 472};
constexpr Int kKeyBox = 12;

struct DemoState {
    bool grid = false;
    Int lastKey = -1;
    Point lastClick{-1, -1};
    bool quit = false;
};

DemoState gDemo;
MenuHandle gShapesMenu;

void drawWindowFrame()
{
    EraseRect(kWindow);
    FrameRect(kWindow);
    Rect shadow{kWindow.top + 2, kWindow.right, kWindow.bottom + 2, kWindow.right + 2};
    PaintRect(shadow);
    shadow = Rect{kWindow.bottom, kWindow.left + 2, kWindow.bottom + 2, kWindow.right + 2};
    PaintRect(shadow);
    MoveTo(kTitleBar.left, kTitleBar.bottom - 1);
    LineTo(kTitleBar.right - 1, kTitleBar.bottom - 1);
    // The title bar's stripes, with a close box on the left.
    for (Int v = kTitleBar.top + 4; v < kTitleBar.bottom - 4; v += 2) {
        MoveTo(kTitleBar.left + 2, v);
        LineTo(kTitleBar.right - 3, v);
    }
    Rect closeBox{kTitleBar.top + 10, kTitleBar.left + 8, kTitleBar.top + 24, kTitleBar.left + 22};
    EraseRect(closeBox.insetBy(-2, 0));
    FrameRect(closeBox);
    // The title, on a gap in the stripes; without a font there is no text and no gap.
    Bytes title = pstr("The Brenvale Demo");
    if (Int width = StringWidth(title); width > 0) {
        Int h = (kTitleBar.left + kTitleBar.right - width) / 2;
        EraseRect(Rect{kTitleBar.top + 2, h - 6, kTitleBar.bottom - 3, h + width + 6});
        MoveTo(h, kTitleBar.bottom - 10);
        DrawString(title);
    }
}

void drawShapes()
{
    EraseRect(kShapes);
    FrameRect(kShapes);
    PaintRect(Rect{90, 60, 150, 140});
    FrameOval(Rect{90, 160, 150, 260});
    PaintOval(Rect{160, 180, 200, 240});
    FrameRoundRect(Rect{90, 280, 150, 380}, 20, 20);
    FillRect(Rect{160, 60, 220, 140}, qd.gray);
    FillRect(Rect{160, 280, 220, 380}, qd.ltGray);
    MoveTo(400, 90);
    LineTo(460, 220);
    MoveTo(460, 90);
    LineTo(400, 220);
    if (gDemo.grid) {
        for (Int h = kShapes.left + 16; h < kShapes.right; h += 16) {
            MoveTo(h, kShapes.top + 1);
            LineTo(h, kShapes.bottom - 2);
        }
    }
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
    std::string line = "Key: " + (gDemo.lastKey >= 0 ? fromMacRoman(Bytes{static_cast<std::uint8_t>(gDemo.lastKey)}) : "none");
    if (gDemo.lastClick.v >= 0)
        line += "   Click: h " + std::to_string(gDemo.lastClick.h) + ", v " + std::to_string(gDemo.lastClick.v);
    MoveTo(kEcho.left + 10, kEcho.top + 48);
    DrawString(pstr(line));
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
    FillRect(Rect{20, 0, 342, 512}, qd.white);
    drawWindowFrame();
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
    } else if (menu == kFileMenu && item == kQuitItem) {
        gDemo.quit = true;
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

void demoMain()
{
    GrafPtr port = GrafPort::make(qd.screenBits);
    SetPort(port);
    std::vector<MenuHandle> bar = GetNewMBar(kDemoMenuBar);
    SetMenuBar(bar);
    DrawMenuBar();
    gShapesMenu = GetMHandle(kShapesMenu);
    drawAll();

    EventRecord event;
    while (!gDemo.quit) {
        if (!WaitNextEvent(everyEvent, event, 0)) continue;
        switch (event.what) {
        case mouseDown:
            if (event.where.v < 20) {
                doMenu(MenuSelect(event.where));
            } else {
                gDemo.lastClick = event.where;
                drawEcho();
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
    std::string path = applicationResourceFolder() + "/Demo.rsrc";
    if (ResourceManager::shared().open(path) < 0) std::fprintf(stderr, "bvdemo: cannot read %s; running without menus\n", path.c_str());
    BVApp::run("The Brenvale Demo", demoMain);
}
