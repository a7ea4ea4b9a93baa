#include "engine/audio/music.h"

#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// A count of the list file, cut to the limit with a warning.
int boundedCount(int count, int limit, const char* path, const char* key) {
    if (count <= limit) return count;
    platform::trace(platform::TraceLevel::Warning, "Music",
                    "%s: %s %d is more than %d; the rest are left out", path, key, count, limit);
    return limit;
}

} // namespace

bool Playlist::contains(std::int32_t song) const {
    return std::find(songs.begin(), songs.end(), song) != songs.end();
}

bool Playlist::played(std::int32_t song) const {
    return std::find(playOrder.begin(), playOrder.end(), song) != playOrder.end();
}

void Playlist::forget(std::int32_t song) {
    const auto it = std::find(playOrder.begin(), playOrder.end(), song);
    if (it != playOrder.end()) playOrder.erase(it);
}

Music::Music(bool active) : GameObject(active) {
    if (SoundInterface* sound = SoundInterface::instance()) sound->registerMusic(this);
}

Music::~Music() {
    if (SoundInterface* sound = SoundInterface::instance()) sound->unregisterMusic(this);
}

int Music::readNameTable(ParamFile& file, const char* section, const char* countKey, const char* nameKey,
                         std::vector<std::string>& table) {
    if (!file.selectSection(section)) return 0;
    const int count = boundedCount(readParamInt(file, countKey, 0), MaxNames, section, countKey);
    for (int i = 1; i <= count; ++i)
        table.push_back(readParamText(file, std::string(nameKey) + std::to_string(i), "", 260));
    return 1;
}

std::int32_t Music::nameIndex(const std::string& name, std::vector<std::string>& table) {
    const auto it = std::find(table.begin(), table.end(), name);
    if (it != table.end()) return static_cast<std::int32_t>(it - table.begin());
    if (static_cast<int>(table.size()) >= MaxNames) return -1;
    table.push_back(name);
    return static_cast<std::int32_t>(table.size() - 1);
}

int Music::loadSongList(const char* path) {
    ParamFile file;
    if (!path || !file.load(path) || !file.selectSection("Songs")) return 0;
    const int listed = boundedCount(readParamInt(file, "NumberOfSongs", 0), MaxSongs, path, "NumberOfSongs");
    const int count = std::max(listed, 0);
    const bool ordered = readParamInt(file, "Ordered", 0) != 0;
    songs_.assign(static_cast<std::size_t>(count + std::max(extraSongCount(), 0)), SongRecord{});
    if (ordered) {
        readNameTable(file, "Artists", "NumberOfArtists", "Artist", artists_);
        readNameTable(file, "Genres", "NumberOfGenres", "Genre", genres_);
    }
    std::unique_ptr<Playlist> defaults = createPlaylist("Default", 0);
    Playlist* all = defaults.get();
    selectPlaylist(addPlaylist(std::move(defaults)));

    for (int i = 0; i < count; ++i) {
        file.selectSection("Song " + std::to_string(i + 1));
        SongRecord& record = songs_[static_cast<std::size_t>(i)];
        record.fileName = readParamText(file, "Filename", "", 260);
        // The title keeps at most 31 characters and its terminator.
        const std::string title = readParamText(file, "Title", "", SongRecord::TitleSize - 1);
        std::memcpy(record.title, title.c_str(), title.size() + 1);
        if (ordered) {
            record.artist = readParamInt(file, "Artist", 1) - 1;
            record.genre = readParamInt(file, "Genre", 1) - 1;
        } else {
            record.artist = nameIndex(readParamText(file, "Artist", "", 260), artists_);
            record.genre = nameIndex(readParamText(file, "Genre", "", 260), genres_);
        }
        record.locked = readParamInt(file, "Locked", 0) != 0;
        if (!record.locked && !all->contains(i)) all->songs.push_back(i);
        allSongs_.push_back(i);
    }

    if (file.selectSection("PlayLists")) {
        const int lists =
            boundedCount(readParamInt(file, "NumPlaylists", 0), MaxPlaylists - 1, path, "NumPlaylists");
        for (int n = 1; n <= lists; ++n) {
            const std::string section = "PlayList" + std::to_string(n);
            if (!file.selectSection(section)) continue;
            const std::string title = readParamText(file, "Title", section.c_str(), 260);
            std::unique_ptr<Playlist> list = createPlaylist(title.c_str(), 0);
            file.section().setRestart(false);
            int number = 0;
            while (file.getBool("Song", &number)) {
                if (number < 1 || number > count) {
                    platform::trace(platform::TraceLevel::Warning, "Music",
                                    "%s: %s names song %d of %d; left out", path, section.c_str(), number,
                                    count);
                    continue;
                }
                if (static_cast<int>(list->songs.size()) < MaxSongs) list->songs.push_back(number - 1);
            }
            file.section().setRestart(true);
            addPlaylist(std::move(list));
        }
    }
    return count > 0 ? initSongs(0, count) : 0;
}

const SongRecord* Music::getSong(std::int32_t index) const {
    return validSong(index) ? &songs_[static_cast<std::size_t>(index)] : nullptr;
}

SongRecord* Music::song(std::int32_t index) {
    return validSong(index) ? &songs_[static_cast<std::size_t>(index)] : nullptr;
}

