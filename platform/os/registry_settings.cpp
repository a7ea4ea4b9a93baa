#include "platform/os/registry_settings.h"

#include "platform/os/atomic_file.h"
#include "platform/os/trace.h"
#include "platform/os/user_folders.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

// File format, one value a line:  Subkey\Name=dword:<decimal>  or  Subkey\Name=sz:<escaped text>
// Text escapes: \\ \n \r; the path may not hold '=' or a line break.
const char* const Header = "; Kestrun settings\n";

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::filesystem::path machineConfig() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs && *dirs == '/') {
        const char* colon = std::strchr(dirs, ':');
        return colon ? std::string(dirs, colon) : std::string(dirs);
    }
    return "/etc/xdg";
}

bool validPath(std::string_view path) {
    return !path.empty() && path.find_first_of("=\n\r") == std::string_view::npos;
}

} // namespace

RegistrySettings::RegistrySettings(std::string_view publisher, std::string_view product)
    : RegistrySettings(userFileOf(publisher, product),
                       machineConfig() / std::string(publisher.substr(0, 39)) /
                           (std::string(product.substr(0, 79)) + ".reg"),
                       0) {}

std::filesystem::path RegistrySettings::userFileOf(std::string_view publisher, std::string_view product) {
    return userConfigFolder() / std::string(publisher.substr(0, 39)) /
           (std::string(product.substr(0, 79)) + ".reg");
}

RegistrySettings RegistrySettings::atFiles(std::filesystem::path userFile,
                                           std::filesystem::path machineFile) {
    return RegistrySettings(std::move(userFile), std::move(machineFile), 0);
}

RegistrySettings::RegistrySettings(std::filesystem::path userFile, std::filesystem::path machineFile, int)
    : userFile_(std::move(userFile)), machineFile_(std::move(machineFile)), user_(load(userFile_)),
      machine_(load(machineFile_)) {}

RegistrySettings::Values RegistrySettings::load(const std::filesystem::path& file) {
    Values values;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        Value value;
        value.path = line.substr(0, equals);
        const std::string_view data = std::string_view(line).substr(equals + 1);
        if (data.starts_with("dword:")) {
            const std::string_view digits = data.substr(6);
            std::int64_t number = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error != std::errc() || end != digits.data() + digits.size() || number < INT32_MIN ||
                number > UINT32_MAX)
                continue;
            value.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
        } else if (data.starts_with("sz:")) {
            value.isText = true;
            value.text = unescaped(data.substr(3));
        } else {
            continue;
        }
        values[lowered(value.path)] = std::move(value);
    }
    return values;
}

const RegistrySettings::Value* RegistrySettings::find(std::string_view path) const {
    const std::string key = lowered(path);
    if (auto it = user_.find(key); it != user_.end()) return &it->second;
    if (auto it = machine_.find(key); it != machine_.end()) return &it->second;
    return nullptr;
}

std::int32_t RegistrySettings::readInt(std::string_view path, std::int32_t defaultValue) const {
    const Value* value = find(path);
    return value && !value->isText ? value->number : defaultValue;
}

std::string RegistrySettings::readString(std::string_view path, std::string_view defaultValue) const {
    const Value* value = find(path);
    return value && value->isText ? value->text : std::string(defaultValue);
}

bool RegistrySettings::writeInt(std::string_view path, std::int32_t value) {
    return writeValues({{std::string(path), false, value, {}}});
}

bool RegistrySettings::writeString(std::string_view path, std::string_view value) {
    return writeValues({{std::string(path), true, 0, std::string(value)}});
}

bool RegistrySettings::writeValues(const std::vector<Value>& values) {
    for (const Value& value : values)
        if (!validPath(value.path)) return false;
    return update([&](Values& file) {
        for (const Value& value : values) {
            Value& entry = file[lowered(value.path)];
            if (entry.path.empty()) entry.path = value.path;
            entry.isText = value.isText;
            entry.number = value.isText ? 0 : value.number;
            entry.text = value.isText ? value.text : std::string();
        }
        return true;
    });
}

bool RegistrySettings::deleteValue(std::string_view path) {
    return update([&](Values& file) { return file.erase(lowered(path)) != 0; });
}

template <class Change> bool RegistrySettings::update(Change change) {
    std::error_code error;
    std::filesystem::create_directories(userFile_.parent_path(), error);
    // Held from the read to the rename; without a lock file (a folder that cannot take
    // one) the write goes on alone, as the rename still keeps the file whole.
    const std::filesystem::path lockFile = userFile_.string() + ".lock";
    const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0)
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    bool done = false;
    // A file that is there but cannot be read is not written over with what is known here.
    if (!std::filesystem::exists(userFile_, error) || std::ifstream(userFile_, std::ios::binary)) {
        Values file = load(userFile_);
        done = change(file) && store(file);
        user_ = std::move(file);
    } else {
        trace(TraceLevel::Warning, "Registry", "cannot read %s", userFile_.c_str());
    }
    if (lock >= 0) ::close(lock);
    return done;
}

bool RegistrySettings::store(const Values& values) const {
    std::string text = Header;
    for (const auto& [key, value] : values) {
        text += value.path;
        text += value.isText ? "=sz:" + escaped(value.text) : "=dword:" + std::to_string(value.number);
        text += '\n';
    }
    return replaceFile(userFile_, text.data(), text.size(), "Registry");
}

} // namespace platform
