// The configuration file against a temporary data folder, and the legends tables.
#include "Game/Config.h"
#include "Game/Init.h"
#include "Game/Files.h"
#include "Game/Utils.h"

#include "FontFixtures.h"
#include "FailAtEveryStep.h"
#include "KillAtEveryStep.h"
#include "LandmarkFixture.h"
#include "TestSupport.h"

#include "MacToolbox/Events.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"
#include "MacToolbox/Resources.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// SetUp checks that the name stored in the program's own string list equals this one, so the path
// the tests build and the file the game opens stay the same.
const char* const kFileName = "Brenvale Configuration";
const char* const kTitle = "The Brenvale Configuration";

// Header of a valid image: maker, version, then the identifying title.
Bytes header(Int version, const char* maker = "VOLQ", const char* title = kTitle)
{
    // The identifying fields lie at the very start: four bytes of maker, two of version, then the
    // title as a Pascal string with its length byte first. The defaults make a header that is
    // accepted; a test spoils one field at a time to see which message it earns.
    ByteWriter w;
    w.raw(Bytes(maker, maker + 4));
    w.u16(version);
    w.raw(pstr(title));
    return w.bytes;
}

Bytes image(Int version, const char* maker = "VOLQ", const char* title = kTitle)
{
    Bytes b = header(version, maker, title);
    // Zeros fill the rest up to the exact file size, so every option is 0, the password is empty
    // and both legends tables have count 0 and capacity 0. Tests then set just the bytes they care
    // about.
    b.resize(kConfigSize, 0);
    return b;
}

// The whole legends image of entries (name, points), capacity 10.
Bytes legendsImage(std::vector<std::pair<std::string, Int>> entries, Int capacity = 10)
{
    // Layout: count, capacity and a third word that the code only carries along, 6 bytes in all,
    // then ten entries of 32 bytes. That makes 6 + 10 * 32 = 326 bytes, whatever the number of
    // names given.
    ByteWriter w;
    w.u16(static_cast<Int>(entries.size()));
    w.u16(capacity);
    w.u16(0x1234);
    // All ten slots are written even when fewer are in use, and the unused ones stay zero. A
    // capacity other than 10 changes the stored number only, not the length of the image.
    for (std::size_t i = 0; i < 10; ++i) {
        std::size_t start = w.bytes.size();
        if (i < entries.size()) w.raw(pstr(entries[i].first));
        // The pad goes to an absolute position, not by a distance: entry 0 starts at 6, so its
        // name field ends at 34 and its points follow there. A name may have at most 27
        // characters, since the length byte takes the first of the 28.
        w.pad(static_cast<Int>(start) + 28);
        w.u32(i < entries.size() ? entries[i].second : 0);
    }
    return w.bytes;
}

// Gives each test an empty data folder, the real resources and a configuration that has not been
// loaded yet. The tests place a file by hand, call ConfigInit, and then compare three things: the
// bytes on disk, the image in gConfig and the parsed gOptions.
class ConfigTest : public ::testing::Test {
protected:
    fs::path folder;
    fs::path file;
    // Numbers of the messages shown in this process. A death test runs its statement in a child
    // process, whose additions to this list are lost, so those tests match the text on standard
    // error instead.
    std::vector<Int> alerts;

    void SetUp() override
    {
        HostFiles::shared().reset();
        folder = testFolder();
        HostFiles::shared().setDataFolder(folder);
        file = folder / kFileName;
        ASSERT_GE(ResourceManager::shared().open(BV_BINARY_DIR "/Resources/Brenvale.rsrc"), 1);
        // The configuration lives in globals that outlast a test, so the image, the options and
        // the date remembered from the test before must go before a new start is tried.
        ResetConfig();
        gConfigVRef = -1;
        gConfigDirID = 2;
        GetIndString(gConfigName, kConfigStrings, kConfigNameString);
        ASSERT_EQ(string(gConfigName), kFileName);
        // Stands in for the alert, which would wait for an answer. It records the number for tests
        // in this process and prints it for death tests, which see only the child's standard error
        // and its exit status.
        SetConfigAlertHook([this](Int n) {
            alerts.push_back(n);
            std::fprintf(stderr, "config message %lld\n", static_cast<long long>(n));
        });
    }

    void TearDown() override { HostFiles::shared().reset(); }

    void writeFile(const Bytes& bytes, OSType type = kConfigType, OSType creator = kConfigCreator)
    {
        // Truncating first matters when a shorter image replaces a longer one: without it the tail
        // of the old file would remain and a short file would look whole.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        FInfo info;
        info.fdType = type;
        info.fdCreator = creator;
        // The type and creator are set after the stream is closed, as they are kept apart from the
        // file's bytes. Tests that want a file without a type write it with a plain stream instead
        // of this helper.
        ASSERT_TRUE(HostFiles::setFinderInfo(file, info));
    }

    // Reads the disk directly and not through the game, so it shows what is really stored even
    // when the game holds a different image in memory. A missing file gives an empty result.
    Bytes readFile() const
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Another copy of the game changes bytes of the file and the file's date moves on (or stays, when
    // `keepDate` says the change fell into the same second).
    void otherCopyWrites(Int offset, const Bytes& bytes, bool keepDate = false)
    {
        auto date = fs::last_write_time(file);
        Bytes content = readFile();
        // The change must fit within the existing content: the copy overwrites from the offset on
        // and does not make the image longer.
        std::copy(bytes.begin(), bytes.end(), content.begin() + offset);
        // Opening for both reading and writing keeps the file and its length, where opening for
        // writing alone would cut it to nothing first. The type set earlier therefore stays with
        // the file.
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        out.close();
        // The date is set explicitly because a quick test could write twice within one tick of the
        // file's clock. Five seconds is a change that even a date kept in whole seconds shows.
        fs::last_write_time(file, keepDate ? date : date + std::chrono::seconds(5));
    }
};

using ConfigDeathTest = ConfigTest;

// MARK: Start-up

