// Feeds arbitrary bytes to the online join: as packets from a connection with a slot and one
// without to a host whose game has a password (its join answers and requests), and, taken as
// an answer of the service, as the game list a client joins from (its keys, the password's
// flag and salt among them).
#include "net/online/fake_online_service.h"
#include "net/online/message_service.h"
#include "net/online/service_game.h"
#include "net/online/wire.h"
#include "net/session/network_session.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto service = std::make_shared<online::FakeOnlineService>();
    net::NetworkSession session;
    session.init(59);
    online::ServiceNetworkHost host(service);
    host.attach(&session);
    host.startListedHosting("Host", "1234");
    session.parsePacket(0, data, size);
    session.parsePacket(-1, data, size);
    host.tick(0.1f);

    online::Message m;
    if (online::decodeBody(data, size, m)) {
        m.code = static_cast<std::uint16_t>(online::Status::Ok);
        service->script(online::Op::SearchGames, m);
        net::NetworkSession other;
        other.init(59);
        online::ServiceNetworkClient client(service);
        client.attachTo(&other);
        client.search("");
        client.tick(0.0f);
        for (int i = 0; i < client.gameCount() && i < 4; ++i)
            client.join(i, "Joiner", "1234");
        client.tick(0.1f);
    }
    return 0;
}
