// The pixels of the shown view, one buffer for the life of the view, at one word a screen pixel. On an X
// display with shared memory and the render extension the X server keeps a copy of them: a changed area
// is copied into it and from there, scaled, straight to the view's window, with no repaint through GTK.
// Under Wayland the view is a surface of its own over the window's, fed from a few shared-memory buffers
// that are kept and brought up to date where they are stale, so a frame neither repaints the window nor
// makes a new buffer. Elsewhere GTK paints from the buffer.
#pragma once

#include <gdk/gdk.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>


class ViewBuffer {
public:
    // width by height words (0x00RRGGBB) for a window that shows each of them scale by scale; null when
    // that memory cannot be had.
    static std::unique_ptr<ViewBuffer> make(GdkWindow* window, int width, int height, int scale);
    ~ViewBuffer();
    ViewBuffer(const ViewBuffer&) = delete;
    ViewBuffer& operator=(const ViewBuffer&) = delete;

    std::uint32_t* words() const { return words_; }
    std::size_t stride() const { return stride_; } // in words
    int width() const { return width_; }
    int height() const { return height_; }
    // Whether put shows an area by itself; otherwise GTK must repaint it.
    bool direct() const { return x_ != nullptr || w_ != nullptr; }
    // Shows an area of the buffer (in its own pixels) in the window; flush sends what was put, and answers
    // false when it must be called again later (the compositor still holds every buffer).
    void put(int left, int top, int width, int height);
    bool flush();

    struct X; // the X server's side, where there is one
    struct W; // the Wayland surface, where there is one

private:
    ViewBuffer(int width, int height);
    std::unique_ptr<X> x_;
    std::unique_ptr<W, void (*)(W*)> w_{nullptr, nullptr};
    std::vector<std::uint32_t> heap_;
    std::uint32_t* words_ = nullptr;
    std::size_t stride_ = 0;
    int width_ = 0, height_ = 0;
};

// The Wayland side, in a file of its own (ViewBufferWayland.cpp).
namespace ViewWayland {
// None where the display is no Wayland one or the compositor lacks what it needs.
ViewBuffer::W* surface(GdkWindow* window, int width, int height, int scale);
// Marks an area of the view's pixels (its own pixels) changed; present shows what changed.
void damage(ViewBuffer::W& w, int left, int top, int width, int height);
// False when every buffer is still held and the change waits.
bool present(ViewBuffer::W& w, const std::uint32_t* words, std::size_t stride);
void destroy(ViewBuffer::W* w);
} // namespace ViewWayland