TEST_F(ConfigTest, StartWithoutFileCreatesItFromTheTemplate)
{
    ConfigInit();
    Handle conf = GetResource(os("CONF"), kConfigTemplateID);
    ASSERT_TRUE(conf);
    Bytes expected = conf->bytes;
    // The template resource may be shorter than the file. What the program stores is the template
    // followed by zeros up to the full size, and the image in memory must be the same.
    expected.resize(kConfigSize, 0);

    Bytes stored = readFile();
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(gConfig->bytes, expected);
    FInfo info = HostFiles::finderInfo(file);
    EXPECT_EQ(info.fdType, kConfigType);
    EXPECT_EQ(info.fdCreator, kConfigCreator);
    EXPECT_EQ(gOptions->speed, 4);
    // The reference number is -1 whenever the file is not open. A start reads or makes the file
    // and closes it again, so other copies of the game can get at it.
    EXPECT_EQ(gConfigRef, -1);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ConfigTest, ACreationKilledOrFailedAtAnyStepLeavesNoFileOrAWholeOne)
{
    Handle conf = GetResource(os("CONF"), kConfigTemplateID);
    ASSERT_TRUE(conf);
    Bytes expected = conf->bytes;
    expected.resize(kConfigSize, 0);
    // The file is whole or missing, and the next start reads it or makes it whole, and clears what the
    // stopped one left beside it.
    auto nextStart = [&] {
        // A missing file is allowed here, but a file that exists under the real name must already
        // be complete and typed. A half-written one would be refused at the next start.
        if (fs::exists(file)) {
            EXPECT_EQ(readFile(), expected);
            EXPECT_EQ(HostFiles::finderInfo(file).fdType, kConfigType);
        }
        // This plays the part of a fresh process: the globals are cleared, and a message of any
        // kind is now a failure, since leftovers of a stopped run must be cleared up silently.
        ResetConfig();
        SetConfigAlertHook([](Int n) { ADD_FAILURE() << "message " << n; });
        ConfigInit();
        EXPECT_EQ(readFile(), expected);
        EXPECT_EQ(HostFiles::finderInfo(file).fdType, kConfigType);
        EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
        // The listing leaves companion files out, so it shows one name even when the type is kept
        // in a companion. The loop after it walks the real folder to look at the companions
        // themselves.
        EXPECT_EQ(HostFiles::listing(folder), std::vector<fs::path>{kFileName});
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // A companion's copy under way is reused by the next move.
            if (HostFiles::isCompanion(name) && name != "._._" + std::string(kFileName)) {
                // A companion is named after its file with \"._\" in front, so dropping two
                // characters gives the file it belongs to. One without its file would be litter
                // from the stopped run.
                EXPECT_TRUE(fs::exists(folder / name.substr(2))) << name << " is left without its file";
            }
        }
        // The next round must begin with no file again, or ConfigInit would merely read the one
        // just made and the steps of a creation would not be exercised.
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    };
    // Where the filesystem refuses attributes the type lives in a companion file, moved in a step of its own.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "attributes refused" : "attributes kept");
        HostFiles::setAttributesRefused(refused);
        // The count of steps is checked as well, since with no steps found the callback would not
        // run and the test would pass without having tried anything.
        EXPECT_GT(killAtEveryStep([] { ConfigInit(); }, [&](int, bool) { nextStart(); }), 3);
        EXPECT_GT(failAtEveryStep([] { ConfigInit(); },
                                  [&](const StepFailure& f) {
                                      // A failure late in the work can leave the whole file in
                                      // place, and then nothing need be said. Only when there is
                                      // no file must the run have told the player and ended with
                                      // status 1.
                                      if (!fs::exists(file)) {
                                          EXPECT_NE(f.said.find("The Brenvale: "), std::string::npos) << "the failure was not told";
                                          EXPECT_EQ(f.status, 1);
                                      }
                                      nextStart();
                                  }),
                  3);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    }
    HostFiles::setAttributesRefused(false);
}

TEST_F(ConfigTest, ShortTemplateIsPaddedWithZeros)
{
    Bytes tmpl = header(1);
    // One byte that is not zero after the title marks the end of the template, so the test can
    // tell copied bytes from padding: everything up to it must match and everything after it must
    // be 0.
    tmpl.push_back(0x77);
    openTestResources({{"CONF", kConfigTemplateID, tmpl}});
    ConfigInit();
    Bytes stored = readFile();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kConfigSize));
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(tmpl.size())), tmpl);
    EXPECT_TRUE(std::all_of(stored.begin() + static_cast<std::ptrdiff_t>(tmpl.size()), stored.end(), [](auto b) { return b == 0; }));
}

