// The journey's records and their byte images.
#include "Game/Brenvale.h"

#include "MacToolbox/Misc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Converts wagons, journeys, options and loss reports between live fields and fixed-layout byte
// images. Nothing in an image names its fields, so each record's writer and reader must go through
// the same widths in the same order, and a change to one needs the other and the size constant
// changed too. A journey's image is its header, then its wagons, which append themselves to the
// same writer, then a trailing block. Copies between live journeys skip the images and keep each
// journey's Wagon objects its own.
std::shared_ptr<GameState> gTrain = std::make_shared<GameState>();
std::shared_ptr<GameState> gState = std::make_shared<GameState>();
std::shared_ptr<GameState> gPrev = std::make_shared<GameState>();

namespace {

// An image of the wrong length would shift every later field of a saved game; nothing outside can cause
// it, so it stops the program in every build.
void requireLength(const Bytes& bytes, std::size_t from, Int length, const char* what)
{
    // Counting starts at from, so a record appended to a longer image is measured alone: the third
    // wagon starts at 604 + 220 = 824 and must end at 934.
    if (static_cast<Int>(bytes.size() - from) != length) {
        std::fprintf(stderr, "%s image is %zu bytes, not %lld\n", what, bytes.size() - from,
                     static_cast<long long>(length));
        std::abort();
    }
}

// A string in a fixed field: the bytes followed by zeros, cut to the field's width.
void writeField(ByteWriter& w, const Bytes& text, Int width)
{
    // The width includes the length byte, which a cut leaves unchanged: a 12-character password
    // keeps its 12 in front of 10 characters, and Options::load lowers it to 10.
    Int n = std::min<Int>(static_cast<Int>(text.size()), width);
    w.raw(text.data(), static_cast<std::size_t>(n));
    w.zeros(width - n);
}

// Sets name to the length-prefixed name in the n bytes at p as str15 cuts it, reusing name's storage:
// every copy of a journey's state reads and writes all its names.
void assignStr15(Bytes& name, const std::uint8_t* p, std::size_t n)
{
    // An empty input may come with a null pointer, so p is not read.
    if (n == 0) {
        name.assign(1, 0);
        return;
    }
    const std::uint8_t length = std::min<std::uint8_t>(p[0], 15);
    // A length byte of 20 keeps 15 characters. A length of 9 with 4 bytes of input keeps those 4
    // bytes and still says 9. The bytes at p must not lie in name's own storage, which is being
    // overwritten.
    name.assign(p, p + std::min<std::size_t>(n, std::size_t{length} + 1));
    name[0] = length;
}

// A name's 16-byte field: str15 of it, followed by zeros.
void writeName(ByteWriter& w, const Bytes& name)
{
    Bytes& out = w.bytes;
    const std::size_t from = out.size();
    // The field is zeroed first, so only the used bytes need copying and an empty name reads back
    // as {0}.
    out.resize(from + 16, 0);
    if (name.empty()) return;
    const std::uint8_t length = std::min<std::uint8_t>(name[0], 15);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), std::size_t{length} + 1), out.begin() + static_cast<std::ptrdiff_t>(from));
    // Replaces the copied length byte, which may have been above 15.
    out[from] = length;
}

// A name read from its 16-byte field.
void readName(ByteReader& r, Bytes& name)
{
    std::array<std::uint8_t, 16> field;
    // All 16 bytes are consumed however short the name is, so the next field is read from its
    // right place.
    for (auto& b : field) b = static_cast<std::uint8_t>(r.u8());
    assignStr15(name, field.data(), field.size());
}

template <std::size_t N>
void writeRaw(ByteWriter& w, const std::array<std::uint8_t, N>& block)
{
    w.raw(block.data(), N);
}

template <std::size_t N>
void readRaw(ByteReader& r, std::array<std::uint8_t, N>& block)
{
    for (auto& b : block) b = static_cast<std::uint8_t>(r.u8());
}

} // namespace

Bytes str15(const Bytes& bytes)
{
    Bytes out;
    assignStr15(out, bytes.data(), bytes.size());
    return out;
}

Bytes chars(const Bytes& pstr) { return pstrChars(pstr); }

// MARK: - Wagon

Wagon::Wagon() { family.fill(Bytes{0}); }

