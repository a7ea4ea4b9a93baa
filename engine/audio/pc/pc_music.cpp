#include "engine/audio/pc/pc_music.h"

#include "engine/audio/pc/pc_sound.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pc/pc_stream.h"
#include "engine/audio/sound_group.h"
#include "engine/core/data/string_helpers.h"
#include "platform/os/clock.h"
#include "platform/os/random.h"

#include <cmath>

namespace engine {

PCMusic::PCMusic(SoundGroup* group, bool active)
    : Music(active), group_(group), shuffle_(platform::tickCount()) {}

PCMusic::~PCMusic() {
    PCSoundInterface* system = PCSoundInterface::current();
    if (system && system->streamPool()) system->streamPool()->removeMusic(this);
    if (!track_) return;
    if (track_->getStatus() == SoundPlaying) track_->stop(false);
    if (SoundGroup* group = track_->group()) group->releaseSound(track_);
    track_->release();
}

int PCMusic::initSongs(std::int32_t, std::int32_t count) {
    for (std::int32_t i = 0; i < count && i < songCount(); ++i) {
        SongRecord& record = songs_[static_cast<std::size_t>(i)];
        setFileExtension(record.fileName, ".wav");
        record.available = true;
    }
    if (!track_) {
        track_ = new PCSound(group_);
        track_->priority = 1;
        track_->markMusicTrack();
        // Kept even when the group lets its sounds go first.
        if (group_) track_->addRef();
    }
    songsInitialised_ = true;
    return 1;
}

int PCMusic::requestSong(std::int32_t songIndex, bool force) {
    if (!songsInitialised_) return 0;
    if ((songIndex == currentSong_ && !force) || songIndex < -1 || songIndex >= songCount()) return 0;
    setVolume(100);
    if (songIndex == -1)
        songIndex = currentSong_;
    else if (!current_ || !current_->contains(songIndex))
        return 0;
    requestedSong_ = songIndex;
    requestedState_ = PlayingState;
    notifySongChanged(songIndex);
    return 1;
}

int PCMusic::start() {
    // The song starts from its beginning now: a restart asked for with it is done.
    restart_ = false;
    currentSong_ = requestedSong_;
    setVolume(volume_);
    SongRecord* record = song(currentSong_);
    if (!record || !record->available || !track_) return 0;
    setFileExtension(record->fileName, format_ == 2 ? ".wma" : ".wav");
    if (!track_->load(record->fileName.c_str(), SoundFlagStreaming, SoundControlVolume, nullptr, 0)) return 0;
    if (track_->getStatus() == SoundPlaying) return 1;
    PCSoundInterface* system = PCSoundInterface::current();
    if (!system || !system->streamPool()) return 0;
    // A request still listed from a start moments ago is the same request.
    system->streamPool()->removeMusic(this);
    if (!system->streamPool()->queueMusic(this)) return 0;
    track_->setState(Sound::StatePlayPending);
    track_->clearState(Sound::StatePaused);
    track_->setPlayTime(0.0f);
    return 1;
}

void PCMusic::step() {
    if (state_ == requestedState_) {
        if (state_ != PlayingState) return;
        if (requestedSong_ != currentSong_ || restart_) {
            restart_ = false;
            if (track_) track_->stop(false);
            start();
        }
    } else {
        if (state_ == Stopped && requestedState_ == PlayingState)
            start();
        else if (state_ == PausedState && requestedState_ == Stopped)
            stop(0.0f);
        else if (state_ == PausedState && requestedState_ == PlayingState)
            resume();
        else if (state_ == PlayingState && requestedState_ == Stopped && track_)
            track_->stop(false);
        state_ = requestedState_;
        if (state_ != PlayingState) return;
    }
    if (!track_ || track_->hasState(Sound::StatePlayPending) || track_->getStatus() != SoundStopped) return;
    // The song ended.
    switch (mode_) {
    case PlayOnce:
        mode_ = StopAtEnd;
        break;
    case ShuffleMode:
        playRandom(true);
        break;
    case RepeatSong:
    case RepeatAll:
        playSongRepeat(currentSong_, true);
        break;
    case StartShuffle:
        if (requestSong(currentSong_, true)) {
            if (current_) current_->playOrder.push_back(currentSong_);
            mode_ = ShuffleMode;
        }
        break;
    default:
        break;
    }
    if (mode_ == StopAtEnd)
        stop(0.0f);
    else
        start();
}

void PCMusic::resume() {
    if (!songsInitialised_ || !validSong(currentSong_)) return;
    requestedSong_ = currentSong_;
    requestedState_ = PlayingState;
    if (track_) track_->pause(false);
}

int PCMusic::pause(bool paused) {
    if (paused) {
        if (state_ == PlayingState && requestedState_ == PlayingState) {
            if (track_) track_->pause(true);
            requestedState_ = PausedState;
        }
    } else if (requestedState_ == PausedState) {
        resume();
    }
    return 1;
}

void PCMusic::stop(float fadeSeconds) {
    if (!songsInitialised_ || state_ == Stopped || requestedState_ == Stopped) return;
    if (fadeSeconds > 0.0f) {
        stopTimer_ = fadeSeconds + 0.35f;
        fadeTo(0, fadeSeconds, false);
        return;
    }
    if (track_) track_->stop(false);
    requestedState_ = Stopped;
}

void PCMusic::setVolume(std::int32_t volume) {
    volume_ = volume;
    if (track_) track_->applyVolume(computeLevel(volume, currentSong_));
}

void PCMusic::fadeTo(std::int32_t target, float seconds, bool relative) {
    fadeDuration_ = seconds;
    fadeTarget_ = relative ? static_cast<std::int32_t>(
                                 std::trunc(static_cast<float>(target) * 0.01f * static_cast<float>(volume_)))
                           : target;
    fadeStart_ = volume_;
    fadeVolume_ = static_cast<float>(volume_);
}

int PCMusic::tick(float seconds) {
    if (stopTimer_ > 0.0f) {
        stopTimer_ -= seconds;
        if (stopTimer_ <= 0.0f) {
            stopTimer_ = 0.0f;
            stop(0.0f);
        }
    }
    if (fadeTarget_ != volume_ && fadeDuration_ > 0.0f) {
        const float rate = static_cast<float>(fadeTarget_ - fadeStart_) / fadeDuration_;
        fadeVolume_ += rate * seconds;
        const auto target = static_cast<float>(fadeTarget_);
        if ((rate < 0.0f && fadeVolume_ <= target) || (rate >= 0.0f && fadeVolume_ >= target)) {
            fadeVolume_ = target;
            fadeDuration_ = 0.0f;
            volume_ = fadeTarget_;
        }
        setVolume(static_cast<std::int32_t>(std::trunc(fadeVolume_)));
    }
    setVolume(volume_);
    step();
    return 1;
}

int PCMusic::play(std::int32_t songIndex, bool restart, std::int32_t mode) {
    mode_ = mode;
    if (restart) {
        stop(0.0f);
        restart_ = true;
    }
    return requestSong(songIndex, restart);
}

int PCMusic::playSong(std::int32_t songIndex, bool restart) {
    return play(songIndex, restart, PlayOnce);
}

int PCMusic::playSongRepeat(std::int32_t songIndex, bool restart) {
    return play(songIndex, restart, RepeatSong);
}

int PCMusic::playSongRepeatAll(std::int32_t songIndex, bool restart) {
    return play(songIndex, restart, RepeatAll);
}

std::int32_t PCMusic::playRandom(bool startIt) {
    mode_ = ShuffleMode;
    if (!songsInitialised_ || !current_ || current_->songs.empty()) return -1;
    Playlist& list = *current_;
    const auto length = static_cast<std::int32_t>(list.songs.size());
    const auto p = static_cast<std::int32_t>(static_cast<float>(shuffle_.next15()) / 32768.0f *
                                             static_cast<float>(length)) %
                   length;
    std::int32_t chosen = list.songs[static_cast<std::size_t>(p)];
    if (length > 1) {
        if (static_cast<std::int32_t>(list.playOrder.size()) >= length) list.playOrder.clear();
        bool othersPlayed = true;
        for (const std::int32_t entry : list.songs)
            if (entry != currentSong_ && !list.played(entry)) othersPlayed = false;
        if (othersPlayed) list.playOrder.clear();
        for (std::int32_t i = 0; i < length; ++i) {
            const std::int32_t entry = list.songs[static_cast<std::size_t>((p + i) % length)];
            if (entry == currentSong_ || list.played(entry)) continue;
            chosen = entry;
            list.playOrder.push_back(entry);
            break;
        }
    }
    if (startIt && !requestSong(chosen, true)) list.forget(chosen);
    return chosen;
}

int PCMusic::playShuffleFrom(std::int32_t songIndex, bool startIt) {
    if (!songsInitialised_ || !current_) return 0;
    current_->playOrder.clear();
    if (songIndex < 0) songIndex = current_->songs.empty() ? -1 : current_->songs.front();
    if (songIndex < 0) return 1;
    current_->playOrder.push_back(songIndex);
    if (!startIt) {
        requestedSong_ = songIndex;
        restart_ = true;
        mode_ = StartShuffle;
    } else if (playSong(songIndex, true)) {
        requestedSong_ = songIndex;
        mode_ = ShuffleMode;
        restart_ = true;
    } else {
        mode_ = StartShuffle;
        current_->forget(songIndex);
    }
    return 1;
}

} // namespace engine