TEST_F(ConfigTest, ExistingFileIsReadAndKept)
{
    Bytes b = image(0);
    b[kConfigOptionsOffset + 271] = 8; // speed
    // The password is a Pascal string: byte 256 of the options holds the length 3, and the three
    // letters follow in 257 to 259.
    b[kConfigOptionsOffset + 256] = 3;  // password "abc"
    b[kConfigOptionsOffset + 257] = 'a';
    b[kConfigOptionsOffset + 258] = 'b';
    b[kConfigOptionsOffset + 259] = 'c';
    writeFile(b);
    ConfigInit();
    EXPECT_EQ(gOptions->speed, 8);
    EXPECT_EQ(string(gOptions->password), "abc");
    EXPECT_EQ(readFile(), b);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(ConfigTest, StoredModeOtherThanZeroWarnsAndGoesOn)
{
    Bytes b = image(1);
    b[kConfigOptionsOffset + 269] = 1; // mode, low byte
    writeFile(b);
    ConfigInit();
    // A mode other than zero is reported but not corrected: the value is taken into gOptions as it
    // stands, and the start writes nothing back to the file.
    EXPECT_EQ(alerts, std::vector<Int>{kConfigModeMessage});
    EXPECT_EQ(gOptions->mode, 1);
    EXPECT_EQ(readFile(), b);
}

TEST_F(ConfigDeathTest, ForeignOrNewerFilesEndTheProgramUntouched)
{
    struct Case {
        const char* what;
        Bytes bytes;
        OSType type;
        Int message;
    };
    // Versions 0 and 1 are accepted elsewhere in these tests, so 2 is the first that counts as
    // newer. Version -1 is read as a signed number and is therefore invalid, not newer. The wrong
    // title has the right length and differs in its last letter only.
    const Case cases[] = {
        {"version 2", image(2), kConfigType, kConfigNewerMessage},
        {"wrong maker", image(0, "VOLX"), kConfigType, kConfigInvalidMessage},
        {"wrong title", image(1, "VOLQ", "The Brenvale Configuratioh"), kConfigType, kConfigInvalidMessage},
        {"negative version", image(-1), kConfigType, kConfigInvalidMessage},
        {"wrong type", image(1), os("TEXT"), kConfigInvalidMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes, c.type);
        // The child has its own memory but shares the disk, so the comparison after it shows what
        // the refused start did to the file. The line end in the pattern keeps message 1 from
        // matching, say, message 12.
        EXPECT_EXIT(ConfigInit(), ::testing::ExitedWithCode(1), "config message " + std::to_string(c.message) + "\n");
        EXPECT_EQ(readFile(), c.bytes);
    }
}

TEST_F(ConfigDeathTest, ARefusedFileSpeaksOnStandardErrorAndEndsAHeadlessRun)
{
    // Headless and without a script, no one can answer the alert: the run must not wait for it.
    SetConfigAlertHook(nullptr);
    setenv("BV_HEADLESS", "1", 1);
    unsetenv("BV_SCRIPT");
    const Bytes invalid = ConfigMessage(kConfigInvalidMessage);
    const Bytes newer = ConfigMessage(kConfigNewerMessage);
    // A message with length 0 would leave only the program's name in the pattern below, and each
    // case would then match whatever was said.
    ASSERT_GT(invalid[0], 0);
    struct Case {
        const char* what;
        std::function<void()> place;
        const Bytes& text;
    };
    const Case cases[] = {
        {"wrong maker", [&] { writeFile(image(0, "VOLX")); }, invalid},
        {"newer version", [&] { writeFile(image(2)); }, newer},
        {"wrong type", [&] { writeFile(image(1), os("TEXT")); }, invalid},
        {"a folder", [&] { fs::create_directories(file); }, invalid},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two cases leave a folder or a FIFO under the file's name, and a plain write
        // could not replace either of them.
        fs::remove_all(file);
        c.place();
        EXPECT_EXIT(ConfigInit(), ::testing::ExitedWithCode(1), "The Brenvale: " + string(c.text));
    }
}

// Permission bits stop everyone but root: a run as root gives up its right to pass them first, staying the
// owner of the folders on the way (which may be open to their owner alone, as a private TMPDIR is).
void obeyPermissionBits()
{
    if (::geteuid() != 0) return;
    // Version 3 of the interface spreads the capabilities over two 32-bit words, which is why data
    // is an array. A pid of 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    // Status 3 is one that no test expects, so a failure here shows up as a wrong exit code. Going
    // on with root's rights would let the game open a file it should be refused.
    if (::syscall(SYS_capget, &header, data) != 0) std::_Exit(3);
    // The number of the capability picks the word and the bit: CAP_DAC_OVERRIDE is 1, so bit 1 of
    // data[0] is cleared. This lasts for the rest of the process, so call it inside the statement
    // of a death test, where only the child loses the right.
    for (unsigned bit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[bit / 32].effective &= ~(1u << (bit % 32));
    if (::syscall(SYS_capset, &header, data) != 0) std::_Exit(3);
}

TEST_F(ConfigDeathTest, AFileThatMayNotBeReadIsSaidToBeSoNotDamaged)
{
    // Where attributes are refused and the companion may be read, the type is right and the open fails.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "attributes refused" : "attributes kept");
        HostFiles::setAttributesRefused(refused);
        // Removing the whole folder also takes away a companion file left by the round before,
        // which could otherwise supply a type for the new file.
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(image(1));
        // The companion is made readable explicitly so that the type check passes and it is the
        // opening of the file itself that meets the permission.
        if (refused) fs::permissions(HostFiles::companionOf(file), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(file, fs::perms::none);
        EXPECT_EXIT(
            {
                obeyPermissionBits();
                ConfigInit();
            },
            ::testing::ExitedWithCode(1), "config message " + std::to_string(kConfigUnreadableMessage) + "\n");
        // The test needs its own right to read back before it can compare the bytes. The child
        // could not change the permissions in memory for it; they are on the disk, which both
        // share.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readFile(), image(1));
    }
    HostFiles::setAttributesRefused(false);
}

TEST_F(ConfigDeathTest, AFileMadeReadOnlyIsNotReplacedByAnUpdateAndTheGameGoesOn)
{
    writeFile(image(1));
    ConfigInit();
    fs::permissions(file, fs::perms::owner_read);
    // The statement runs a whole update and then ends itself, because an update that cannot be
    // stored is not fatal and would return. Status 0 says that the new speed was kept in memory, 2
    // that it was lost.
    EXPECT_EXIT(
        {
            obeyPermissionBits();
            OpenConfigForUpdate();
            CopyOptionsOut();
            gOptions->speed = 9;
            WriteOptions();
            CloseConfig();
            std::fflush(nullptr);
            std::_Exit(gOptions->speed == 9 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "The Brenvale: The settings could not be stored.* The file is read-only\\.");
    EXPECT_EQ(readFile(), image(1));
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms::owner_read);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ConfigTest, TheMessagesThatSayWhereTheFileIsFitTheAlert)
{
    // The 120 letters push the path over the 80 characters shown in full, so this place tests the
    // shortened form, and the next one a long stretch in which no line can break.
    const fs::path deep = folder / "a traveller with a long name" / std::string(120, 'x') / "The Brenvale";
    // A path breaks only at its spaces: here the one in the file's own name.
    const fs::path spaceless = folder / std::string(120, 'y') / "TheBrenvale";
    for (const fs::path& place : {folder, deep, spaceless}) {
        SCOPED_TRACE(place.string());
        HostFiles::shared().setDataFolder(place);
        const std::string text = string(ConfigMessage(kConfigUnreadableMessage));
        const std::string whole = (place / kFileName).string();
        // A path of up to 80 characters appears whole, a longer one by its last 79. With 200
        // characters the text shown starts at position 121, so the end with the file's name stays
        // visible.
        const std::string shown = whole.size() <= 80 ? whole : whole.substr(whole.size() - 79);
        EXPECT_NE(text.find(shown), std::string::npos) << text;
        // ^0 marks where the place goes. If it is still in the text, the parameter was not filled
        // in.
        EXPECT_EQ(text.find("^0"), std::string::npos);
        std::vector<Bytes> messages;
        for (Int n : {kConfigNewerMessage, kConfigInvalidMessage, kConfigUnreadableMessage}) messages.push_back(ConfigMessage(n));
        // A start that cannot keep the configuration, with each thing that can go wrong.
        for (Int reason : {3, 4, 5, 6, 7, 8, 9, 11}) {
            Bytes fatal = IndString(kStoringStrings, 10);
            FillParam(fatal, 0, PlaceText(place / kFileName));
            FillParam(fatal, 1, IndString(kStoringStrings, reason));
            messages.push_back(fatal);
            // And a read or a write that fails during play.
            for (Int during : {1, 2, 12}) {
                Bytes told = IndString(kStoringStrings, during);
                FillParam(told, 1, IndString(kStoringStrings, reason));
                messages.push_back(told);
            }
        }
        for (const Bytes& m : messages) EXPECT_TRUE(core_test::fitsTheGeneralAlert(pstrChars(m))) << string(m);
    }
    HostFiles::shared().setDataFolder(folder);
}

TEST_F(ConfigDeathTest, ShortFileEndsTheProgramAndIsNotOverwritten)
{
    // The damaged file's own message, which says where it is, and a status that says the run failed.
    Bytes b = header(1);
    writeFile(b);
    EXPECT_EXIT(ConfigInit(), ::testing::ExitedWithCode(1), "config message " + std::to_string(kConfigInvalidMessage) + "\n");
    EXPECT_EQ(readFile(), b);
    const std::string whole = file.string();
    const std::string shown = whole.size() <= 80 ? whole : whole.substr(whole.size() - 79);
    EXPECT_NE(string(ConfigMessage(kConfigInvalidMessage)).find(shown), std::string::npos);
}

TEST_F(ConfigTest, AFileCopiedWithoutItsTypeIsKnownByItsContents)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "attributes refused" : "attributes kept");
        HostFiles::setAttributesRefused(refused);
        fs::remove_all(folder);
        fs::create_directories(folder);
        Bytes b = image(1);
        b[kConfigOptionsOffset + 271] = 7;
        // A plain stream sets no type, as when a file is copied by a tool that drops it. The
        // assertion after it makes sure the test really starts from an untyped file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        ASSERT_EQ(HostFiles::finderInfo(file), FInfo{});
        ResetConfig();
        SetConfigAlertHook([](Int n) { ADD_FAILURE() << "message " << n; });
        ConfigInit();
        EXPECT_EQ(gOptions->speed, 7);
        // Accepting the contents also repairs the file: type and creator are set during the start,
        // while the bytes stay as they were.
        EXPECT_EQ(HostFiles::finderInfo(file), (FInfo{kConfigType, kConfigCreator}));
        EXPECT_EQ(readFile(), b);
    }
    HostFiles::setAttributesRefused(false);
}

