#include "game/shell/profile/qv_options.h"

#include "game/shell/profile/qv_championship.h"
#include "game/shell/saves/qv_save_engine.h"

#include "engine/audio/music.h"
#include "engine/core/data/bit_stream.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/pc/display_mode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace game {

namespace {

const char* const Names[8] = {"Horizontal", "Vertical", "640X480",   "800X600",
                              "1024X768",   "1152X864", "1280X1024", "1600X1200"};
const char* const ResolutionTexts[6] = {"STR_640X480",  "STR_800X600",   "STR_1024X768",
                                        "STR_1152X864", "STR_1280X1024", "STR_1600X1200"};
const int Widths[6] = {640, 800, 1024, 1152, 1280, 1600};

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

void resetMixes(QvSettings& settings) {
    for (auto& mix : settings.mixes)
        mix = {70, 70, 80, 45, 60, 100, 100};
}

bool loadMixes(QvSettings& settings, engine::ParamFile& file, std::string* error) {
    static const char* const Sections[MixCount] = {"GameMix", "RockMix", "NightMix", "EngineMix",
                                                   "CustomMix"};
    static const char* const Keys[6] = {"MusicVolume",  "FXVolume",   "CrowdVolume",
                                        "EngineVolume", "UIFXVolume", "UIMusicVolume"};
    static const int Slots[6] = {MixMusic, MixEffects, MixCrowd, MixEngine, MixMenuEffects, MixMenuMusic};
    bool ok = true;
    for (int m = 0; m < MixCount; ++m) {
        if (!file.selectSection(Sections[m])) continue;
        auto& mix = settings.mixes[std::size_t(m)];
        for (int k = 0; k < 6; ++k) {
            const std::string text = engine::readParamText(file, Keys[k], "", 31);
            if (text.empty()) continue;
            char* end = nullptr;
            const long v = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || *end != 0 || v < 0 || v > 100) {
                if (ok && error)
                    *error = std::string("[") + Sections[m] + "] " + Keys[k] + " is no level in 0..100";
                ok = false;
                continue;
            }
            mix[std::size_t(Slots[k])] = static_cast<std::int32_t>(v);
        }
        mix[MixUnused] = 0;
    }
    return ok;
}

QvAudioMix initFromMix(const QvSettings& settings, int index) {
    if (index < 0 || index >= MixCount) index = 0;
    QvAudioMix mix;
    mix.index = index;
    for (std::size_t i = 0; i < mix.levels.size(); ++i)
        mix.levels[i] = std::clamp(settings.mixes[std::size_t(index)][i], 0, 100);
    mix.levels[MixUnused] = 0;
    return mix;
}

void writeMix(engine::BitStream& stream, const QvAudioMix& mix) {
    stream.writeByte(static_cast<std::uint8_t>(mix.index));
    for (std::size_t i = 0; i < mix.levels.size(); ++i)
        stream.writeByte(i == MixUnused ? 0 : static_cast<std::uint8_t>(std::clamp(mix.levels[i], 0, 100)));
}

bool readMix(engine::BitStream& stream, QvAudioMix& mix) {
    QvAudioMix read;
    read.index = static_cast<std::int32_t>(stream.readByte() & 0xFFu);
    bool ok = read.index < MixCount;
    for (std::int32_t& level : read.levels) {
        level = static_cast<std::int32_t>(stream.readByte() & 0xFFu);
        ok = ok && level <= 100;
    }
    read.levels[MixUnused] = 0;
    if (ok) mix = read;
    return ok;
}

void resetOptions(QvSettings& settings) {
    readDisplayResolution(settings);
    settings.splitOrientation = 1;
    settings.splitScreenLayout = 0;
    settings.setMetric(false);
    settings.ecosystemCollision = 1;
    settings.brakeGyro = 1;
    settings.gasGyro = 0;
    settings.hayBaleReplacement = 1;
    settings.currentMix = initFromMix(settings, 0);
    settings.customMix = initFromMix(settings, CustomMix);
    copyField(settings.networkName, "Player");
}

