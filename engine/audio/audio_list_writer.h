// Writers of the audio system's text lists, for the tests and the content build: the music
// list ("Music\music.pb"), the sound name list ("AppStart\AudioStr.txt") and the sound list
// sections of parameter files.
#pragma once

#include "engine/core/data/param_file_writer.h"

#include <string>
#include <vector>

namespace engine {

struct MusicListSong {
    std::string fileName; // below the audio folder
    std::string title;    // at most 31 characters are kept
    // By name, or for an ordered list by number (from 1) into the tables.
    std::string artist;
    std::string genre;
    int artistNumber = 1;
    int genreNumber = 1;
    bool locked = false;
};

struct MusicListPlaylist {
    std::string title;
    std::vector<int> songs; // numbers from 1
};

struct MusicListSource {
    bool ordered = false;
    std::vector<std::string> artists; // ordered lists only
    std::vector<std::string> genres;
    std::vector<MusicListSong> songs;
    std::vector<MusicListPlaylist> playlists;
};

// The list as the music player reads it; empty, with the reason, for a text no parameter
// file can hold or a song number outside the list.
std::string writeMusicList(const MusicListSource& list, std::string* error = nullptr);

// The rows of the sound name table: each sound's path (the audio folder and its name, cut
// at its last '.'), one a line after a comment. Empty, with the reason, for a name the
// table would not read back as written (blanks, line breaks, a leading ';' or '#').
std::string writeSoundNameList(const std::vector<std::string>& soundNames,
                               const std::string& audioFolder = "Aud\\", std::string* error = nullptr);

struct SoundListEntry {
    std::string name;
    // Per-sound keys: -1 leaves the section's value.
    int stereo = -1;
    int looping = -1;
    int streaming = -1;
};

struct SoundListSection {
    bool stereo = false;
    bool looping = false;
    bool streaming = false;
    // Numbered from 1; an empty name leaves its number out.
    std::vector<SoundListEntry> sounds;
};

// Appends the keys of a sound list section; false for a name no parameter file can hold.
bool writeSoundListSection(ParamSectionSource& out, const SoundListSection& list);

} // namespace engine