const char* Music::getSongTitle(std::int32_t index) const {
    const SongRecord* record = getSong(index);
    return record ? record->title : nullptr;
}

const char* Music::getSongArtist(std::int32_t index) const {
    const SongRecord* record = getSong(index);
    if (!record || record->artist < 0 || record->artist >= static_cast<std::int32_t>(artists_.size()))
        return nullptr;
    return artists_[static_cast<std::size_t>(record->artist)].c_str();
}

const char* Music::getSongGenre(std::int32_t index) const {
    const SongRecord* record = getSong(index);
    if (!record || record->genre < 0 || record->genre >= static_cast<std::int32_t>(genres_.size()))
        return nullptr;
    return genres_[static_cast<std::size_t>(record->genre)].c_str();
}

std::unique_ptr<Playlist> Music::createPlaylist(const char* name, std::int32_t type) const {
    auto list = std::make_unique<Playlist>();
    list->name = name ? name : "";
    list->type = type;
    return list;
}

int Music::addPlaylist(std::unique_ptr<Playlist> list) {
    if (!list) return -1;
    playlists_.push_back(std::move(list));
    return static_cast<int>(playlists_.size()) - 1;
}

Playlist* Music::playlist(int index) const {
    if (index == CurrentPlaylist) return current_;
    if (index < 0 || index >= playlistCount()) return nullptr;
    return playlists_[static_cast<std::size_t>(index)].get();
}

void Music::deletePlaylist(int index) {
    Playlist* doomed = playlist(index);
    if (!doomed) return;
    const auto it = std::find_if(playlists_.begin(), playlists_.end(),
                                 [doomed](const std::unique_ptr<Playlist>& p) { return p.get() == doomed; });
    if (it != playlists_.end() - 1) std::swap(*it, playlists_.back());
    playlists_.pop_back();
    if (current_ == doomed) current_ = playlists_.empty() ? nullptr : playlists_.front().get();
}

void Music::selectPlaylist(int index) {
    if (Playlist* list = playlist(index)) current_ = list;
}

std::int32_t Music::getPlaylistType(int index) const {
    const Playlist* list = playlist(index);
    return list ? list->type : -1;
}

std::int32_t Music::getPlaylistLength(int index) const {
    const Playlist* list = playlist(index);
    return list ? static_cast<std::int32_t>(list->songs.size()) : 0;
}

std::int32_t Music::getPlaylistEntry(std::int32_t position, int index) const {
    const Playlist* list = playlist(index);
    if (!list || position < 0 || position >= static_cast<std::int32_t>(list->songs.size())) return -1;
    return list->songs[static_cast<std::size_t>(position)];
}

bool Music::playlistContains(std::int32_t songIndex, int index) const {
    const Playlist* list = playlist(index);
    return list && list->contains(songIndex);
}

int Music::addToPlaylist(std::int32_t songIndex, int index) {
    Playlist* list = playlist(index);
    if (!list || !validSong(songIndex) || list->contains(songIndex)) return 0;
    list->songs.push_back(songIndex);
    return 1;
}

int Music::removeFromPlaylist(std::int32_t songIndex, int index) {
    Playlist* list = playlist(index);
    if (!list) return 0;
    const auto it = std::find(list->songs.begin(), list->songs.end(), songIndex);
    if (it == list->songs.end()) return 0;
    list->songs.erase(it);
    list->playOrder.clear();
    return 1;
}

void Music::clearPlaylist(int index) {
    if (Playlist* list = playlist(index)) {
        list->songs.clear();
        list->playOrder.clear();
    }
}

int Music::appendPlaylist(int target, int source, bool includeLocked) {
    Playlist* to = playlist(target);
    Playlist* from = playlist(source);
    if (!from) return 0;
    if (to == from) return source;
    if (!to) return 0;
    for (const std::int32_t entry : from->songs) {
        const SongRecord* record = getSong(entry);
        if (to->contains(entry) || (record && record->locked && !includeLocked)) continue;
        to->songs.push_back(entry);
    }
    return static_cast<int>(from->songs.size());
}

int Music::setPlaylistLevel(float level, int index) {
    const Playlist* list = playlist(index);
    if (!list) return 0;
    for (const std::int32_t entry : list->songs)
        if (SongRecord* record = song(entry)) record->level = level;
    return static_cast<int>(list->songs.size());
}

std::int32_t Music::computeLevel(std::int32_t volume, std::int32_t songIndex) const {
    const SongRecord* record = getSong(songIndex < 0 ? currentSong_ : songIndex);
    const float level = record ? record->level : 1.0f;
    const float scaled = std::trunc(static_cast<float>(volume) * level);
    return static_cast<std::int32_t>(std::clamp(scaled, 0.0f, 100.0f));
}

void Music::addPersistentRequest(MusicCallback* callback) {
    if (callback) listeners_.push_back(callback);
}

void Music::removePersistentRequest(MusicCallback* callback) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), callback);
    if (it != listeners_.end()) listeners_.erase(it);
}

void Music::notifySongChanged(std::int32_t songIndex) {
    // A listener may remove itself while it is told.
    const std::vector<MusicCallback*> listeners = listeners_;
    for (MusicCallback* listener : listeners)
        listener->onSongChanged(this, songIndex);
}

} // namespace engine