TEST_F(ConfigDeathTest, AnUntypedFileThatIsNoWholeImageIsStillRefused)
{
    Bytes b = image(1);
    // The header is valid but the length is one byte over. Without a type the contents must vouch
    // for the file completely, so this is refused and the file is not given a type either.
    b.push_back(0);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    EXPECT_EXIT(ConfigInit(), ::testing::ExitedWithCode(1), "config message " + std::to_string(kConfigInvalidMessage) + "\n");
    EXPECT_EQ(HostFiles::finderInfo(file), FInfo{});
}

// MARK: Re-reading and the update protocol

TEST_F(ConfigTest, UnchangedDateAnswersFromTheCache)
{
    Bytes b = image(1);
    Bytes first = legendsImage({{"Ada", 900}});
    std::copy(first.begin(), first.end(), b.begin() + kConfigLegendsOffset);
    writeFile(b);
    ConfigInit();
    EXPECT_EQ(ReadLegends(0), first);

    Bytes second = legendsImage({{"Bob", 700}});
    // The bytes on disk now differ, yet the date says nothing has changed, so the answer comes
    // from memory. Only after the next write, which moves the date, is the new table seen.
    otherCopyWrites(kConfigLegendsOffset, second, /*keepDate=*/true);
    EXPECT_EQ(ReadLegends(0), first);

    otherCopyWrites(kConfigLegendsOffset, second);
    EXPECT_EQ(ReadLegends(0), second);
    EXPECT_EQ(gConfigRef, -1);
}

TEST_F(ConfigTest, ReadConfigReloadsOptionsChangedByAnotherCopy)
{
    writeFile(image(1));
    ConfigInit();
    EXPECT_EQ(gOptions->huntTime, 0);
    otherCopyWrites(kConfigOptionsOffset + 272, {5});
    ReadConfig();
    EXPECT_EQ(gOptions->huntTime, 5);
}

TEST_F(ConfigTest, UpdateKeepsWhatOtherCopiesWroteMeanwhile)
{
    writeFile(image(1));
    ConfigInit();
    Bytes theirs = legendsImage({{"Train", 12345}});
    // Their write fell into the same second as our last check: the update reads the file in any case.
    otherCopyWrites(kConfigLegendsOffset + kLegendsImageSize, theirs, /*keepDate=*/true);

    OpenConfigForUpdate();
    EXPECT_NE(gConfigRef, -1);
    CopyOptionsOut();
    gOptions->speed = 2;
    WriteOptions();
    CloseConfig();

    Bytes stored = readFile();
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kConfigSize));
    EXPECT_EQ(stored[kConfigOptionsOffset + 271], 2);
    // The second table runs to the end of the file, so comparing up to the end covers it exactly.
    // The settings update rewrote the file with the other copy's table in it, not with the older
    // one held in memory.
    EXPECT_EQ(Bytes(stored.begin() + kConfigLegendsOffset + kLegendsImageSize, stored.end()), theirs);
    EXPECT_EQ(stored, gConfig->bytes);
    EXPECT_EQ(gConfigRef, -1);
}

TEST_F(ConfigTest, LegendsUpdateWritesOnlyItsTable)
{
    Bytes b = image(1);
    Bytes singles = legendsImage({{"Silas", 900}});
    Bytes trains = legendsImage({{"Crane Party", 4000}});
    std::copy(singles.begin(), singles.end(), b.begin() + kConfigLegendsOffset);
    std::copy(trains.begin(), trains.end(), b.begin() + kConfigLegendsOffset + kLegendsImageSize);
    writeFile(b);
    ConfigInit();

    OpenConfigForUpdate();
    // A legends update works on one table at a time: setLegends unpacks the chosen table into the
    // working one, AddLegend changes it, and legendBytes packs it for WriteLegends. Here 300 ranks
    // below 900, so the new entry gets index 1.
    setLegends(GetLegends(0));
    EXPECT_EQ(AddLegend(300, pstr("Hester")), 1);
    WriteLegends(0, legendBytes());
    CloseConfig();

    Bytes expected = b;
    Bytes table = legendsImage({{"Silas", 900}, {"Hester", 300}});
    std::copy(table.begin(), table.end(), expected.begin() + kConfigLegendsOffset);
    EXPECT_EQ(readFile(), expected);
}

