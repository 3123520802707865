/*
 * Exercises resource files from raw bytes up to the classic calls. ResFileBuilder makes an image,
 * with fields that can be set wrong on purpose; ResourceFile::parse turns it into a list of
 * entries or a Problem; and the shared ResourceManager numbers opened files from 2 and serves
 * lookups from them. That manager is global state: open files, current file number, last error and
 * cached handles all carry over from call to call. The fixture therefore resets it around each
 * test, and within a test the order of opens, UseResFile calls and ResError checks is part of what
 * is checked.
 */
#include "Misc.h"
#include "Resources.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

namespace {

using Problem = ResourceFile::Problem;

const ResType kPICT = os("PICT");
// A type is four characters, so the trailing space belongs to it and sets it apart from 'STR#'.
const ResType kSTR = os("STR ");
const ResType kSTRList = os("STR#");
const ResType kALRT = os("ALRT");
const ResType kICON = os("ICON");

// Gives the characters without the length byte that pstr puts in front, the form in which entry
// names are held.
Bytes chars(const char* text) { return pstrChars(pstr(text)); }

// Resets the shared manager before and after each test, so that files, errors and cached handles
// neither leak in from an earlier test nor out to a later one.
class Resources : public ::testing::Test {
protected:
    void SetUp() override { ResourceManager::shared().resetForTesting(); }
    void TearDown() override { ResourceManager::shared().resetForTesting(); }

    // The two files of a run: the system file (2) and the game file (3), which is current.
    static void openSystemAndGame()
    {
        // The contents overlap on purpose: ALRT 1 is in both files with different data, and the
        // name "shared" belongs to ALRT 1 here but to ALRT 3 in the game file. Several tests count
        // on exactly these entries.
        ResFileBuilder system;
        system.add(kALRT, 1, {'s', '1'}, chars("shared"));
        system.add(kALRT, 2, {'s', '2'}, chars("only system"));
        system.add(kICON, 7, {'s', '7'});
        ResFileBuilder game;
        game.add(kALRT, 1, {'g', '1'});
        game.add(kALRT, 3, {'g', '3'}, chars("shared"));
        game.add(kPICT, 9, {'g', '9'});
        // The opening order fixes the numbers 2 and 3 and leaves the game file current. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(ResourceManager::shared().openImage(system.build(), "System.rsrc"), 2);
        ASSERT_EQ(ResourceManager::shared().openImage(game.build(), "Brenvale.rsrc"), 3);
    }

    // A nil handle becomes a lone '-', so a missing resource differs from one with no data.
    static Bytes dataOf(const Handle& h) { return h ? h->bytes : Bytes{'-'}; }
};

} // namespace

// Reading files

TEST_F(Resources, WriterImageReadsBackTypeByTypeInMapOrder)
{
    // Entries come back grouped by type, in the order in which types were first added, so the STR
    // 5 added fourth is read before the PICT. Both STR 5 entries survive, since the reader does
    // not merge duplicates.
    ResFileBuilder b;
    b.add(kSTR, 5, {0x01, 'x'}, chars("five"), 0x20);
    b.add(kPICT, -3, {}, std::nullopt);
    b.add(kSTR, 1, {0x00}, Bytes{});
    b.add(kSTR, 5, {0x02});
    b.add(kICON, 32767, {7}, chars("hi"), 0xFF);
    auto f = ResourceFile::parse(b.build());
    ASSERT_EQ(f->problem, Problem::none);
    struct Want {
        ResType type;
        Int id;
        std::optional<Bytes> name;
        Int attrs;
        Bytes data;
    };
    // A missing name and an empty name are different values: STR 1 has a name of no characters,
    // while PICT -3 has none.
    const Want want[] = {
        {kSTR, 5, chars("five"), 0x20, {0x01, 'x'}},
        {kSTR, 1, Bytes{}, 0, {0x00}},
        {kSTR, 5, std::nullopt, 0, {0x02}},
        {kPICT, -3, std::nullopt, 0, {}},
        {kICON, 32767, chars("hi"), 0xFF, {7}},
    };
    ASSERT_EQ(f->entries.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f->entries[i].type, want[i].type);
        EXPECT_EQ(f->entries[i].id, want[i].id);
        EXPECT_EQ(f->entries[i].name, want[i].name);
        EXPECT_EQ(f->entries[i].attrs, want[i].attrs);
        EXPECT_EQ(f->entries[i].data, want[i].data);
    }
}