void Wagon::write(ByteWriter& w) const
{
    // The writer may already hold a header and other wagons, so the start is remembered for the
    // length check.
    std::size_t from = w.bytes.size();
    w.u8(flags);
    w.u8(flags2);
    w.u8(rations);
    w.u8(occupation);
    w.u8(people);
    w.u8(startPeople);
    // The names take 4 × 16 = 64 bytes, between 6 bytes before them and 40 after, which makes 110.
    for (const Bytes& name : family) writeName(w, name);
    w.u8(node);
    w.u8(x47);
    for (Int s : supply) w.u16(s);
    w.u32(money);
    w.u32(x5A);
    w.u8(x5E);
    w.u8(x5F);
    w.u8(health);
    w.u8(sickness);
    w.u8(x62);
    for (Int i : illness) w.u8(i);
    for (Int d : illDays) w.u8(d);
    w.u8(x6D);
    requireLength(w.bytes, from, kWagonSize, "Wagon");
}

void Wagon::read(ByteReader& r)
{
    flags = r.u8();
    flags2 = r.u8();
    rations = r.u8();
    occupation = r.u8();
    people = r.u8();
    startPeople = r.u8();
    for (Bytes& name : family) readName(r, name);
    node = r.u8();
    x47 = r.u8();
    // Amounts come back signed from 16 bits: -1 survives the trip, while 40000 would return as
    // -25536.
    for (Int& s : supply) s = r.s16();
    money = r.s32();
    x5A = r.s32();
    x5E = r.u8();
    x5F = r.u8();
    health = r.u8();
    sickness = r.u8();
    x62 = r.u8();
    // Read unsigned, so kIllnessWell stays 255 and does not turn into -1.
    for (Int& i : illness) i = r.u8();
    for (Int& d : illDays) d = r.u8();
    x6D = r.u8();
}

// The fields are all values, names included, so plain assignment leaves nothing shared.
void Wagon::copy(const Wagon& from) { *this = from; }

// MARK: - GameState

GameState::GameState()
{
    // An empty slot must be 255, because 0 is a valid wagon index.
    order.fill(kNone);
    names.fill(Bytes{0});
    // Every slot gets a Wagon, in use or not, since bytes, load and copy follow all the pointers
    // without a null check.
    for (auto& w : wagon) w = std::make_shared<Wagon>();
}

Bytes GameState::bytes() const
{
    ByteWriter w;
    w.bytes.reserve(kGameStateSize);
    w.u16(year);
    w.u8(month);
    w.u8(day);
    w.u8(pace);
    w.u8(mode);
    w.u8(delayDays);
    w.u8(restDays);
    w.u8(wagons);
    w.u8(captain);
    for (Int o : order) w.u8(o);
    for (const Bytes& name : names) writeName(w, name);
    w.u8(riverDepth);
    w.u8(riverWidth);
    w.u8(region);
    w.u8(weather);
    w.u8(temperature);
    w.u8(x22F);
    w.u16(rain);
    w.u16(snow);
    w.u16(rainToday);
    w.u16(snowToday);
    w.u8(landmark);
    w.u8(toNext);
    w.u16(miles);
    w.u8(x23C);
    w.u8(milesToday);
    w.u8(route);
    w.u8(startWagons);
    w.u8(slots);
    w.u8(startMonth);
    w.u8(startDay);
    w.u8(speed);
    w.u8(opt244);
    w.u8(opt245);
    w.u8(opt246);
    w.u8(huntTime);
    w.u8(opt248);
    w.u8(x249);
    w.u8(leader);
    writeRaw(w, x24B);
    // Checked before the wagons are added, so a slip in the header is reported as the header's.
    requireLength(w.bytes, 0, kGameStateHeaderSize, "GameState header");
    // Wagons are stored by index, not in the sequence given by order, and unused ones are written
    // too: 604 + 32 × 110 + 110 = 4234.
    for (const auto& one : wagon) one->write(w);
    writeRaw(w, x101C);
    requireLength(w.bytes, 0, kGameStateSize, "GameState");
    // The bytes are a member of a local object, which a plain return would copy; the move hands
    // over the buffer.
    return std::move(w.bytes);
}

