// The game's compiled resource files, read from the build's Resources folder beside the fuzzers' folder,
// for the targets that run the game's own code over its own dialogs, alerts and texts.
#pragma once

#include "MacToolbox/MacTypes.h"

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

inline Bytes gameResourceFile(const char* name)
{
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string folder = exe.substr(0, exe.rfind('/'));
    std::ifstream in(folder + "/../Resources/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