TEST_F(Resources, HandMadeFileWithOneResourceReads)
{
    // Header: data at 16, map at 24. Data: length 2, "hi". Map at 24: 24 bytes ignored, type list at 28,
    // names at 50. One type 'TEXT' with one reference (id -2, name 0, attrs 0x40, data 0).
    Bytes image = hex("00000010 00000018 00000006 00000028"
                      "00000002 6869"
                      "00 00"
                      "00000000 00000000 00000000 00000000 00000000 00000000"
                      "001c 0032"
                      "0000 54455854 0000 000a"
                      "fffe 0000 40 000000 00000000"
                      "01 41");
    // The offsets in the map count from its start at 24, so the type list is at 24 + 28 = 52 and
    // the names at 24 + 50 = 74. The reference list offset 0x000a counts from the type list: 52 +
    // 10 = 62. One reference takes 12 bytes and ends at 74, where the name begins.
    auto f = ResourceFile::parse(image);
    ASSERT_EQ(f->problem, Problem::none) << ResourceFile::describe(f->problem);
    ASSERT_EQ(f->entries.size(), 1u);
    EXPECT_EQ(f->entries[0].type, os("TEXT"));
    // The id word fffe is read as signed.
    EXPECT_EQ(f->entries[0].id, -2);
    EXPECT_EQ(f->entries[0].name, Bytes{'A'});
    EXPECT_EQ(f->entries[0].attrs, 0x40);
    EXPECT_EQ(f->entries[0].data, (Bytes{'h', 'i'}));
}

TEST_F(Resources, FieldsThatAreNotReadMayHoldAnything)
{
    ResFileBuilder plain;
    plain.add(kSTR, 1, {1, 'a'}, chars("n"));
    plain.add(kPICT, 2, {9, 9, 9});
    ResFileBuilder noisy = plain;
    // The lengths in the header, the file attributes, the reserved word of each reference and the
    // bytes after the map may disagree with the contents. The reader finds everything through
    // offsets and the lengths stored beside the data and names, so both images must give the same
    // entries.
    noisy.dataLength = 0xDEADBEEF;
    noisy.mapLength = 1;
    noisy.fileAttributes = 0xFFFF;
    for (auto& r : noisy.resources) r.reserved = 0x12345678;
    noisy.trailer = {1, 2, 3};
    auto a = ResourceFile::parse(plain.build());
    auto b = ResourceFile::parse(noisy.build());
    ASSERT_EQ(b->problem, Problem::none);
    ASSERT_EQ(a->entries.size(), b->entries.size());
    for (std::size_t i = 0; i < a->entries.size(); ++i) {
        EXPECT_EQ(a->entries[i].data, b->entries[i].data);
        EXPECT_EQ(a->entries[i].name, b->entries[i].name);
    }
}

