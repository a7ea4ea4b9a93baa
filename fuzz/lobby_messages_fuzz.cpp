// Fuzzes the lobby's readers with the input as each message's payload and as a start record,
// and a host's and a client's manager with the input as a packet from a connection.
#include "net/manager/lobby_messages.h"
#include "net/manager/net_manager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::GameSetup setup;
    if (net::readGameSetup(data, size, setup) && (setup.laps > 99 || !(setup.duration >= 0.0f))) std::abort();
    net::StartRecord start;
    if (net::readStartRecord(data, size, start))
        for (int i = 0; i < net::LobbySlots; ++i)
            if (start.included[std::size_t(i)] &&
                net::recordSlot(start.records[std::size_t(i)].data(), net::FullRecordSize) != i)
                std::abort();
    std::int32_t first = 0, activity = 0;
    net::readContinue(data, size, first, activity);
    if (size >= net::RecordNameSize) {
        char name[net::RecordNameSize];
        net::recordName(data, name);
    }
    net::recordSlot(data, size);

    net::NetworkSession session;
    session.init(59);
    net::NetworkGlobalTime clock;
    net::NetManager manager(session, clock);
    manager.init();
    session.parsePacket(0, data, size);
    session.parsePacket(-1, data, size);
    return 0;
}
