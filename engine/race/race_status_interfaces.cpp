#include "engine/race/race_status_interfaces.h"

#include "engine/core/bit_field_registry.h"

namespace engine {

RaceStatusVehicleActorInterface* RaceStatusVehicleActorInterface::find(Actor& actor) {
    const std::uint32_t bit = interfaceRegistry().getBit(InterfaceName, false);
    if (bit == BitFieldRegistry::NotFound || bit == BitFieldRegistry::Refused) return nullptr;
    return dynamic_cast<RaceStatusVehicleActorInterface*>(actor.queryInterface(bit));
}

} // namespace engine