// Every malformed file opens with no entries at all; the problem says why.
TEST_F(Resources, DamagedFilesGiveNoEntriesAndSayWhy)
{
    // Each case damages a fresh builder, so no damage carries over to the next.
    auto base = [] {
        ResFileBuilder b;
        b.add(kSTR, 1, {1, 'a'}, chars("first"));
        b.add(kSTR, 2, {1, 'b'});
        b.add(kPICT, 3, {0, 1, 2, 3});
        return b;
    };
    // The intact size, from which cases place a cut or an offset a known number of bytes before
    // the end.
    const Int baseSize = static_cast<Int>(base().build().size());
    struct Case {
        const char* what;
        std::function<void(ResFileBuilder&)> damage;
        Problem problem;
    };
    // With the map offset at baseSize - 29, only 29 bytes remain, one fewer than the 28-byte map
    // head and the two-byte type count. The type count holds one less than the number of types and
    // is signed: 0x7FFF claims 32,768 types, which is damage, while 0x8000 is negative and means
    // an empty map.
    const Case cases[] = {
        {"whole", [](ResFileBuilder&) {}, Problem::none},
        {"reserved bytes of the last reference cut off", [](ResFileBuilder& b) {
             // No names after the last reference once the only name moves; its last 4 bytes are never read.
             b.resources[0].name.reset();
             // The size is taken while truncateTo is still unset, so the cut is measured from the
             // full image.
             b.truncateTo = static_cast<Int>(b.build().size()) - 4;
         }, Problem::none},
        {"empty file", [](ResFileBuilder& b) { b.truncateTo = 0; }, Problem::shortHeader},
        {"15 bytes", [](ResFileBuilder& b) { b.truncateTo = 15; }, Problem::shortHeader},
        {"header only", [](ResFileBuilder& b) { b.truncateTo = 16; }, Problem::mapOutsideFile},
        {"map offset past the end", [=](ResFileBuilder& b) { b.mapOffset = baseSize - 29; }, Problem::mapOutsideFile},
        {"map offset near 4 GiB", [](ResFileBuilder& b) { b.mapOffset = 0xFFFFFFF0; }, Problem::mapOutsideFile},
        {"one byte short", [=](ResFileBuilder& b) { b.truncateTo = baseSize - 1; }, Problem::damagedMap},
        {"type list offset past the end", [](ResFileBuilder& b) { b.typeListOffset = 0xFFFF; }, Problem::damagedMap},
        {"more types than entries", [](ResFileBuilder& b) { b.typeCountMinusOne = 0x7FFF; }, Problem::damagedMap},
        {"type count word negative", [](ResFileBuilder& b) { b.typeCountMinusOne = 0x8000; }, Problem::emptyMap},
        {"more references than the list", [](ResFileBuilder& b) { b.typeOverrides[kPICT].countMinusOne = 0xFFFF; },
         Problem::damagedMap},
        {"reference list past the end", [](ResFileBuilder& b) { b.typeOverrides[kSTR].refListOffset = 0xFFF0; },
         Problem::damagedMap},
        {"name length past the end", [](ResFileBuilder& b) { b.resources[0].nameLength = 200; }, Problem::damagedMap},
        {"name offset past the end", [](ResFileBuilder& b) { b.resources[0].nameOffset = 0xFFFE; }, Problem::damagedMap},
        {"name list offset past the end", [](ResFileBuilder& b) { b.nameListOffset = 0xFFFF; }, Problem::damagedMap},
        {"name cut by the end of the file", [](ResFileBuilder& b) {
             // The 200-byte name ends the image, so cutting 10 bytes leaves its length byte
             // claiming more than is there.
             b.resources[0].name = Bytes(200, 'x');
             b.truncateTo = static_cast<Int>(b.build().size()) - 10;
         },
         Problem::damagedMap},
        {"data offset past the end", [](ResFileBuilder& b) { b.resources[1].dataOffset = 0xFFFFFF; }, Problem::damagedMap},
        {"data area offset near 4 GiB", [](ResFileBuilder& b) { b.dataOffset = 0xFFFFFFFF; }, Problem::damagedMap},
        {"data length past the end", [](ResFileBuilder& b) { b.resources[2].dataLength = 5000; }, Problem::damagedMap},
        {"data length near 4 GiB", [](ResFileBuilder& b) { b.resources[2].dataLength = 0xFFFFFFFF; }, Problem::damagedMap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResFileBuilder b = base();
        c.damage(b);
        auto f = ResourceFile::parse(b.build());
        EXPECT_EQ(f->problem, c.problem) << ResourceFile::describe(f->problem);
        // One bad reference discards the good ones too. An empty map also has no entries, but it
        // still counts as a resource file, which the next check tells apart.
        EXPECT_EQ(f->entries.empty(), c.problem != Problem::none);
        EXPECT_EQ(f->isResourceFile(), c.problem == Problem::none || c.problem == Problem::emptyMap);
    }
}

TEST_F(Resources, ZeroFilesAndEmptyMapsOpenWithNoEntries)
{
    // Sixteen zero bytes make a full header whose offsets are all zero. Only the lack of entries
    // is checked here, not which problem is reported.
    EXPECT_TRUE(ResourceFile::parse(Bytes(16, 0))->entries.empty());
    auto empty = ResourceFile::parse(ResFileBuilder{}.build());
    EXPECT_EQ(empty->problem, Problem::emptyMap);
    EXPECT_TRUE(empty->isResourceFile());
    EXPECT_TRUE(empty->entries.empty());
}

TEST_F(Resources, OverlappingReferenceListsCannotExhaustMemory)
{
    // 600 types whose reference lists all start at the first one and claim all 600 references, each
    // pointing at one shared 4 KiB block: 360,000 entries and 1.4 GB of copies from a 20 KB file.
    ResFileBuilder b;
    const Int n = 600;
    for (Int i = 0; i < n; ++i) {
        // Each number makes a distinct four-byte type. Only the first resource has data, and
        // setting each data offset to 0 points them all at that block.
        b.add(static_cast<ResType>(0x41410000 + i), i, i == 0 ? Bytes(4096, 7) : Bytes{});
        b.resources.back().dataOffset = 0;
    }
    for (Int i = 0; i < n; ++i) {
        auto& o = b.typeOverrides[static_cast<ResType>(0x41410000 + i)];
        o.countMinusOne = n - 1;
        // The type list is a two-byte count followed by 8 bytes per type, so the first reference
        // lies at 2 + 8 * 600 = 4802. With the count word at 599, each type claims the 600
        // references from there on.
        o.refListOffset = 2 + 8 * n;
    }
    Bytes image = b.build();
    EXPECT_LT(image.size(), 30000u);
    auto f = ResourceFile::parse(image);
    // The file is refused as a whole instead of being cut off at the limit.
    EXPECT_EQ(f->problem, Problem::tooManyEntries);
    EXPECT_TRUE(f->entries.empty());
}

TEST_F(Resources, ManySmallResourcesAreWithinTheBudget)
{
    ResFileBuilder b;
    // Ids run from -2500 to 2499 and odd steps carry a name. The references take 5000 * 12 =
    // 60,000 bytes, which still leaves the name list within reach of a 16-bit offset.
    for (Int i = 0; i < 5000; ++i) b.add(kICON, i - 2500, {}, i % 2 ? std::optional<Bytes>(chars("n")) : std::nullopt);
    auto f = ResourceFile::parse(b.build());
    EXPECT_EQ(f->problem, Problem::none);
    ASSERT_EQ(f->entries.size(), 5000u);
    EXPECT_EQ(f->entries.back().id, 2499);
}

TEST_F(Resources, ReadGivesNothingForMissingPathsAndFolders)
{
    auto dir = testFolder();
    ResFileBuilder b;
    b.add(kSTR, 1, {0});
    ASSERT_TRUE(b.write((dir / "Good.rsrc").string()));
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(dir / "Junk.rsrc") << "not a resource file";

    auto good = ResourceFile::read((dir / "Good.rsrc").string(), 4);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->path, (dir / "Good.rsrc").string());
    EXPECT_EQ(good->refNum, 4);
    EXPECT_EQ(good->entries.size(), 1u);
    // A readable file that is no resource file still gives an object, whose isResourceFile() is
    // false. Only paths that cannot be read as a file, such as a missing one, a folder or a
    // device, give nothing.
    auto junk = ResourceFile::read((dir / "Junk.rsrc").string(), 0);
    ASSERT_TRUE(junk);
    EXPECT_FALSE(junk->isResourceFile());
    EXPECT_FALSE(ResourceFile::read((dir / "Missing.rsrc").string(), 0));
    EXPECT_FALSE(ResourceFile::read(dir.string(), 0));
    EXPECT_FALSE(ResourceFile::read("", 0));
    EXPECT_FALSE(ResourceFile::read("/dev/null", 0));
}

