// Kept apart from the shell: the X headers name Cursor, Region, Picture and Window, as the toolbox does.
#include "Host/ViewBuffer.h"

#include <gdk/gdkx.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

struct ViewBuffer::X {
    Display* display = nullptr;
    ::Window window = 0;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool attached = false;
    // The server's copy at one pixel a word, and the two ends of the scaled copy to the window.
    Pixmap copy = 0;
    GC gc = nullptr;
    ::Picture from = 0, to = 0;
    int scale = 1;

    ~X()
    {
        if (from) XRenderFreePicture(display, from);
        if (to) XRenderFreePicture(display, to);
        if (gc) XFreeGC(display, gc);
        if (copy) XFreePixmap(display, copy);
        if (attached) XShmDetach(display, &shm);
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (shm.shmaddr) shmdt(shm.shmaddr);
        if (display) XFlush(display);
    }
};

namespace {

// The server's side where the display, its visual and the connection allow: a local X server with the
// render extension, 32-bit pixels in this machine's byte order with 8 bits each of red, green and blue,
// and no device scale (GTK scales those windows itself).
std::unique_ptr<ViewBuffer::X> serverSide(GdkWindow* window, int width, int height, int scale)
{
    if (!window || !GDK_IS_X11_WINDOW(window) || gdk_window_get_scale_factor(window) != 1 || scale < 1) return nullptr;
    GdkDisplay* gdkDisplay = gdk_window_get_display(window);
    Display* display = gdk_x11_display_get_xdisplay(gdkDisplay);
    // Scaling transforms and filters came with version 0.6 of the render extension.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XShmQueryExtension(display) || !XRenderQueryExtension(display, &event, &error) || !XRenderQueryVersion(display, &major, &minor)
        || (major == 0 && minor < 6))
        return nullptr;
    GdkVisual* visual = gdk_window_get_visual(window);
    guint32 red = 0, green = 0, blue = 0;
    gdk_visual_get_red_pixel_details(visual, &red, nullptr, nullptr);
    gdk_visual_get_green_pixel_details(visual, &green, nullptr, nullptr);
    gdk_visual_get_blue_pixel_details(visual, &blue, nullptr, nullptr);
    if (red != 0xFF0000 || green != 0xFF00 || blue != 0xFF) return nullptr;
    Visual* xVisual = gdk_x11_visual_get_xvisual(visual);
    XRenderPictFormat* format = XRenderFindVisualFormat(display, xVisual);
    if (!format) return nullptr;
    // Drawing straight to the view needs a window of its own in the server.
    if (!gdk_window_ensure_native(window)) return nullptr;

    auto x = std::make_unique<ViewBuffer::X>();
    x->display = display;
    x->window = gdk_x11_window_get_xid(window);
    x->scale = scale;
    const int depth = gdk_visual_get_depth(visual);
    x->image = XShmCreateImage(display, xVisual, static_cast<unsigned>(depth), ZPixmap, nullptr, &x->shm, static_cast<unsigned>(width),
                               static_cast<unsigned>(height));
    const int order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    if (!x->image || x->image->bits_per_pixel != 32 || x->image->byte_order != order || x->image->bytes_per_line % 4 != 0) return nullptr;
    const int id = shmget(IPC_PRIVATE, static_cast<std::size_t>(x->image->bytes_per_line) * static_cast<std::size_t>(height), IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    x->shm.shmid = id;
    x->shm.shmaddr = static_cast<char*>(at);
    x->shm.readOnly = False;
    x->image->data = x->shm.shmaddr;
    // A remote server cannot attach this machine's memory; it answers with an error, caught here with any
    // other refusal of the server's side.
    gdk_x11_display_error_trap_push(gdkDisplay);
    x->attached = XShmAttach(display, &x->shm) != 0;
    XSync(display, False);
    // The segment goes when both sides have let it go.
    shmctl(id, IPC_RMID, nullptr);
    if (!x->attached) {
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        return nullptr;
    }
    x->copy = XCreatePixmap(display, x->window, static_cast<unsigned>(width), static_cast<unsigned>(height), static_cast<unsigned>(depth));
    x->gc = XCreateGC(display, x->copy, 0, nullptr);
    XSetGraphicsExposures(display, x->gc, False);
    x->from = XRenderCreatePicture(display, x->copy, format, 0, nullptr);
    x->to = XRenderCreatePicture(display, x->window, format, 0, nullptr);
    // Each window pixel takes the copy's pixel it falls in: sharp pixels at the shell's scale.
    XTransform shrink{{{XDoubleToFixed(1.0 / scale), 0, 0}, {0, XDoubleToFixed(1.0 / scale), 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(display, x->from, &shrink);
    char nearest[] = "nearest";
    XRenderSetPictureFilter(display, x->from, nearest, nullptr, 0);
    XSync(display, False);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) {
        // Letting go of what the server refused raises errors of its own.
        gdk_x11_display_error_trap_push(gdkDisplay);
        x.reset();
        XSync(display, False);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
        return nullptr;
    }
    return x;
}

} // namespace

ViewBuffer::ViewBuffer(int width, int height) : width_(width), height_(height) {}

std::unique_ptr<ViewBuffer> ViewBuffer::make(GdkWindow* window, int width, int height, int scale)
{
    if (width < 1 || height < 1) return nullptr;
    std::unique_ptr<ViewBuffer> b(new ViewBuffer(width, height));
    b->x_ = serverSide(window, width, height, scale);
    if (b->x_) {
        b->words_ = reinterpret_cast<std::uint32_t*>(b->x_->image->data);
        b->stride_ = static_cast<std::size_t>(b->x_->image->bytes_per_line) / 4;
    } else {
        b->heap_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        b->words_ = b->heap_.data();
        b->stride_ = static_cast<std::size_t>(width);
        b->w_ = {ViewWayland::surface(window, width, height, scale), ViewWayland::destroy};
    }
    return b;
}

ViewBuffer::~ViewBuffer() = default;

void ViewBuffer::put(int left, int top, int width, int height)
{
    if (width < 1 || height < 1) return;
    if (w_) ViewWayland::damage(*w_, left, top, width, height);
    if (!x_) return;
    X& x = *x_;
    XShmPutImage(x.display, x.copy, x.gc, x.image, left, top, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height), False);
    const int s = x.scale;
    XRenderComposite(x.display, PictOpSrc, x.from, 0, x.to, left * s, top * s, 0, 0, left * s, top * s, static_cast<unsigned>(width * s),
                     static_cast<unsigned>(height * s));
}

bool ViewBuffer::flush()
{
    if (x_) XFlush(x_->display);
    return !w_ || ViewWayland::present(*w_, words_, stride_);
}
