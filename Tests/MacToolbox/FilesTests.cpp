/*
 * Runs the classic File Manager calls against a real temporary folder on the host and checks both
 * the result codes they answer and what ends up on disk. The fixture makes a new root folder for
 * each test, resets the shared HostFiles object and points it at a data folder that does not exist
 * yet, so a test either lets HCreate make it or makes it itself. Small helpers read and write the
 * host's files and attributes directly, so that expectations do not rest on the calls being
 * tested. Failures are staged through process-wide switches: refused attributes, failing reads and
 * a step hook that is told the name of a host operation and picks its outcome. Those switches
 * outlive a single call, so a test has to set them back before it expects normal behaviour.
 */
#include "Files.h"
#include "Host/HostFileOps.h"

#include "Misc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

// Linux lets ordinary programs set extended attributes on files only under the "user." prefix, so
// the name has to begin with it.
constexpr const char* kAttribute = "user.com.apple.FinderInfo";

// A file that is missing or cannot be opened reads as empty Bytes, so comparing with an empty
// result does not prove that the file exists. The stream buffer iterators take the bytes raw,
// without skipping white space.
Bytes readHostFile(const HostPath& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating keeps the same host file, so an extended attribute set by HCreate survives the
// rewrite; several tests rely on this when they fill a typed file. The parent folder must exist
// already, and a failed write is not reported.
void writeHostFile(const HostPath& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An absent attribute, an empty one and a missing file all come back as empty Bytes, because
// getxattr answers -1 or 0 for them.
Bytes rawAttribute(const HostPath& path)
{
    // The room is well above the 32 bytes expected, so a value that came out too long would show
    // in the size. A value over 256 bytes would make getxattr fail and read as empty.
    Bytes value(256);
    ssize_t n = ::getxattr(path.c_str(), kAttribute, value.data(), value.size());
    value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return value;
}

// Turns hex digits into bytes and skips everything else, so the expected data can be spaced out by
// field: "0001 0A" gives 00, 01, 0A. An odd digit at the end is dropped.
Bytes hex(const std::string& text)
{
    Bytes out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Byte i is (i * 7 + seed) mod 256, so byte 37 is 259 - 256 = 3. Since 7 is odd the values repeat
// only after 256 bytes, and data taken from a slightly wrong offset does not compare equal. The
// count must not be negative.
Bytes pattern(Int count, Int seed = 0)
{
    Bytes b(static_cast<std::size_t>(count));
    for (Int i = 0; i < count; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
    return b;
}

// GoogleTest builds a new fixture object for each test, but HostFiles::shared() and the static
// switches live as long as the program, so SetUp and TearDown put them back by hand. The step hook
// is not among what they name: a test that installs one sets it to nullptr itself.
class Files : public ::testing::Test {
protected:
    // The temporary folder that belongs to the test and is removed with everything in it by
    // TearDown.
    HostPath root;
    // Lies one level below root, so a test can put files beside it and see whether a call reached
    // out of the data folder. SetUp only names it and does not create it.
    HostPath data;

    void SetUp() override
    {
        std::string templ = (std::filesystem::temp_directory_path() / "bvfilesXXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's writable data,
        // and root can be taken from the string only afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root = templ;
        data = root / "data";
        HostFiles::shared().reset();
        HostFiles::setAttributesRefused(false);
        // Has to follow reset(), which drops a folder set earlier and lets the environment decide
        // again.
        HostFiles::shared().setDataFolder(data);
    }

    void TearDown() override
    {
        HostFiles::shared().reset();
        HostFiles::setAttributesRefused(false);
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn into an exception out of TearDown.
        std::filesystem::remove_all(root, ec);
    }

    // Uses EXPECT because GoogleTest's ASSERT macros return without a value and so need a void
    // function. When the open fails, the test goes on with 0 as its number.
    Int openFile(const std::string& name)
    {
        Int ref = 0;
        EXPECT_EQ(HOpen(0, 0, pstr(name), fsRdWrPerm, ref), noErr);
        return ref;
    }

    // Builds the block for a positioned read or write. The mode and offset together pick the place
    // in the file, and the buffer is a block of memory plus an offset into it, so it may point
    // part of the way in or outside the block.
    ParmBlkPtr ioBlock(Int ref, Int mode, Int offset, Int count, Ptr buffer)
    {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = ref;
        pb->ioPosMode = mode;
        pb->ioPosOffset = offset;
        pb->ioReqCount = count;
        pb->ioBuffer = buffer;
        return pb;
    }
};

} // namespace

// MARK: The data folder and names

TEST_F(Files, DataFolder_ComesFromBVDataElseTheUserDataFolder)
{
    // A null pointer means that the variable is not set at all, which is a different case from set
    // but empty.
    struct Case {
        const char* bvData;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // BV_DATA is taken as it stands, while the XDG and home folders get "The Brenvale" added. A
    // relative XDG_DATA_HOME is passed over in favour of HOME, and an empty BV_DATA counts as not
    // set.
    const Case cases[] = {
        {"/srv/games/bv", "/x/share", "/home/u", "/srv/games/bv"},
        {nullptr, "/x/share", "/home/u", "/x/share/The Brenvale"},
        {nullptr, "relative/share", "/home/u", "/home/u/.local/share/The Brenvale"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/The Brenvale"},
        {"", nullptr, "/home/u", "/home/u/.local/share/The Brenvale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // setenv needs a real string, so null is turned into unsetenv. The variables keep their
        // last values after the test; the fixture's SetUp names its folder outright and so does
        // not depend on them.
        auto put = [](const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
        put("BV_DATA", c.bvData);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // Without the reset the folder named in SetUp, or the one found in the previous round,
        // would still be the answer.
        HostFiles::shared().reset();
        EXPECT_EQ(HostFiles::shared().dataFolder().string(), c.expected);
    }
}

TEST_F(Files, HCreate_CreatesAMissingDataFolderAndTheFileWithItsFinderInformation)
{
    // Two levels are missing, so creating just the last folder would not be enough.
    HostPath nested = root / "not" / "yet";
    ::setenv("BV_DATA", nested.c_str(), 1);
    HostFiles::shared().reset();
    ASSERT_EQ(HCreate(0, 0, pstr("Saved Trail"), os("BRNV"), os("BSAV")), noErr);
    EXPECT_TRUE(std::filesystem::is_regular_file(nested / "Saved Trail"));
    EXPECT_EQ(std::filesystem::file_size(nested / "Saved Trail"), 0u);
    // The type comes first in the attribute although HCreate takes the creator first: 42534156 is
    // BSAV and 42524E56 is BRNV. Two flag bytes and 22 zero bytes make up the 32.
    EXPECT_EQ(rawAttribute(nested / "Saved Trail"),
              hex("42534156 42524E56 0000 00000000000000000000000000000000000000000000"));
    FInfo info;
    // A value that the file does not have, so the comparison below fails if GetFInfo leaves the
    // flags unfilled.
    info.fdFlags = 99;
    ASSERT_EQ(GetFInfo(pstr("Saved Trail"), -1, info), noErr);
    EXPECT_EQ(info, (FInfo{os("BSAV"), os("BRNV"), 0, Point{}, 0}));
}

TEST_F(Files, HCreate_WhereAFileOrFolderExistsAnswersDupFNErrAndLeavesItUntouched)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Config"), os("BRNV"), os("BCFG")), noErr);
    // Gives the file contents, so a second HCreate that truncated it would show just as one that
    // changed its type would.
    writeHostFile(data / "Config", Bytes{1, 2, 3});
    EXPECT_EQ(HCreate(0, 0, pstr("Config"), os("XXXX"), os("YYYY")), dupFNErr);
    EXPECT_EQ(readHostFile(data / "Config"), (Bytes{1, 2, 3}));
    FInfo info;
    ASSERT_EQ(GetFInfo(pstr("Config"), 0, info), noErr);
    EXPECT_EQ(info.fdType, os("BCFG"));

    std::filesystem::create_directory(data / "Logs");
    EXPECT_EQ(HCreate(0, 0, pstr("Logs"), os("BRNV"), os("TEXT")), dupFNErr);
    EXPECT_TRUE(std::filesystem::is_directory(data / "Logs"));

    // A dangling link counts as something there: creating through it could land anywhere.
    std::filesystem::create_symlink(root / "elsewhere", data / "Link");
    EXPECT_EQ(HCreate(0, 0, pstr("Link"), os("BRNV"), os("TEXT")), dupFNErr);
    EXPECT_FALSE(std::filesystem::exists(root / "elsewhere"));
}

TEST_F(Files, Names_ThatCouldLeaveTheFolderNeverReachTheHost)
{
    std::filesystem::create_directories(data);
    writeHostFile(root / "outside", Bytes{7});
    writeHostFile(data / "kept", Bytes{8});
    // The name is optional because url() and the parameter block accept an absent one. The bytes
    // begin with a length byte, so "no bytes at all" differs from "empty", which still has its
    // length of 0.
    struct Case {
        const char* label;
        std::optional<Bytes> name;
    };
    const Case cases[] = {
        {"empty", pstr("")},
        {"no bytes at all", Bytes{}},
        {"dot", pstr(".")},
        {"dot dot", pstr("..")},
        {"NUL inside", Bytes{3, 'a', 0, 'b'}},
        {"companion-like", pstr("._kept")},
        {"absent", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The calls that take plain Bytes cannot be given an absent name, so for them the last
        // case becomes the same as the one with no bytes at all.
        Bytes name = c.name.value_or(Bytes{});
        EXPECT_EQ(HostFiles::shared().url(c.name, 0, 0), std::nullopt);
        // HCreate is the one call here that complains about the name itself. The others answer
        // that no such file was found, as they do for a good name that is missing.
        EXPECT_EQ(HCreate(0, 0, name, os("BRNV"), os("TEXT")), bdNamErr);
        EXPECT_EQ(HDelete(0, 0, name), fnfErr);
        Int ref = 55;
        EXPECT_EQ(HOpen(0, 0, name, fsRdWrPerm, ref), fnfErr);
        // A failed open must leave the caller's variable alone, so the 55 put in before has to
        // come back.
        EXPECT_EQ(ref, 55);
        FInfo info;
        EXPECT_EQ(GetFInfo(name, 0, info), fnfErr);
        EXPECT_EQ(SetFInfo(name, 0, info), fnfErr);
        ParmBlkPtr pb = makeParamBlock();
        pb->ioNamePtr = c.name;
        EXPECT_EQ(PBOpen(pb), fnfErr);
        EXPECT_EQ(PBHGetFInfo(pb), fnfErr);
    }
    // Neither the file beside the data folder nor the one inside it may have changed, and the
    // listing shows that no refused name left a new file behind.
    EXPECT_EQ(readHostFile(root / "outside"), Bytes{7});
    EXPECT_EQ(readHostFile(data / "kept"), Bytes{8});
    EXPECT_EQ(HostFiles::listing(data), (std::vector<HostPath>{"kept"}));
}

TEST_F(Files, Url_MapsSlashToColonInTheFolderOfTheVolume)
{
    HostFiles& files = HostFiles::shared();
    // A number that no folder is registered under means the data folder. That includes -200 here:
    // it is the first number wd() hands out, but nothing has been registered yet.
    for (Int vRefNum : {Int{-1}, Int{0}, Int{7}, Int{-200}}) {
        SCOPED_TRACE(vRefNum);
        // A colon separates folders in classic paths and a slash does so on the host, so the one
        // stands for the other. The directory number 5 makes no difference to the result.
        EXPECT_EQ(files.url(pstr("Brenvale/Ford"), vRefNum, 5), data / "Brenvale:Ford");
    }
    ASSERT_EQ(HCreate(-1, 0, pstr("a/b"), os("BRNV"), os("TEXT")), noErr);
    EXPECT_TRUE(std::filesystem::exists(data / "a:b"));

    EXPECT_EQ(HostFiles::classicName(data / "a:b"), pstr("a/b"));
    // The accented letter is two bytes in UTF-8 but the single byte 0x8E in Mac Roman, so the
    // length byte is 4 and not 5.
    EXPECT_EQ(HostFiles::classicName(data / "Caf\u00e9"), (Bytes{4, 'C', 'a', 'f', 0x8E}));

    HostPath picked = root / "picked";
    std::filesystem::create_directory(picked);
    // This registers the first folder, so the number is the -200 that led to the data folder
    // above; from now on it leads to the picked one.
    Int wd = files.wd(picked);
    EXPECT_EQ(files.url(pstr("Log"), wd, 0), picked / "Log");
    ASSERT_EQ(HCreate(wd, 0, pstr("Log"), os("BRNV"), os("TEXT")), noErr);
    EXPECT_TRUE(std::filesystem::exists(picked / "Log"));
}

TEST_F(Files, Wd_RegistersEachFolderOnceCountingDownFromMinus200)
{
    HostFiles& files = HostFiles::shared();
    EXPECT_EQ(files.wd(root / "one"), -200);
    EXPECT_EQ(files.wd(root / "two"), -201);
    EXPECT_EQ(files.wd(root / "one"), -200);
    // Spells the first folder with a dot, a step up and a trailing slash. None of these folders
    // exist on disk, so the spellings have to be brought together from the path alone.
    EXPECT_EQ(files.wd(root / "two" / "." / ".." / "one" / ""), -200);
    // The repeated registrations used up no numbers, so the next new folder gets -202.
    EXPECT_EQ(files.wd(root / "three"), -202);

    // Start at 1 so that the zeros expected below must have been written by the call.
    Int vRefNum = 1, dirID = 1, procID = 1;
    EXPECT_EQ(GetWDInfo(-200, vRefNum, dirID, procID), noErr);
    EXPECT_EQ(vRefNum, -200);
    EXPECT_EQ(dirID, 0);
    EXPECT_EQ(procID, 0);
}

TEST_F(Files, Volumes_AreOneFixedDisk)
{
    Bytes name;
    Int vRefNum = 0, dirID = 0;
    GetVol(name, vRefNum);
    EXPECT_EQ(name, pstr("Macintosh HD"));
    EXPECT_EQ(vRefNum, -1);
    HGetVol(name, vRefNum, dirID);
    // 2 is the directory number of the root folder on a classic Mac volume.
    EXPECT_EQ(dirID, 2);
    EXPECT_EQ(SetVol(std::nullopt, -1), noErr);
    FlushVol(std::nullopt, -1);
    // No file called x exists, so both unlocking calls answer noErr without requiring one.
    EXPECT_EQ(HRstFLock(-1, 0, pstr("x")), noErr);
    EXPECT_EQ(RstFLock(pstr("x"), -1), noErr);
}

// MARK: Finder information

TEST_F(Files, FinderInfo_WithoutAnAttributeFollowsTheExtension)
{
    std::filesystem::create_directories(data);
    struct Case {
        const char* name;
        OSType type;
    };
    // The match ignores case and needs a real .txt extension: "txt" has no dot, and "notes.text"
    // has a different extension, so both get type 0.
    const Case cases[] = {{"log.TXT", os("TEXT")}, {"log.Txt", os("TEXT")}, {"log.txt", os("TEXT")},
                          {"save.dat", 0}, {"txt", 0}, {"notes.text", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeHostFile(data / c.name, Bytes{});
        EXPECT_EQ(HostFiles::finderInfo(data / c.name), (FInfo{c.type, 0, 0, Point{}, 0}));
    }
}

TEST_F(Files, FinderInfo_KeepsSixteenFlagBitsAndReadsShortOrLongAttributes)
{
    std::filesystem::create_directories(data);
    HostPath file = data / "save.txt";
    writeHostFile(file, Bytes{});
    // The flags are a bit too wide on purpose: 0x12345 keeps its low 16 bits, 0x2345, stored high
    // byte first as 0x23 and 0x45. The point and the last field are not kept and read back as
    // zero.
    ASSERT_TRUE(HostFiles::setFinderInfo(file, FInfo{os("BSAV"), os("BRNV"), 0x12345, Point{3, 4}, 9}));
    Bytes attribute = rawAttribute(file);
    ASSERT_EQ(attribute.size(), 32u);
    EXPECT_EQ(attribute[8], 0x23);
    EXPECT_EQ(attribute[9], 0x45);
    EXPECT_EQ(HostFiles::finderInfo(file), (FInfo{os("BSAV"), os("BRNV"), 0x2345, Point{}, 0}));

    struct Case {
        const char* label;
        std::string bytes;
        FInfo expected;
    };
    // Eight bytes are enough for type and creator, and the flags need both of the next two, so a
    // value of nine bytes gives flags 0. Below eight bytes the attribute is ignored, and save.txt
    // gets TEXT from its extension. The first value is 10 + 35 = 45 bytes long, and what lies past
    // the flags has no effect.
    const Case cases[] = {
        {"longer than 32 bytes", "41424344 45464748 8001" + std::string(70, '0'), FInfo{os("ABCD"), os("EFGH"), 0x8001, Point{}, 0}},
        {"type and creator only", "41424344 45464748", FInfo{os("ABCD"), os("EFGH"), 0, Point{}, 0}},
        {"nine bytes", "41424344 45464748 80", FInfo{os("ABCD"), os("EFGH"), 0, Point{}, 0}},
        {"too short: the extension counts", "414243", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes value = hex(c.bytes);
        // With flags of 0, setxattr creates or replaces, so each case overwrites the value of the
        // one before.
        ASSERT_EQ(::setxattr(file.c_str(), kAttribute, value.data(), value.size(), 0), 0);
        EXPECT_EQ(HostFiles::finderInfo(file), c.expected);
    }
}

TEST_F(Files, SetFInfo_ReplacesTheTypeAndAnswersFnfErrForAMissingFile)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Trail Log"), os("BRNV"), os("TEXT")), noErr);
    ASSERT_EQ(SetFInfo(pstr("Trail Log"), 0, FInfo{os("ttro"), os("ttxt"), 0x0100, Point{}, 0}), noErr);
    FInfo info;
    ASSERT_EQ(HGetFInfo(0, 0, pstr("Trail Log"), info), noErr);
    EXPECT_EQ(info, (FInfo{os("ttro"), os("ttxt"), 0x0100, Point{}, 0}));

    // Serves both failing calls: SetFInfo must not create the missing file, and GetFInfo must not
    // touch the caller's structure.
    FInfo untouched{1, 2, 3, Point{4, 5}, 6};
    EXPECT_EQ(SetFInfo(pstr("Missing"), 0, untouched), fnfErr);
    EXPECT_EQ(GetFInfo(pstr("Missing"), 0, untouched), fnfErr);
    EXPECT_EQ(untouched, (FInfo{1, 2, 3, Point{4, 5}, 6}));
    EXPECT_FALSE(std::filesystem::exists(data / "Missing"));
}

// Where the filesystem refuses attributes, the Finder information lives in an AppleDouble companion.
TEST_F(Files, Companion_KeepsTypeAndCreatorWhereAttributesAreRefused)
{
    HostFiles::setAttributesRefused(true);
    ASSERT_EQ(HCreate(0, 0, pstr("Saved Trail"), os("BRNV"), os("BSAV")), noErr);
    EXPECT_TRUE(rawAttribute(data / "Saved Trail").empty());
    // The header is magic, version, 16 filler bytes and a count of one entry, 26 bytes in all. The
    // entry takes 12 more, which puts its data at 26 + 12 = 38, or 0x26, with a length of 0x20 =
    // 32. The data is the same 32 bytes that the attribute would hold.
    EXPECT_EQ(readHostFile(data / "._Saved Trail"),
              hex("00051607 00020000 00000000000000000000000000000000 0001"
                  "00000009 00000026 00000020"
                  "42534156 42524E56 0000 00000000000000000000000000000000000000000000"));
    FInfo info;
    ASSERT_EQ(GetFInfo(pstr("Saved Trail"), 0, info), noErr);
    EXPECT_EQ(info, (FInfo{os("BSAV"), os("BRNV"), 0, Point{}, 0}));
    // The listing leaves the companion out, so players of the calls above it see one file and not
    // two.
    EXPECT_EQ(HostFiles::listing(data), (std::vector<HostPath>{"Saved Trail"}));

    ASSERT_EQ(SetFInfo(pstr("Saved Trail"), 0, FInfo{os("BSV2"), os("BRNV"), 0x4000, Point{}, 0}), noErr);
    ASSERT_EQ(GetFInfo(pstr("Saved Trail"), 0, info), noErr);
    EXPECT_EQ(info, (FInfo{os("BSV2"), os("BRNV"), 0x4000, Point{}, 0}));

    // The companion has to move along with its file. Otherwise the file would lose its type, and
    // the old companion could pass that type to a later file of the old name.
    ASSERT_EQ(Rename(pstr("Saved Trail"), 0, pstr("Old Trail")), noErr);
    EXPECT_FALSE(std::filesystem::exists(data / "._Saved Trail"));
    EXPECT_TRUE(std::filesystem::exists(data / "._Old Trail"));
    ASSERT_EQ(GetFInfo(pstr("Old Trail"), 0, info), noErr);
    EXPECT_EQ(info.fdType, os("BSV2"));

    ASSERT_EQ(HDelete(0, 0, pstr("Old Trail")), noErr);
    // Looks at the real folder instead of the listing, which would hide a companion that HDelete
    // had left behind.
    EXPECT_TRUE(std::filesystem::is_empty(data));

    // A companion left behind is dropped once the attribute can be written again.
    ASSERT_EQ(HCreate(0, 0, pstr("Again"), os("BRNV"), os("BSAV")), noErr);
    HostFiles::setAttributesRefused(false);
    ASSERT_EQ(SetFInfo(pstr("Again"), 0, FInfo{os("BSV3"), os("BRNV"), 0, Point{}, 0}), noErr);
    EXPECT_FALSE(std::filesystem::exists(data / "._Again"));
    ASSERT_EQ(GetFInfo(pstr("Again"), 0, info), noErr);
    EXPECT_EQ(info.fdType, os("BSV3"));
}

TEST_F(Files, TypeWrites_ThatFailFailTheCallAndOnlyARefusedAttributeTakesACompanion)
{
    // The disk fails the attribute's write: nothing makes a file of no type, nor hides one behind a companion.
    auto failAttributes = [](std::string_view call) {
        // The hook is called with the name of a host operation and decides whether that one goes
        // wrong. Failing is different from refusing: only a refusal, set through
        // setAttributesRefused, leads to a companion.
        return call == "setxattr" ? HostFileOps::StepFault::fail : HostFileOps::StepFault::none;
    };
    HostFileOps::setStepHook(failAttributes);
    EXPECT_EQ(HCreate(0, 0, pstr("Journey"), os("BRNV"), os("BRDC")), ioErr);
    EXPECT_FALSE(std::filesystem::exists(data / "Journey")) << "a file HCreate could not type is not left";
    HostFileOps::setStepHook(nullptr);
    // Type 0 makes a file without a type, so the check further down can tell that the failed
    // SetFInfo changed nothing.
    ASSERT_EQ(HCreate(0, 0, pstr("Journey"), os("BRNV"), 0), noErr);
    HostFileOps::setStepHook(failAttributes);
    EXPECT_EQ(SetFInfo(pstr("Journey"), 0, FInfo{os("BRDC"), os("BRNV"), 0, Point{}, 0}), ioErr);
    HostFileOps::setStepHook(nullptr);
    EXPECT_FALSE(std::filesystem::exists(data / "._Journey"));
    FInfo info;
    ASSERT_EQ(GetFInfo(pstr("Journey"), 0, info), noErr);
    EXPECT_EQ(info.fdType, 0u);

    // The same call as the one that failed above now succeeds, because a refused attribute has the
    // companion to fall back on.
    HostFiles::setAttributesRefused(true);
    EXPECT_EQ(SetFInfo(pstr("Journey"), 0, FInfo{os("BRDC"), os("BRNV"), 0, Point{}, 0}), noErr);
    EXPECT_TRUE(std::filesystem::exists(data / "._Journey"));
}

TEST_F(Files, Flushes_ThatFailFailTheCall)
{
    auto failing = [](const char* flush) {
        // The name is captured by value because the hook stays installed after this lambda has
        // returned.
        HostFileOps::setStepHook([flush](std::string_view call) {
            return call == flush ? HostFileOps::StepFault::fail : HostFileOps::StepFault::none;
        });
    };
    ASSERT_EQ(HCreate(0, 0, pstr("Journey"), os("BRNV"), os("BRDC")), noErr);
    Int ref = openFile("Journey");
    Handle bytes = makeHandle(Bytes{1, 2, 3});
    ASSERT_EQ(PBWrite(ioBlock(ref, fsFromStart, 0, 3, Ptr(bytes, 0))), noErr);
    // FSClose flushes what was written, so the fault shows up there. The hook stays in place for
    // the HCreate that follows, whose success must therefore not depend on this flush.
    failing("fsync");
    EXPECT_EQ(FSClose(ref), ioErr) << "a written file that may not be on the disk is no file written";

    // The move of a whole file into the name: until the folder's entry is on the disk it is not done.
    // The earlier file is put back.
    ASSERT_EQ(HCreate(0, 0, pstr(".~Journey.saving"), os("BRNV"), os("TEXT")), noErr);
    // Flushing the folder is a step with a name of its own, apart from "fsync", so the replacement
    // can fail after its file data has gone through.
    failing("fsync folder");
    EXPECT_EQ(HReplaceFile(0, 0, pstr(".~Journey.saving"), pstr("Journey")), ioErr);
    HostFileOps::setStepHook(nullptr);
    EXPECT_EQ(readHostFile(data / "Journey"), (Bytes{1, 2, 3}));
    EXPECT_EQ(HostFiles::finderInfo(data / "Journey").fdType, os("BRDC"));
    // Counts the real entries, since the listing leaves companions out. A count of 1 also means
    // that the .saving file is gone, even though the replacement failed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator()), 1) << "nothing is left beside it";

    // Where the type lives in a companion, the companion is flushed too.
    HostFiles::setAttributesRefused(true);
    failing("fsync");
    EXPECT_EQ(SetFInfo(pstr("Journey"), 0, FInfo{os("TEXT"), os("ttxt"), 0, Point{}, 0}), ioErr);
    HostFileOps::setStepHook(nullptr);
    // The same call goes through once the hook is gone, so the failed flush did not leave the file
    // in a state that blocks a retry.
    EXPECT_EQ(SetFInfo(pstr("Journey"), 0, FInfo{os("TEXT"), os("ttxt"), 0, Point{}, 0}), noErr);
}

// A full disk is told as one wherever it stops a file being made or written, so the player hears that room
// is wanted, not that the disk failed.
TEST_F(Files, AFullDiskAnswersDiskFullFromEveryCallThatWrites)
{
    struct Case {
        // Must be the exact name under which the step is announced to the hook, because the hook
        // compares against it.
        const char* call;
        std::function<OSErr(Int ref)> run;
    };
    Handle bytes = makeHandle(Bytes{1, 2, 3});
    // Each call is chosen to pass through the step that its row names. The first one ignores the
    // open file and makes a new one instead.
    const Case cases[] = {
        {"create", [](Int) { return HCreate(0, 0, pstr("Other"), os("BRNV"), os("BRDC")); }},
        {"write", [&](Int ref) { return PBWrite(ioBlock(ref, fsFromStart, 0, 3, Ptr(bytes, 0))); }},
        {"truncate", [](Int ref) { return SetEOF(ref, 1); }},
        {"fsync", [](Int ref) { ParmBlkPtr pb = makeParamBlock(); pb->ioRefNum = ref; return PBFlushFile(pb); }},
    };
    ASSERT_EQ(HCreate(0, 0, pstr("Journey"), os("BRNV"), os("BRDC")), noErr);
    const Int ref = openFile("Journey");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        for (auto [fault, answer] : {std::pair{HostFileOps::StepFault::full, dskFulErr}, std::pair{HostFileOps::StepFault::fail, ioErr}}) {
            // The fault is copied with an initialiser because a structured binding could not be
            // captured directly before C++20.
            HostFileOps::setStepHook([&c, fault = fault](std::string_view call) {
                return call == c.call ? fault : HostFileOps::StepFault::none;
            });
            // The create row runs twice under the same name, so the first failure must leave no
            // file behind, or the second could answer dupFNErr instead of ioErr.
            EXPECT_EQ(c.run(ref), answer);
            HostFileOps::setStepHook(nullptr);
        }
    }
    // With no fault set the write has to succeed on the same open file. It also gives FSClose
    // something to flush for the check that follows.
    ASSERT_EQ(PBWrite(ioBlock(ref, fsFromStart, 0, 3, Ptr(bytes, 0))), noErr);
    HostFileOps::setStepHook([](std::string_view call) { return call == "fsync" ? HostFileOps::StepFault::full : HostFileOps::StepFault::none; });
    EXPECT_EQ(FSClose(ref), dskFulErr) << "a written file that did not reach a full disk";
    HostFileOps::setStepHook(nullptr);
}

TEST_F(Files, TroubleAt_NamesWhatKeepsAFileFromBeingMadeOrWritten)
{
    std::filesystem::create_directories(data);
    // A file that does not exist yet is no trouble so long as its folder would let it be made.
    EXPECT_EQ(HostFiles::troubleAt(data / "Journey"), noErr);
    std::ofstream(root / "plain") << "x";
    EXPECT_EQ(HostFiles::troubleAt(root / "plain" / "The Brenvale" / "Journey"), dirNFErr) << "a folder on the way is a file";
    std::filesystem::create_symlink(root / "gone", data / "Link");
    EXPECT_EQ(HostFiles::troubleAt(data / "Link"), fnfErr) << "a link to nothing";
    // Permission bits do not stop root.
    if (::geteuid() == 0) return;
    std::ofstream(data / "Locked") << "x";
    // Readable but not writable counts as a locked file. Taking the read permission away as well,
    // below, turns the answer into permErr.
    std::filesystem::permissions(data / "Locked", std::filesystem::perms::owner_read);
    EXPECT_EQ(HostFiles::troubleAt(data / "Locked"), fLckdErr);
    std::filesystem::permissions(data / "Locked", std::filesystem::perms::none);
    EXPECT_EQ(HostFiles::troubleAt(data / "Locked"), permErr);
    // Without write permission on the folder no new entry can be made in it, which is told as a
    // write-protected disk and not as a locked file.
    std::filesystem::permissions(data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(HostFiles::troubleAt(data / "Journey"), wPrErr);
    // Write permission has to come back, or TearDown could not remove what is in the folder.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
}

TEST_F(Files, IsAtItsName_TellsAnOpenFileFromTheOneThatTookItsName)
{
    std::filesystem::create_directories(data);
    std::ofstream(data / "Config") << "old";
    std::ofstream(data / "New") << "new";
    const Int ref = openFile("Config");
    EXPECT_TRUE(HostFiles::shared().isAtItsName(ref));
    // The open number still belongs to the old file, while the name now leads to the new one.
    // Saving through that number would no longer reach the file called Config.
    ASSERT_EQ(HReplaceFile(0, 0, pstr("New"), pstr("Config")), noErr);
    EXPECT_FALSE(HostFiles::shared().isAtItsName(ref));
    EXPECT_EQ(FSClose(ref), noErr);
    // A closed number answers false as well, so false does not by itself mean that the file was
    // replaced.
    EXPECT_FALSE(HostFiles::shared().isAtItsName(ref));
}

TEST_F(Files, Companion_StrayOnesOfHiddenFilesAreClearedAndNoOthers)
{
    HostFiles::setAttributesRefused(true);
    ASSERT_EQ(HCreate(0, 0, pstr(".~Kept.saving"), os("BRNV"), os("BSAV")), noErr);
    ASSERT_EQ(HCreate(0, 0, pstr("Trail"), os("BRNV"), os("BSAV")), noErr);
    // The first belongs to a hidden file that is gone and is the one to be cleared. The second
    // also lacks its file, but that file's name is not a hidden one. The third belongs to ._Trail,
    // which exists as the companion of Trail.
    for (const char* name : {"._.~Gone.saving", "._Visible", "._._Trail"}) writeHostFile(data / name, hex("00"));
    HostFiles::clearStrayCompanions(data);
    std::vector<HostPath> left;
    for (const auto& entry : std::filesystem::directory_iterator(data)) left.push_back(entry.path().filename());
    // A directory iterator gives entries in no fixed order, so they are sorted before being
    // compared with the list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<HostPath>{"._._Trail", "._.~Kept.saving", "._Trail", "._Visible", ".~Kept.saving", "Trail"}));
}

TEST_F(Files, Companion_ThatIsDamagedReadsAsNoFinderInformation)
{
    // With attributes refused, the type comes from the companion, or from the .txt extension when
    // the companion cannot be used. That is why the damaged cases expect TEXT.
    HostFiles::setAttributesRefused(true);
    std::filesystem::create_directories(data);
    writeHostFile(data / "save.txt", Bytes{});
    // The first 24 bytes of a good header; the cases add the entry count and the entries
    // themselves.
    const std::string header = "00051607 00020000 00000000000000000000000000000000";
    struct Case {
        const char* label;
        std::string bytes;
        FInfo expected;
    };
    // FFFFFFF0 + 20 in hex wraps round to 10 in 32 bits, so a bounds check done in that width
    // would let the entry through. Data after one entry starts at 24 + 2 + 12 = 38 (0x26), after
    // two at 50 (0x32). The last case claims a length of 0xE32 with ten bytes there and is still
    // read, while the one cut to six bytes lacks a whole creator and is not.
    const Case cases[] = {
        {"empty", "", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"shorter than a header", "00051607 0002", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"wrong magic", "00051600 00020000 00000000000000000000000000000000 0001 00000009 00000026 00000020 41424344 45464748",
         FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"more entries than bytes", header + "FFFF 00000002 00000000 00000000", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"entry beyond the end", header + "0001 00000009 FFFFFFF0 00000020", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"entry cut short", header + "0001 00000009 00000026 00000020 41424344 4546", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"no Finder entry", header + "0001 00000002 00000026 00000008 41424344 45464748", FInfo{os("TEXT"), 0, 0, Point{}, 0}},
        {"second entry, long", header + "0002 00000002 00000032 00000000 00000009 00000032 00000E32 41424344 45464748 0102",
         FInfo{os("ABCD"), os("EFGH"), 0x0102, Point{}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeHostFile(data / "._save.txt", hex(c.bytes));
        EXPECT_EQ(HostFiles::finderInfo(data / "save.txt"), c.expected);
    }
}

// MARK: Deleting

TEST_F(Files, HDelete_RemovesFilesAndFoldersButNeverFollowsALink)
{
    EXPECT_EQ(HDelete(0, 0, pstr("Missing")), fnfErr);
    ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
    EXPECT_EQ(FSDelete(pstr("Save"), 0), noErr);
    EXPECT_FALSE(std::filesystem::exists(data / "Save"));
    EXPECT_EQ(FSDelete(pstr("Save"), 0), fnfErr);

    // Sits beside the data folder and is reached by two links: one inside the folder to be
    // deleted, one given to HDelete by name. In both cases the link must go and its target must
    // stay.
    HostPath outside = root / "outside";
    std::filesystem::create_directories(outside / "deep");
    writeHostFile(outside / "deep" / "precious", Bytes{1});
    std::filesystem::create_directories(data / "Old" / "a" / "b");
    writeHostFile(data / "Old" / "a" / "b" / "f", Bytes{2});
    writeHostFile(data / "Old" / "g", Bytes{3});
    std::filesystem::create_directory_symlink(outside, data / "Old" / "a" / "toOutside");
    std::filesystem::create_directory_symlink(outside, data / "Shortcut");

    EXPECT_EQ(HDelete(0, 0, pstr("Old")), noErr);
    EXPECT_FALSE(std::filesystem::exists(data / "Old"));
    EXPECT_EQ(HDelete(0, 0, pstr("Shortcut")), noErr);
    EXPECT_FALSE(std::filesystem::exists(data / "Shortcut"));
    // Would be gone if the deletion had walked through either of the links.
    EXPECT_EQ(readHostFile(outside / "deep" / "precious"), Bytes{1});
    EXPECT_TRUE(std::filesystem::exists(data));
}

TEST_F(Files, Rename_RefusesToReplaceAndChecksBothNames)
{
    // Where attributes are refused the types live in companions, which move with their files.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "attributes refused" : "attributes kept");
        // Clears the files of the previous round, so that both rounds start alike. HCreate makes
        // the folder again.
        std::filesystem::remove_all(data);
        HostFiles::setAttributesRefused(refused);
        ASSERT_EQ(HCreate(0, 0, pstr("A"), os("BRNV"), os("BSAV")), noErr);
        ASSERT_EQ(HCreate(0, 0, pstr("B"), os("BRNV"), os("BCFG")), noErr);
        EXPECT_EQ(HRename(0, 0, pstr("A"), pstr("B")), dupFNErr);
        EXPECT_EQ(HRename(0, 0, pstr("Missing"), pstr("C")), fnfErr);
        // A bad new name answers bdNamErr, while a bad old name, on the next line, is simply a
        // file that is not found.
        EXPECT_EQ(HRename(0, 0, pstr("A"), pstr("..")), bdNamErr);
        EXPECT_EQ(HRename(0, 0, pstr(".."), pstr("C")), fnfErr);
        ASSERT_EQ(HRename(0, 0, pstr("A"), pstr("C")), noErr);
        FInfo info;
        ASSERT_EQ(GetFInfo(pstr("C"), 0, info), noErr);
        EXPECT_EQ(info.fdType, os("BSAV"));
        ASSERT_EQ(GetFInfo(pstr("B"), 0, info), noErr);
        EXPECT_EQ(info.fdType, os("BCFG")) << "the refused rename left B its own type";
        EXPECT_EQ(HostFiles::listing(data), (std::vector<HostPath>{"B", "C"}));

        // A name as long as a companion's can be: the companion's copy under way is cut to fit the host.
        const std::string longest(253, 'x');
        // 253 characters and the two of the "._" prefix make 255, the longest file name that Linux
        // file systems usually allow, which leaves no room for a further suffix on the companion.
        ASSERT_EQ(HRename(0, 0, pstr("C"), pstr(longest)), noErr);
        // Replaces B, whose type was BCFG. The check for BSAV below shows that the type came with
        // the moved file and not from the one it replaced.
        ASSERT_EQ(HReplaceFile(0, 0, pstr(longest), pstr("B")), noErr);
        ASSERT_EQ(HRename(0, 0, pstr("B"), pstr(longest)), noErr);
        ASSERT_EQ(GetFInfo(pstr(longest), 0, info), noErr);
        EXPECT_EQ(info.fdType, os("BSAV"));
        // Counts the real entries, so a half-made copy that the listing might not show would still
        // be noticed.
        const std::size_t entries = std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator());
        EXPECT_EQ(entries, refused ? 2u : 1u) << "the file and its companion alone";
    }
}

// MARK: Opening and closing

TEST_F(Files, HOpen_GivesEachOpenANewNumberThatStaysUsableUntilClosed)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
    Int first = openFile("Save");
    Int second = 0;
    EXPECT_EQ(FSOpen(pstr("Save"), 0, second), noErr);
    // Numbers start at 100 after a reset and count upwards. A closed number is not given out
    // again: with 100 closed, the third open below gets 102, so an old number cannot reach a newer
    // file.
    EXPECT_EQ(first, 100);
    EXPECT_EQ(second, 101);

    Handle text = makeHandle(Bytes{'h', 'i'});
    Int count = 2;
    EXPECT_EQ(FSWrite(first, count, Ptr(text, 0)), noErr);
    Handle back = makeHandle(2);
    count = 2;
    // The first open has moved its mark to 2, but this one reads from the start of the file
    // because each open keeps a mark of its own.
    EXPECT_EQ(FSRead(second, count, Ptr(back, 0)), noErr);
    EXPECT_EQ(back->bytes, (Bytes{'h', 'i'}));

    EXPECT_EQ(FSClose(first), noErr);
    EXPECT_EQ(FSClose(first), rfNumErr);
    Int third = openFile("Save");
    EXPECT_EQ(third, 102);
    EXPECT_EQ(FSClose(second), noErr);
    EXPECT_EQ(FSClose(third), noErr);
    EXPECT_TRUE(HostFiles::shared().open.empty());
}

TEST_F(Files, HOpen_OfSomethingThatIsNoFileAnswersPermErr)
{
    std::filesystem::create_directories(data / "Folder");
    // Linux can open a pipe for reading and writing without complaint, so the refusal has to come
    // from looking at what kind of file it is.
    ASSERT_EQ(::mkfifo((data / "Pipe").c_str(), 0666), 0);
    // A socket refuses every open, for root too.
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    // Zero-filled, so that the path copied in below ends in a NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (data / "Socket").string();
    // The path field is a short fixed array. Comparing with less-than keeps one byte for the NUL,
    // and a temporary folder with a very long path stops the test here instead of overrunning the
    // field.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    // Binding is what makes the socket appear as an entry in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const char* name : {"Folder", "Pipe", "Socket"}) {
        SCOPED_TRACE(name);
        Int ref = 77;
        EXPECT_EQ(HOpen(0, 0, pstr(name), fsRdWrPerm, ref), permErr);
        // The two ways of opening differ on failure: HOpen leaves the caller's number as it was,
        // while PBOpen sets ioRefNum to 0, replacing the 5 put in below.
        EXPECT_EQ(ref, 77);
        ParmBlkPtr pb = makeParamBlock();
        pb->ioNamePtr = pstr(name);
        pb->ioRefNum = 5;
        EXPECT_EQ(PBOpen(pb), permErr);
        EXPECT_EQ(pb->ioRefNum, 0);
        EXPECT_EQ(pb->ioResult, permErr);
    }
    ::close(sock);
    Int ref = 3;
    EXPECT_EQ(HOpen(0, 0, pstr("Missing"), fsRdWrPerm, ref), fnfErr);
    EXPECT_EQ(ref, 3);
}

// The running test program cannot be opened for writing, for root too, so it serves as a read-only file.
TEST_F(Files, HOpen_OfAFileTheHostAllowsOnlyToBeReadOpensItForReading)
{
    std::error_code ec;
    HostPath self = std::filesystem::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec);
    // Linux normally refuses to open a running program for writing. The probe finds out whether
    // this kernel does, since the test means nothing otherwise.
    int probe = ::open(self.c_str(), O_RDWR);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this kernel lets a running program be opened for writing";
    }
    std::filesystem::create_directories(data);
    // The link gives the program a name inside the data folder. HOpen follows it, unlike HDelete,
    // which acts on the link itself.
    std::filesystem::create_symlink(self, data / "ReadOnly");
    Int ref = openFile("ReadOnly");
    ASSERT_EQ(ref, 100);

    Handle buffer = makeHandle(4);
    ParmBlkPtr read = ioBlock(ref, fsFromStart, 0, 4, Ptr(buffer, 0));
    EXPECT_EQ(PBRead(read), noErr);
    // The first four bytes of a Linux program file, which shows that the read reached the link's
    // target.
    EXPECT_EQ(buffer->bytes, (Bytes{0x7F, 'E', 'L', 'F'}));

    ParmBlkPtr write = ioBlock(ref, fsFromStart, 0, 4, Ptr(buffer, 0));
    // A count put there in advance, to show that a refused write does not report any bytes.
    write->ioActCount = 9;
    EXPECT_EQ(PBWrite(write), ioErr);
    EXPECT_EQ(write->ioResult, ioErr);
    EXPECT_EQ(write->ioActCount, 9);
    EXPECT_EQ(SetEOF(ref, 0), ioErr);
    EXPECT_EQ(FSClose(ref), noErr);
}

// MARK: Reading and writing

TEST_F(Files, PBRead_ReadsASavedGameInTwoPartsAndReportsAShortRead)
{
    std::filesystem::create_directories(data);
    // 4198 + 10240 = 14438, so the two reads together take exactly the whole file.
    Bytes saved = pattern(14438);
    writeHostFile(data / "Save", saved);
    Int ref = openFile("Save");

    Handle head = makeHandle(4198);
    ParmBlkPtr pb = ioBlock(ref, fsFromStart, 0, 4198, Ptr(head, 0));
    EXPECT_EQ(PBRead(pb), noErr);
    EXPECT_EQ(pb->ioActCount, 4198);
    Handle body = makeHandle(10240);
    // An offset of 0 from the mark carries on where the first read stopped, at 4198.
    pb = ioBlock(ref, fsFromMark, 0, 10240, Ptr(body, 0));
    EXPECT_EQ(PBRead(pb), noErr);
    EXPECT_EQ(pb->ioActCount, 10240);
    EXPECT_TRUE(std::equal(body->bytes.begin(), body->bytes.end(), saved.begin() + 4198));

    pb = ioBlock(ref, fsFromStart, 0, 4198, Ptr(head, 0));
    ASSERT_EQ(PBRead(pb), noErr);
    // Asks for one byte more than is left. The 10240 bytes still arrive and the mark moves to the
    // end at 14438; only the result code tells that the read fell short.
    pb = ioBlock(ref, fsFromMark, 0, 10241, Ptr(body, 0));
    EXPECT_EQ(PBRead(pb), eofErr);
    EXPECT_EQ(pb->ioResult, eofErr);
    EXPECT_EQ(pb->ioActCount, 10240);
    EXPECT_EQ(HostFiles::shared().open[ref].mark, 14438);
}

TEST_F(Files, PBRead_OnAFailingDiskAnswersAnIOErrorNotTheFilesEnd)
{
    std::filesystem::create_directories(data);
    writeHostFile(data / "Save", pattern(200));
    Int ref = openFile("Save");
    // Through the buffer and through the scratch space a buffer too small needs.
    for (Int room : {Int{200}, Int{20}}) {
        // With 200 bytes the buffer has room for the 100 asked for, with 20 it has not.
        Handle buffer = makeHandle(room);
        HostFileOps::setReadsFail(true);
        ParmBlkPtr pb = ioBlock(ref, fsFromStart, 10, 100, Ptr(buffer, 0));
        EXPECT_EQ(PBRead(pb), ioErr);
        HostFileOps::setReadsFail(false);
        EXPECT_EQ(pb->ioActCount, 0);
        // A new handle is filled with zeros, so finding as many zeros as it has bytes proves that
        // nothing was copied into it.
        EXPECT_EQ(std::count(buffer->bytes.begin(), buffer->bytes.end(), 0), room);
        EXPECT_EQ(HostFiles::shared().open[ref].mark, 0) << "the mark stays where it was";
    }
}

TEST_F(Files, PBRead_CountsBytesThatDoNotFitTheBufferButNeverGrowsIt)
{
    std::filesystem::create_directories(data);
    writeHostFile(data / "Save", pattern(200));
    Int ref = openFile("Save");
    Handle buffer = makeHandle(100);
    // From offset 90 of a 100-byte block there is room for 10 of the 20 bytes. The count and the
    // mark still advance by 20, as the file was read that far, and the other 10 bytes are dropped.
    ParmBlkPtr pb = ioBlock(ref, fsFromStart, 0, 20, Ptr(buffer, 90));
    EXPECT_EQ(PBRead(pb), noErr);
    EXPECT_EQ(pb->ioActCount, 20);
    EXPECT_EQ(buffer->count(), 100);
    EXPECT_EQ(Bytes(buffer->bytes.begin() + 90, buffer->bytes.end()), Bytes(pattern(10)));
    EXPECT_EQ(std::count(buffer->bytes.begin(), buffer->bytes.begin() + 90, 0), 90);
    EXPECT_EQ(HostFiles::shared().open[ref].mark, 20);

    // A negative offset or a missing block is a buffer without room: the file is still read.
    for (Ptr room : {Ptr(buffer, -5), Ptr(buffer, 500), Ptr()}) {
        Bytes before = buffer->bytes;
        pb = ioBlock(ref, fsAtMark, 0, 10, room);
        EXPECT_EQ(PBRead(pb), noErr);
        EXPECT_EQ(pb->ioActCount, 10);
        EXPECT_EQ(buffer->bytes, before);
    }
    // 20 from the first read and 10 from each of the three without room.
    EXPECT_EQ(HostFiles::shared().open[ref].mark, 50);
}

TEST_F(Files, PBRead_OfAnAbsurdCountAllocatesOnlyWhatTheFileHolds)
{
    std::filesystem::create_directories(data);
    writeHostFile(data / "Save", pattern(64));
    Int ref = openFile("Save");
    Handle buffer = makeHandle(16);
    // The file has 64 - 8 = 56 bytes from here and the buffer keeps the first 16 of them, bytes 8
    // to 23. Adding the position to this count, or sizing memory by it, would go beyond what an
    // Int or the machine can hold.
    ParmBlkPtr pb = ioBlock(ref, fsFromStart, 8, std::numeric_limits<Int>::max(), Ptr(buffer, 0));
    EXPECT_EQ(PBRead(pb), eofErr);
    EXPECT_EQ(pb->ioActCount, 56);
    Bytes file = pattern(64);
    EXPECT_EQ(buffer->bytes, Bytes(file.begin() + 8, file.begin() + 24));

    // The mark is at 64, so adding this offset would overflow; the position has to be limited
    // first. It ends up at or past the end of the file, hence eofErr with no bytes.
    pb = ioBlock(ref, fsFromMark, std::numeric_limits<Int>::max(), 4, Ptr(buffer, 0));
    EXPECT_EQ(PBRead(pb), eofErr);
    EXPECT_EQ(pb->ioActCount, 0);
    // A negative count reads nothing and is not treated as an error.
    pb = ioBlock(ref, fsFromStart, 0, -3, Ptr(buffer, 0));
    EXPECT_EQ(PBRead(pb), noErr);
    EXPECT_EQ(pb->ioActCount, 0);
}

TEST_F(Files, IoPosition_FollowsTheLowTwoBitsOfTheMode)
{
    std::filesystem::create_directories(data);
    writeHostFile(data / "Save", pattern(100));
    Int ref = openFile("Save");
    // Only mode & 3 counts: 5 & 3 = 1 is from the start, and -1 & 3 = 3 is from the mark, giving
    // 40 + 2 = 42. From the end, 100 - 4 = 96. A position below zero becomes 0, as with 40 - 50 =
    // -10. At the mark, the offset of 7 is ignored.
    struct Case {
        const char* label;
        Int mode;
        Int offset;
        Int expected;
    };
    // Each read is of one byte, from a mark left at 40.
    const Case cases[] = {
        {"at mark", fsAtMark, 7, 40},
        {"from start", fsFromStart, 7, 7},
        {"from end", fsFromLEOF, -4, 96},
        {"from mark", fsFromMark, -10, 30},
        {"mode 5 is from start", 5, 12, 12},
        {"mode -1 is from mark", -1, 2, 42},
        {"before the start reads from 0", fsFromStart, -20, 0},
        {"before the start from the mark", fsFromMark, -50, 0},
    };
    Handle one = makeHandle(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Sets the mark directly in the table of open files, because the case before has moved it.
        HostFiles::shared().open[ref].mark = 40;
        ParmBlkPtr pb = ioBlock(ref, c.mode, c.offset, 1, Ptr(one, 0));
        EXPECT_EQ(PBRead(pb), noErr);
        EXPECT_EQ(one->bytes[0], pattern(100)[static_cast<std::size_t>(c.expected)]);
        // One byte was read, so the mark stands just behind the position that was picked.
        EXPECT_EQ(HostFiles::shared().open[ref].mark, c.expected + 1);
    }
}

TEST_F(Files, PBWrite_WritesWhatTheBufferHoldsAndFillsGapsWithZeros)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
    Int ref = openFile("Save");
    Handle buffer = makeHandle(pattern(100));
    // 20 bytes are asked for, but the block ends 10 bytes after offset 90. The write succeeds with
    // a count of 10 and does not run past the block.
    ParmBlkPtr pb = ioBlock(ref, fsFromStart, 0, 20, Ptr(buffer, 90));
    EXPECT_EQ(PBWrite(pb), noErr);
    EXPECT_EQ(pb->ioActCount, 10);
    EXPECT_EQ(HostFiles::shared().open[ref].mark, 10);

    // The mark is at 10, so the write starts at 15. Bytes 10 to 14 were never written and must
    // read as zeros, and the file is then 18 bytes long.
    pb = ioBlock(ref, fsFromMark, 5, 3, Ptr(buffer, 0));
    EXPECT_EQ(PBWrite(pb), noErr);
    Bytes source = pattern(100);
    Bytes expected(source.begin() + 90, source.end());
    expected.insert(expected.end(), {0, 0, 0, 0, 0});
    expected.insert(expected.end(), source.begin(), source.begin() + 3);
    EXPECT_EQ(readHostFile(data / "Save"), expected);

    // Adds two bytes at the end, 18 + 2 = 20, which is both the new mark and the final size.
    pb = ioBlock(ref, fsFromLEOF, 0, 2, Ptr(buffer, 0));
    EXPECT_EQ(PBWrite(pb), noErr);
    EXPECT_EQ(HostFiles::shared().open[ref].mark, 20);
    EXPECT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(std::filesystem::file_size(data / "Save"), 20u);
}

TEST_F(Files, PBWrite_TellsAFullDiskFromAFailingOne)
{
    // A full disk cuts the write short (ENOSPC), a failing one refuses it (EIO); only the first can be
    // mended by making room, so the caller is told which.
    struct Case { HostFileOps::StepFault fault; OSErr result; };
    for (const Case& c : {Case{HostFileOps::StepFault::cutShort, dskFulErr}, Case{HostFileOps::StepFault::fail, ioErr}}) {
        SCOPED_TRACE(c.result);
        ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
        Int ref = openFile("Save");
        Handle buffer = makeHandle(pattern(100));
        // Only the write step is faulted, so creating and opening the file work as usual.
        HostFileOps::setStepHook([&c](std::string_view call) { return call == "write" ? c.fault : HostFileOps::StepFault::none; });
        EXPECT_EQ(PBWrite(ioBlock(ref, fsFromStart, 0, 100, Ptr(buffer, 0))), c.result);
        HostFileOps::setStepHook(nullptr);
        // Starts again from 0 and writes the full 100 bytes, covering whatever the short write
        // left in the file.
        EXPECT_EQ(PBWrite(ioBlock(ref, fsFromStart, 0, 100, Ptr(buffer, 0))), noErr) << "the next write goes through";
        EXPECT_EQ(FSClose(ref), noErr);
        EXPECT_EQ(readHostFile(data / "Save"), pattern(100));
        // Clears the name for the next round, where HCreate would otherwise answer dupFNErr.
        ASSERT_EQ(HDelete(0, 0, pstr("Save")), noErr);
    }
}

TEST_F(Files, PBWrite_WithoutABufferAnswersIoErrAndChangesNothing)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
    Int ref = openFile("Save");
    // A pointer without a block is an error and leaves the count alone. A block with an offset
    // outside it, as tried below, is only an empty buffer: the write answers noErr with a count of
    // 0.
    ParmBlkPtr pb = ioBlock(ref, fsFromStart, 0, 20, Ptr());
    pb->ioActCount = 4;
    EXPECT_EQ(PBWrite(pb), ioErr);
    EXPECT_EQ(pb->ioActCount, 4);
    Handle buffer = makeHandle(8);
    pb = ioBlock(ref, fsFromStart, 0, 20, Ptr(buffer, -1));
    EXPECT_EQ(PBWrite(pb), noErr);
    EXPECT_EQ(pb->ioActCount, 0);
    EXPECT_EQ(std::filesystem::file_size(data / "Save"), 0u);
}

TEST_F(Files, SetEOF_CutsOrLengthensWithoutMovingTheMark)
{
    std::filesystem::create_directories(data);
    writeHostFile(data / "Save", pattern(50));
    Int ref = openFile("Save");
    HostFiles::shared().open[ref].mark = 30;
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = ref;
    // The parameter block version takes the new length from ioMisc, and PBGetEOF gives the length
    // back in the same field.
    pb->ioMisc = 10;
    EXPECT_EQ(PBSetEOF(pb), noErr);
    EXPECT_EQ(readHostFile(data / "Save"), pattern(10));
    EXPECT_EQ(SetEOF(ref, 14), noErr);
    Bytes lengthened = pattern(10);
    lengthened.insert(lengthened.end(), 4, 0);
    EXPECT_EQ(readHostFile(data / "Save"), lengthened);
    // The mark is now past the end of a 14-byte file and is not pulled back to it.
    EXPECT_EQ(HostFiles::shared().open[ref].mark, 30);
    // A negative length is taken as 0 and not refused.
    EXPECT_EQ(SetEOF(ref, -5), noErr);
    EXPECT_EQ(std::filesystem::file_size(data / "Save"), 0u);

    EXPECT_EQ(SetEOF(ref, 77), noErr);
    pb->ioMisc = 0;
    EXPECT_EQ(PBGetEOF(pb), noErr);
    EXPECT_EQ(pb->ioMisc, 77);
}

TEST_F(Files, ParamBlockCalls_OnANumberThatIsNotOpenAnswerRfNumErr)
{
    Handle buffer = makeHandle(4);
    ParmBlkPtr pb = ioBlock(123, fsFromStart, 0, 4, Ptr(buffer, 0));
    // Shows that PBGetEOF does not write a length when the number is not open.
    pb->ioMisc = 9;
    EXPECT_EQ(PBRead(pb), rfNumErr);
    EXPECT_EQ(PBWrite(pb), rfNumErr);
    EXPECT_EQ(PBSetEOF(pb), rfNumErr);
    EXPECT_EQ(PBGetEOF(pb), rfNumErr);
    EXPECT_EQ(pb->ioMisc, 9);
    EXPECT_EQ(PBClose(pb), rfNumErr);
    EXPECT_EQ(pb->ioResult, rfNumErr);
    Int count = 4;
    EXPECT_EQ(FSRead(123, count, Ptr(buffer, 0)), rfNumErr);
    // With no block there is nowhere to put ioResult, so the code is just the return value.
    EXPECT_EQ(PBRead(nullptr), paramErr);
}

TEST_F(Files, PBOpenAndPBClose_ReportThroughTheBlock)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioNamePtr = pstr("Missing");
    pb->ioRefNum = 42;
    EXPECT_EQ(PBOpen(pb), fnfErr);
    // The 42 from before is wiped by the failed open, so a caller that ignores the error does not
    // go on to use an old number.
    EXPECT_EQ(pb->ioRefNum, 0);
    EXPECT_EQ(pb->ioResult, fnfErr);

    ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
    pb->ioNamePtr = pstr("Save");
    EXPECT_EQ(PBHOpen(pb), noErr);
    EXPECT_EQ(pb->ioRefNum, 100);
    EXPECT_EQ(PBClose(pb), noErr);
    EXPECT_EQ(pb->ioResult, noErr);
    EXPECT_EQ(PBClose(pb), rfNumErr);
}

TEST_F(Files, PBHGetFInfo_GivesFinderInformationLengthAndDate)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Save"), os("BRNV"), os("BSAV")), noErr);
    // The rewrite keeps the file's attribute, so the type given to HCreate is still expected
    // below.
    writeHostFile(data / "Save", pattern(1234));
    // UTIME_OMIT leaves the access time alone; the modification time becomes exactly one day after
    // the start of 1970.
    timespec times[2] = {{0, UTIME_OMIT}, {86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (data / "Save").c_str(), times, 0), 0);

    ParmBlkPtr pb = makeParamBlock();
    pb->ioNamePtr = pstr("Save");
    pb->ioFlAttrib = 5;
    EXPECT_EQ(PBHGetFInfo(pb), noErr);
    EXPECT_EQ(pb->ioFlFndrInfo, (FInfo{os("BSAV"), os("BRNV"), 0, Point{}, 0}));
    EXPECT_EQ(pb->ioFlLgLen, 1234);
    EXPECT_EQ(pb->ioFlAttrib, 0);
    // Classic dates count from the start of 1904. From there to 1970 are 66 years with 17 leap
    // days, 24107 days of 86400 seconds, which is 2082844800.
    EXPECT_EQ(pb->ioFlMdDat, 2082844800 + 86400);

    ParmBlkPtr missing = makeParamBlock();
    missing->ioNamePtr = pstr("Missing");
    missing->ioFlLgLen = 8;
    EXPECT_EQ(PBGetFInfo(missing), fnfErr);
    EXPECT_EQ(missing->ioResult, fnfErr);
    // On failure only the result is written; the length keeps the 8 it had before.
    EXPECT_EQ(missing->ioFlLgLen, 8);
}

TEST_F(Files, OtherParamBlockCalls_AnswerNoErr)
{
    ParmBlkPtr pb = makeParamBlock();
    pb->ioVAtrb = 3;
    pb->ioResult = 9;
    EXPECT_EQ(PBGetVInfo(pb, true), noErr);
    EXPECT_EQ(pb->ioVAtrb, 0);
    EXPECT_EQ(PBEject(pb), noErr);
}

TEST_F(Files, PBLockRange_RefusesOtherOpensOfTheFileUntilGivenBackOrClosed)
{
    ASSERT_EQ(HCreate(0, 0, pstr("Shared"), os("BRNV"), os("BRCF")), noErr);
    Int first = openFile("Shared");
    Int second = openFile("Shared");
    // Uses a new block for each attempt, so no result or position carries over from an earlier
    // one.
    auto lock = [](Int ref, Int count) {
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = ref;
        pb->ioPosMode = fsFromStart;
        pb->ioReqCount = count;
        return PBLockRange(pb);
    };
    EXPECT_EQ(lock(first, 100), noErr);
    // The same open may lock a range that it already holds. The holder is the open number and not
    // the program, so the second open is refused even though both belong to this process.
    EXPECT_EQ(lock(first, 100), noErr);
    EXPECT_EQ(lock(second, 1), afpRangeOverlap);
    ParmBlkPtr pb = makeParamBlock();
    pb->ioRefNum = first;
    pb->ioPosMode = fsFromStart;
    pb->ioReqCount = 100;
    EXPECT_EQ(PBUnlockRange(pb), noErr);
    EXPECT_EQ(lock(second, 100), noErr);
    EXPECT_EQ(lock(first, 1), afpRangeOverlap);
    // Closing gives the range back without an unlock, which the next line checks by locking it
    // from the other open.
    EXPECT_EQ(FSClose(second), noErr);
    EXPECT_EQ(lock(first, 100), noErr);
    EXPECT_EQ(lock(999, 1), rfNumErr);
    // Unlike in PBRead, a negative count is refused here.
    EXPECT_EQ(lock(first, -1), paramErr);
}

// MARK: Dates and scripted answers

TEST_F(Files, ModDate_CountsFrom1904WithoutATimeZoneAndCutsTowardZero)
{
    std::filesystem::create_directories(data);
    HostPath file = data / "f";
    writeHostFile(file, Bytes{});
    struct Case {
        timespec when;
        Int expected;
    };
    // The last time is -2 + 0.5 = -1.5 seconds. Cut toward zero it is -1, giving 2082844799;
    // rounding down would give one second less.
    const Case cases[] = {
        {{0, 0}, 2082844800},
        {{1, 999999999}, 2082844801},
        {{-2, 500000000}, 2082844799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        timespec times[2] = {{0, UTIME_OMIT}, c.when};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        EXPECT_EQ(modDate(file), c.expected);
    }
    Int now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // A missing file is dated with the current time. The range below allows up to 60 seconds
    // between taking now and this call.
    Int missing = modDate(data / "missing");
    EXPECT_GE(missing, now + 2082844800);
    EXPECT_LE(missing, now + 2082844800 + 60);
}

TEST_F(Files, ScriptedAnswer_GivesQueuedNamesOldestFirstAndRefusesNamesThatLeaveTheFolder)
{
    HostFiles& files = HostFiles::shared();
    EXPECT_EQ(files.scriptedAnswer(), std::nullopt);
    files.queueScriptedFile("first.sav");
    files.queueScriptedFile("../escape");
    // A colon is allowed because these are host names already, where it is an ordinary character.
    // The slash in the next one would lead into another folder.
    files.queueScriptedFile("second:with colon");
    files.queueScriptedFile("a/b");
    EXPECT_EQ(files.scriptedAnswer(), data / "first.sav");
    // Giving an answer also makes the data folder, which did not exist until then, so the caller
    // can create the file straight away.
    EXPECT_TRUE(std::filesystem::is_directory(data));
    // A refused name uses up its turn: it answers nothing and the next call moves on to the
    // following name. So nullopt can mean a refused name as well as an empty queue.
    EXPECT_EQ(files.scriptedAnswer(), std::nullopt);
    EXPECT_EQ(files.scriptedAnswer(), data / "second:with colon");
    EXPECT_EQ(files.scriptedAnswer(), std::nullopt);
    EXPECT_EQ(files.scriptedAnswer(), std::nullopt);
}

TEST_F(Files, ScriptedAnswer_IsSafeToQueueFromAnotherThread)
{
    HostFiles& files = HostFiles::shared();
    constexpr int kNames = 500;
    // The script thread only queues while this thread only takes, so the two meet at the queue and
    // nowhere else.
    std::thread script([&files] {
        for (int i = 0; i < kNames; ++i) files.queueScriptedFile("save" + std::to_string(i));
    });
    int taken = 0;
    while (taken < kNames) {
        // No answer here just means that the script thread has not queued the next name yet, so
        // the loop asks again. With a single thread queuing, the names must come out in order, and
        // a lost one would keep the loop from ending.
        if (std::optional<HostPath> answer = files.scriptedAnswer()) {
            EXPECT_EQ(*answer, data / ("save" + std::to_string(taken)));
            ++taken;
        }
    }
    // Joining first makes sure that nothing more can be queued when the next line checks that the
    // queue is empty.
    script.join();
    EXPECT_EQ(files.scriptedAnswer(), std::nullopt);
}