// The Resource Manager

TEST_F(Resources, OpenNumbersFilesFromTwoAndAFailedOpenUsesNoNumber)
{
    auto dir = testFolder();
    ResFileBuilder b;
    b.add(kSTR, 1, {0});
    ASSERT_TRUE(b.write((dir / "A.rsrc").string()));
    auto& rm = ResourceManager::shared();
    // Zero means that no file has been opened.
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(rm.open((dir / "A.rsrc").string()), 2);
    EXPECT_EQ(CurResFile(), 2);
    EXPECT_EQ(ResError(), noErr);
    // Both fail to open, so neither may take a number or change the current file; the next good
    // open must get 3.
    for (auto bad : {dir / "Missing.rsrc", dir}) {
        SCOPED_TRACE(bad.string());
        EXPECT_EQ(rm.open(bad.string()), -1);
        EXPECT_EQ(ResError(), fnfErr);
        EXPECT_EQ(CurResFile(), 2);
    }
    // A successful open leaves ResError as it was; a found resource clears it.
    EXPECT_EQ(rm.open((dir / "A.rsrc").string()), 3);
    // The error is still the one from the failed opens, which shows that a caller must check the
    // returned number and not ResError after an open.
    EXPECT_EQ(ResError(), fnfErr);
    EXPECT_TRUE(GetResource(kSTR, 1));
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(GetResource(kSTR, 2));
    EXPECT_EQ(ResError(), resNotFound);
    ASSERT_EQ(rm.files().size(), 2u);
    EXPECT_EQ(rm.files()[1]->refNum, 3);
}

TEST_F(Resources, DamagedFileOpensWithNoResources)
{
    auto& rm = ResourceManager::shared();
    // Three bytes are too few for a header, yet the open succeeds with number 2 and no error.
    // Damage shows only as a file without types or resources, unlike a missing path, which gives
    // -1.
    EXPECT_EQ(rm.openImage(hex("00 01 02")), 2);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Count1Types(), 0);
    EXPECT_FALSE(GetResource(kSTR, 0));
}

TEST_F(Resources, GetResourceHandsOutOneSharedHandleUntilReleased)
{
    ResFileBuilder b;
    b.add(kALRT, 128, {1, 2, 3});
    ResourceManager::shared().openImage(b.build());
    Handle a = GetResource(kALRT, 128);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->resType, kALRT);
    EXPECT_EQ(a->resID, 128);
    // Writing through one handle changes what later lookups see, since they return the same handle
    // until it is released.
    a->set8(0, 9);
    EXPECT_EQ(GetResource(kALRT, 128), a);
    EXPECT_EQ(Get1Resource(kALRT, 128), a);
    // Release drops the handle from the cache, not from its holders: a keeps its edited 9, while
    // the next lookup makes a new handle with the bytes from the file.
    ReleaseResource(a);
    ReleaseResource(nullptr);
    Handle fresh = GetResource(kALRT, 128);
    EXPECT_NE(fresh, a);
    EXPECT_EQ(fresh->bytes, (Bytes{1, 2, 3}));
    EXPECT_EQ(a->bytes, (Bytes{9, 2, 3}));
    // The id is compared whole, not cut to 16 bits.
    EXPECT_FALSE(GetResource(kALRT, 128 + 65536));
}

