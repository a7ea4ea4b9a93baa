// Fuzzes the unpacking of session packets as peers send them: the messages routed to a
// registered object type, the listeners, the latency probes and the session clock, on a host
// and on a client of that clock.
#include "net/session/global_time.h"
#include "net/session/network_object.h"
#include "net/session/network_session.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Object : net::NetworkObject {
    int receive(net::NetworkSession*, const std::uint8_t* p, std::size_t n, bool) override {
        volatile std::uint8_t sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum = std::uint8_t(sum + p[i]);
        return n & 1;
    }
};

struct Listener : net::SessionListener {
    int onMessage(net::NetworkSession*, const net::Message& m, int) override { return int(m.gameId() & 1); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t clock = 5000;
    net::NetworkSession session([&] { return clock; });
    session.init(59);
    session.latencyEnabled = true;
    Object object;
    session.registerObjectType(&object);
    Listener listener;
    session.addCallbacks(&listener);
    net::NetworkGlobalTime time;
    time.init(&session);
    session.parsePacket(0, data, size);
    time.setServerConnection(0);
    session.parsePacket(0, data, size);
    time.tick(0.016f);
    session.unregisterObjectType(&object);
    session.removeCallbacks(&listener);
    return 0;
}
