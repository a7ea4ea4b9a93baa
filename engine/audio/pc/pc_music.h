// The music player on the stream pool: one song at a time through its track, a streamed
// sound of its group; a state machine run at the end of every tick moves between stopped,
// paused and playing, and the play mode picks what follows a song that ended.
#pragma once

#include "engine/audio/music.h"
#include "platform/os/random.h"

#include <cstdint>

namespace engine {

class PCSound;
class SoundGroup;

class PCMusic : public Music {
public:
    enum PlayMode : std::int32_t {
        PlayOnce = 1,
        ShuffleMode = 2,
        RepeatSong = 3,
        RepeatAll = 4,
        StopAtEnd = 5,
        StartShuffle = 6, // a shuffle whose first song is still to be requested
    };
    enum PlayState : std::int32_t { Stopped = 0, PausedState = 1, PlayingState = 2 };

    PCMusic(SoundGroup* group, bool active);
    // Stops a playing track and gives it back to its group.
    ~PCMusic() override;

    int tick(float seconds) override;
    int pause(bool paused) override;

    int initSongs(std::int32_t first, std::int32_t count) override;
    int playSong(std::int32_t song, bool restart) override;
    bool isPlaying() const override { return requestedState_ == PlayingState; }
    int playSongRepeat(std::int32_t song, bool restart) override;
    int playSongRepeatAll(std::int32_t song, bool restart) override;
    bool isSongPaused() const override { return requestedState_ == PausedState; }
    void stop(float fadeSeconds) override;
    void setVolume(std::int32_t volume) override;
    void fadeTo(std::int32_t target, float seconds, bool relative) override;
    std::int32_t getRequestedSong() const override { return requestedSong_; }
    std::int32_t playRandom(bool start) override;
    int playShuffleFrom(std::int32_t song, bool start) override;

    PCSound* track() const { return track_; }
    std::int32_t playMode() const { return mode_; }
    std::int32_t state() const { return state_; }
    std::int32_t requestedState() const { return requestedState_; }
    std::int32_t volume() const { return volume_; }
    // 0 or 1: ".wav", 2: ".wma".
    void setFormat(std::int32_t format) { format_ = format; }

private:
    int requestSong(std::int32_t song, bool force);
    int start();
    void resume();
    void step();
    int play(std::int32_t song, bool restart, std::int32_t mode);

    SoundGroup* group_;
    PCSound* track_ = nullptr;
    std::int32_t mode_ = StopAtEnd;
    float stopTimer_ = 0.0f;
    float fadeDuration_ = 0.0f;
    float fadeVolume_ = 0.0f;
    std::int32_t fadeTarget_ = 0;
    std::int32_t fadeStart_ = 0;
    std::int32_t volume_ = 100;
    std::int32_t format_ = 0;
    bool songsInitialised_ = false;
    bool restart_ = false;
    std::int32_t requestedSong_ = 0;
    std::int32_t state_ = Stopped;
    std::int32_t requestedState_ = Stopped;
    // The shuffle's own generator: songs end on the sound device's clock, so a draw from the
    // race's generator would change the race by how long the machine took.
    platform::RandomStream shuffle_;
};

} // namespace engine
