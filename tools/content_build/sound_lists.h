// The lists that hand the game's sounds to their users, from content/sounds/lists.txt: each
// vehicle's sound file ("Aud\Vehicles\<model>.aud": the engine's loops with their keys, the
// body's wrecks, the tires' touchdowns and the suspension), the loops bent by an engine's load
// ("Aud\otherengine.aud"), the riders' "Aud\Rider.aud", "Aud\event.aud" with the
// activities' sounds, the interface's "UI\ui.aud", and a stadium's crowd, which the stadium's
// scene takes.
#pragma once

#include "engine/audio/world_sound_writer.h"
#include "tools/content_build/content_files.h"

#include "tools/content_build/sound_recipe.h"

#include <map>
#include <string>
#include <vector>

namespace content {

struct SoundListsSource {
    std::vector<std::pair<std::string, std::string>> vehicleFiles; // name, text
    std::string eventFile, activityFile;
    // "Aud\Rider.aud": the drivers' falls and impacts.
    std::string riderFile;
    // "Aud\otherengine.aud": the engines that are one loop bent by their load.
    std::string otherEngineFile;
    // "UI\ui.aud": the interface's sounds, one emitter whose sounds go by their events' names.
    std::string uiFile;
    engine::CrowdSoundsSource crowd;
};

// The recipes' names ("Engines\buggy_1000") with the engine speed each engine loop really
// sounds at (0 for the other sounds).
using ListedSounds = std::map<std::string, float>;
ListedSounds listedSounds(const std::vector<SoundRecipe>& recipes);

// Reads the source; every sound it names ("Engines/buggy_1000") must be one of `sounds`. An
// engine loop's keys play it at its own rate at the speed it sounds at. Errors name the line.
bool readSoundLists(const std::string& text, const ListedSounds& sounds, SoundListsSource& out,
                    std::string* error);

// A recipe's name as the lists give it to the game: "Engines\buggy_1000.wav".
std::string listedSoundName(const std::string& recipeName);

// The other engines' sound file.
inline constexpr const char* OtherEngineFile = "Aud\\otherengine.aud";
// The riders' sound file.
inline constexpr const char* RiderSoundFile = "Aud\\Rider.aud";
// The interface's sound bank, its emitter "UIResponseEmitter".
inline constexpr const char* UISoundFile = "UI\\ui.aud";

// The vehicle files, "Aud\otherengine.aud", "Aud\Rider.aud" and "Aud\event.aud" (the world's
// and the race's event sounds together) as loose files.
void soundListFiles(const SoundListsSource& lists, std::vector<ContentFile>& out);

} // namespace content
