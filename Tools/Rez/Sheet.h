// Contact sheets of a compiled resource file's pictures, for review.
#pragma once

#include "MacTypes.h"

#include <string>

// Writes <folder>/<type>-<id>.png for every 'Imag', 'PICT' and 'ICON' of the file, each pixel repeated
// scale times; answers the process's exit status.
int writeContactSheets(const std::string& folder, const std::string& file, Int scale);
