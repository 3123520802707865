// Included first in optimized GCC 12 builds. At -O3 GCC 12 reports false -Wrestrict and -Warray-bounds
// warnings inside libstdc++'s own string and copy code (GCC bugs 105329 and 105651). The warnings are
// tied to the header lines they are reported at, so they are silenced for those headers alone, here;
// our code keeps every warning.
#pragma once
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#include <algorithm>
#include <string>
#include <vector>
#pragma GCC diagnostic pop
