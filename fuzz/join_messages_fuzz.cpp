// Fuzzes the join protocol's readers with the input as each message's payload, and the host's
// handling of the input as a packet from a connection that has a slot and one that has none.
#include "net/modules/join_messages.h"
#include "net/modules/network_game.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::JoinRequest request;
    net::JoinReply reply;
    net::PlayerNotice notice;
    net::AttributeMessage attribute;
    net::NatRequest nat;
    net::readJoinRequest(data, size, request);
    net::readJoinReply(data, size, reply);
    net::readPlayerNotice(data, size, notice);
    net::readAttribute(data, size, attribute);
    net::readNatRequest(data, size, nat);
    if (size >= 8) net::readAddressRecord(data);

    net::NetworkSession session;
    session.init(59);
    net::NetworkHost host;
    host.attach(&session);
    host.startHosting("Host");
    net::NetworkClient client;
    client.attach(&session);
    session.parsePacket(0, data, size);
    session.parsePacket(-1, data, size);
    host.tick(0.1f);
    client.tick(0.1f);
    return 0;
}
