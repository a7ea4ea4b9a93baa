#include "net/lan/lan_datagrams.h"

#include <cstring>

namespace net {

namespace {

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void put64(std::uint8_t* p, std::uint64_t v) {
    put32(p, std::uint32_t(v));
    put32(p + 4, std::uint32_t(v >> 32));
}

std::uint64_t get64(const std::uint8_t* p) {
    return std::uint64_t(get32(p)) | std::uint64_t(get32(p + 4)) << 32;
}

bool printable(unsigned c) {
    return c >= 0x20 && c <= 0x7E;
}

// UTF-16 text of at most chars - 1 characters and its terminator.
void putWide(std::uint8_t* p, std::size_t chars, const std::string& text) {
    std::memset(p, 0, chars * 2);
    const std::string safe = printableText(text, chars - 1);
    for (std::size_t i = 0; i < safe.size(); ++i)
        p[2 * i] = std::uint8_t(safe[i]);
}

// False when the field holds no terminator.
bool getWide(const std::uint8_t* p, std::size_t chars, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < chars; ++i) {
        const unsigned c = unsigned(p[2 * i]) | unsigned(p[2 * i + 1]) << 8;
        if (c == 0) return true;
        out.push_back(printable(c) ? char(c) : '?');
    }
    return false;
}

// The description's numbers by offset.
struct IntField {
    std::size_t offset;
    std::int32_t GameDescription::*field;
};
constexpr IntField IntFields[] = {
    {93, &GameDescription::numPlayers},      {97, &GameDescription::maxPlayers},
    {101, &GameDescription::numLaps},        {105, &GameDescription::duration},
    {109, &GameDescription::difficulty},     {113, &GameDescription::allVehicles},
    {149, &GameDescription::customTrackCrc}, {153, &GameDescription::trackId},
    {157, &GameDescription::activityId},     {161, &GameDescription::sessionId},
    {165, &GameDescription::sessionType},    {169, &GameDescription::hasPassword},
    {173, &GameDescription::friendGame},     {177, &GameDescription::eventType},
    {181, &GameDescription::vehicleMask},
};
constexpr std::size_t StuntOffset = 185, StuntArea = DescriptionSize - StuntOffset;
static_assert(StuntArea >= 2 * StuntKeyBytes);

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

std::uint64_t hashBytes(std::uint64_t seed, const void* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ mix(seed);
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return mix(h ^ size);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string printableText(const std::string& text, std::size_t max) {
    std::string out;
    for (char c : text) {
        if (out.size() >= max) break;
        out.push_back(printable(static_cast<unsigned char>(c)) ? c : '?');
    }
    return out;
}

void writeSearchRequest(std::uint8_t* out, const SearchRequest& m) {
    out[0] = SearchKind;
    std::memcpy(out + 1, m.identity.data(), SearchIdentitySize);
    put32(out + 9, m.target);
}

bool readSearchRequest(const std::uint8_t* data, std::size_t length, SearchRequest& m) {
    if (!data || length != SearchSize || data[0] != SearchKind) return false;
    std::memcpy(m.identity.data(), data + 1, SearchIdentitySize);
    m.target = get32(data + 9);
    return true;
}

void writeGameDescription(std::uint8_t* out, const GameDescription& m) {
    std::memset(out, 0, DescriptionSize);
    out[0] = DescriptionKind;
    std::memcpy(out + 1, m.identity.data(), SearchIdentitySize);
    put64(out + 9, m.challenge);
    out[17] = std::uint8_t(m.sessionPort);
    out[18] = std::uint8_t(m.sessionPort >> 8);
    put32(out + 33, m.hostIp);
    putWide(out + 37, GameNameChars, m.gameName);
    putWide(out + 61, HostNameChars, m.hostName);
    putWide(out + 117, TrackNameChars, m.customTrackName);
    for (const IntField& f : IntFields)
        put32(out + f.offset, std::uint32_t(m.*f.field));
    out[169] = m.hasPassword ? 1 : 0;
    const std::string hex = stuntKeysToHex(m.stuntKeys);
    std::memcpy(out + StuntOffset, hex.data(), hex.size());
}

bool readGameDescription(const std::uint8_t* data, std::size_t length, GameDescription& out) {
    if (!data || length != DescriptionSize || data[0] != DescriptionKind) return false;
    GameDescription m;
    std::memcpy(m.identity.data(), data + 1, SearchIdentitySize);
    m.challenge = get64(data + 9);
    m.sessionPort = std::uint16_t(data[17] | data[18] << 8);
    m.hostIp = get32(data + 33);
    if (!getWide(data + 37, GameNameChars, m.gameName) || !getWide(data + 61, HostNameChars, m.hostName) ||
        !getWide(data + 117, TrackNameChars, m.customTrackName))
        return false;
    for (const IntField& f : IntFields)
        m.*f.field = std::int32_t(get32(data + f.offset));
    if (m.maxPlayers < 1 || m.maxPlayers > 6 || m.numPlayers < 0 || m.numPlayers > m.maxPlayers) return false;
    if (m.hasPassword != 0 && m.hasPassword != 1) return false;
    const std::string hex(reinterpret_cast<const char*>(data + StuntOffset), 2 * StuntKeyBytes);
    if (!stuntKeysFromHex(hex, m.stuntKeys)) return false;
    for (std::size_t i = StuntOffset + 2 * StuntKeyBytes; i < DescriptionSize; ++i)
        if (data[i] != 0) return false;
    out = m;
    return true;
}

std::string stuntKeysToHex(const std::array<std::uint8_t, StuntKeyBytes>& keys) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * keys.size());
    for (std::uint8_t b : keys) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

bool stuntKeysFromHex(const std::string& hex, std::array<std::uint8_t, StuntKeyBytes>& keys) {
    if (hex.size() != 2 * StuntKeyBytes) return false;
    std::array<std::uint8_t, StuntKeyBytes> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = std::uint8_t(hi << 4 | lo);
    }
    keys = out;
    return true;
}

std::uint64_t joinChallenge(std::uint64_t hostSecret, std::uint32_t askerIp) {
    std::uint8_t ip[4];
    put32(ip, askerIp);
    return hashBytes(hostSecret, ip, sizeof ip);
}

std::uint64_t passwordAnswer(std::uint64_t challenge, const std::string& password) {
    return hashBytes(challenge, password.data(), password.size());
}

} // namespace net
