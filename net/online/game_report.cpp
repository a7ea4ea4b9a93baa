#include "net/online/game_report.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

namespace online {

namespace {

constexpr std::size_t MacAt = 28, KeysLengthAt = 60;

std::uint8_t directionOf(ReportKind k) {
    return k == ReportKind::Challenge ? ReportToHost : ReportToService;
}

} // namespace

std::vector<std::uint8_t> writeReport(const ReportDatagram& d) {
    if (d.gameId == 0 || d.kind < ReportKind::Heartbeat || d.kind > ReportKind::Response) return {};
    std::vector<std::uint8_t> out;
    if (d.kind == ReportKind::Response) {
        if (d.keys.size() > MaxReportKeyBytes) return {};
        out.assign(ReportResponseHeader + d.keys.size(), 0);
    } else {
        out.assign(ReportHeartbeatSize, 0);
    }
    out[0] = ReportMagic;
    out[1] = directionOf(d.kind);
    out[2] = ReportVersion;
    out[3] = std::uint8_t(d.kind);
    for (int i = 0; i < 8; ++i)
        out[4 + std::size_t(i)] = std::uint8_t(d.gameId >> (8 * i));
    if (d.kind == ReportKind::Heartbeat) return out;
    std::memcpy(out.data() + 12, d.challenge.data(), ReportChallengeBytes);
    if (d.kind == ReportKind::Challenge) return out;
    std::memcpy(out.data() + MacAt, d.mac.data(), ReportMacBytes);
    out[KeysLengthAt] = std::uint8_t(d.keys.size());
    out[KeysLengthAt + 1] = std::uint8_t(d.keys.size() >> 8);
    if (!d.keys.empty()) std::memcpy(out.data() + ReportResponseHeader, d.keys.data(), d.keys.size());
    return out;
}

bool readReport(const std::uint8_t* data, std::size_t length, ReportDatagram& out) {
    if (!data || length < ReportHeartbeatSize || length > MaxReportBytes || data[0] != ReportMagic ||
        data[2] != ReportVersion)
        return false;
    const auto kind = ReportKind(data[3]);
    if (kind < ReportKind::Heartbeat || kind > ReportKind::Response || data[1] != directionOf(kind))
        return false;
    ReportDatagram d;
    d.kind = kind;
    for (int i = 0; i < 8; ++i)
        d.gameId |= std::uint64_t(data[4 + std::size_t(i)]) << (8 * i);
    if (d.gameId == 0) return false;
    if (kind == ReportKind::Heartbeat) {
        if (length != ReportHeartbeatSize) return false;
        for (std::size_t i = 12; i < ReportHeartbeatSize; ++i)
            if (data[i] != 0) return false;
        out = std::move(d);
        return true;
    }
    std::memcpy(d.challenge.data(), data + 12, ReportChallengeBytes);
    if (kind == ReportKind::Challenge) {
        if (length != ReportChallengeSize) return false;
        out = std::move(d);
        return true;
    }
    if (length < ReportResponseHeader) return false;
    const std::size_t keys = std::size_t(data[KeysLengthAt]) | (std::size_t(data[KeysLengthAt + 1]) << 8);
    if (length != ReportResponseHeader + keys) return false;
    std::memcpy(d.mac.data(), data + MacAt, ReportMacBytes);
    d.keys.assign(data + ReportResponseHeader, data + length);
    out = std::move(d);
    return true;
}

std::array<std::uint8_t, ReportMacBytes> reportMac(const std::string& secret, const std::uint8_t* data,
                                                   std::size_t length) {
    std::array<std::uint8_t, ReportMacBytes> mac{};
    if (!data || length < ReportResponseHeader) return mac;
    std::vector<std::uint8_t> signed_(data, data + MacAt);
    signed_.insert(signed_.end(), data + KeysLengthAt, data + length);
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), secret.data(), int(secret.size()), signed_.data(), signed_.size(), mac.data(),
              &n) ||
        n != ReportMacBytes)
        mac.fill(0);
    return mac;
}

bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    return CRYPTO_memcmp(a, b, length) == 0;
}

bool validReportSecret(const std::string& secret) {
    if (secret.size() != ReportSecretChars) return false;
    for (const char c : secret)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void GameReporter::set(std::uint64_t gameId, const std::string& secret, const net::NetworkAddress& endpoint) {
    const bool usable = gameId != 0 && validReportSecret(secret) && endpoint.ip != 0 && endpoint.port != 0;
    gameId_ = usable ? gameId : 0;
    secret_ = usable ? secret : std::string();
    endpoint_ = usable ? endpoint : net::NetworkAddress{};
}

std::vector<std::uint8_t> GameReporter::heartbeat() const {
    if (!gameId_) return {};
    ReportDatagram d;
    d.kind = ReportKind::Heartbeat;
    d.gameId = gameId_;
    return writeReport(d);
}

std::vector<std::uint8_t> GameReporter::answer(const std::uint8_t* data, std::size_t length,
                                               const net::NetworkAddress& from,
                                               const std::vector<std::uint8_t>& keys, bool& keysSent) {
    keysSent = false;
    ReportDatagram q;
    if (!gameId_ || !readReport(data, length, q) || q.kind != ReportKind::Challenge || q.gameId != gameId_ ||
        !(from.ip == endpoint_.ip && from.port == endpoint_.port)) {
        ++refused;
        return {};
    }
    ReportDatagram r;
    r.kind = ReportKind::Response;
    r.gameId = gameId_;
    r.challenge = q.challenge;
    keysSent = keys.size() <= MaxReportKeyBytes;
    if (keysSent) r.keys = keys;
    std::vector<std::uint8_t> out = writeReport(r);
    const auto mac = reportMac(secret_, out.data(), out.size());
    std::memcpy(out.data() + MacAt, mac.data(), ReportMacBytes);
    return out;
}

} // namespace online