TEST_F(Resources, DetachResourceDropsTheTypeAndKeepsTheId)
{
    ResFileBuilder b;
    b.add(kALRT, 5, {1});
    ResourceManager::shared().openImage(b.build());
    Handle a = GetResource(kALRT, 5);
    // Detaching also takes the handle out of the cache, so the last check gets a different one
    // from the file.
    DetachResource(a);
    DetachResource(nullptr);
    EXPECT_EQ(a->resType, 0u);
    EXPECT_EQ(a->resID, 5);
    EXPECT_FALSE(a->isResource());
    EXPECT_NE(GetResource(kALRT, 5), a);
}

TEST_F(Resources, SearchChainFollowsTheCurrentFile)
{
    openSystemAndGame();
    // After UseResFile(use), current is the expected file number. The alrt1 and alrt2 fields go
    // through the whole search chain; alrt1Only and pictOnly look in one file.
    struct Case {
        Int use;
        Int current;
        Bytes alrt1, alrt2, alrt1Only, pictOnly;
    };
    const Bytes none{'-'};
    const Case cases[] = {
        {3, 3, {'g', '1'}, {'s', '2'}, {'g', '1'}, {'g', '9'}},
        {2, 2, {'s', '1'}, {'s', '2'}, {'s', '1'}, none},
        // No file is number 9: the newest file is searched, then the one before it.
        {9, 9, {'g', '1'}, {'s', '2'}, {'g', '1'}, {'g', '9'}},
        {0, 9, {'g', '1'}, {'s', '2'}, {'g', '1'}, {'g', '9'}},
        {-4, 9, {'g', '1'}, {'s', '2'}, {'g', '1'}, {'g', '9'}},
    };
    // The rows depend on their order: 0 and -4 do not change the current file, so they still
    // expect the 9 set by the row before them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        UseResFile(c.use);
        EXPECT_EQ(CurResFile(), c.current);
        EXPECT_EQ(dataOf(GetResource(kALRT, 1)), c.alrt1);
        EXPECT_EQ(dataOf(GetResource(kALRT, 2)), c.alrt2);
        EXPECT_EQ(dataOf(Get1Resource(kALRT, 1)), c.alrt1Only);
        EXPECT_EQ(dataOf(Get1Resource(kPICT, 9)), c.pictOnly);
    }
    UseResFile(3);
    // ALRT 2 lies only in the system file. GetResource reaches it from the game file, but the
    // one-file lookup must not go on to it.
    EXPECT_FALSE(Get1Resource(kALRT, 2));
    EXPECT_EQ(ResError(), resNotFound);
    // The same type and id in two files are two cached handles.
    Handle game = GetResource(kALRT, 1);
    UseResFile(2);
    EXPECT_NE(GetResource(kALRT, 1), game);
    // The search starts at the current file and goes on to those opened before it. With file 2
    // current, the newer file 3 is left out.
    auto order = ResourceManager::shared().searchOrder(false);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]->refNum, 2);
}

TEST_F(Resources, NoFilesOpenFindsNothing)
{
    // With nothing open, lookups fail in the ordinary way: an empty search order, counts of zero
    // and resNotFound.
    EXPECT_TRUE(ResourceManager::shared().searchOrder(false).empty());
    EXPECT_FALSE(GetResource(kALRT, 1));
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(CountResources(kALRT), 0);
    EXPECT_EQ(Count1Types(), 0);
    EXPECT_FALSE(ResourceManager::shared().exists(kALRT, 1));
}

// A named lookup has two steps: the name is matched along the search chain to find an id, then the
// resource is fetched by that id. What comes back can thus differ from the entry that bore the
// name.
TEST_F(Resources, GetNamedResourceMatchesExactBytesThenLooksUpById)
{
    openSystemAndGame();
    // "shared" is first found in the game file as ALRT 3.
    EXPECT_EQ(dataOf(GetNamedResource(kALRT, chars("shared"))), (Bytes{'g', '3'}));
    // "only system" is ALRT 2 of the system file.
    EXPECT_EQ(dataOf(GetNamedResource(kALRT, chars("only system"))), (Bytes{'s', '2'}));
    UseResFile(2);
    // The name is ALRT 1 in the system file, and the lookup by id then finds it there too.
    EXPECT_EQ(dataOf(GetNamedResource(kALRT, chars("shared"))), (Bytes{'s', '1'}));
    // A miss leaves ResError as the last lookup left it.
    ASSERT_EQ(ResError(), noErr);
    // Letter case and a trailing space both count, and an empty name matches neither of the named
    // ALRTs in the system file.
    for (const char* miss : {"Shared", "shared ", ""}) {
        SCOPED_TRACE(miss);
        EXPECT_FALSE(GetNamedResource(kALRT, chars(miss)));
        EXPECT_EQ(ResError(), noErr);
    }
}