TEST_F(ConfigDeathTest, DamagedFileDuringTheRunIsRefusedNotWrittenBack)
{
    writeFile(image(1));
    ConfigInit();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The header is whole and valid, so the cut to 500 bytes is the only fault. A check of the
    // first bytes alone would let it through.
    Bytes truncated = image(1);
    truncated.resize(500);
    const Case cases[] = {{"newer version", image(2)}, {"short", truncated}, {"foreign", image(1, "JUNK")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes);
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(60));
        // The update must end at the damaged file and not write the image it holds over it. The
        // text is left open here; the exit status and the untouched bytes are what count.
        EXPECT_EXIT(
            {
                OpenConfigForUpdate();
                CopyOptionsOut();
                WriteOptions();
                CloseConfig();
            },
            ::testing::ExitedWithCode(1), "");
        EXPECT_EQ(readFile(), c.bytes);
    }
}

TEST_F(ConfigDeathTest, ClosingWhenNothingIsOpenIsFatal)
{
    EXPECT_EXIT(CloseConfig(), ::testing::ExitedWithCode(1), "");
}

TEST_F(ConfigTest, FileDeletedDuringTheRunIsMadeAgain)
{
    ConfigInit();
    fs::remove(file);
    // Asking for a table notices that the file is gone, makes it again and answers with the table
    // held in memory.
    EXPECT_EQ(ReadLegends(1), GetLegends(1));
    EXPECT_EQ(readFile().size(), static_cast<std::size_t>(kConfigSize));
    EXPECT_EQ(HostFiles::finderInfo(file).fdType, kConfigType);
}

TEST_F(ConfigTest, AFileGoneDuringTheRunThatCannotBeMadeAgainLeavesTheGameWithWhatItHolds)
{
    ConfigInit();
    const Bytes held = gConfig->bytes;
    fs::remove(file);
    // Only the step that creates a file fails, so the game finds its file missing and cannot
    // replace it. Other steps go on as usual.
    HostFileOps::setStepHook([](std::string_view call) { return call == "create" ? HostFileOps::StepFault::fail : HostFileOps::StepFault::none; });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadLegends(1), GetLegends(1));
    EXPECT_EQ(gConfig->bytes, held);
    OpenConfigForUpdate();
    CopyOptionsOut();
    // The change is made although the opening failed. WriteOptions and CloseConfig must cope with
    // that: the player is told, nothing is stored, and gOptions keeps 9 for the rest of the run.
    gOptions->speed = 9;
    WriteOptions();
    CloseConfig();
    const std::string said = ::testing::internal::GetCapturedStderr();
    HostFileOps::setStepHook(nullptr);
    EXPECT_NE(said.find("The Brenvale: The settings could not be stored. The file could not be found."), std::string::npos) << said;
    EXPECT_EQ(gConfigRef, -1);
    EXPECT_EQ(gOptions->speed, 9);
    EXPECT_TRUE(HostFiles::listing(folder).empty()) << "nothing part-made is left";
}

// Another copy holding the file open for an update: ours waits for it, and gives up after 20 tries.
class ConfigBusyTest : public ConfigTest {
protected:
    Int holder = -1;
    Int ticksAsked = 0;
    // At -1 the holder does not let go, since the count of looks starts at 0 and only grows. A
    // test that wants the file released sets the number of the look at which it happens.
    Int releaseAfter = -1;

    void SetUp() override
    {
        ConfigTest::SetUp();
        // The first start must come before the lock is taken. It leaves a whole file on disk and a
        // loaded configuration, so the tests begin in the middle of play.
        ConfigInit();
        ASSERT_EQ(HOpen(-1, 2, gConfigName, fsRdWrPerm, holder), noErr);
        ParmBlkPtr pb = makeParamBlock();
        pb->ioRefNum = holder;
        pb->ioPosMode = fsFromStart;
        // Locking a single byte is enough to make the file count as held by another copy. The lock
        // lasts until the holder closes its reference.
        pb->ioReqCount = 1;
        ASSERT_EQ(PBLockRange(pb), noErr);
        // Every look at the clock moves it on by a second, so each wait ends at once; the holder lets go
        // after a number of looks.
        TickClock::setSource([this] {
            if (++ticksAsked == releaseAfter) FSClose(holder);
            // The source counts in nanoseconds, so each look adds one full second to the time.
            return static_cast<std::uint64_t>(ticksAsked) * 1000000000ULL;
        });
    }

    void TearDown() override
    {
        // The clock source holds a pointer to this test object, so it must be removed before the
        // object goes away.
        TickClock::setSource(nullptr);
        ConfigTest::TearDown();
    }
};

using ConfigBusyDeathTest = ConfigBusyTest;

TEST_F(ConfigBusyTest, UpdateWaitsForAnotherCopyToFinish)
{
    releaseAfter = 12;
    OpenConfigForUpdate();
    EXPECT_NE(gConfigRef, -1);
    // The opening succeeded only after the twelfth look at the clock, which shows that it waited
    // for the holder to close and did not pass over the lock.
    EXPECT_GE(ticksAsked, releaseAfter);
    CloseConfig();
}

TEST_F(ConfigBusyDeathTest, FileHeldThroughTwentyTriesEndsAStart)
{
    // SetUp has already started the game once, so the configuration is cleared to make ConfigInit
    // go to the file as a new process would.
    ResetConfig();
    EXPECT_EXIT(ConfigInit(), ::testing::ExitedWithCode(1),
                "The Brenvale: The Brenvale cannot keep its configuration at .*Brenvale Configuration\\. Another program holds the file\\.");
    EXPECT_EQ(readFile().size(), static_cast<std::size_t>(kConfigSize));
}

TEST_F(ConfigBusyTest, FileHeldThroughTwentyTriesDuringPlayIsToldAndTheGameGoesOn)
{
    const Bytes before = readFile();
    ::testing::internal::CaptureStderr();
    OpenConfigForUpdate();
    setLegends(GetLegends(0));
    AddLegend(1200, pstr("Hester"));
    WriteLegends(0, legendBytes());
    CloseConfig();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The Brenvale: The legends could not be stored. Another program holds the file."), std::string::npos) << said;
    EXPECT_EQ(gConfigRef, -1);
    EXPECT_EQ(readFile(), before);
    // The file is unchanged, but the working table still has the entry. Being held out is fatal at
    // a start only; during play the update is dropped and the game continues.
    EXPECT_GE(FindLegend(pstr("Hester"), 1200), 0) << "the game holds the new entry while it runs";
}

// MARK: Updates stopped or failed at every step

