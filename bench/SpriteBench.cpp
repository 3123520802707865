// One animation step of a scene-sized sprite world: a dozen masked 32 by 24 sprites gliding over a
// patterned background, each overlapping its neighbours, each step recomposing every sprite's old-and-new
// rectangle offscreen (background, then every sprite reaching it, mask and image) and copying it to the
// window: dozens of small transfers. Measured against memcpy of the whole scene's bitmap; the small
// transfers' fixed cost, not their bytes, sets the ratio. The hunting scene's step is measured too: a full
// 494 by 191 backdrop and the foreground as copy-mode sprites at the back, a dozen masked animal-sized
// sprites walking across them.
#include "Game/Sprites.h"

#include "MacToolbox/QuickDraw.h"

#include "BestTimeReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// In top, left, bottom, right order: 160 rows by 320 columns.
constexpr Rect kScene{20, 16, 180, 336};
constexpr int kSprites = 12;
constexpr int kRepetitions = 7;

std::size_t SceneBytes() { return static_cast<std::size_t>(BitMap(kScene).rowBytes * kScene.height()); }

// A wagon-like silhouette: a filled body with a hole, so the mask differs from the image.
BitMaps Frames()
{
    auto frames = std::make_shared<BitMapsRec>(2);
    for (Int f = 0; f < 2; ++f) {
        BitMap bm(Rect{0, 0, 24, 32});
        // The body fills rows 2 to 21 and columns 2 + f to 29. Its border is two pixels thick, and
        // inside it only pixels where h + v is a multiple of 5 are set: at v = 10, h = 10 is black
        // and h = 11 is white. The second frame differs by a left edge one column further in.
        for (Int v = 2; v < 22; ++v)
            for (Int h = 2 + f; h < 30; ++h) bm.set(h, v, v < 4 || v > 19 || h < 4 + f || h > 27 || ((h + v) % 5 == 0));
        frames->set(f, bm);
    }
    return frames;
}

// The background callback holds a pointer to this object, so a Scene must stay where it was built
// for as long as its world may draw. AnimateStep keeps it in a static for that.
struct Scene {
    GrafPtr window = GrafPort::make(Rect{0, 0, 342, 512});
    BitMap background{kScene};
    SpriteWorld world = SpriteWorldRec::make();

    Scene()
    {
        std::mt19937 rng(1);
        // The mask leaves at most two of each byte's eight pixels black, a sparse pattern.
        for (auto& b : background.baseAddr->bytes) b = static_cast<std::uint8_t>(rng() & 0x11);
        SetPort(window);
        world->bounds = kScene;
        SWOpenPort(world);
        // Copies into whatever port is current when it is called, not into the window captured at
        // setup. The same rectangle serves as source and destination because the background bitmap
        // has the scene's own coordinates.
        world->drawBackground = [this](const Rect& r) { CopyBits(background, thePort->portBits, r, r, srcCopy, nullptr); };
        BitMaps frames = Frames();
        BitMaps masks = std::make_shared<BitMapsRec>(2);
        MakeMask(frames, 0, masks);
        MakeMask(frames, 1, masks);
        for (int i = 0; i < kSprites; ++i) {
            Sprite s = SWAddSprite(world);
            s->frames = frames;
            s->masks = masks;
            s->cur.visible = true;
            s->cur.mode = -1;
            // Each sprite starts 10 rows below and 23 columns right of the one before, so with 32
            // by 24 frames neighbours share 9 columns and 14 rows. The last starts at row 130,
            // column 269, and still ends inside the scene.
            s->cur.pos = Point{kScene.top + 10 * i, kScene.left + 23 * i};
            // No frame has index -1, so frame 0 differs from the current frame when it is set on
            // the next line.
            s->curFrame = -1;
            SpriteSetFrame(s, 0);
            s->frameInterval = 2;
            s->moveInterval = 1;
            s->moveDH = 1 + i % 3;
            s->moveDV = i % 2 ? 1 : -1;
            // Bounce off the scene's edges.
            s->moveProc = [](const Sprite& sp) {
                const Point p = sp->cur.pos;
                // Tests where the next move would land and reverses the step if that is out of
                // range. Horizontally the range is 8 to 312: at 311 with a step of 3, 314 is too
                // far and the step becomes -3. Sprites may hang 8 pixels over an edge before
                // turning.
                if (p.h + sp->moveDH < kScene.left - 8 || p.h + sp->moveDH > kScene.right - 24) sp->moveDH = -sp->moveDH;
                if (p.v + sp->moveDV < kScene.top - 8 || p.v + sp->moveDV > kScene.bottom - 16) sp->moveDV = -sp->moveDV;
            };
        }
        // The first drawing covers the whole scene and happens here, outside the timed loop, so
        // the loop measures steps only.
        SWAnimate(world, kScene, false, true);
    }
};

constexpr Rect kHuntScene{34, 9, 313, 503};
constexpr int kHuntSprites = 12;

// Each row repeats the same byte, which gives vertical stripes: 0x88 sets one column in four, 0x55
// every other one.
BitMap Patterned(Rect r, std::uint8_t bits)
{
    BitMap bm(r);
    for (auto& b : bm.baseAddr->bytes) b = bits;
    return bm;
}