TEST_F(Resources, NamedLookupOfAnEmptyNameNeedsAnEmptyName)
{
    ResFileBuilder b;
    // STR 1 has no name and STR 2 has an empty one. Only the second matches a lookup for no
    // characters.
    b.add(kSTR, 1, {0});
    b.add(kSTR, 2, {0}, Bytes{});
    ResourceManager::shared().openImage(b.build());
    EXPECT_EQ(GetNamedResource(kSTR, Bytes{})->resID, 2);
}

TEST_F(Resources, NamedResourceThroughAFileNearerTheCurrentOneWins)
{
    // The name lies in the system file, but the game file holds the same type and id.
    ResFileBuilder system;
    system.add(kALRT, 4, {'s'}, chars("box"));
    ResFileBuilder game;
    // This entry has no name. The search finds "box" in the system file, takes id 4 from it, and
    // the lookup by id then meets the game file first.
    game.add(kALRT, 4, {'g'});
    ResourceManager::shared().openImage(system.build());
    ResourceManager::shared().openImage(game.build());
    EXPECT_EQ(dataOf(GetNamedResource(kALRT, chars("box"))), Bytes{'g'});
}

TEST_F(Resources, CountingAndIndexedCalls)
{
    openSystemAndGame();
    // ALRT 1 appears twice here and once in each earlier file, so the counts below show that
    // duplicates are counted and not merged.
    ResFileBuilder extra;
    extra.add(kALRT, 1, {'x'});
    extra.add(kICON, 8, {'x'});
    extra.add(kALRT, 1, {'y'});
    extra.add(kPICT, 1, {'x'});
    ResourceManager::shared().openImage(extra.build());  // 4, current

    EXPECT_EQ(CountResources(kALRT), 2 + 2 + 2);
    EXPECT_EQ(Count1Resources(kALRT), 2);
    EXPECT_EQ(CountResources(os("none")), 0);
    EXPECT_EQ(Count1Types(), 3);
    struct TypeCase {
        Int index;
        ResType want;
    };
    // Indexes start at 1. An index out of range must write 0 over the starting 0x1234, not leave
    // it.
    for (const TypeCase c : {TypeCase{1, kALRT}, {2, kICON}, {3, kPICT}, {0, 0}, {4, 0}, {-1, 0}}) {
        SCOPED_TRACE(c.index);
        ResType t = 0x1234;
        Get1IndType(t, c.index);
        EXPECT_EQ(t, c.want);
    }
    auto& rm = ResourceManager::shared();
    // Ids follow the search order, newest file first, with repeats kept: 1, 1 from file 4, then 1,
    // 3 from file 3, then 1, 2 from file 2. Types, by contrast, are listed once each.
    EXPECT_EQ(rm.ids(kALRT, false), (std::vector<Int>{1, 1, 1, 3, 1, 2}));
    EXPECT_EQ(rm.ids(kALRT, true), (std::vector<Int>{1, 1}));
    EXPECT_EQ(rm.types(false), (std::vector<ResType>{kALRT, kICON, kPICT}));
    EXPECT_TRUE(rm.exists(kPICT, 9));
    EXPECT_EQ(rm.size(kPICT, 1), 1);
    // A missing resource has size -1, which keeps it apart from one with no data.
    EXPECT_EQ(rm.size(kPICT, 2), -1);
    // PICT 9 is in file 3, which is out of reach once file 2 is current.
    UseResFile(2);
    EXPECT_FALSE(rm.exists(kPICT, 9));
    EXPECT_EQ(rm.types(true), (std::vector<ResType>{kALRT, kICON}));
    // Named entries of all files in opening order, whichever is current.
    EXPECT_EQ(rm.named(kALRT),
              (std::vector<std::pair<Int, Bytes>>{{1, chars("shared")}, {2, chars("only system")}, {3, chars("shared")}}));

    // Get1IndResource: the index-th entry of the current file, fetched by its id.
    UseResFile(4);
    EXPECT_EQ(dataOf(Get1IndResource(kALRT, 1)), Bytes{'x'});
    // Both entries have id 1, so the second index also gives the first entry.
    EXPECT_EQ(dataOf(Get1IndResource(kALRT, 2)), Bytes{'x'});
    ASSERT_EQ(ResError(), noErr);
    // A bad index ends the call before any lookup, so ResError keeps its earlier value and cannot
    // be used to detect the miss; only the nil handle shows it.
    for (Int bad : {0, 3}) {
        EXPECT_FALSE(Get1IndResource(kALRT, bad));
        EXPECT_EQ(ResError(), noErr);
    }
}