namespace {

// The update of each kind the game makes during play.
struct Update {
    const char* what;
    void (*run)();
    // Index into the storing messages, so a test can build the exact text it expects: 1 speaks of
    // the settings and 2 of the legends.
    Int told; // entry of the storing messages, 0 for none
};
const Update kUpdates[] = {
    {"settings",
     [] {
         OpenConfigForUpdate();
         CopyOptionsOut();
         gOptions->speed = 9;
         WriteOptions();
         CloseConfig();
     },
     1},
    {"legends",
     [] {
         OpenConfigForUpdate();
         setLegends(GetLegends(0));
         AddLegend(1200, pstr("Hester"));
         WriteLegends(0, legendBytes());
         CloseConfig();
     },
     2},
};

// Every write of a file's bytes fails as given, from now until the hook is removed.
void failEveryWrite(HostFileOps::StepFault fault)
{
    HostFileOps::setStepHook([fault](std::string_view call) { return call == "write" ? fault : HostFileOps::StepFault::none; });
}

bool keysLeft()
{
    // The queue is shared with the rest of the input code, so it is looked at under its lock. The
    // lock is released on return; a caller must not hold it already, as a plain mutex cannot be
    // taken twice by one thread.
    std::lock_guard<std::mutex> held(Input::shared().lock);
    return !Input::shared().queue.empty();
}

// A key waiting in the input queue to answer the next alert: Return, Escape or Command-period.
void press(Int key)
{
    // The reset leaves exactly one key waiting. An empty queue afterwards therefore proves that an
    // alert came up and took it.
    Input::shared().reset();
    Input::shared().key(static_cast<std::uint8_t>(key), 0, key == '.' ? cmdKey : 0, true, false);
}

} // namespace

class ConfigUpdateTest : public ConfigTest {
protected:
    // The image each round begins with. A test must fill it in before its first start(), which
    // writes it to the disk.
    Bytes old;

    // The file as the last start left it, read by this copy.
    void start()
    {
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        writeFile(old);
        ResetConfig();
        // Messages are printed and not collected, because a run that is stopped or made to fail is
        // judged by its standard error. It also replaces the hook of checkNextStart, under which a
        // message is a failure.
        SetConfigAlertHook([](Int n) { std::fprintf(stderr, "config message %lld\n", static_cast<long long>(n)); });
        ConfigInit();
    }

    // After a stop: the file is the old image or the new one, typed, and the next start reads it with no
    // word and clears what was left beside it.
    void checkNextStart(const Bytes& fresh, const std::string& said = "", bool failed = false)
    {
        const Bytes stored = readFile();
        EXPECT_TRUE(stored == old || stored == fresh) << "torn: " << stored.size() << " bytes";
        EXPECT_EQ(HostFiles::finderInfo(file), (FInfo{kConfigType, kConfigCreator}));
        // If the new image is in place, the failure came after the update had taken effect and
        // need not be told. If the old one is still there, the change was lost and the player must
        // hear of it.
        if (failed && stored == old) {
            EXPECT_TRUE(said.find("The Brenvale: ") != std::string::npos || said.find("config message") != std::string::npos)
                << "the failure was not told";
        }
        ResetConfig();
        SetConfigAlertHook([](Int n) { ADD_FAILURE() << "message " << n; });
        ConfigInit();
        EXPECT_EQ(gConfig->bytes, stored);
        EXPECT_EQ(HostFiles::listing(folder), std::vector<fs::path>{kFileName});
        // The round ends by putting the old image back, so the next stop or failure meets the same
        // file and the same state in memory.
        start();
    }
};

TEST_F(ConfigUpdateTest, AnUpdateStoppedOrFailedAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    old = image(1);
    const Bytes legends = legendsImage({{"Silas", 900}});
    std::copy(legends.begin(), legends.end(), old.begin() + kConfigLegendsOffset);
    struct Case {
        const char* what;
        void (*update)();
    };
    const Case cases[] = {
        {kUpdates[0].what, kUpdates[0].run},
        {kUpdates[1].what, kUpdates[1].run},
        {"flush",
         [] {
             // This case changes the image in memory directly and has it stored by FlushConfig,
             // without opening or closing an update around it.
             gConfig->set8(kConfigOptionsOffset + 271, 6);
             FlushConfig();
         }},
    };
    for (bool refused : {false, true}) {
        HostFiles::setAttributesRefused(refused);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (refused ? ", attributes refused" : ""));
            start();
            c.update();
            // One undisturbed run supplies the new image to compare with. It must differ from the
            // old one, or the check for a torn file could not tell a finished update from one that
            // did nothing.
            const Bytes fresh = readFile();
            ASSERT_NE(fresh, old);
            start();
            EXPECT_GT(killAtEveryStep(c.update, [&](int, bool) { checkNextStart(fresh); }), 3);
            EXPECT_GT(failAtEveryStep(c.update, [&](const StepFailure& f) { checkNextStart(fresh, f.said, true); }), 3);
        }
    }
    HostFiles::setAttributesRefused(false);
}


// MARK: Writes that fail during play, and starts that cannot go on

TEST_F(ConfigTest, AWriteThatFailsDuringPlayIsToldAndTheGameGoesOnWithTheEarlierFile)
{
    for (const Update& u : kUpdates) {
        SCOPED_TRACE(u.what);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        writeFile(image(1));
        ResetConfig();
        ConfigInit();
        // With a script named, the alert is shown and waits for input instead of ending a headless
        // run, and the Return pressed next answers it.
        setenv("BV_SCRIPT", "/dev/null", 1);
        press(13);
        failEveryWrite(HostFileOps::StepFault::fail);
        ::testing::internal::CaptureStderr();
        u.run();
        const std::string said = ::testing::internal::GetCapturedStderr();
        HostFileOps::setStepHook(nullptr);
        unsetenv("BV_SCRIPT");

        EXPECT_EQ(readFile(), image(1)) << "the file keeps the earlier image, whole";
        EXPECT_EQ(HostFiles::listing(folder), std::vector<fs::path>{kFileName}) << "nothing is left beside it";
        EXPECT_EQ(gConfigRef, -1);
        Bytes told = IndString(kStoringStrings, u.told);
        FillParam(told, 0, PlaceText(file));
        FillParam(told, 1, pstr("The disk could not be read or written."));
        EXPECT_FALSE(keysLeft()) << "the player was told on the screen";
        // The text handed to the alert must be the complete message, with place and reason filled
        // in, and the same text must also appear on standard error.
        EXPECT_EQ(paramStrings[0], told);
        EXPECT_NE(said.find("The Brenvale: " + string(told)), std::string::npos) << "and on standard error: " << said;
        // The game holds the change while it runs; a later update stores it once the disk takes it.
        if (u.told == 1) {
            EXPECT_EQ(gOptions->speed, 9);
        }
        // The second run has no fault in its way. It shows that a failed write leaves nothing
        // behind that would block a later one.
        u.run();
        EXPECT_NE(readFile(), image(1));
    }
}

