// The one 512 by 342 one-bit screen that every window draws into, the viewport shown to the user, the
// change generation and the published byte-per-pixel front buffer that the host copies.
#pragma once

#include "Geometry.h"
#include "MacTypes.h"
#include "QuickDraw.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct ScreenSnapshot {
    Bytes pixels;   // one byte per pixel, row by row; 1 black, 0 white
    Int width = 0;
    Int height = 0;
};

class Screen {
public:
    static constexpr Int kWidth = 512;
    static constexpr Int kHeight = 342;
    static constexpr Int kRowBytes = 64;

    // Made on first use, never destroyed.
    static Screen& shared();
    static constexpr Rect bounds() { return Rect{0, 0, kHeight, kWidth}; }

    // The screen bitmap: a value sharing the screen's block. Drawing through any bitmap on that block
    // marks the screen changed.
    const BitMap& bits() const { return bits_; }

    // Written on the game thread, read on any thread. A rectangle reaching outside the screen is
    // clamped to it, so publish never reads outside the storage.
    Rect viewport() const;
    void setViewport(const Rect& r);

    // The change counter; every drawing call that touches the screen's block adds 1 once.
    Int generation() const { return generation_.load(std::memory_order_relaxed); }
    // Adds 1 when bm's block is the screen's (identity, not equal bytes).
    void noteChange(const BitMap& bm);
    // For the drawing code: adds 1 when block is the screen's. Drawing is on the game thread only, so
    // a plain store does (a locked add would cost every drawing call).
    void noteChange(const Handle& block)
    {
        if (block && block == bits_.baseAddr)
            generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    bool isScreenBlock(const Handle& block) const { return block && block == bits_.baseAddr; }

    // Converts the viewport into the front buffer when the generation moved since the last publish,
    // or always when force is true. Game thread.
    void publish(bool force);
    // The generation of the last publish (-1 before the first).
    Int published() const { return published_; }
    // The front buffer and its size, copied under the lock. Any thread.
    ScreenSnapshot snapshot() const;

    // Moves with every publish that changed a pixel of the front buffer, so a host that has shown the
    // latest frame knows it with one compare. Any thread.
    Int frontSerial() const { return frontSerial_.load(std::memory_order_acquire); }
    // Hands the host each front-buffer row that changed since its last call (every row when `all` is
    // true), as row(y, pixels) under the lock, and clears the marks; width and height get the front
    // buffer's size, which a host compares with its own to know when it needs every row. Any thread.
    void frontSize(Int& width, Int& height) const;
    void takeChangedRows(bool all, const std::function<void(Int y, const std::uint8_t* pixels)>& row, Int& width,
                         Int& height);

    // Called on the game thread after each publish, outside the lock.
    std::function<void()> onPublish;

    // Tests only: a white screen, the first viewport, nothing published and no publish hook.
    void resetForTesting();

private:
    Screen();

    BitMap bits_;
    Rect viewport_{20, 0, kHeight, kWidth};
    std::atomic<Int> generation_{0};
    Int published_ = -1;
    mutable std::mutex lock_;   // guards front_, frontRect_ and viewport_
    Bytes front_;
    Rect frontRect_{};
    Bytes back_;                // the next front buffer, reused so an unchanged size allocates nothing
    std::vector<std::uint8_t> dirty_;   // one mark per front-buffer row changed since the host took them
    std::atomic<Int> frontSerial_{0};
    // The one-bit rows of the last publish, so an unchanged row is found with a 64-byte compare and is
    // neither converted nor copied again.
    Bytes lastBits_;
    Rect lastViewport_{};
    std::vector<Int> changedRows_;      // of the publish under way, kept to reuse its storage
};
