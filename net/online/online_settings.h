// The game's online settings, a small text file of its own ("online.cfg" in the user's
// kestrun config folder): the service's address, and how the game knows it is talking to
// that service (a CA file that signed its certificate, or the certificate's SHA-256
// fingerprint pinned). Without an address the game has no online service: every online call
// answers "unavailable". There is no built-in host.
//
//     # comments and blank lines are skipped
//     service = 192.0.2.10:7001
//     ca-file = /etc/kestrun/service-ca.pem
//     fingerprint = 3f:a2:...:9c   (64 hex digits, colons allowed)
#pragma once

#include <filesystem>
#include <string>

namespace online {

struct OnlineSettings {
    std::string service;     // "IPv4:port", "" for none
    std::string caFile;      // "" : the system's certificate authorities
    std::string fingerprint; // 64 lower-case hex digits, "" for none
    bool operator==(const OnlineSettings&) const = default;
};

inline constexpr std::size_t MaxSettingsBytes = 4096, MaxSettingsLine = 512;

// False with the reason ("line 3: ...") for text that is not settings: an unknown or repeated
// key, a line without "=", a value out of its form, or more than MaxSettingsBytes.
bool readOnlineSettings(const std::string& text, OnlineSettings& out, std::string& error);
std::string writeOnlineSettings(const OnlineSettings& settings);

// The settings file's place, and its reading: a missing file is the defaults (no service);
// a damaged one is the defaults too, with the reason in error.
std::filesystem::path onlineSettingsPath();
OnlineSettings loadOnlineSettings(const std::filesystem::path& path, std::string& error);

// The fingerprint's canonical form (64 lower-case hex digits, colons and case dropped); ""
// for text that is not one.
std::string canonicalFingerprint(const std::string& text);

} // namespace online