TEST_F(ConfigTest, AReadThatFailsDuringPlayIsToldAndTheGameGoesOnWithWhatItHolds)
{
    Bytes b = image(1);
    const Bytes first = legendsImage({{"Ada", 900}});
    std::copy(first.begin(), first.end(), b.begin() + kConfigLegendsOffset);
    writeFile(b);
    ConfigInit();
    setenv("BV_SCRIPT", "/dev/null", 1);
    const Bytes second = legendsImage({{"Bob", 700}});
    // The date moves on, so the game has a reason to read again. Without that it would answer from
    // memory and the failing read would not be reached.
    otherCopyWrites(kConfigLegendsOffset, second);
    Bytes told = IndString(kStoringStrings, 12);
    FillParam(told, 1, pstr("The disk could not be read or written."));

    press(13);
    HostFileOps::setReadsFail(true);
    ::testing::internal::CaptureStderr();
    const Bytes held = ReadLegends(0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    HostFileOps::setReadsFail(false);
    unsetenv("BV_SCRIPT");

    EXPECT_EQ(held, first) << "the game goes on with the legends it read before";
    EXPECT_FALSE(keysLeft()) << "the player was told on the screen";
    EXPECT_EQ(paramStrings[0], told);
    EXPECT_NE(said.find("The Brenvale: " + string(told)), std::string::npos) << "and on standard error: " << said;
    EXPECT_EQ(gConfigRef, -1);
    // This works only if the failed read did not count as having seen the new date; otherwise the
    // table with Ada would be returned from memory from then on.
    EXPECT_EQ(ReadLegends(0), second) << "once the disk reads again, the file is read again";
}

TEST_F(ConfigTest, AFullDiskDuringAnUpdateAsksForRoomOrGivesThatWriteUp)
{
    setenv("BV_SCRIPT", "/dev/null", 1);
    for (const Update& u : kUpdates) {
        for (Int key : {Int{13}, Int{27}, Int{'.'}}) {
            SCOPED_TRACE(std::string(u.what) + ", key " + std::to_string(key));
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
            writeFile(image(1));
            ResetConfig();
            ConfigInit();
            // The disk stays full until the player answers; Return (the default) makes room and tries again.
            press(key);
            HostFileOps::setStepHook([](std::string_view call) {
                // The disk counts as full for as long as the key is waiting. When the alert takes
                // the key, writes succeed again, so Return leads to a retry that finds room, while
                // Escape and Command-period end the write.
                return call == "write" && keysLeft() ? HostFileOps::StepFault::cutShort : HostFileOps::StepFault::none;
            });
            ::testing::internal::CaptureStderr();
            u.run();
            const std::string said = ::testing::internal::GetCapturedStderr();
            HostFileOps::setStepHook(nullptr);
            EXPECT_FALSE(keysLeft()) << "the question was asked";
            EXPECT_EQ(paramStrings[0], IndString(kConfigStrings, kConfigDiskFullMessage));
            EXPECT_EQ(HostFiles::listing(folder), std::vector<fs::path>{kFileName});
            EXPECT_EQ(gConfigRef, -1);
            if (key == 13) {
                EXPECT_NE(readFile(), image(1)) << "written once there was room";
            } else {
                EXPECT_EQ(readFile(), image(1)) << "given up: the earlier file stays, whole";
                EXPECT_EQ(said, "") << "nothing more is said of a write the player gave up";
            }
        }
    }
    unsetenv("BV_SCRIPT");
}

TEST_F(ConfigDeathTest, AStartThatCannotKeepTheConfigurationSaysWhereAndWhy)
{
    // Headless and without a script: the message goes to standard error and the run ends at once.
    SetConfigAlertHook(nullptr);
    setenv("BV_HEADLESS", "1", 1);
    unsetenv("BV_SCRIPT");
    const std::string where = "The Brenvale: The Brenvale cannot keep its configuration at .*" + std::string(kFileName) + "\\. ";
    struct Case {
        const char* what;
        std::function<void()> place;
        Int reason;
        // Set for the case that rests on permission bits, which root would otherwise pass.
        bool obey = false;
    };
    const fs::path data = folder / "data";
    const Case cases[] = {
        {"the data folder is a file", [&] { std::ofstream(data) << "x"; }, 3},
        {"the data folder is read-only", [&] { fs::create_directories(data); fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec); }, 4, true},
        {"the file is a link to nothing", [&] { fs::create_directories(data); fs::create_symlink(folder / "gone", data / kFileName); }, 5},
        {"the disk is full", [&] { failEveryWrite(HostFileOps::StepFault::cutShort); }, 6},
        {"the disk cannot be read",
         [&] {
             fs::create_directories(data);
             const Bytes whole = image(1);
             std::ofstream(data / kFileName, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), kConfigSize);
             FInfo info;
             info.fdType = kConfigType;
             info.fdCreator = kConfigCreator;
             ASSERT_TRUE(HostFiles::setFinderInfo(data / kFileName, info));
             HostFileOps::setReadsFail(true);
         },
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        // The game's data folder is now a subfolder, so a case can make the folder itself missing,
        // read-only or a plain file without touching the one the fixture owns.
        HostFiles::shared().setDataFolder(data);
        c.place();
        const bool obey = c.obey;
        // The faults are set in the test process before this line and the child takes them over,
        // which is why they must be removed here again once the child has ended.
        EXPECT_EXIT(
            {
                if (obey) obeyPermissionBits();
                ConfigInit();
            },
            ::testing::ExitedWithCode(1), where + string(IndString(kStoringStrings, c.reason)) + " Put that right");
        HostFileOps::setStepHook(nullptr);
        HostFileOps::setReadsFail(false);
        // The read-only case leaves a folder whose contents cannot be deleted. Its owner gets full
        // rights back so that the next round can clear it.
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    }
    fs::remove_all(data);
}

// MARK: Legends

