#include "engine/audio/audio_list_writer.h"

namespace engine {
namespace {

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

bool text(const std::string& value, const char* what, std::string& out, std::string* error) {
    if (paramTextValue(value, out)) return true;
    return fail(error, std::string(what) + " \"" + value + "\" cannot be written to a parameter file");
}

void numbered(std::string& out, const char* section, const char* countKey, const char* key,
              const std::vector<std::string>& names) {
    ParamSectionSource keys;
    keys.set(countKey, static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string value;
        paramTextValue(names[i], value);
        keys.set(key + std::to_string(i + 1), value);
    }
    writeParamSection(out, section, keys);
}

} // namespace

std::string writeMusicList(const MusicListSource& list, std::string* error) {
    std::string out, value;
    for (const auto& names : {list.artists, list.genres})
        for (const std::string& name : names)
            if (!text(name, "the name", value, error)) return {};
    ParamSectionSource songs;
    songs.set("NumberOfSongs", static_cast<int>(list.songs.size()));
    songs.set("Ordered", list.ordered ? 1 : 0);
    writeParamSection(out, "Songs", songs);
    if (list.ordered) {
        numbered(out, "Artists", "NumberOfArtists", "Artist", list.artists);
        numbered(out, "Genres", "NumberOfGenres", "Genre", list.genres);
    }
    for (std::size_t i = 0; i < list.songs.size(); ++i) {
        const MusicListSong& song = list.songs[i];
        ParamSectionSource keys;
        if (!text(song.fileName, "the file name", value, error)) return {};
        keys.set("Filename", value);
        if (!text(song.title.substr(0, 31), "the title", value, error)) return {};
        keys.set("Title", value);
        if (list.ordered) {
            keys.set("Artist", song.artistNumber);
            keys.set("Genre", song.genreNumber);
        } else {
            if (!text(song.artist, "the artist", value, error)) return {};
            keys.set("Artist", value);
            if (!text(song.genre, "the genre", value, error)) return {};
            keys.set("Genre", value);
        }
        keys.set("Locked", song.locked ? 1 : 0);
        writeParamSection(out, "Song " + std::to_string(i + 1), keys);
    }
    if (!list.playlists.empty()) {
        ParamSectionSource count;
        count.set("NumPlaylists", static_cast<int>(list.playlists.size()));
        writeParamSection(out, "PlayLists", count);
        for (std::size_t i = 0; i < list.playlists.size(); ++i) {
            const MusicListPlaylist& playlist = list.playlists[i];
            ParamSectionSource keys;
            if (!text(playlist.title, "the playlist title", value, error)) return {};
            keys.set("Title", value);
            for (const int number : playlist.songs) {
                if (number < 1 || number > static_cast<int>(list.songs.size())) {
                    fail(error, "playlist \"" + playlist.title + "\" names song " + std::to_string(number) +
                                    " of " + std::to_string(list.songs.size()));
                    return {};
                }
                keys.set("Song", number);
            }
            writeParamSection(out, "PlayList" + std::to_string(i + 1), keys);
        }
    }
    return out;
}

std::string writeSoundNameList(const std::vector<std::string>& soundNames, const std::string& audioFolder,
                               std::string* error) {
    std::string out = "; sound names\n";
    for (const std::string& name : soundNames) {
        std::string row = audioFolder + name;
        const std::size_t dot = row.rfind('.');
        if (dot != std::string::npos) row.erase(dot);
        if (row.empty() || row[0] == ';' || row[0] == '#' ||
            row.find_first_of(std::string_view(" \r\n\0", 4)) != std::string::npos) {
            fail(error, "the sound name \"" + name + "\" would not read back as written");
            return {};
        }
        out += row + "\n";
    }
    return out;
}

bool writeSoundListSection(ParamSectionSource& out, const SoundListSection& list) {
    out.set("Stereo", list.stereo ? 1 : 0);
    out.set("Looping", list.looping ? 1 : 0);
    out.set("Streaming", list.streaming ? 1 : 0);
    out.set("NumSounds", static_cast<int>(list.sounds.size()));
    std::string value;
    for (std::size_t i = 0; i < list.sounds.size(); ++i) {
        const SoundListEntry& entry = list.sounds[i];
        if (entry.name.empty()) continue;
        const std::string key = "Sound" + std::to_string(i + 1);
        if (!paramTextValue(entry.name, value)) return false;
        out.set(key, value);
        if (entry.stereo >= 0) out.set(key + "Stereo", entry.stereo);
        if (entry.looping >= 0) out.set(key + "Looping", entry.looping);
        if (entry.streaming >= 0) out.set(key + "Streaming", entry.streaming);
    }
    return true;
}

} // namespace engine
