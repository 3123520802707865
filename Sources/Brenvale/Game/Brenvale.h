// The journey's records and their byte images.
//
// Every record is held as plain signed integers and stored or sent only as its explicit big-endian image,
// written field by field: each value keeps the low bits that fit its field's width, and a reader gives 0
// for every byte past the end of its input, so a short image loads as if zero-padded.
#pragma once

#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"

#include <array>
#include <cstdint>
#include <memory>

// Image sizes; they are part of the saved-game and configuration file formats.
constexpr Int kGameStateSize = 4234;
constexpr Int kGameStateHeaderSize = 604;  // the part of the image before the wagons
constexpr Int kWagonSize = 110;
constexpr Int kOptionsSize = 418;
constexpr Int kLossPacketSize = 22;

constexpr Int kWagonSlots = 32;
constexpr Int kNone = 255;  // no slot, wagon, node or item

// Supply indices of `Wagon::supply` and `LossPacket::supply`; 7 and 8 are item codes of trades only.
constexpr Int kSupplyOxen = 0;
constexpr Int kSupplyClothing = 1;
constexpr Int kSupplyBullets = 2;
constexpr Int kSupplyWheels = 3;
constexpr Int kSupplyAxles = 4;
constexpr Int kSupplyTongues = 5;
constexpr Int kSupplyFood = 6;
constexpr Int kSupplyCount = 7;
constexpr Int kItemMoney = 7;
constexpr Int kItemNothing = 8;

// GameState::mode bits; a mode of 0 means no journey.
constexpr Int kModeJourney = 0x01;
constexpr Int kModeMoving = 0x02;
constexpr Int kModeResting = 0x04;
constexpr Int kModeHeld = 0x08;
constexpr Int kModeCrossing = 0x10;  // cleared when a crossing's losses arrive
constexpr Int kModeOver = 0x20;

// GameState::route bits: the second branch taken at the first fork and at the second; saved games keep them.
constexpr Int kRouteFirstFork = 0x01;
constexpr Int kRouteSecondFork = 0x02;

// Wagon::flags bits.
constexpr Int kWagonNoOxenTold = 0x01;
constexpr Int kWagonBrokenWheel = 0x02;
constexpr Int kWagonBrokenAxle = 0x04;
constexpr Int kWagonBrokenTongue = 0x08;
constexpr Int kWagonHunting = 0x10;
constexpr Int kWagonInStore = 0x20;
constexpr Int kWagonTalking = 0x80;
// Wagon::flags2 bits.
constexpr Int kWagonRafting = 0x01;
constexpr Int kWagonCrossed = 0x02;  // losses not yet reported
constexpr Int kWagonMethodChosen = 0x08;
constexpr Int kWagonFlag10 = 0x10;  // set and cleared by kCommandSetFlag10 and kCommandClearFlag10; nothing reads it

// Wagon::illness per person.
constexpr Int kIllnessWell = 255;
constexpr Int kIllnessSnakebite = 2;
constexpr Int kIllnessDead = 9;

constexpr Int kFamilySize = 4;
constexpr Int kPersons = 5;

// A name of at most 15 characters: at most the first 16 bytes of the input, a length byte of 16 or more
// becoming 15, then the first length + 1 bytes (fewer when the input is shorter); {0} for an empty input.
Bytes str15(const Bytes& bytes);
// The characters of a length-prefixed string, cut at the end of the array.
Bytes chars(const Bytes& pstr);

// One wagon of a train: people, supplies, money, health and illness.
class Wagon {
public:
    Int flags = 0;
    Int flags2 = 0;
    Int rations = 0;  // each person eats 3 - rations pounds a day
    Int occupation = 0;
    Int people = 0;
    Int startPeople = 0;
    std::array<Bytes, kFamilySize> family{};  // str15 names
    Int node = 0;
    Int x47 = 0;                             // kept byte, written back as read
    std::array<Int, kSupplyCount> supply{};  // animals, sets, single bullets, parts, pounds
    Int money = 0;                           // cents
    Int x5A = 0;                             // amount wanted by the posted trade offer
    Int x5E = 0;                             // item wanted by the posted trade offer
    Int x5F = 0;                             // days the offer stays posted
    Int health = 0;                          // 0 best
    Int sickness = 0;
    Int x62 = 0;                             // strain added to health on the next day, then cleared
    std::array<Int, kPersons> illness{};
    std::array<Int, kPersons> illDays{};
    Int x6D = 0;                             // kept byte, written back as read

