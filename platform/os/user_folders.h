// The user's own folders, as the XDG base directories name them.
#pragma once

#include <filesystem>

namespace platform {

// $XDG_CONFIG_HOME, else ~/.config (./.config without a home folder).
std::filesystem::path userConfigFolder();
// $XDG_DATA_HOME, else ~/.local/share; empty when neither names a folder.
std::filesystem::path userDataFolder();

} // namespace platform
