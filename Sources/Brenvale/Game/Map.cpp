// The trail map: the travelled stretch of the trail painted as a chain of dots over the map picture, one
// list of relative moves per section, the forked sections chosen by the route bits.
#include "Game/Travel.h"

#include "Game/Brenvale.h"
#include "Game/Model.h"

#include "MacToolbox/Geometry.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"

std::array<Handle, 8> gTrailDots{};

namespace {

constexpr Int kSections = 8;
constexpr Rect kStartDot{192, 294, 194, 296};

// Dots of each leg; column 1 is the other branch where a leg depends on a route bit.
constexpr std::array<std::array<Int, 2>, 19> kTrailDotCount{{
    {4, 0}, {12, 0}, {7, 0}, {22, 0}, {6, 0}, {15, 0}, {6, 0}, {8, 3}, {4, 0}, {7, 8},
    {4, 0}, {14, 0}, {8, 0}, {11, 0}, {8, 12}, {7, 0}, {10, 7}, {0, 0}, {102, 0},
}};

constexpr Int kFirstForkBit = kRouteFirstFork;
constexpr Int kSecondForkBit = kRouteSecondFork;
constexpr Int kLastSectionBit = 4;

Int bit(Int mask) { return (gState->route & mask) != 0 ? 1 : 0; }

Int dotCount(Int leg, Int column)
{
    if (leg < 0 || leg >= static_cast<Int>(kTrailDotCount.size())) return 0;
    return kTrailDotCount[static_cast<std::size_t>(leg)][static_cast<std::size_t>(column)];
}

// First leg and the two sections of each group of legs.
struct Group {
    Int firstLeg, lastLeg, sectionA, sectionB;
};
constexpr std::array<Group, 5> kGroups{{{0, 6, 0, 0}, {7, 9, 1, 2}, {10, 13, 3, 3}, {14, 15, 4, 5}, {16, 16, 6, 7}}};

// The range of "the last leg completed" within which a section is being travelled.
struct SectionRange {
    Int first, last;
};
constexpr std::array<SectionRange, kSections> kRanges{{{-1, 5}, {6, 8}, {6, 8}, {9, 12}, {13, 14}, {13, 14}, {15, 15}, {15, 15}}};

// The leg being travelled. On the second branch of a fork the model moves the train straight to the landmark
// after the skipped one, so while that branch's leg is under way the leg is the skipped landmark's, whose
// miles and dots are the branch's.
Int currentLeg()
{
    const GameState& s = *gState;
    if (s.toNext != 0) {
        if (s.landmark == kFirstForkLandmark + 1 && bit(kFirstForkBit)) return kFirstForkLandmark;
        if (s.landmark == kSecondForkLandmark + 1 && bit(kSecondForkBit)) return kSecondForkLandmark;
    }
    return s.landmark;
}

} // namespace

Int LegDots(Int leg)
{
    switch (leg) {
    case 7:
    case 9: return dotCount(leg, bit(kFirstForkBit));
    case 8: return bit(kFirstForkBit) ? 0 : dotCount(leg, 0);
    case 14: return dotCount(leg, bit(kSecondForkBit));
    case 15: return bit(kSecondForkBit) ? 0 : dotCount(leg, 0);
    case 16: return dotCount(leg, bit(kLastSectionBit));
    default: return dotCount(leg, 0);
    }
}

Int TrailLegMiles(Int leg)
{
    switch (leg) {
    case 7: return LegMiles(leg, bit(kFirstForkBit));
    case 8: return bit(kFirstForkBit) ? 0 : LegMiles(leg, 0);
    case 14: return LegMiles(leg, bit(kSecondForkBit));
    case 15: return bit(kSecondForkBit) ? 0 : LegMiles(leg, 0);
    default: return LegMiles(leg, 0);
    }
}

Int DotsBefore(Int leg, Int section)
{
    for (const Group& g : kGroups) {
        if (leg < g.firstLeg || leg > g.lastLeg) continue;
        if (section != g.sectionA && section != g.sectionB) return 0;
        Int dots = 0;
        for (Int l = g.firstLeg; l <= leg; ++l) dots += LegDots(l);
        return dots;
    }
    return 0;
}

void SectionDots(Int section, Int& done, Int& total)
{
    done = 0;
    total = -1;
    if (section < 0 || section >= kSections) return;
    const Handle& h = gTrailDots[static_cast<std::size_t>(section)];
    const Int records = h ? h->count() / 2 : 0;
    const Int leg = currentLeg();
    const Int p = leg - 1;
    const SectionRange range = kRanges[static_cast<std::size_t>(section)];
    if (p < range.first) return;
    total = records;
    if (p > range.last) {
        done = total;
        return;
    }
    done = p == -1 ? 0 : DotsBefore(p, section);
    const Int miles = TrailLegMiles(leg);
    if (miles != 0) done += static_cast<std::int16_t>((miles - gState->toNext) * LegDots(leg) / miles);
}

void TrailInit()
{
    for (Int s = 0; s < kSections; ++s) gTrailDots[static_cast<std::size_t>(s)] = GetResource(os("HVof"), kFirstDotsID + s);
}

void DrawSection(Int section, Rect& rect)
{
    Int done = 0, total = 0;
    SectionDots(section, done, total);
    const Int n = done > 0 && total < done ? total : done;
    const Handle& h = section >= 0 && section < kSections ? gTrailDots[static_cast<std::size_t>(section)] : nullptr;
    if (n < 1 || !h) return;
    for (Int i = 0; i < n; ++i) {
        OffsetRect(rect, h->s8(2 * i), h->s8(2 * i + 1));
        PaintRect(rect);
    }
}

void DrawTrail()
{
    if (gState->miles <= 0) return;
    ForeColor(blackColor);
    Rect dot = kStartDot;
    PaintRect(dot);
    DrawSection(0, dot);
    DrawSection(bit(kFirstForkBit) ? 1 : 2, dot);
    DrawSection(3, dot);
    DrawSection(bit(kSecondForkBit) ? 4 : 5, dot);
    DrawSection(bit(kLastSectionBit) ? 6 : 7, dot);
}
