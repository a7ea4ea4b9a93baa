#include "engine/core/bit_field_registry.h"

#include "platform/os/trace.h"

namespace engine {

std::uint32_t BitFieldRegistry::getBit(std::string_view name, bool create) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return std::uint32_t{1} << i;
    }
    if (!create) return NotFound;
    if (name.size() > MaxNameLength) {
        platform::trace(platform::TraceLevel::Warning, "Registry", "name of %zu characters refused: %.40s...",
                        name.size(), std::string(name.substr(0, 40)).c_str());
        return Refused;
    }
    if (names_.size() >= MaxNames) {
        platform::trace(platform::TraceLevel::Warning, "Registry", "all %zu bits taken, \"%s\" refused",
                        MaxNames, std::string(name).c_str());
        return Refused;
    }
    names_.emplace_back(name);
    return std::uint32_t{1} << (names_.size() - 1);
}

// Function-local statics: ready for any caller during static construction.
BitFieldRegistry& activityRegistry() {
    static BitFieldRegistry registry;
    return registry;
}

BitFieldRegistry& actorRegistry() {
    static BitFieldRegistry registry;
    return registry;
}

BitFieldRegistry& interfaceRegistry() {
    static BitFieldRegistry registry;
    return registry;
}

} // namespace engine
