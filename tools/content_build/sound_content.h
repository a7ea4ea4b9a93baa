// The game's sounds from content/sounds: every recipe synthesised and written as a sound file
// "Aud\<name>.wav", with the sound name list and the music list the game's audio manager
// reads at start-up in the bundle "GameAudio.res".
#pragma once

#include "engine/audio/pc/sound_file_writer.h"
#include "tools/content_build/content_files.h"
#include "tools/content_build/sound_recipe.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// The recipes of every "*.sound" of the folder, the files in name order.
bool readSoundRecipes(const std::filesystem::path& folder, std::vector<SoundRecipe>& out, std::string* error);

// The source of the sound lists in the sound folder.
inline constexpr const char* SoundListsFile = "lists.txt";

// The archive "Sound.pak"; content/README.md lists what it holds.
bool buildSounds(const std::filesystem::path& folder, ContentArchive& out, std::string* error);

// The one place a sound's samples become the game's file.
std::vector<std::uint8_t> soundFileBytes(const engine::PcmSound& pcm, std::string* error);

} // namespace content
