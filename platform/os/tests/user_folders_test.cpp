#include "platform/os/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

void setVariable(const char* name, const char* value) {
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

TEST(UserFolders, FollowTheBaseDirectoryVariablesAndTheHomeFolder) {
    struct Case {
        const char* config;
        const char* data;
        const char* home;
        const char* configFolder;
        const char* dataFolder;
    };
    const Case cases[] = {
        {"/x/config", "/x/data", "/home/p", "/x/config", "/x/data"},
        {nullptr, nullptr, "/home/p", "/home/p/.config", "/home/p/.local/share"},
        {"relative", "relative", "/home/p", "/home/p/.config", "/home/p/.local/share"},
        {"", "", "/home/p", "/home/p/.config", "/home/p/.local/share"},
        {nullptr, nullptr, nullptr, "./.config", ""},
        {nullptr, nullptr, "not/absolute", "not/absolute/.config", ""},
    };
    const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(names[i])) saved[i] = value;
    for (const Case& c : cases) {
        setVariable("XDG_CONFIG_HOME", c.config);
        setVariable("XDG_DATA_HOME", c.data);
        setVariable("HOME", c.home);
        EXPECT_EQ(userConfigFolder(), c.configFolder) << (c.home ? c.home : "(no home)");
        EXPECT_EQ(userDataFolder(), c.dataFolder) << (c.home ? c.home : "(no home)");
    }
    for (int i = 0; i < 3; ++i)
        setVariable(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

} // namespace
} // namespace platform
