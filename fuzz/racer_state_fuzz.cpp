// Fuzzes the racer state reader, and a session with a racer replica routing the input as a
// packet from a connection.
#include "net/modules/racer_replication.h"
#include "net/session/network_session.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::RacerState s;
    if (net::readRacerState(data, size, s)) {
        if (s.slot >= net::RacerSlots || !std::isfinite(s.raceTime) || !std::isfinite(s.position[0]))
            std::abort();
        std::uint8_t again[net::RacerStateSize];
        if (!net::writeRacerState(s, again)) std::abort();
    }
    net::NetworkSession session;
    session.init(59);
    net::RacerReplication replica(session);
    replica.slotOf = [](int connection) { return connection; };
    session.parsePacket(0, data, size);
    session.parsePacket(3, data, size);
    return 0;
}
