// The option side of the settings record: the five audio mixes and "mix.pb", the mix
// records the profile saves, the measurement system, the display options and their
// registry values, and the names the option pages show.
#pragma once

#include "game/shell/qv_settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class BitStream;
class Music;
class ParamFile;
} // namespace engine

namespace game {

enum QvMixLevel {
    MixMusic = 0,
    MixUnused = 1,
    MixEffects = 2,
    MixCrowd = 3,
    MixEngine = 4,
    MixMenuEffects = 5,
    MixMenuMusic = 6
};
inline constexpr int MixCount = 5;
inline constexpr int CustomMix = 4;
inline constexpr const char* MixPresetTexts[MixCount] = {"STR_AUDIO_GAME_MIX", "STR_AUDIO_ROCK_N_ROLL_MIX",
                                                         "STR_AUDIO_NIGHT_TIME_MIX", "STR_AUDIO_ENGINE_MIX",
                                                         "STR_AUDIO_CUSTOM_MIX"};

// Every mix at 70, 0, 80, 45, 60, 100, 100 (the levels before "mix.pb" is read).
void resetMixes(QvSettings& settings);
// The five sections of "mix.pb" ("GameMix", "RockMix", "NightMix", "EngineMix", "CustomMix");
// a missing section or key leaves its level, a value is held to 0..100. False, with the
// reason, when a section holds a value that is no number in 0..100 (the sound ones are kept).
bool loadMixes(QvSettings& settings, engine::ParamFile& file, std::string* error);
// The mix's levels as the record holds them; an index outside 0..4 takes mix 0.
QvAudioMix initFromMix(const QvSettings& settings, int index);
// 8 bytes: the index's low byte, then the seven levels.
void writeMix(engine::BitStream& stream, const QvAudioMix& mix);
// False (mix unchanged) for an index above 4 or a level above 100.
bool readMix(engine::BitStream& stream, QvAudioMix& mix);

// The option defaults: the display's current resolution, split orientation 1, layout 0, US units, the four
// switches, mixes 0 and 4 as the current and custom mix, networkName "Player".
void resetOptions(QvSettings& settings);

// 0 "Horizontal", 1 "Vertical" (without regard to case), else 2.
int splitOrientationFromName(std::string_view text);
// The first of the six resolution names the text holds, 0..5; 6 when none.
int resolutionIndexFromName(std::string_view text);
// "Horizontal", "Vertical", then the six resolutions; "" outside 0..7.
const char* nameOf(int index);
// "STR_1024X768" for a width of 1024; "" for a width of no listed mode.
const char* resolutionText(int width);
inline constexpr std::int32_t profileSaveSize() {
    return 120426;
}
inline constexpr std::int32_t ghostSaveSize() {
    return 306418;
}
class TRCEngine;
// The KB free on the save device; 0 without a save engine or when it does not know.
std::uint32_t availableSpace(TRCEngine* saves);

class QvDisplayRegistry;
struct QvSeasons;

// The start-up load of the options inside "Settings.res": the mixes of "Aud\mix.pb" (then
// mixes 0 and 4 as the current and custom mix), the seasons' triggers of
// "UI\Championships.dat" (no current championship afterwards), the display's resolution, and
// the display switches from the registry when one is given. A missing file keeps its defaults; false, with
// the reason, when a file is there but damaged (what it held that was sound is kept). With music, its "Final"
// playlist is made as well.
bool loadSettings(QvSettings& settings, QvSeasons& seasons, QvDisplayRegistry* registry, std::string* error,
                  engine::Music* music = nullptr);

inline constexpr const char* FinalPlaylistName = "Final";
inline constexpr std::int32_t FinalPlaylistType = 2;
// The playlist "Final" (type 2) with the songs of playlist 0 that are not locked; a
// "Final" already there is filled again rather than made twice. Its index, -1 when the
// music has no playlist 0.
int addFinalPlaylist(engine::Music& music);

// The registry values of the display options.
class QvDisplayRegistry {
public:
    virtual ~QvDisplayRegistry() = default;
    // False when the value is absent.
    virtual bool readDword(std::string_view key, std::uint32_t& out) = 0;
    virtual void writeDword(std::string_view key, std::uint32_t value) = 0;
};
inline constexpr const char* ResolutionKey = "Settings\\Display\\Resolution";
inline constexpr const char* ShadowsKey = "Settings\\Display\\DynamicShadows";
inline constexpr const char* EnvMapKey = "Settings\\Display\\EnvMap";
// The resolution of the display's current mode.
void readDisplayResolution(QvSettings& settings);
// dynamicShadows and envMap from the registry (1 when absent; any nonzero value is 1).
void readDisplaySwitches(QvSettings& settings, QvDisplayRegistry& registry);
// Writes the resolution index only when it changed from the shown one; the two switches always.
void applyDisplayOptions(QvSettings& settings, QvDisplayRegistry& registry, int resolutionIndex, bool changed,
                         bool shadows, bool envMap);

} // namespace game
