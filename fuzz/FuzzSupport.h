// What the fuzz targets that reach the host share: the game's compiled resource files and files on disk.
#pragma once

#include "MacToolbox/Files.h"
#include "MacToolbox/MacTypes.h"

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// The game's compiled resource files, read from the build's Resources folder beside the fuzzers' folder,
// for the targets that run the game's own code over its own dialogs, alerts and texts.
inline Bytes gameResourceFile(const char* name)
{
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string folder = exe.substr(0, exe.rfind('/'));
    std::ifstream in(folder + "/../Resources/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the given bytes, at least minimum long (padded with zeros), typed with the big-endian type and
// creator at typeAndCreator.
inline void writeTypedFile(const std::filesystem::path& file, Bytes bytes, std::size_t minimum, const std::uint8_t* type,
                           OSType creator)
{
    bytes.resize(std::max(bytes.size(), minimum), 0);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    FInfo info;
    info.fdType = static_cast<OSType>(type[0] << 24 | type[1] << 16 | type[2] << 8 | type[3]);
    info.fdCreator = creator;
    HostFiles::setFinderInfo(file, info);
}