void GameState::load(const Bytes& image)
{
    ByteReader r(image);
    year = r.s16();
    month = r.u8();
    day = r.u8();
    pace = r.u8();
    mode = r.u8();
    delayDays = r.u8();
    restDays = r.u8();
    wagons = r.u8();
    captain = r.u8();
    for (Int& o : order) o = r.u8();
    for (Bytes& name : names) readName(r, name);
    riverDepth = r.u8();
    riverWidth = r.u8();
    region = r.u8();
    weather = r.u8();
    temperature = r.u8();
    x22F = r.u8();
    // The four rain and snow amounts are unsigned, unlike year and miles, so values up to 65535
    // come back unchanged.
    rain = r.u16();
    snow = r.u16();
    rainToday = r.u16();
    snowToday = r.u16();
    // Landmark -1 is stored as 255 and needs the signed read to become -1 again.
    landmark = r.s8();
    toNext = r.u8();
    miles = r.s16();
    x23C = r.u8();
    milesToday = r.u8();
    route = r.u8();
    startWagons = r.u8();
    slots = r.u8();
    startMonth = r.u8();
    startDay = r.u8();
    speed = r.u8();
    opt244 = r.u8();
    opt245 = r.u8();
    opt246 = r.u8();
    huntTime = r.u8();
    opt248 = r.u8();
    x249 = r.u8();
    leader = r.u8();
    readRaw(r, x24B);
    // Reads into the existing Wagon objects, so pointers held elsewhere stay valid and see the new
    // values.
    for (auto& one : wagon) one->read(r);
    readRaw(r, x101C);
}

void GameState::copy(const GameState& from)
{
    if (&from == this) return;
    // The assignment that follows overwrites the wagon pointers with those of from. Keeping ours
    // and putting them back lets the contents be copied wagon by wagon; otherwise a change to one
    // journey's wagon would show in the other.
    std::array<std::shared_ptr<Wagon>, kWagonSlots> own = wagon;
    *this = from;
    wagon = own;
    for (std::size_t i = 0; i < wagon.size(); ++i) wagon[i]->copy(*from.wagon[i]);
}

// MARK: - Options

Options::Options() : hint{0}, password{0} {}

Bytes Options::bytes() const
{
    ByteWriter w;
    writeField(w, hint, 256);
    writeField(w, password, 11);
    w.u8(x10B);
    w.u16(mode);
    w.u8(x10E);
    w.u8(speed);
    w.u8(huntTime);
    writeRaw(w, x111);
    // These four are stored with opt248 first, unlike in GameState, where it comes after huntTime;
    // load follows the sequence used here.
    w.u8(opt248);
    w.u8(opt244);
    w.u8(opt245);
    w.u8(opt246);
    requireLength(w.bytes, 0, kOptionsSize, "Options");
    return std::move(w.bytes);
}

void Options::load(const Bytes& image)
{
    ByteReader r(image);
    Bytes field = r.raw(256);
    // A length byte of at most 255 plus itself always fits the 256-byte field, so the hint needs
    // no limit.
    hint.assign(field.begin(), field.begin() + field[0] + 1);
    field = r.raw(11);
    // The 11-byte field holds a length byte and 10 characters, so a larger stored length must be
    // limited to keep the copy inside it.
    password.assign(field.begin(), field.begin() + std::min<std::ptrdiff_t>(field[0], 10) + 1);
    x10B = r.u8();
    mode = r.s16();
    x10E = r.u8();
    speed = r.u8();
    huntTime = r.u8();
    readRaw(r, x111);
    opt248 = r.u8();
    opt244 = r.u8();
    opt245 = r.u8();
    opt246 = r.u8();
}

// MARK: - LossPacket

Bytes LossPacket::bytes() const
{
    ByteWriter w;
    w.u8(command);
    w.u8(slot);
    for (Int s : supply) w.u16(s);
    for (Int p : people) w.u8(p);
    // A closing zero brings 2 + 14 + 5 bytes to the image's 22; load leaves it unread.
    w.u8(0);
    return std::move(w.bytes);
}

LossPacket LossPacket::load(const Bytes& image)
{
    ByteReader r(image);
    LossPacket p;
    p.command = r.u8();
    p.slot = r.u8();
    for (Int& s : p.supply) s = r.s16();
    for (Int& d : p.people) d = r.u8();
    return p;
}
