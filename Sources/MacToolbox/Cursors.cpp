/*
 * Turns cursor changes asked for on the game thread into work for the main queue, where the host
 * applies them. Setting a cursor passes a check against the last request, then expands the bitmap
 * into pixels and posts it; hiding, showing and obscuring are posted without that check. With no
 * host set callback nothing is posted, yet a request is still remembered, so the host has to be
 * installed before the first one.
 */
#include "Cursors.h"

#include "App.h"
#include "Memory.h"
#include "Resources.h"

Cursors& Cursors::shared()
{
    static Cursors* s = new Cursors;
    return *s;
}

void Cursors::setHost(Host host)
{
    host_ = std::move(host);
}

void Cursors::reset()
{
    host_ = Host{};
    current = HostCursor{};
    requested.reset();
    requestedOnce = false;
}

void Cursors::request(const std::optional<Cursor>& cursor)
{
    // An empty request means the arrow, so requestedOnce tells it apart from no request yet.
    if (requestedOnce && cursor == requested) return;
    requested = cursor;
    requestedOnce = true;
    set(cursor ? make(*cursor) : HostCursor{});
}

void Cursors::requestArrow()
{
    if (requestedOnce && !requested) return;
    requested.reset();
    requestedOnce = true;
    set(HostCursor{});
}

HostCursor Cursors::make(const Cursor& cursor)
{
    HostCursor out;
    out.arrow = false;
    out.hotSpot = cursor.hotSpot;
    auto byteOf = [](const Bytes& b, std::size_t i) -> std::uint8_t { return i < b.size() ? b[i] : 0; };
    for (std::size_t r = 0; r < 16; ++r) {
        for (std::size_t c = 0; c < 16; ++c) {
            // Row 3, column 10 is byte 2 * 3 + 1 = 7, tested with 0x80 >> 2 = 0x20.
            std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (c & 7));
            bool black = (byteOf(cursor.data, 2 * r + (c >> 3)) & bit) != 0;
            bool white = (byteOf(cursor.mask, 2 * r + (c >> 3)) & bit) != 0;
            out.pixels[r * 16 + c] = black ? 0xFF000000u : white ? 0xFFFFFFFFu : 0u;
        }
    }
    return out;
}

void Cursors::set(const HostCursor& cursor)
{
    if (!host_.set) return;
    MainQueue::post([this, cursor] {
        current = cursor;
        // Tested again because reset may have cleared the host since the post.
        if (host_.set) host_.set(cursor);
    });
}

void Cursors::post(const std::function<void(const Host&)>& call)
{
    if (!host_.set) return;
    MainQueue::post([this, call] { call(host_); });
}

void InitCursor()
{
    Cursors::shared().requestArrow();
}

std::optional<Cursor> GetCursor(Int cursorID)
{
    constexpr Int kSize = 68;
    Handle h = GetResource(os("CURS"), cursorID);
    // Image, mask and hot spot take 32 + 32 + 4 bytes.
    if (!h || h->count() < kSize) return std::nullopt;
    Cursor c;
    c.data.assign(h->bytes.begin(), h->bytes.begin() + 32);
    c.mask.assign(h->bytes.begin() + 32, h->bytes.begin() + 64);
    c.hotSpot = Point{h->s16(64), h->s16(66)};
    return c;
}

void SetCursor(const std::optional<Cursor>& cursor)
{
    Cursors::shared().request(cursor);
}

void HideCursor()
{
    Cursors::shared().post([](const Cursors::Host& h) { if (h.hide) h.hide(); });
}

void ShowCursor()
{
    Cursors::shared().post([](const Cursors::Host& h) { if (h.show) h.show(); });
}

void ObscureCursor()
{
    Cursors::shared().post([](const Cursors::Host& h) { if (h.obscure) h.obscure(); });
}