    Wagon();

    // Appends the 110-byte image.
    void write(ByteWriter& w) const;
    // Reads the 110-byte image from the reader's position.
    void read(ByteReader& r);
    void copy(const Wagon& from);
};

// One train's journey.
class GameState {
public:
    Int year = 0;
    Int month = 0;
    Int day = 0;
    Int pace = 0;
    Int mode = 0;
    Int delayDays = 0;
    Int restDays = 0;
    Int wagons = 0;
    Int captain = kNone;
    std::array<Int, kWagonSlots> order{};     // wagon index per slot, 255 empty
    std::array<Bytes, kWagonSlots> names{};   // str15 wagon name per slot
    Int riverDepth = 0;                        // half-feet
    Int riverWidth = 0;                        // feet
    Int region = 0;
    Int weather = 0;                           // bit 7 forces the code for the next day
    Int temperature = 0;
    Int x22F = 0;                              // kept byte, written back as read
    Int rain = 0;
    Int snow = 0;
    Int rainToday = 0;
    Int snowToday = 0;
    Int landmark = -1;
    Int toNext = 0;
    Int miles = 0;
    Int x23C = 0;                              // length of the current leg
    Int milesToday = 0;
    Int route = 0;
    Int startWagons = 0;
    Int slots = 0;
    Int startMonth = 0;
    Int startDay = 0;
    Int speed = 0;
    Int opt244 = 0;                            // options copied from Options at the start
    Int opt245 = 0;                            // 2 falls back to 1 once nobody holds the right to talk
    Int opt246 = 0;
    Int huntTime = 0;
    Int opt248 = 0;                            // non-zero: a train of several wagons may talk among itself
    Int x249 = 0;                              // slot that holds the right to talk
    Int leader = kNone;
    std::array<std::uint8_t, 17> x24B{};       // a saved train keeps its name here, length-prefixed
    std::array<std::shared_ptr<Wagon>, kWagonSlots> wagon{};
    std::array<std::uint8_t, 110> x101C{};     // trailing block, written back byte for byte

    GameState();
    // Wagons are owned: a copy goes through copy(from:), which never shares them.
    GameState(const GameState&) = delete;

    // The 4,234-byte image.
    Bytes bytes() const;
    // Reads an image (of any length) into this instance, wagons in place; checks nothing.
    void load(const Bytes& image);
    void copy(const GameState& from);

private:
    // Every field at once, wagon pointers included; copy() then restores its own wagons.
    GameState& operator=(const GameState&) = default;
};

// The management options of the configuration file.
class Options {
public:
    Bytes hint;      // length-prefixed, at most 255 characters
    Bytes password;  // length-prefixed, at most 10 characters
    Int x10B = 0;    // kept byte, written back as read
    Int mode = 0;    // 0 to 2
    Int x10E = 0;    // kept byte, written back as read
    Int speed = 0;
    Int huntTime = 0;
    std::array<std::uint8_t, 141> x111{};  // block written back byte for byte
    Int opt248 = 0;  // the four options the journey copies, by their places in the train's record
    Int opt244 = 0;
    Int opt245 = 0;
    Int opt246 = 0;

    Options();

    // The 418-byte image.
    Bytes bytes() const;
    void load(const Bytes& image);
};

// A wagon's report of a crossing's or raft run's losses to the train leader.
struct LossPacket {
    Int command = 0;  // kCommandRaftStarted, kCommandCrossingLosses or kCommandRaftLosses
    Int slot = 0;
    std::array<Int, kSupplyCount> supply{};
    std::array<Int, kPersons> people{};  // non-zero: that person drowned

    // The 22-byte image.
    Bytes bytes() const;
    // Reads an image back, amounts signed.
    static LossPacket load(const Bytes& image);
};

// The authoritative train the model advances, the local copy every screen reads, and the status column's
// snapshot. They exist from the start (never null), so start-up need not make them.
extern std::shared_ptr<GameState> gTrain;
extern std::shared_ptr<GameState> gState;
extern std::shared_ptr<GameState> gPrev;
