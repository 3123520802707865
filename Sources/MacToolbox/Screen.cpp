#include "Screen.h"

Screen& Screen::shared()
{
    static Screen* s = new Screen;
    return *s;
}
Screen::Screen() : bits_(bounds()) {}
Rect Screen::viewport() const { std::lock_guard<std::mutex> g(lock_); return viewport_; }
void Screen::setViewport(const Rect& r) { std::lock_guard<std::mutex> g(lock_); viewport_ = r; }
void Screen::noteChange(const BitMap& bm) { noteChange(bm.baseAddr); }
void Screen::publish(bool) {}
ScreenSnapshot Screen::snapshot() const { return {}; }
