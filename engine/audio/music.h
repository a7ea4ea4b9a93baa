// The music player: the song catalogue of the music list file with its artist and genre
// tables, playlists with the history of a shuffle, per-song level factors and the
// listeners told of song changes. PCMusic plays one song at a time through one streamed
// sound; the operations below the catalogue's are its.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Music;
class ParamFile;

struct SongRecord {
    static constexpr std::size_t TitleSize = 32;

    std::string fileName; // below the audio folder; its extension is replaced when initialised
    char title[TitleSize] = {};
    std::int32_t artist = -1;
    std::int32_t genre = -1;
    float level = 1.0f;
    bool locked = false;
    bool available = false;
};

struct Playlist {
    std::string name;
    std::vector<std::int32_t> songs;
    // The songs a shuffle has played since its history was last emptied.
    std::vector<std::int32_t> playOrder;
    std::int32_t type = 0;

    bool contains(std::int32_t song) const;
    bool played(std::int32_t song) const;
    void forget(std::int32_t song);
};

// Told whenever a song is requested.
class MusicCallback {
public:
    virtual void onSongChanged(Music* music, std::int32_t song) = 0;
    virtual ~MusicCallback() = default;
};

class Music : public GameObject {
public:
    // A playlist index of -1 names the current playlist.
    static constexpr int CurrentPlaylist = -1;
    // Counts of the list file beyond these are cut, with a warning.
    static constexpr int MaxSongs = 4096;
    static constexpr int MaxNames = 4096;
    static constexpr int MaxPlaylists = 256;

    // Registers itself with the sound interface.
    explicit Music(bool active);
    ~Music() override;

    // Reads the music list file (a parameter file); 0 when it cannot be read or has no songs.
    int loadSongList(const char* path);

    const char* getSongTitle(std::int32_t song) const;
    // Null when the song has no artist in the table.
    const char* getSongArtist(std::int32_t song) const;
    const char* getSongGenre(std::int32_t song) const;
    const SongRecord* getSong(std::int32_t song) const;
    std::int32_t songCount() const { return static_cast<std::int32_t>(songs_.size()); }
    const std::vector<std::int32_t>& allSongs() const { return allSongs_; }

    std::unique_ptr<Playlist> createPlaylist(const char* name, std::int32_t type) const;
    // Appends; returns the playlist's index.
    int addPlaylist(std::unique_ptr<Playlist> playlist);
    // The last playlist takes the deleted one's place. Deleting the current one makes the
    // first current, or none when none is left.
    void deletePlaylist(int index);
    void selectPlaylist(int index);
    int playlistCount() const { return static_cast<int>(playlists_.size()); }
    Playlist* playlist(int index) const;
    Playlist* currentPlaylist() const { return current_; }

    std::int32_t getPlaylistType(int index) const;
    std::int32_t getPlaylistLength(int index) const;
    // -1 past the end.
    std::int32_t getPlaylistEntry(std::int32_t position, int index) const;
    bool playlistContains(std::int32_t song, int index) const;
    // Unless present; 0 when it is or there is no such playlist or song.
    int addToPlaylist(std::int32_t song, int index);
    // Also empties that playlist's shuffle history.
    int removeFromPlaylist(std::int32_t song, int index);
    void clearPlaylist(int index);
    // Every song of the source not yet in the target, locked ones only when asked; the
    // source's length (the index itself when target and source are the same).
    int appendPlaylist(int target, int source, bool includeLocked);
    // Every song of the playlist gets the level factor; the count.
    int setPlaylistLevel(float level, int index);
    // trunc(volume x the song's level factor), clamped to 0..100 (song -1: the current one).
    std::int32_t computeLevel(std::int32_t volume, std::int32_t song) const;

    void addPersistentRequest(MusicCallback* callback);
    void removePersistentRequest(MusicCallback* callback);

    std::int32_t currentSong() const { return currentSong_; }

    // The player's operations.
    virtual int initSongs(std::int32_t first, std::int32_t count) = 0;
    virtual int playSong(std::int32_t song, bool restart) = 0;
    virtual bool isPlaying() const = 0;
    virtual int playSongRepeat(std::int32_t song, bool restart) = 0;
    virtual int playSongRepeatAll(std::int32_t song, bool restart) = 0;
    virtual bool isSongPaused() const = 0;
    virtual void stop(float fadeSeconds) = 0;
    virtual void setVolume(std::int32_t volume) = 0;
    virtual void fadeTo(std::int32_t target, float seconds, bool relative) = 0;
    virtual std::int32_t getRequestedSong() const = 0;
    virtual std::int32_t playRandom(bool start) = 0;
    virtual int playShuffleFrom(std::int32_t song, bool start) = 0;
    // Songs beyond the list file, added to the catalogue by the loader.
    virtual std::int32_t extraSongCount() const { return 0; }

protected:
    void notifySongChanged(std::int32_t song);
    SongRecord* song(std::int32_t index);
    bool validSong(std::int32_t index) const { return index >= 0 && index < songCount(); }

    std::vector<std::unique_ptr<Playlist>> playlists_;
    Playlist* current_ = nullptr;
    std::vector<std::int32_t> allSongs_;
    std::vector<SongRecord> songs_;
    std::vector<std::string> artists_;
    std::vector<std::string> genres_;
    std::vector<MusicCallback*> listeners_;
    std::int32_t currentSong_ = 0;

private:
    int readNameTable(ParamFile& file, const char* section, const char* countKey, const char* nameKey,
                      std::vector<std::string>& table);
    std::int32_t nameIndex(const std::string& name, std::vector<std::string>& table);
};

} // namespace engine