// A body 100 by 70 with a hole, like an animal with its outline.
BitMaps AnimalFrames()
{
    auto frames = std::make_shared<BitMapsRec>(3);
    for (Int f = 0; f < 3; ++f) {
        BitMap bm(Rect{0, 0, 70, 100});
        for (Int v = 4; v < 68; ++v)
            for (Int h = 4 + f; h < 96; ++h) bm.set(h, v, v < 7 || v > 60 || h < 7 + f || h > 92 || ((h * v) % 7 == 0));
        frames->set(f, bm);
    }
    return frames;
}

struct HuntScene {
    GrafPtr window = GrafPort::make(Rect{0, 0, 342, 512});
    SpriteWorld world = SpriteWorldRec::make();

    HuntScene()
    {
        SetPort(window);
        world->bounds = kHuntScene;
        SWOpenPort(world);
        BitMaps fixed = std::make_shared<BitMapsRec>(2);
        // The backdrop is 191 rows and the foreground 88. Placed at rows 34 and 225 they meet
        // without a gap and fill the 279 rows of kHuntScene, which is why this scene sets no
        // background callback.
        fixed->set(0, Patterned(Rect{0, 0, 191, 494}, 0x88));
        fixed->set(1, Patterned(Rect{0, 0, 88, 494}, 0x55));
        BitMaps frames = AnimalFrames();
        BitMaps masks = std::make_shared<BitMapsRec>(3);
        for (Int f = 0; f < 3; ++f) MakeMask(frames, f, masks);
        for (int i = 0; i < kHuntSprites; ++i) {
            Sprite s = SWAddSprite(world);
            s->frames = frames;
            s->masks = masks;
            s->cur.visible = true;
            s->cur.mode = -1;
            // Starts are 33 columns apart and frames 100 wide, so each animal's rectangle reaches
            // into those of the next three.
            s->cur.pos = Point{59 + 8 * i, 9 + 33 * i};
            s->curFrame = -1;
            s->lastFrame = 2;
            SpriteSetFrame(s, 0);
            s->frameInterval = 2;
            s->moveInterval = 1;
            s->moveDH = 3 + i % 8;
            s->moveProc = [](const Sprite& sp) {
                const Point p = sp->cur.pos;
                // An animal turns only once it would be wholly out of sight: its left edge below 9
                // - 100 = -91, or past the right edge at 503.
                if (p.h + sp->moveDH < kHuntScene.left - 100 || p.h + sp->moveDH > kHuntScene.right) sp->moveDH = -sp->moveDH;
            };
        }
        for (Int f = 0; f < 2; ++f) {
            Sprite s = SWAddSprite(world);
            s->frames = fixed;
            // First and last frame are equal, so the sprite has only its own picture to show.
            s->firstFrame = s->lastFrame = f;
            s->curFrame = -1;
            SpriteSetFrame(s, f);
            s->cur.mode = srcCopy;
            s->cur.pos = f == 0 ? Point{34, 9} : Point{225, 9};
            // Built from cur.src and cur.pos, so the frame and the position must be set before
            // this line.
            s->cur.dst = s->cur.src.offsetBy(s->cur.pos.h, s->cur.pos.v);
            s->cur.visible = true;
        }
        SWAnimate(world, kHuntScene, false, true);
    }
};

void Memcpy(benchmark::State& state)
{
    std::vector<std::uint8_t> a(SceneBytes(), 1), b(SceneBytes(), 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}

void AnimateStep(benchmark::State& state)
{
    // Static, so the scene is built once and later repetitions carry on from where the sprites
    // stand. The port is set on every entry because building or running the other scene makes its
    // window current.
    static Scene scene;
    SetPort(scene.window);
    for (auto _ : state) {
        SWAnimate(scene.world, std::nullopt, true, true);
        benchmark::ClobberMemory();
    }
}

void HuntStep(benchmark::State& state)
{
    static HuntScene scene;
    SetPort(scene.window);
    for (auto _ : state) {
        SWAnimate(scene.world, std::nullopt, true, true);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(Memcpy)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(AnimateStep)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);
BENCHMARK(HuntStep)->Unit(benchmark::kNanosecond)->Repetitions(kRepetitions);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.ns;
    if (!t.count("AnimateStep") || !t.count("Memcpy")) {
        std::printf("not measured\n");
        return 1;
    }
    constexpr double kLimit = 1000;
    const double r = t["AnimateStep"] / t["Memcpy"];
    std::printf("\nRatio against the physical limit measured in this run:\n");
    std::printf("%-52s %8.2fx  (limit %.0fx)  %s\n", "step of 12 masked sprites / memcpy of the scene", r, kLimit,
                r <= kLimit ? "ok" : "OVER");
    // Three ticks at 60 a second are 50 ms, the 50,000 us printed here.
    std::printf("%-52s %8.1f us (a step is due every 3 ticks, 50000 us)\n", "one step", t["AnimateStep"] / 1000.0);
    // Informational: the hunting step has no limit and does not affect the exit status.
    if (t.count("HuntStep")) {
        std::printf("%-52s %8.1f us (a step is due every 3 ticks, 50000 us)\n", "one hunting step: backdrop and 12 animals",
                    t["HuntStep"] / 1000.0);
    }
    std::printf("(from the best of %d repetitions of both sides)\n", kRepetitions);
    return r <= kLimit ? 0 : 1;
}
