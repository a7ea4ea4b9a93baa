#include "engine/core/data/name_mask_table.h"

#include "engine/core/data/host_path.h"

#include <cstring>

namespace engine {

std::uint32_t NameMaskTable::getMask(const char* name) {
    if (!name) return 0;
    const std::string_view key(name, strnlen(name, MaxName));
    std::size_t index = 0;
    while (index < names_.size() && !equalsNoCase(names_[index], key))
        ++index;
    if (index == names_.size()) {
        if (names_.size() >= std::size_t(MaxNames)) return 0;
        names_.emplace_back(key);
    }
    return index < 32 ? std::uint32_t(1) << index : 0;
}

} // namespace engine
