// The game list's reports over UDP, from the game session's own socket to the service's
// negotiation port: the host's heartbeat names its listed game; the service answers the
// address it came from with a challenge (a query: FE FD first, which the session hands to
// the reporting code); the host answers with the challenge, its keys and a MAC under the
// game's report secret (from the service's answer to its registration, never sent again).
// The service then refreshes the game's expiry and keeps the address it saw. The format is in
// docs/formats/game_reports.md.
#pragma once

#include "net/session/network_address.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace online {

inline constexpr std::uint8_t ReportMagic = 0xFE, ReportToService = 0xFC, ReportToHost = 0xFD;
inline constexpr std::uint8_t ReportVersion = 1;
enum class ReportKind : std::uint8_t { Heartbeat = 1, Challenge = 2, Response = 3 };
inline constexpr std::size_t ReportChallengeBytes = 16, ReportMacBytes = 32;
// A heartbeat is as long as the challenge it draws: the service sends back no more than it got.
inline constexpr std::size_t ReportHeartbeatSize = 28, ReportChallengeSize = 28, ReportResponseHeader = 62;
inline constexpr std::size_t MaxReportBytes = 1200, MaxReportKeyBytes = MaxReportBytes - ReportResponseHeader;
// The secret the service draws for a game: 64 lower-case hex digits.
inline constexpr std::size_t ReportSecretChars = 64;

struct ReportDatagram {
    ReportKind kind = ReportKind::Heartbeat;
    std::uint64_t gameId = 0;
    std::array<std::uint8_t, ReportChallengeBytes> challenge{};
    std::array<std::uint8_t, ReportMacBytes> mac{};
    // Response: the keys as a body of the service's messages (k_<key> fields); empty: the
    // keys are as they were.
    std::vector<std::uint8_t> keys;
};

// The datagram's bytes; empty when it breaks a bound (keys too long, game id 0).
std::vector<std::uint8_t> writeReport(const ReportDatagram& d);
// False for anything but one whole datagram of this version: the magic, the direction byte
// its kind goes (FC to the service, FD to the host), the exact size, a game id not 0, a
// heartbeat's reserved bytes 0, a response's key length that fills it to its end.
bool readReport(const std::uint8_t* data, std::size_t length, ReportDatagram& out);
// HMAC-SHA256 under the secret of a response's bytes without the MAC field.
std::array<std::uint8_t, ReportMacBytes> reportMac(const std::string& secret, const std::uint8_t* data,
                                                   std::size_t length);
// Equal, in time that does not depend on where they differ.
bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length);
bool validReportSecret(const std::string& secret);

// The host's side: the heartbeat for its game and the answer to the service's challenge.
class GameReporter {
public:
    // The listed game, its secret and the service's endpoint; a game id 0 or a secret that
    // is not one stops the reports.
    void set(std::uint64_t gameId, const std::string& secret, const net::NetworkAddress& endpoint);
    bool ready() const { return gameId_ != 0; }
    std::uint64_t gameId() const { return gameId_; }
    const net::NetworkAddress& endpoint() const { return endpoint_; }
    std::vector<std::uint8_t> heartbeat() const;
    // The response to a query datagram: empty for anything but a challenge for this game from
    // the endpoint. keys: the body to send; when it does not fit, the response goes without
    // and keysSent is false.
    std::vector<std::uint8_t> answer(const std::uint8_t* data, std::size_t length,
                                     const net::NetworkAddress& from, const std::vector<std::uint8_t>& keys,
                                     bool& keysSent);
    std::uint64_t refused = 0;

private:
    std::uint64_t gameId_ = 0;
    std::string secret_;
    net::NetworkAddress endpoint_;
};

} // namespace online
