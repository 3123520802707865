// The resource compiler: turns readable resource sources (and the PNG, BDF and WAV files they name) into
// one classic resource file. `rez` is its command line; the tests call these directly.
#pragma once

#include "MacTypes.h"
#include "Syntax.h"

#include <optional>
#include <string>
#include <vector>

namespace rez {

struct CompiledResource {
    ResType type = 0;
    Int id = 0;
    std::optional<Bytes> name;
    Int attrs = 0;
    Bytes data;
    std::string file;
    int line = 0;
};

struct Output {
    std::vector<CompiledResource> resources; // in source order
    std::vector<std::string> inputs;         // every file read: the sources and the data files they name
};

// Compiles the source files, in the order given, into one resource set. Errors go to diag; the output is
// only meaningful when diag has none.
Output compileFiles(const std::vector<std::string>& paths, Diagnostics& diag);
// The same for one source held in memory; `path` names it in errors and anchors its relative data paths.
Output compileText(const std::string& text, const std::string& path, Diagnostics& diag);

// The resource file image of a compiled set; `problem` gets why the set does not fit the file format
// (then the image is not usable), and is left empty when it does.
Bytes buildResourceFile(const Output& output, std::string* problem = nullptr);

} // namespace rez