int splitOrientationFromName(std::string_view text) {
    if (equalNoCase(text, "Horizontal")) return 0;
    if (equalNoCase(text, "Vertical")) return 1;
    return 2;
}

int resolutionIndexFromName(std::string_view text) {
    for (int i = 0; i < 6; ++i)
        if (text.find(Names[2 + i]) != std::string_view::npos) return i;
    return 6;
}

const char* nameOf(int index) {
    return index >= 0 && index < 8 ? Names[index] : "";
}

const char* resolutionText(int width) {
    for (int i = 0; i < 6; ++i)
        if (Widths[i] == width) return ResolutionTexts[i];
    return "";
}

std::uint32_t availableSpace(TRCEngine* saves) {
    return saves ? saves->availableKB() : 0;
}

int addFinalPlaylist(engine::Music& music) {
    if (!music.playlist(0)) return -1;
    int final = -1;
    // Never playlist 0 itself, whatever its name: it is the source.
    for (int i = 1; i < music.playlistCount() && final < 0; ++i)
        if (music.playlist(i)->name == FinalPlaylistName) final = i;
    if (final < 0) {
        final = music.addPlaylist(music.createPlaylist(FinalPlaylistName, FinalPlaylistType));
    } else {
        music.clearPlaylist(final);
        music.playlist(final)->type = FinalPlaylistType;
    }
    music.appendPlaylist(final, 0, false);
    return final;
}

bool loadSettings(QvSettings& settings, QvSeasons& seasons, QvDisplayRegistry* registry, std::string* error,
                  engine::Music* music) {
    bool ok = true;
    auto note = [&](const std::string& file, const std::string& why) {
        if (ok && error) *error = file + ": " + why;
        ok = false;
    };
    resetMixes(settings);
    if (engine::DataAccess* data = engine::DataAccess::current()) {
        data->mount("Settings.res");
        engine::ParamFile mixes;
        std::string why;
        if (data->exists("Aud\\mix.pb") && mixes.load("Aud\\mix.pb") && !loadMixes(settings, mixes, &why))
            note("Aud\\mix.pb", why);
        engine::ParamFile championships;
        if (data->exists("UI\\Championships.dat") && championships.load("UI\\Championships.dat") &&
            !readChampionships(championships, seasons, &why))
            note("UI\\Championships.dat", why);
        data->unmount("Settings.res", false);
    }
    settings.currentMix = initFromMix(settings, 0);
    settings.customMix = initFromMix(settings, CustomMix);
    if (music) addFinalPlaylist(*music);
    QvChampionship::setCurrentChampionship(nullptr);
    readDisplayResolution(settings);
    if (registry) readDisplaySwitches(settings, *registry);
    return ok;
}

void readDisplayResolution(QvSettings& settings) {
    const pc::DisplayState& display = pc::displayState();
    settings.resolutionWidth = display.displayWidth;
    settings.resolutionHeight = display.displayHeight;
}

void readDisplaySwitches(QvSettings& settings, QvDisplayRegistry& registry) {
    std::uint32_t v = 1;
    settings.dynamicShadows = !registry.readDword(ShadowsKey, v) || v ? 1 : 0;
    v = 1;
    settings.envMap = !registry.readDword(EnvMapKey, v) || v ? 1 : 0;
}

void applyDisplayOptions(QvSettings& settings, QvDisplayRegistry& registry, int resolutionIndex, bool changed,
                         bool shadows, bool envMap) {
    if (changed && resolutionIndex >= 0 && resolutionIndex < 6) {
        registry.writeDword(ResolutionKey, static_cast<std::uint32_t>(resolutionIndex));
        settings.resolutionWidth = Widths[resolutionIndex];
    }
    settings.dynamicShadows = shadows ? 1 : 0;
    settings.envMap = envMap ? 1 : 0;
    registry.writeDword(ShadowsKey, settings.dynamicShadows);
    registry.writeDword(EnvMapKey, settings.envMap);
}

} // namespace game
