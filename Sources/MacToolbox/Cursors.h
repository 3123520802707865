// Cursors: 16 by 16 'CURS' cursors and the arrow, set from the game thread and shown by the host over the
// screen view. Headless there is no host cursor and setting one only records the request.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

constexpr Int iBeamCursor = 1;
constexpr Int crossCursor = 2;
constexpr Int plusCursor = 3;
constexpr Int watchCursor = 4;

// 16 rows of 2 bytes each for the image and the mask; the most significant bit is the leftmost pixel.
struct Cursor {
    Bytes data = Bytes(32, 0);
    Bytes mask = Bytes(32, 0);
    Point hotSpot;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// A cursor as the host shows it: the arrow, or 16 by 16 premultiplied ARGB words (0xFF000000 black,
// 0xFFFFFFFF white, 0 clear) with the hot spot in cursor pixels.
struct HostCursor {
    bool arrow = true;
    std::array<std::uint32_t, 256> pixels{};
    Point hotSpot;
    friend bool operator==(const HostCursor&, const HostCursor&) = default;
};

class Cursors {
public:
    // What a host with a cursor offers; each runs on the main thread. All absent headless.
    struct Host {
        std::function<void(const HostCursor&)> set;
        std::function<void()> hide;
        std::function<void()> show;
        std::function<void()> obscure;
    };

    // The cursor the view shows; main thread.
    HostCursor current;

    static Cursors& shared();
    // Installed by the windowed shell on the main thread before the game starts.
    void setHost(Host host);
    // Tests only: no host, nothing requested.
    void reset();

    // Game thread: a cursor (or the arrow for none) unless it is the one last asked for.
    void request(const std::optional<Cursor>& cursor);
    void requestArrow();
    // The host picture of a cursor; a data or mask shorter than 32 bytes counts its missing bytes as 0.
    static HostCursor make(const Cursor& cursor);
    // Hands the cursor to the main thread; nothing without a host.
    void set(const HostCursor& cursor);
    void post(const std::function<void(const Host&)>& call);

    std::optional<Cursor> requested;
    bool requestedOnce = false;

private:
    Cursors() = default;
    Host host_;
};

void InitCursor();
// The 'CURS' resource of that id; nothing when it is missing or shorter than 68 bytes.
std::optional<Cursor> GetCursor(Int cursorID);
void SetCursor(const std::optional<Cursor>& cursor);
void HideCursor();
void ShowCursor();
// Hidden until the mouse moves.
void ObscureCursor();
