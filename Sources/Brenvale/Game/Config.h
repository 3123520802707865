// The configuration file shared by every copy of the game in one data folder: its cached image, the
// management options loaded from it, the update protocol, and the two legends tables it holds.
#pragma once

#include "Game/Brenvale.h"
#include "MacToolbox/MacTypes.h"
#include "MacToolbox/Memory.h"

#include <array>
#include <functional>
#include <memory>

// The file's layout; every offset is part of the format other copies read.
constexpr Int kConfigSize = 1108;
constexpr Int kConfigVersionOffset = 4;
constexpr Int kConfigTitleOffset = 6;
constexpr Int kConfigOptionsOffset = 38;
constexpr Int kConfigLegendsOffset = 456;
constexpr Int kLegendsImageSize = 326;
constexpr Int kLegendTables = 2;

constexpr OSType kConfigMaker = 0x564F4C51;   // 'VOLQ'
constexpr OSType kConfigType = 0x42524346;    // 'BRCF'
constexpr OSType kConfigCreator = 0x42524E56; // 'BRNV'
constexpr Int kConfigTemplateID = 1000;       // 'CONF' 1000: a new file's image

// 'STR#' 3000 and the entries the configuration uses.
constexpr Int kConfigStrings = 3000;
constexpr Int kConfigNameString = 5;
constexpr Int kConfigTitleString = 10;
constexpr Int kConfigNewerMessage = 11;
constexpr Int kConfigInvalidMessage = 12;
constexpr Int kConfigModeMessage = 13;
constexpr Int kConfigUnreadableMessage = 14;  // ^0: where the file is
constexpr Int kConfigDiskFullMessage = 17;

// The cached image: exactly kConfigSize bytes, as last read or written.
extern Handle gConfig;
// The management options, loaded from the image's options bytes.
extern std::shared_ptr<Options> gOptions;
// The open file's reference, -1 while closed.
extern Int gConfigRef;
// The file's modification date (seconds) at the last check; 0 at start so the first check reads.
extern Int gConfigDate;
// The file's name and place (gConfigName, gConfigVRef, gConfigDirID) are set at start-up before ConfigInit.

// Start-up: finds, creates or refuses the file, reads it and applies its mode.
void ConfigInit();
// The image's maker, version (at most 1) and identifying title.
Boolean ConfigIsValid();
// Whether the file changed since the last check (type, creator and date); creates a missing file.
Boolean ConfigFileChanged();
void OpenConfigFile();
void CloseConfig();
void ReadConfigFile();
// Answers noErr, or the error that left the file as it was (kWriteCancelled when the player gave the write
// up on a full disk).
OSErr WriteConfigFile();
void CreateConfig();
// The image refreshed when the file changed, then gOptions reloaded from it.
void ReadConfig();
void CopyOptionsOut();
// Message n of 'STR#' 3000, with the file's place on the host put in for ^0.
Bytes ConfigMessage(Int n);
// Applies the stored configuration mode: only mode 0 is supported; any other shows an alert.
void OpenConfig();
// The update protocol: OpenConfigForUpdate; change the options (CopyOptionsOut, change, WriteOptions) or a
// legends table (GetLegends, change, WriteLegends); CloseConfig.
void OpenConfigForUpdate();
void WriteOptions();
// Legends table k (0 single wagon, 1 train), re-read from the file when it changed.
Bytes ReadLegends(Int k);
// Legends table k from the cached image (inside the update protocol).
Bytes GetLegends(Int k);
// Stores a 326-byte table k into the image and writes the open file (inside the update protocol).
void WriteLegends(Int k, const Bytes& table);
// The image back to the file in one step.
void FlushConfig();
// Once the start has read or made the file, nothing here ends the game but a file that is not a
// configuration of the game's own: a file that cannot be opened or made leaves the game with the image it
// holds, and a write that fails (in WriteOptions, WriteLegends, FlushConfig) is told (the settings or the
// legends could not be stored, and why) while the file keeps the earlier image.

// Stop alert with message n of 'STR#' 3000, then the program ends.
[[noreturn]] void ConfigError(Int n);

// Test support: when set, every stop alert of the configuration (message n of 'STR#' 3000) goes to the
// hook in place of alert 2003. ConfigError still ends the program after it.
void SetConfigAlertHook(std::function<void(Int message)> hook);
// Test support: forgets the image, the options, the date and any open file.
void ResetConfig();

// MARK: Legends

// One entry of a legends table: a length-prefixed name of at most 27 characters and its points.
struct Legend {
    Bytes name{0};
    Int points = 0;

    friend bool operator==(const Legend&, const Legend&) = default;
};

constexpr Int kLegendEntries = 10;
constexpr Int kLegendNameMax = 27;
constexpr Int kLegendNameField = 28;

// The table in memory, best first. gLegendCount entries are in use; gLegendMax is the image's capacity;
// gLegendPad is the image's third word, kept as read.
extern std::array<Legend, kLegendEntries> gLegends;
extern Int gLegendCount;
extern Int gLegendMax;
extern Int gLegendPad;
// Which table the screens work on: 0 single wagon, 1 train.
extern Int gLegendFile;

// The 326-byte image of the table in memory; all ten entries are written.
Bytes legendBytes();
// Loads the table from an image; a short image reads as zeros past its end.
void setLegends(const Bytes& image);
// Where a score would enter the table, or -1.
Int LegendRank(Int points);
// Inserts a score at its rank; the position, or -1 when it does not enter.
Int AddLegend(Int points, const Bytes& name);
// The first entry in use with exactly this name and these points, or -1.
Int FindLegend(const Bytes& name, Int points);
// Removes entry i, moving the later ones up; the tenth place becomes empty.
void RemoveLegend(Int i);
