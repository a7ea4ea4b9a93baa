#include "platform/os/user_folders.h"

#include <cstdlib>

namespace platform {
namespace {

// The variable when it holds an absolute path (relative ones are to be ignored).
const char* absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? value : nullptr;
}

} // namespace

std::filesystem::path userConfigFolder() {
    if (const char* config = absoluteVariable("XDG_CONFIG_HOME")) return config;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config";
}

std::filesystem::path userDataFolder() {
    if (const char* data = absoluteVariable("XDG_DATA_HOME")) return data;
    const char* home = absoluteVariable("HOME");
    return home ? std::filesystem::path(home) / ".local" / "share" : std::filesystem::path();
}

} // namespace platform
