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

} // namespace game
