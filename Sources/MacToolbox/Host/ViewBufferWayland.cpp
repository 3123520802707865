// The view's own Wayland surface: a subsurface over the window's, showing buffers of shared memory kept for
// the life of the view. GTK under Wayland makes and fills a new buffer for the whole window on every frame
// the compositor still holds the last one, which is every frame; here a frame costs the rows it changed.
#include "Host/ViewBuffer.h"

#include <gdk/gdkwayland.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A compositor keeps the buffer it shows until the next one arrives; one more is made only when every
// buffer is still held.
constexpr std::size_t kMostBuffers = 4;

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    void add(const Box& b)
    {
        if (b.empty()) return;
        if (empty()) {
            *this = b;
            return;
        }
        left = std::min(left, b.left);
        top = std::min(top, b.top);
        right = std::max(right, b.right);
        bottom = std::max(bottom, b.bottom);
    }
};

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    bool held = false;
    // The area (in the view's own pixels) that changed since this buffer was last filled.
    Box stale;
};

void released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }
const wl_buffer_listener kReleased{released};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t);
void globalRemoved(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kGlobals{global, globalRemoved};

} // namespace

struct ViewBuffer::W {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    wl_shm* shm = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    int width = 0, height = 0;
    // Surface points a view pixel (the shell's scale), and buffer pixels a view pixel (that times the
    // window's scale).
    int scale = 1;
    int factor = 1;
    std::vector<std::unique_ptr<Buffer>> buffers;
    bool changed = false;

    ~W()
    {
        for (auto& b : buffers) {
            if (b->buffer) wl_buffer_destroy(b->buffer);
            if (b->pixels) munmap(b->pixels, b->bytes);
        }
        if (subsurface) wl_subsurface_destroy(subsurface);
        if (surface) wl_surface_destroy(surface);
        if (subcompositor) wl_subcompositor_destroy(subcompositor);
        if (shm) wl_shm_destroy(shm);
        if (display) wl_display_flush(display);
        if (queue) wl_event_queue_destroy(queue);
    }

    Buffer* freeBuffer()
    {
        wl_display_dispatch_queue_pending(display, queue);
        for (auto& b : buffers)
            if (!b->held) return b.get();
        if (buffers.size() >= kMostBuffers) return nullptr;
        auto b = std::make_unique<Buffer>();
        const int w = width * factor, h = height * factor;
        b->bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        const int fd = memfd_create("brenvale-view", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        if (ftruncate(fd, static_cast<off_t>(b->bytes)) != 0) {
            close(fd);
            return nullptr;
        }
        void* at = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        b->pixels = static_cast<std::uint32_t*>(at);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(b->bytes));
        b->buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(b->buffer), queue);
        wl_buffer_add_listener(b->buffer, &kReleased, b.get());
        b->stale = Box{0, 0, width, height};
        buffers.push_back(std::move(b));
        return buffers.back().get();
    }
};

namespace {

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    auto* w = static_cast<ViewBuffer::W*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        w->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        w->subcompositor = static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
}

} // namespace

namespace ViewWayland {

ViewBuffer::W* surface(GdkWindow* window, int width, int height, int scale)
{
    if (!window || !GDK_IS_WAYLAND_WINDOW(window) || scale < 1) return nullptr;
    GdkWindow* top = gdk_window_get_toplevel(window);
    wl_surface* parent = gdk_wayland_window_get_wl_surface(top);
    GdkDisplay* gdkDisplay = gdk_window_get_display(window);
    wl_compositor* compositor = gdk_wayland_display_get_wl_compositor(gdkDisplay);
    if (!parent || !compositor) return nullptr;
    auto w = std::make_unique<ViewBuffer::W>();
    w->display = gdk_wayland_display_get_wl_display(gdkDisplay);
    // A queue of our own: GDK's dispatch never runs our listeners, and ours never runs GDK's.
    w->queue = wl_display_create_queue(w->display);
    wl_registry* registry = wl_display_get_registry(w->display);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), w->queue);
    wl_registry_add_listener(registry, &kGlobals, w.get());
    wl_display_roundtrip_queue(w->display, w->queue);
    wl_registry_destroy(registry);
    if (!w->shm || !w->subcompositor) return nullptr;

    // Where the view lies in the window's surface.
    int x = 0, y = 0;
    for (GdkWindow* at = window; at && at != top; at = gdk_window_get_parent(at)) {
        double px = 0, py = 0;
        gdk_window_coords_to_parent(at, x, y, &px, &py);
        x = static_cast<int>(px);
        y = static_cast<int>(py);
    }
    const int windowScale = std::max(1, gdk_window_get_scale_factor(window));
    w->width = width;
    w->height = height;
    w->scale = scale;
    w->factor = scale * windowScale;
    w->surface = wl_compositor_create_surface(compositor);
    w->subsurface = wl_subcompositor_get_subsurface(w->subcompositor, w->surface, parent);
    wl_subsurface_set_position(w->subsurface, x, y);
    // Its frames show as they come, not with the window's next one.
    wl_subsurface_set_desync(w->subsurface);
    wl_surface_set_buffer_scale(w->surface, windowScale);
    // Clicks and the pointer fall through to the window under it, where GTK hears them.
    wl_region* none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(w->surface, none);
    wl_region_destroy(none);
    w->changed = true;
    // The position takes effect with the window's next frame.
    gdk_window_invalidate_rect(top, nullptr, FALSE);
    return w.release();
}

void damage(ViewBuffer::W& w, int left, int top, int width, int height)
{
    const Box b{left, top, left + width, top + height};
    for (auto& buffer : w.buffers) buffer->stale.add(b);
    w.changed = true;
}

bool present(ViewBuffer::W& w, const std::uint32_t* words, std::size_t stride)
{
    if (!w.changed) return true;
    Buffer* b = w.freeBuffer();
    // Every buffer still held: the change waits, kept stale in each.
    if (!b) return false;
    const Box box = b->stale;
    const int f = w.factor;
    const std::size_t row = static_cast<std::size_t>(w.width * f);
    for (int y = box.top; y < box.bottom; ++y) {
        std::uint32_t* out = b->pixels + static_cast<std::size_t>(y * f) * row + static_cast<std::size_t>(box.left * f);
        const std::uint32_t* in = words + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(box.left);
        for (int x = 0; x < box.right - box.left; ++x)
            for (int k = 0; k < f; ++k) out[x * f + k] = in[x];
        for (int k = 1; k < f; ++k)
            std::memcpy(out + static_cast<std::size_t>(k) * row, out, static_cast<std::size_t>((box.right - box.left) * f) * 4);
    }
    wl_surface_attach(w.surface, b->buffer, 0, 0);
    // In surface points: GDK's compositor binding predates damage in buffer pixels.
    const int s = w.scale;
    wl_surface_damage(w.surface, box.left * s, box.top * s, (box.right - box.left) * s, (box.bottom - box.top) * s);
    wl_surface_commit(w.surface);
    wl_display_flush(w.display);
    b->held = true;
    b->stale = Box{};
    w.changed = false;
    return true;
}

void destroy(ViewBuffer::W* w) { delete w; }

} // namespace ViewWayland
