#include "net/modules/join_messages.h"

#include <cstring>

namespace net {

namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::int32_t get32(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// A text field on the wire: a terminator within it, or it is refused.
bool readText(const std::uint8_t* in, std::size_t field, char* out, std::size_t outSize) {
    const void* end = std::memchr(in, 0, field < outSize ? field : outSize);
    if (!end) return false;
    std::memset(out, 0, outSize);
    std::memcpy(out, in, std::size_t(static_cast<const std::uint8_t*>(end) - in));
    return true;
}

void writeText(std::uint8_t* out, const char* text, std::size_t max) {
    const std::size_t n = strnlen(text, max - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

bool header(const std::uint8_t* data, std::size_t length, std::uint32_t id, std::size_t size) {
    return data && length == size && std::uint32_t(get32(data)) == id;
}

} // namespace

void writeAddressRecord(std::uint8_t* out, const NetworkAddress& a) {
    std::memcpy(out, &a.ip, 4);
    put32(out + 4, std::uint32_t(a.port));
}

NetworkAddress readAddressRecord(const std::uint8_t* in) {
    NetworkAddress a;
    std::memcpy(&a.ip, in, 4);
    a.port = get32(in + 4);
    if (a.port < 0 || a.port > 65535) a.port = 0;
    return a;
}

void writeJoinRequest(std::uint8_t* out, const JoinRequest& m) {
    std::memset(out, 0, JoinRequestSize);
    put32(out, JoinRequestId);
    put32(out + 4, std::uint32_t(m.nameCount));
    writeText(out + 8, m.name, PlayerNameSize);
    writeAddressRecord(out + 32, m.publicAddress);
    writeAddressRecord(out + 40, m.localAddress);
    put32(out + 48, std::uint32_t(m.value));
}

bool readJoinRequest(const std::uint8_t* d, std::size_t length, JoinRequest& m) {
    if (!header(d, length, JoinRequestId, JoinRequestSize)) return false;
    m.nameCount = get32(d + 4);
    if (!readText(d + 8, 24, m.name, PlayerNameSize)) return false;
    m.publicAddress = readAddressRecord(d + 32);
    m.localAddress = readAddressRecord(d + 40);
    m.value = get32(d + 48);
    return m.nameCount == 1;
}

void writeJoinReply(std::uint8_t* out, const JoinReply& m) {
    std::memset(out, 0, JoinReplySize);
    put32(out, JoinReplyId);
    put32(out + 4, std::uint32_t(m.result));
    put32(out + 8, std::uint32_t(m.slot));
    put32(out + 12, std::uint32_t(m.hostValue));
    writeText(out + 16, m.hostName, PlayerNameSize);
    put32(out + 40, std::uint32_t(m.nameCount));
    writeAddressRecord(out + 44, m.publicAddress);
    writeAddressRecord(out + 52, m.localAddress);
    put32(out + 60, std::uint32_t(m.occupied));
}

bool readJoinReply(const std::uint8_t* d, std::size_t length, JoinReply& m) {
    if (!header(d, length, JoinReplyId, JoinReplySize)) return false;
    m.result = get32(d + 4);
    m.slot = get32(d + 8);
    m.hostValue = get32(d + 12);
    if (!readText(d + 16, 24, m.hostName, PlayerNameSize)) return false;
    m.nameCount = get32(d + 40);
    m.publicAddress = readAddressRecord(d + 44);
    m.localAddress = readAddressRecord(d + 52);
    m.occupied = get32(d + 60);
    // An admitted client has a slot of its own beside the host's, in a game of at most six.
    if (m.result == JoinAdmitted && (m.slot < 1 || m.slot > 5 || m.occupied < 2 || m.occupied > 6))
        return false;
    return true;
}

void writePlayerNotice(std::uint8_t* out, const PlayerNotice& m) {
    std::memset(out, 0, PlayerNoticeSize);
    put32(out, PlayerNoticeId);
    put32(out + 4, std::uint32_t(m.slot));
    put32(out + 8, std::uint32_t(m.value));
    writeText(out + 12, m.name, PlayerNameSize);
    put32(out + 36, std::uint32_t(m.nameCount));
    put32(out + 40, std::uint32_t(m.kind));
    writeAddressRecord(out + 44, m.publicAddress);
    writeAddressRecord(out + 52, m.localAddress);
}

bool readPlayerNotice(const std::uint8_t* d, std::size_t length, PlayerNotice& m) {
    if (!header(d, length, PlayerNoticeId, PlayerNoticeSize)) return false;
    m.slot = get32(d + 4);
    m.value = get32(d + 8);
    if (!readText(d + 12, 24, m.name, PlayerNameSize)) return false;
    m.nameCount = get32(d + 36);
    m.kind = get32(d + 40);
    m.publicAddress = readAddressRecord(d + 44);
    m.localAddress = readAddressRecord(d + 52);
    return m.slot >= 0 && m.slot <= 5 && m.nameCount >= 0 && m.nameCount <= 1 && m.kind >= 0 && m.kind <= 3;
}

void writeAttribute(std::uint8_t* out, const AttributeMessage& m) {
    std::memset(out, 0, AttributeSize);
    put32(out, AttributeId);
    writeText(out + 4, m.name, 20);
    writeText(out + 24, m.value, 20);
}

bool readAttribute(const std::uint8_t* d, std::size_t length, AttributeMessage& m) {
    return header(d, length, AttributeId, AttributeSize) && readText(d + 4, 20, m.name, 20) &&
           readText(d + 24, 20, m.value, 20) && m.name[0] != 0;
}

void writeNatRequest(std::uint8_t* out, const NatRequest& m) {
    put32(out, NatRequestId);
    put32(out + 4, std::uint32_t(m.fromSlot));
    put32(out + 8, std::uint32_t(m.toSlot));
    put32(out + 12, std::uint32_t(m.cookie));
}

bool readNatRequest(const std::uint8_t* d, std::size_t length, NatRequest& m) {
    if (!header(d, length, NatRequestId, NatRequestSize)) return false;
    m.fromSlot = get32(d + 4);
    m.toSlot = get32(d + 8);
    m.cookie = get32(d + 12);
    return m.fromSlot >= 0 && m.fromSlot <= 5 && m.toSlot >= 0 && m.toSlot <= 5;
}

} // namespace net
