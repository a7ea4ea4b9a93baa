// The game messages of the join protocol (little-endian): the join request (4176, 128 bytes),
// the join reply (4177, 76), the player notice (4178, 152), an attribute (4179, 44) and the
// NAT-negotiation request (4180, 16). Each reader checks the id, the exact length and the
// terminators of the texts, and refuses anything else.
#pragma once

#include "net/session/network_address.h"

#include <cstddef>
#include <cstdint>

namespace net {

inline constexpr std::uint32_t JoinRequestId = 4176, JoinReplyId = 4177, PlayerNoticeId = 4178,
                               AttributeId = 4179, NatRequestId = 4180;
inline constexpr std::size_t JoinRequestSize = 128, JoinReplySize = 76, PlayerNoticeSize = 152,
                             AttributeSize = 44, NatRequestSize = 16;
inline constexpr std::size_t PlayerNameSize = 21; // 20 characters and the terminator

struct JoinRequest {
    std::int32_t nameCount = 1;
    char name[PlayerNameSize] = {};
    NetworkAddress publicAddress, localAddress;
    std::int32_t value = 0;
};

// Results of a join.
inline constexpr std::int32_t JoinAdmitted = 0, JoinRefused = -1, JoinNoSlot = -3, JoinRemoved = -4,
                              JoinNoAnswer = -5;

struct JoinReply {
    std::int32_t result = 0;
    std::int32_t slot = 0;
    std::int32_t hostValue = 0;
    char hostName[PlayerNameSize] = {};
    std::int32_t nameCount = 1;
    NetworkAddress publicAddress, localAddress;
    std::int32_t occupied = 0;
};

enum PlayerNoticeKind : std::int32_t {
    NoticeExisting = 0,
    NoticeJoined = 1,
    NoticeLeft = 2,
    NoticeRemoved = 3
};

struct PlayerNotice {
    std::int32_t slot = 0;
    std::int32_t value = 0;
    char name[PlayerNameSize] = {};
    std::int32_t nameCount = 1;
    std::int32_t kind = 0;
    NetworkAddress publicAddress, localAddress;
};

struct AttributeMessage {
    char name[20] = {};
    char value[20] = {};
};

struct NatRequest {
    std::int32_t fromSlot = 0, toSlot = 0, cookie = 0;
};

// Writers fill exactly the message's size.
void writeJoinRequest(std::uint8_t* out, const JoinRequest& m);
void writeJoinReply(std::uint8_t* out, const JoinReply& m);
void writePlayerNotice(std::uint8_t* out, const PlayerNotice& m);
void writeAttribute(std::uint8_t* out, const AttributeMessage& m);
void writeNatRequest(std::uint8_t* out, const NatRequest& m);
bool readJoinRequest(const std::uint8_t* data, std::size_t length, JoinRequest& m);
bool readJoinReply(const std::uint8_t* data, std::size_t length, JoinReply& m);
bool readPlayerNotice(const std::uint8_t* data, std::size_t length, PlayerNotice& m);
bool readAttribute(const std::uint8_t* data, std::size_t length, AttributeMessage& m);
bool readNatRequest(const std::uint8_t* data, std::size_t length, NatRequest& m);

// The 8-byte address record: the IPv4 address's four bytes in network order, then the port
// as a little-endian s32.
void writeAddressRecord(std::uint8_t* out, const NetworkAddress& a);
NetworkAddress readAddressRecord(const std::uint8_t* in);

} // namespace net
