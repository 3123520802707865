// Text that reaches the game from the host rather than from its own files. The first byte chooses one:
//   0: a file name in the data folder, made by another program: listed as the open panel lists it, turned
//      into a classic name and back, and read for its Finder information;
//   1: BV_DATE, the date the clock is fixed at, read by GetDateTime;
//   2: text on the host clipboard, pasted into a field and typed over as a player does.
#include "FuzzSupport.h"

#include "MacToolbox/App.h"
#include "MacToolbox/Files.h"
#include "MacToolbox/OSUtils.h"
#include "MacToolbox/Resources.h"
#include "MacToolbox/TextEdit.h"
#include "MacToolbox/Windows.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void readFileName(const std::string& hostName)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-names-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    // Only a name the host itself takes: one component, no NUL.
    if (hostName.empty() || hostName == "." || hostName == ".." || hostName.find('/') != std::string::npos ||
        hostName.find('\0') != std::string::npos || hostName.size() > 255)
        return;
    { std::ofstream(folder / hostName, std::ios::binary) << "x"; }
    for (const HostPath& file : HostFiles::listing(folder)) {
        const Bytes name = HostFiles::classicName(folder / file.filename());
        if (name.empty() || name[0] + 1u != name.size()) __builtin_trap();
        const std::optional<HostPath> back = HostFiles::shared().url(name, 0, 0);
        FInfo info;
        HGetFInfo(0, 0, name, info);
        if (back && back->parent_path() != folder) __builtin_trap();
    }
}

void readDate(const std::string& text)
{
    setenv("BV_DATE", text.c_str(), 1);
    Int secs = 0;
    GetDateTime(secs);
    unsetenv("BV_DATE");
}

void pasteText(const std::string& text)
{
    TEScrap::resetForTesting();
    HostPasteboard::setText(text);
    TEHandle te = TENew(Rect{0, 0, 16, 120}, Rect{0, 0, 16, 120});
    TEPaste(te);
    if (te->textLength() > te->teLength() || te->lineStarts.back() != te->textLength()) __builtin_trap();
    TESetSelect(0, 3, te);
    TEPaste(te);
    TEKey('\b', te);
    TEKey('7', te);
    TECopy(te);
    TEScrap::toPasteboard();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A field is drawn in a port: the game's window, from its own files, read once.
    static const bool sOpened = [] {
        ResourceManager::shared().openImage(gameResourceFile("System.rsrc"));
        ResourceManager::shared().openImage(gameResourceFile("Brenvale.rsrc"));
        const WindowPtr window = GetNewWindow(1000, nullptr, nullptr);
        if (window) SetPort(window);
        return window != nullptr;
    }();
    if (!sOpened || size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: readFileName(text); break;
    case 1: readDate(text.substr(0, text.find('\0'))); break;
    default: pasteText(text); break;
    }
    return 0;
}
