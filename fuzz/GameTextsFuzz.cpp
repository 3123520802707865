// Reads arbitrary bytes as the game's resources that lie in a file a user can change, each through the
// code that uses it. The first byte chooses one:
//   0: the map's eight trail dot lists ('HVof' 128 to 135), the rest split among them by the next eight
//      bytes, drawn for a journey at the place the four after them give;
//   1: a long-text list ('WST#'), every entry read and drawn as the guide draws its pages;
//   2: a new configuration file's template ('CONF' 1000), made into the file on disk as a first start
//      does, then read back, checked and copied out when it is the game's own.
#include "FuzzSupport.h"

#include "Game/Brenvale.h"
#include "Game/Config.h"
#include "Game/Guide.h"
#include "Game/Init.h"
#include "Game/Main_.h"
#include "Game/Travel.h"

#include "MacToolbox/Misc.h"
#include "MacToolbox/QuickDraw.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr Int kDotLists = 8;

void drawDots(const std::uint8_t* data, std::size_t size)
{
    if (size < kDotLists + 4) return;
    ResFileBuilder file;
    std::size_t at = kDotLists + 4;
    for (Int s = 0; s < kDotLists; ++s) {
        const std::size_t n = std::min<std::size_t>(std::size_t{data[s]} * 2, size - at);
        file.add(os("HVof"), 128 + s, Bytes(data + at, data + at + n));
        at += n;
    }
    ResourceManager::shared().openImage(file.build());
    GameState& state = *gState;
    state.landmark = static_cast<Int>(data[kDotLists] % 20) - 2;
    state.toNext = static_cast<std::int8_t>(data[kDotLists + 1]) * 3;
    state.miles = static_cast<std::int8_t>(data[kDotLists + 2]) * 17;
    state.route = data[kDotLists + 3];
    TrailInit();
    for (Int s = -1; s <= kDotLists; ++s) {
        Int done = 0, total = 0;
        SectionDots(s, done, total);
    }
    DrawTrail();
}

void drawLongTexts(const std::uint8_t* data, std::size_t size)
{
    ResFileBuilder file;
    file.add(os("WST#"), 128, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());
    const Int count = size >= 2 ? static_cast<std::int16_t>(data[0] << 8 | data[1]) : 0;
    for (Int n = -1; n <= std::min<Int>(count, 64) + 1; ++n) {
        Handle text;
        Int length = 0;
        GetLongString(128, n, text, length);
        if (!text) continue;
        if (text->count() > static_cast<Int>(size)) __builtin_trap();
        TextBox(text->bytes, std::min(length, text->count()), Rect{0, 0, 120, 200}, teJustLeft);
    }
}

void makeConfig(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-texts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    ResFileBuilder file;
    file.add(os("CONF"), kConfigTemplateID, Bytes(data, data + size));
    ResourceManager::shared().openImage(file.build());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    ResetConfig();
    SetConfigAlertHook([](Int) {});
    gConfigVRef = -1;
    gConfigDirID = 2;
    gConfigName = pstr("Brenvale Configuration");
    CreateConfig();
    if (!ConfigIsValid()) return;
    OpenConfigFile();
    ReadConfigFile();
    CopyOptionsOut();
    for (Int k = 0; k < kLegendTables; ++k)
        if (GetLegends(k).size() != static_cast<std::size_t>(kLegendsImageSize)) __builtin_trap();
    CloseConfig();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ResourceFileRef sSystem = ResourceFile::parse(gameResourceFile("System.rsrc"));
    static const ResourceFileRef sGame = ResourceFile::parse(gameResourceFile("Brenvale.rsrc"));
    static const bool sOpened = [] {
        setenv("BV_HEADLESS", "1", 1);
        unsetenv("BV_SCRIPT");
        ResourceManager::shared().open(sSystem);
        ResourceManager::shared().open(sGame);
        MessagesInit();
        gWindow = GetNewWindow(1000, nullptr, nullptr);
        if (!gWindow) return false;
        SetPort(gWindow);
        return true;
    }();
    if (!sOpened || size < 1) return 0;
    // Each input's resources are found first, before the game's own of the same type and id.
    ResourceManager::shared().resetForTesting();
    ResourceManager::shared().open(sSystem);
    ResourceManager::shared().open(sGame);
    gState = std::make_shared<GameState>();
    SetPort(gWindow);
    switch (data[0] % 3) {
    case 0: drawDots(data + 1, size - 1); break;
    case 1: drawLongTexts(data + 1, size - 1); break;
    default: makeConfig(data + 1, size - 1); break;
    }
    return 0;
}