TEST(Legends, ImageRoundTripAndLayout)
{
    // Only the first of the three entries counted is present: 6 bytes of header, a name field of
    // 28 bytes and 4 bytes of points, where 0x01f4 is 500. Reading must cope with an image that
    // ends early.
    setLegends(hex("0003 000a 1234"
                   "03416461 000000000000000000000000000000000000000000000000 000001f4"));
    EXPECT_EQ(gLegendCount, 3);
    EXPECT_EQ(gLegendMax, 10);
    EXPECT_EQ(gLegendPad, 0x1234);
    EXPECT_EQ(string(gLegends[0].name), "Ada");
    EXPECT_EQ(gLegends[0].points, 500);
    // Past the short image everything reads as zeros, and all ten entries are written back.
    EXPECT_EQ(gLegends[1], Legend{});
    Bytes out = legendBytes();
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kLegendsImageSize));
    Bytes expected = hex("0003 000a 1234 03416461");
    expected.resize(kLegendsImageSize, 0);
    // The points of entry 0 fill bytes 34 to 37 with the high byte first, so 500 = 256 + 244 puts
    // 0x01 in byte 36 and 0xf4 in byte 37.
    expected[6 + 28 + 2] = 0x01;
    expected[6 + 28 + 3] = 0xf4;
    EXPECT_EQ(out, expected);
}

TEST(Legends, NamesAreCutTo27Characters)
{
    std::string name27(27, 'n');
    Bytes img = legendsImage({{name27, 10}, {"", 5}});
    // A stored length of 28 with 28 bytes present keeps its first 27.
    img[6 + 32] = 28;
    std::fill(img.begin() + 6 + 32 + 1, img.begin() + 6 + 32 + 28, 'x');
    setLegends(img);
    EXPECT_EQ(string(gLegends[0].name), name27);
    EXPECT_EQ(string(gLegends[1].name), std::string(27, 'x'));
    EXPECT_EQ(legendBytes()[6], 27);
}

TEST(Legends, RankAndAdd)
{
    setLegends(legendsImage({{"A", 500}, {"B", 300}, {"C", 300}}));
    struct Case {
        Int points;
        Int rank;
    };
    // A newcomer goes below those with equal points: 300 ranks after both entries of 300, at 3,
    // while 301 goes before them, at 1. Zero and negative points get no rank, even though the
    // table has room.
    for (Case c : {Case{300, 3}, Case{301, 1}, Case{501, 0}, Case{1, 3}, Case{0, -1}, Case{-5, -1}}) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(LegendRank(c.points), c.rank);
    }
    EXPECT_EQ(AddLegend(301, pstr("D")), 1);
    EXPECT_EQ(gLegendCount, 4);
    EXPECT_EQ(string(gLegends[1].name), "D");
    EXPECT_EQ(string(gLegends[2].name), "B");
    EXPECT_EQ(AddLegend(0, pstr("E")), -1);
    EXPECT_EQ(gLegendCount, 4);

    setLegends(legendsImage({}));
    // With no entries to compare against, a single point is enough for the first place.
    EXPECT_EQ(LegendRank(1), 0);
}

TEST(Legends, FullTableDropsTheLastEntry)
{
    std::vector<std::pair<std::string, Int>> ten;
    for (Int i = 0; i < 10; ++i) ten.push_back({"P" + std::to_string(i), 1000 - 105 * i}); // last has 55
    setLegends(legendsImage(ten));
    // The last entry has 1000 - 105 * 9 = 55 points. An equal score would rank below it, at 10,
    // which is off the table, so 55 is turned away and 56 takes index 9.
    EXPECT_EQ(AddLegend(55, pstr("Late")), -1);
    EXPECT_EQ(AddLegend(56, pstr("Last")), 9);
    EXPECT_EQ(string(gLegends[9].name), "Last");
    EXPECT_EQ(AddLegend(2000, pstr("Top")), 0);
    EXPECT_EQ(string(gLegends[0].name), "Top");
    // Top moves every entry down by one: P8 goes from index 8 to 9, and Last, which stood there,
    // falls out. The count stays at 10.
    EXPECT_EQ(string(gLegends[9].name), "P8");
    EXPECT_EQ(gLegendCount, 10);
}

TEST(Legends, CountStopsAtCapacity)
{
    setLegends(legendsImage({{"A", 50}, {"B", 40}}, 2));
    EXPECT_EQ(AddLegend(45, pstr("C")), 1);
    EXPECT_EQ(gLegendCount, 2);
    EXPECT_EQ(string(gLegends[1].name), "C");
    // The limit here is the stored capacity of 2, not the ten slots. B is pushed to index 2, where
    // it still lies in memory but is outside the count and so no longer part of the table.
    EXPECT_EQ(string(gLegends[2].name), "B");
}

TEST(Legends, DamagedCountsAreHeldToTheTable)
{
    Bytes img = legendsImage({{"A", 50}});
    img[0] = 0x7f; // count 32512
    img[2] = 0xff;
    img[3] = 0xff; // capacity -1
    setLegends(img);
    // The stored numbers are brought into range on reading: a count that is too large becomes 10
    // and a negative capacity becomes 0, so loops over the table stay inside its ten slots.
    EXPECT_EQ(gLegendCount, 10);
    EXPECT_EQ(gLegendMax, 0);
    // Entry 0 is A, so the first blank entry is at 1. It is found because the count now covers all
    // ten slots, the blank ones too.
    EXPECT_EQ(FindLegend(pstr(""), 0), 1);
    EXPECT_EQ(AddLegend(60, pstr("Z")), 0);
    EXPECT_EQ(gLegendCount, 10);
    EXPECT_EQ(string(gLegends[9].name), "");
}

TEST(Legends, FindAndRemove)
{
    setLegends(legendsImage({{"A", 50}, {"B", 40}, {"A", 50}, {"C", 30}}));
    // Name and points must both match, and capitals count. Of two equal entries the first is
    // returned, so index 0 and not 2.
    EXPECT_EQ(FindLegend(pstr("A"), 50), 0);
    EXPECT_EQ(FindLegend(pstr("A"), 40), -1);
    EXPECT_EQ(FindLegend(pstr("a"), 50), -1);
    RemoveLegend(0);
    EXPECT_EQ(gLegendCount, 3);
    // Removing moves the later entries up: B, A and C are left, which puts the second A at index
    // 1.
    EXPECT_EQ(FindLegend(pstr("A"), 50), 1);
    RemoveLegend(1);
    EXPECT_EQ(string(gLegends[1].name), "C");
    // The last entry in use only leaves the count.
    RemoveLegend(1);
    EXPECT_EQ(gLegendCount, 1);
    // C is still in its slot, as there is nothing behind it to move up. The search stops at the
    // count of 1 and so does not find it.
    EXPECT_EQ(string(gLegends[1].name), "C");
    EXPECT_EQ(FindLegend(pstr("C"), 30), -1);

    setLegends(legendsImage({}));
    // The slots are blank and would match an empty name with 0 points, but with a count of 0 not
    // one of them is looked at.
    EXPECT_EQ(FindLegend(pstr(""), 0), -1);
}

} // namespace
