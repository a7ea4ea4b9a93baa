// The LAN discovery datagrams (UDP, little-endian, fixed sizes by kind): a searching client's
// request (kind 0, 13 bytes) and a host's description of its game (kind 1, 465 bytes). Kinds 2
// and 3 are reserved and ignored. Every reader checks the exact size and kind, the texts'
// terminators and the values' ranges, and refuses anything else.
//
// A description carries what a client lists and needs to join, never anything it acts on
// beyond that: its texts are shown only (they are cut to printable ASCII), the host's session
// port and a join challenge travel in the reserved bytes, and the stunt keys travel as hex.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

inline constexpr std::uint8_t SearchKind = 0, DescriptionKind = 1;
inline constexpr std::size_t SearchSize = 13, DescriptionSize = 465;
inline constexpr std::size_t ReservedKind2Size = 71, ReservedKind3Size = 57;
// Both sides of a LAN game use this UDP port unless their settings name another; above 1023
// so that a player who is not the administrator can bind it.
inline constexpr std::uint16_t DefaultDiscoveryPort = 11001;
inline constexpr std::size_t SearchIdentitySize = 8;
inline constexpr std::size_t StuntKeyBytes = 3 * 41; // the three stunt tables' key bytes

struct SearchRequest {
    std::array<std::uint8_t, SearchIdentitySize> identity{};
    std::uint32_t target = 0; // host order; 0 for a broadcast search
};

struct GameDescription {
    std::array<std::uint8_t, SearchIdentitySize> identity{};
    // A value the host derives for the asker; a joiner's password answer is hashed with it.
    std::uint64_t challenge = 0;
    std::uint16_t sessionPort = 0; // 0: the default session port
    std::uint32_t hostIp = 0;      // host order, as the host's session uses it
    std::string gameName, hostName, customTrackName;
    std::int32_t numPlayers = 0, maxPlayers = 6, numLaps = 0, duration = 0, difficulty = 0, allVehicles = 1;
    std::int32_t customTrackCrc = 0, trackId = 0, activityId = 0, sessionId = 0, sessionType = 0;
    std::int32_t hasPassword = 0; // 0 or 1: the password itself is never published
    std::int32_t friendGame = 0, eventType = 0, vehicleMask = -1;
    std::array<std::uint8_t, StuntKeyBytes> stuntKeys{};
};

// Field capacities in characters, the terminator included.
inline constexpr std::size_t GameNameChars = 12, HostNameChars = 16, TrackNameChars = 16;

void writeSearchRequest(std::uint8_t* out, const SearchRequest& m);
bool readSearchRequest(const std::uint8_t* data, std::size_t length, SearchRequest& m);
// Texts longer than their field are cut; characters outside printable ASCII become '?'.
void writeGameDescription(std::uint8_t* out, const GameDescription& m);
bool readGameDescription(const std::uint8_t* data, std::size_t length, GameDescription& m);

// Text as a peer may send it, made safe to show: printable ASCII only, at most max characters.
std::string printableText(const std::string& text, std::size_t max);

// The stunt keys as text of hex digits (two a byte, 246 in all) and back; false for text that
// is not exactly that.
// The hex travels in the game's attributes as "stuntset1" to "stuntset13", 19 digits each (the
// last 18).
inline constexpr int StuntAttributePieces = 13;
inline constexpr std::size_t StuntPieceChars = 19;
std::string stuntKeysToHex(const std::array<std::uint8_t, StuntKeyBytes>& keys);
bool stuntKeysFromHex(const std::string& hex, std::array<std::uint8_t, StuntKeyBytes>& keys);

// The join challenge of a host for an asker's address, and a joiner's answer to it. Keyed
// hashes: the password never travels, and an answer heard on the wire is worth nothing for
// another address.
std::uint64_t joinChallenge(std::uint64_t hostSecret, std::uint32_t askerIp);
std::uint64_t passwordAnswer(std::uint64_t challenge, const std::string& password);

} // namespace net
