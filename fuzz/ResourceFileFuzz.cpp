// Opens arbitrary bytes as a resource file and walks every type, id, name and handle through the
// Resource Manager, as the game's lookups would.
#include "Resources.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes image(data, data + size);
    auto& rm = ResourceManager::shared();
    rm.resetForTesting();
    auto direct = ResourceFile::parse(image);
    // Whole or nothing: a damaged map never leaves some of its entries behind.
    if (!direct->isResourceFile() && !direct->entries.empty()) __builtin_trap();

    // Twice, so lookups run along a chain of two files as well as one.
    rm.openImage(image, "fuzz-a");
    rm.openImage(image, "fuzz-b");
    Int touched = 0;
    for (ResType type : rm.types(false)) {
        ResType same = 0;
        Get1IndType(same, 1);
        for (Int id : rm.ids(type, false)) {
            Handle h = GetResource(type, id);
            if (!h || h->resType != type || h->resID != id) __builtin_trap();
            touched += h->u32(0) + h->s16(h->count() - 2) + static_cast<Int>(h->pstr(1).size());
            if (rm.size(type, id) != h->count()) __builtin_trap();
            Bytes s;
            GetIndString(s, id, 1 + (id & 3));
            GetString(id);
        }
        for (const auto& [id, name] : rm.named(type)) {
            Handle h = GetNamedResource(type, name);
            if (!h) __builtin_trap();
            (void)id;
        }
        for (Int i = 0; i <= Count1Resources(type) + 1; ++i) {
            Handle h = Get1IndResource(type, i);
            if (h) ReleaseResource(h);
        }
        DetachResource(GetResource(type, 0));
    }
    UseResFile(2);
    touched += CountResources(os("STR#")) + Count1Types();
    return touched == -1 ? 1 : 0;
}
