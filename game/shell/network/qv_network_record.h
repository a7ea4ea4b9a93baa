// The participant records peers exchange, beyond the customisation's own packing.
#pragma once

#include "game/shell/qv_settings.h"

#include <cstddef>
#include <cstdint>

namespace game {

inline constexpr const char* SpecialJersey = "Lynx_Jersey_08";

// The sender's slot a record carries at offset 24, when it names an occupied slot of the
// table; -1 otherwise (a short record, or a slot the table does not hold).
int senderSlot(const std::uint8_t* record, std::size_t size, QvParticipantTable& table);
// Network name and the two values of the network code (offsets 0 to 31 of either record).
void writeRecordHead(std::uint8_t* record, std::size_t size, const char* networkName, std::int32_t slot,
                     std::int32_t value);

// The rider's vehicle type and bike class where a full record (NetworkRecordSize) or a short
// one (ShortRecordSize) keeps them; a record of another size is left alone.
void writeRecordVehicle(std::uint8_t* record, std::size_t size, std::int32_t type, std::int32_t bikeClass);
// False for a record of another size or a type or class outside the game's (0-8, 0-3).
bool readRecordVehicle(const std::uint8_t* record, std::size_t size, std::int32_t& type,
                       std::int32_t& bikeClass);

} // namespace game
