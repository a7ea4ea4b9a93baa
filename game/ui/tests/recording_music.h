// A music player that plays nothing and remembers the songs it was asked to play.
#pragma once

#include "engine/audio/music.h"

#include <cstdint>
#include <vector>

namespace game::test {

class RecordingMusic : public engine::Music {
public:
    RecordingMusic() : Music(true) {}
    int initSongs(std::int32_t, std::int32_t) override { return 1; }
    int playSong(std::int32_t song, bool) override {
        played.push_back(song);
        return 1;
    }
    bool isPlaying() const override { return !played.empty(); }
    int playSongRepeat(std::int32_t, bool) override { return 1; }
    int playSongRepeatAll(std::int32_t, bool) override { return 1; }
    bool isSongPaused() const override { return false; }
    void stop(float) override { ++stops; }
    void setVolume(std::int32_t) override {}
    void fadeTo(std::int32_t, float, bool) override {}
    std::int32_t getRequestedSong() const override { return -1; }
    std::int32_t playRandom(bool) override { return -1; }
    int playShuffleFrom(std::int32_t, bool) override { return 1; }
    std::vector<std::int32_t> played;
    int stops = 0;
};

} // namespace game::test