TEST_F(Resources, ExistsAndSizeLeaveResErrorAlone)
{
    openSystemAndGame();
    // This lookup fails on purpose to leave resNotFound behind. The queries below both hit and
    // miss, and the error must still be there afterwards.
    GetResource(kPICT, 1000);
    auto& rm = ResourceManager::shared();
    EXPECT_TRUE(rm.exists(kICON, 7));
    EXPECT_FALSE(rm.exists(kICON, 8));
    EXPECT_EQ(rm.size(kALRT, 1), 2);
    EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(Resources, HandleInfoCalls)
{
    openSystemAndGame();
    Handle h = GetResource(kICON, 7);
    Int id = 0;
    ResType type = 0;
    // Starts with old text to show that the call overwrites it; the result is the empty string as
    // a single zero length byte.
    Bytes name = chars("old");
    GetResInfo(h, id, type, name);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(type, kICON);
    EXPECT_EQ(name, Bytes{0});
    EXPECT_EQ(SizeRsrc(h), 2);
    EXPECT_EQ(MaxSizeRsrc(h), 2);
    EXPECT_EQ(SizeRsrc(nullptr), -1);

    Handle mine = makeHandle(Bytes{1, 2, 3});
    // Marks the handle with a type and id but adds it to no file or cache, so looking up PICT 77
    // finds nothing.
    AddResource(mine, kPICT, 77, chars("ignored"));
    EXPECT_EQ(mine->resType, kPICT);
    EXPECT_EQ(mine->resID, 77);
    EXPECT_FALSE(GetResource(kPICT, 77));
    // The no-op calls accept anything.
    LoadResource(h);
    SetResLoad(false);
    ChangedResource(h);
    WriteResource(h);
    RmveResource(h);
    UpdateResFile(3);
    // Even after RmveResource and SetResLoad(false) the lookup gives the same cached handle.
    EXPECT_EQ(GetResource(kICON, 7), h);
}

TEST_F(Resources, GetStringReadsTheLengthPrefixedString)
{
    ResFileBuilder b;
    b.add(kSTR, 1, pstr("Hello"));
    // A string resource without data reads as the empty string, while a missing resource gives no
    // value, so callers can tell the two apart.
    b.add(kSTR, 2, {});
    // The length byte claims 9 characters but only 2 follow. The bytes come back as stored, with
    // the length uncorrected, so a user of the result must not rely on that byte alone.
    b.add(kSTR, 3, hex("09 41 42"));
    ResourceManager::shared().openImage(b.build());
    EXPECT_EQ(GetString(1), pstr("Hello"));
    EXPECT_EQ(GetString(2), Bytes{0});
    EXPECT_EQ(GetString(3), hex("09 41 42"));
    EXPECT_EQ(GetString(4), std::nullopt);
}

TEST_F(Resources, GetIndStringPicksTheEntryOrLeavesTheEmptyString)
{
    ResFileBuilder b;
    // A count word of 3, then "ABC", an empty string and "XY". Strings have no index table, so
    // reaching the third means stepping over 1 + 3 bytes and then 1 byte.
    b.add(kSTRList, 1, hex("0003 03 414243 00 02 5859"));
    b.add(kSTRList, 2, hex("0005 01 41"));    // claims more strings than it holds
    b.add(kSTRList, 3, hex("0002 01 41 09 4243"));  // last string cut at the end
    b.add(kSTRList, 4, hex("00"));
    b.add(kSTRList, 5, hex("ffff 01 41"));    // negative count
    ResourceManager::shared().openImage(b.build());
    struct Case {
        Int id, index;
        Bytes want;
    };
    // Each row is id, index, expected. Index 2 of list 2 lies within the claimed count of 5 but
    // past the data, so it gives the empty string. Index 2 of list 3 starts inside the data and is
    // cut at the end, so it keeps its length byte 9 and the two characters left.
    const Case cases[] = {
        {1, 1, hex("03 414243")}, {1, 2, hex("00")}, {1, 3, hex("02 5859")}, {1, 0, hex("00")}, {1, 4, hex("00")},
        {1, -1, hex("00")},       {2, 1, hex("01 41")}, {2, 2, hex("00")},   {2, 5, hex("00")}, {3, 2, hex("09 4243")},
        {4, 1, hex("00")},        {5, 1, hex("00")},    {9, 1, hex("00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "#" << c.index);
        // Old text goes in first, so a lookup that fails without writing the empty string would be
        // caught.
        Bytes s = pstr("stale");
        GetIndString(s, c.id, c.index);
        EXPECT_EQ(s, c.want);
    }
}

TEST_F(Resources, ApplicationResourceFolderIsBesideTheExecutable)
{
    std::string folder = applicationResourceFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Ten is the length of "/Resources".
    EXPECT_EQ(folder.substr(folder.size() - 10), "/Resources");
}

TEST_F(Resources, ResetStartsNumberingAgain)
{
    openSystemAndGame();
    // A failed lookup sets an error, so that the reset has something to clear besides the open
    // files.
    GetResource(kPICT, 1000);
    ResourceManager::shared().resetForTesting();
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(ResourceManager::shared().openImage(ResFileBuilder{}.build()), 2);
}

TEST_F(Resources, AFileReadOnceOpensAgainAfterAResetWithFreshHandles)
{
    ResFileBuilder b;
    b.add(kPICT, 9, {'g', '9'});
    // The parsed file is held outside the manager, so it outlives the reset and can be opened
    // again without another parse.
    const ResourceFileRef file = ResourceFile::parse(b.build(), "Brenvale.rsrc");
    ASSERT_EQ(ResourceManager::shared().open(file), 2);
    Handle first = GetResource(kPICT, 9);
    ASSERT_TRUE(first);
    // Edits the handle only. The second open must give the bytes from the file, which means that a
    // handle's data is separate from the entry's.
    first->bytes = {'x'};
    ResourceManager::shared().resetForTesting();
    ASSERT_EQ(ResourceManager::shared().open(file), 2);
    Handle again = GetResource(kPICT, 9);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->bytes, (Bytes{'g', '9'}));
}

TEST_F(Resources, WriterSaysWhenResourcesDoNotFitTheFormat)
{
    struct Case {
        const char* what;
        std::function<void(ResFileBuilder&)> fill;
        bool fits;
    };
    // The limits follow from field widths: 16 bits for an id, 8 for a name length or attributes,
    // 24 for a data offset. A first block of 0x1000000 bytes plus its 4-byte length puts the
    // second past 0xFFFFFF, while one of 0xFFFFF0 puts it at 0xFFFFF4, which fits although the
    // block ends beyond.
    const Case cases[] = {
        {"nothing", [](ResFileBuilder&) {}, true},
        {"extreme ids", [](ResFileBuilder& b) { b.add(kSTR, -32768, {}).add(kSTR, 32767, {}); }, true},
        {"id over 16 bits", [](ResFileBuilder& b) { b.add(kSTR, 32768, {}); }, false},
        {"negative id over 16 bits", [](ResFileBuilder& b) { b.add(kSTR, -32769, {}); }, false},
        {"255-character name", [](ResFileBuilder& b) { b.add(kSTR, 1, {}, Bytes(255, 'n')); }, true},
        {"256-character name", [](ResFileBuilder& b) { b.add(kSTR, 1, {}, Bytes(256, 'n')); }, false},
        {"attributes over a byte", [](ResFileBuilder& b) { b.add(kSTR, 1, {}, std::nullopt, 256); }, false},
        {"data past 16 MiB", [](ResFileBuilder& b) { b.add(kPICT, 1, Bytes(0x1000000, 0)).add(kPICT, 2, {}); }, false},
        {"last block starting below 16 MiB", [](ResFileBuilder& b) { b.add(kPICT, 1, Bytes(0xFFFFF0, 0)).add(kPICT, 2, Bytes(64, 0)); },
         true},
        {"names past 64 KiB", [](ResFileBuilder& b) {
             // Each name takes 255 bytes and a length byte, so 300 need 76,800, more than a 16-bit
             // offset can reach.
             for (int i = 0; i < 300; ++i) b.add(kSTR, i, {}, Bytes(255, 'n'));
         }, false},
        {"reference lists past 64 KiB", [](ResFileBuilder& b) {
             // At 12 bytes a reference, 6000 need 72,000 bytes.
             for (int i = 0; i < 6000; ++i) b.add(kSTR, i, {});
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResFileBuilder b;
        c.fill(b);
        auto problem = b.layoutProblem();
        EXPECT_EQ(!problem, c.fits) << problem.value_or("");
        // Only layouts that fit are built and read back, to confirm that no entry is lost.
        if (c.fits && b.resources.size() < 10) {
            auto f = ResourceFile::parse(b.build());
            EXPECT_EQ(f->entries.size(), b.resources.size());
        }
    }
}

TEST_F(Resources, LookupsFromTwoThreadsShareTheCache)
{
    openSystemAndGame();
    // Each handle is written by one thread only, and named is read only after the join, so what
    // the threads share is the manager itself.
    Handle named, byId;
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i) named = GetNamedResource(kALRT, chars("shared"));
    });
    for (int i = 0; i < 2000; ++i) {
        byId = GetResource(kALRT, 3);
        // Releasing on every third pass empties the cache entry while the other thread may be
        // looking up the same resource by name, so both keep refilling it.
        if (i % 3 == 0) ReleaseResource(byId);
        CountResources(kALRT);
    }
    other.join();
    ASSERT_TRUE(named);
    EXPECT_EQ(named->bytes, (Bytes{'g', '3'}));
    // Once the threads have joined, the lookup by id and the lookup by name must again meet in one
    // cached handle.
    EXPECT_EQ(GetResource(kALRT, 3), GetNamedResource(kALRT, chars("shared")));
}
