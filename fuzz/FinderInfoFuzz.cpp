// A file's Finder information as the data folder holds it, where any program may have written it: the
// extended attribute's raw bytes and the AppleDouble companion beside the file, read through the File
// Manager as the open panel's filter and the game's own files do. Input: one byte whose low bit refuses
// attributes and whose other bits give the attribute's length, the attribute's bytes, then the companion's.
#include "FuzzSupport.h"

#include "Host/HostFileOps.h"

#include "MacToolbox/Files.h"
#include "MacToolbox/Misc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    static const std::filesystem::path folder = [] {
        std::filesystem::path f = std::filesystem::temp_directory_path() / ("bv-fuzz-finder-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    const bool refused = (data[0] & 1) != 0;
    const std::size_t attributeSize = std::min<std::size_t>(size - 1, data[0] >> 1);
    const std::uint8_t* attribute = data + 1;
    const std::uint8_t* companion = attribute + attributeSize;
    const std::size_t companionSize = size - 1 - attributeSize;

    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    HostFiles::setAttributesRefused(refused);
    HostFiles::shared().reset();
    HostFiles::shared().setDataFolder(folder);
    const std::filesystem::path file = folder / "Journey";
    { std::ofstream(file, std::ios::binary) << "x"; }
    if (attributeSize > 0) ::setxattr(file.c_str(), "user.com.apple.FinderInfo", attribute, attributeSize, 0);
    {
        std::ofstream out(HostFiles::companionOf(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(companion), static_cast<std::streamsize>(companionSize));
    }

    if (auto raw = HostFileOps::readFinderBytes(file); raw && raw->size() > 32) __builtin_trap();
    const FInfo info = HostFiles::finderInfo(file);
    FInfo got;
    if (HGetFInfo(0, 0, pstr("Journey"), got) == noErr && (got.fdType != info.fdType || got.fdCreator != info.fdCreator))
        __builtin_trap();
    // The companion never shows as a file of its own, and a rewrite reads back as written.
    for (const HostPath& name : HostFiles::listing(folder))
        if (HostFiles::isCompanion(name)) __builtin_trap();
    FInfo next = info;
    next.fdType = os("BVsg");
    if (HostFiles::setFinderInfo(file, next) && HostFiles::finderInfo(file).fdType != next.fdType) __builtin_trap();
    HostFiles::setAttributesRefused(false);
    return 0;
}
