// rez: compiles resource sources into one classic resource file.
//
//   rez -o OUT.rsrc [-d DEPFILE] SOURCE.r...
//   rez --sheet FOLDER [--scale N] FILE.rsrc     contact sheets of the file's pictures, for review
//
// Errors are printed as file:line: message and leave no output file behind, so the build fails and a
// later build tries again. The depfile names every file read, for the build's dependency tracking.
#include "Rez.h"
#include "Sheet.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string escapeDepPath(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
        if (c == '$') out.push_back('$');
        out.push_back(c);
    }
    return out;
}

int usage()
{
    std::fprintf(stderr, "usage: rez -o OUT.rsrc [-d DEPFILE] SOURCE.r...\n"
                         "       rez --sheet FOLDER [--scale N] FILE.rsrc\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--sheet") {
        if (argc == 4) return writeContactSheets(argv[2], argv[3], 1);
        if (argc == 6 && std::string(argv[3]) == "--scale") {
            int scale = std::atoi(argv[4]);
            if (scale >= 1 && scale <= 8) return writeContactSheets(argv[2], argv[5], scale);
        }
        return usage();
    }
    std::string outPath, depPath;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "-o" || arg == "-d") && i + 1 < argc) (arg == "-o" ? outPath : depPath) = argv[++i];
        else if (!arg.empty() && arg[0] == '-') return usage();
        else sources.push_back(arg);
    }
    if (outPath.empty() || sources.empty()) return usage();

    std::error_code ec;
    std::filesystem::remove(outPath, ec);
    rez::Diagnostics diag;
    rez::Output output = rez::compileFiles(sources, diag);
    if (!depPath.empty()) {
        std::ofstream dep(depPath);
        dep << escapeDepPath(outPath) << ":";
        for (const auto& in : output.inputs) dep << " \\\n  " << escapeDepPath(std::filesystem::absolute(in).string());
        dep << "\n";
    }
    if (diag.failed()) {
        for (const auto& m : diag.messages()) std::fprintf(stderr, "%s\n", m.c_str());
        return 1;
    }
    std::string problem;
    Bytes image = rez::buildResourceFile(output, &problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", outPath.c_str(), problem.c_str());
        return 1;
    }
    std::string temp = outPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", temp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temp, outPath, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot write (%s)\n", outPath.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
