#include "engine/physics/collision_type_registry.h"

#include "platform/os/trace.h"

#include <cstring>
#include <strings.h>

namespace engine {

std::uint32_t CollisionTypeRegistry::getTypeBit(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (strcasecmp(names_[i], name) == 0) {
            return 1u << i;
        }
    }
    if (std::strlen(name) > MaxNameLength) {
        platform::trace(platform::TraceLevel::Warning, "Collision", "collision type name too long: %.40s",
                        name);
        return 0;
    }
    if (count_ >= MaxTypes) {
        platform::trace(platform::TraceLevel::Warning, "Collision", "no collision type bit left for %s",
                        name);
        return 0;
    }
    std::strcpy(names_[count_], name);
    return 1u << count_++;
}

const char* CollisionTypeRegistry::name(int index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= count_) {
        return nullptr;
    }
    return names_[index];
}

CollisionTypeRegistry& collisionTypeRegistry() {
    static CollisionTypeRegistry registry;
    return registry;
}

} // namespace engine
