#include "tools/content_build/sound_content.h"

#include "engine/audio/audio_list_writer.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/sound_lists.h"
#include "tools/content_build/sound_synth.h"

#include <algorithm>
#include <set>

namespace content {

namespace fs = std::filesystem;

bool readSoundRecipes(const fs::path& folder, std::vector<SoundRecipe>& out, std::string* error) {
    out.clear();
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".sound") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::set<std::string> names;
    for (const fs::path& file : files) {
        std::string text, reason;
        if (!readSourceFile(file, text, error)) return false;
        std::vector<SoundRecipe> recipes;
        if (!parseSoundSource(text, recipes, &reason)) {
            if (error) *error = file.filename().string() + ": " + reason;
            return false;
        }
        for (SoundRecipe& r : recipes) {
            std::string lower = r.name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            });
            // The game finds sounds without case.
            if (!names.insert(lower).second) {
                if (error)
                    *error = file.filename().string() + ": line " + std::to_string(r.line) +
                             ": another sound is named " + r.name;
                return false;
            }
            out.push_back(std::move(r));
        }
    }
    return true;
}

std::vector<std::uint8_t> soundFileBytes(const engine::PcmSound& pcm, std::string* error) {
    return engine::writeSoundFile(pcm, error);
}

bool buildSounds(const fs::path& folder, ContentArchive& out, std::string* error) {
    out = ContentArchive{"Sound.pak", {}, {}};
    std::vector<SoundRecipe> recipes;
    if (!readSoundRecipes(folder, recipes, error)) return false;
    std::vector<std::string> staticNames;
    engine::MusicListSource music;
    for (const SoundRecipe& r : recipes) {
        std::string reason;
        std::vector<std::uint8_t> bytes = soundFileBytes(synthesizeSound(r), &reason);
        if (bytes.empty()) {
            if (error) *error = "sound " + r.name + ": " + reason;
            return false;
        }
        out.loose.push_back({"Aud\\" + r.name + ".wav", std::move(bytes), {"sound_file"}});
        if (r.name.rfind("Music\\", 0) == 0) {
            // A piece without a title is the menus' own, kept out of the race's list.
            if (r.title.empty()) continue;
            engine::MusicListSong song;
            song.fileName = r.name + ".wav";
            song.title = r.title;
            song.artist = "Kestrun";
            song.genre = r.genre.empty() ? "Game" : r.genre;
            music.songs.push_back(song);
        } else if (!r.stream) {
            staticNames.push_back(r.name + ".wav");
        }
    }
    ContentBundle lists{"GameAudio.res", {}};
    std::string reason;
    const std::string names = engine::writeSoundNameList(staticNames, "Aud\\", &reason);
    if (names.empty()) {
        if (error) *error = "the sound name list: " + reason;
        return false;
    }
    lists.files.push_back(textFile("AppStart\\AudioStr.txt", names, {"sound_names", "string_table"}));
    if (!music.songs.empty()) {
        const std::string songs = engine::writeMusicList(music, &reason);
        if (songs.empty()) {
            if (error) *error = "the music list: " + reason;
            return false;
        }
        lists.files.push_back(textFile("Aud\\Music\\music.pb", songs, {"music_list", "param_file"}));
    }
    out.bundles = {std::move(lists)};
    // The lists that hand the sounds to the vehicles, the world and the race.
    const fs::path listsFile = folder / SoundListsFile;
    if (fs::exists(listsFile)) {
        std::string text;
        if (!readSourceFile(listsFile, text, error)) return false;
        SoundListsSource parsed;
        if (!readSoundLists(text, listedSounds(recipes), parsed, &reason)) {
            if (error) *error = std::string(SoundListsFile) + ": " + reason;
            return false;
        }
        soundListFiles(parsed, out.loose);
    }
    return true;
}

} // namespace content
