#include "net/online/online_settings.h"

#include "net/online/service_client.h"
#include "platform/os/user_folders.h"

#include <fstream>
#include <sstream>

namespace online {

namespace {

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool printableText(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

} // namespace

std::string canonicalFingerprint(const std::string& text) {
    std::string hex;
    for (char c : text) {
        if (c == ':') continue;
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
        hex.push_back(c);
        if (hex.size() > 64) return {};
    }
    return hex.size() == 64 ? hex : std::string();
}

bool readOnlineSettings(const std::string& text, OnlineSettings& out, std::string& error) {
    if (text.size() > MaxSettingsBytes) {
        error = "more than " + std::to_string(MaxSettingsBytes) + " bytes";
        return false;
    }
    OnlineSettings s;
    bool seen[3] = {false, false, false};
    std::size_t at = 0;
    for (int number = 1; at < text.size(); ++number) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(at, end - at);
        at = end + 1;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (raw.size() > MaxSettingsLine) {
            error = where + "longer than " + std::to_string(MaxSettingsLine) + " characters";
            return false;
        }
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (!printableText(line)) {
            error = where + "a character that is not printable";
            return false;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            error = where + "no \"=\"";
            return false;
        }
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        int index = key == "service" ? 0 : key == "ca-file" ? 1 : key == "fingerprint" ? 2 : -1;
        if (index < 0) {
            error = where + "unknown setting \"" + key + "\"";
            return false;
        }
        if (seen[index]) {
            error = where + "\"" + key + "\" given twice";
            return false;
        }
        seen[index] = true;
        if (index == 0) {
            std::uint32_t ip = 0;
            std::uint16_t port = 0;
            if (!value.empty() && !parseServiceAddress(value, ip, port)) {
                error = where + "the service is IPv4:port, not \"" + value + "\"";
                return false;
            }
            s.service = value;
        } else if (index == 1) {
            s.caFile = value;
        } else {
            s.fingerprint = canonicalFingerprint(value);
            if (!value.empty() && s.fingerprint.empty()) {
                error = where + "the fingerprint is 64 hex digits (a SHA-256), not \"" + value + "\"";
                return false;
            }
        }
    }
    out = s;
    return true;
}

std::string writeOnlineSettings(const OnlineSettings& s) {
    std::string text = "# kestrun online settings\n";
    text += "service = " + s.service + "\n";
    if (!s.caFile.empty()) text += "ca-file = " + s.caFile + "\n";
    if (!s.fingerprint.empty()) text += "fingerprint = " + s.fingerprint + "\n";
    return text;
}

std::filesystem::path onlineSettingsPath() {
    return platform::userConfigFolder() / "kestrun" / "online.cfg";
}

OnlineSettings loadOnlineSettings(const std::filesystem::path& path, std::string& error) {
    error.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(MaxSettingsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    OnlineSettings s;
    if (!readOnlineSettings(text, s, error)) {
        error = path.filename().string() + ": " + error;
        return {};
    }
    return s;
}

} // namespace online
