#include "platform/movie/movie_sound.h"

#include "platform/movie/movie_library.h"
#include "platform/movie/movie_stream.h"
#include "platform/os/trace.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_result.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

constexpr std::uint32_t Quarters = 4;
constexpr std::uint32_t RingFrameMultiple = 256;
constexpr int MaxChannels = 64;
// Also woken without a notification, in case one is missed.
constexpr auto RefillPeriod = std::chrono::milliseconds(100);

} // namespace

std::unique_ptr<MovieSoundDecoder> MovieSoundDecoder::open(const std::string& path, const SoundFormat& format,
                                                           MovieResult* result) {
    std::unique_ptr<MovieSoundDecoder> d(new MovieSoundDecoder());
    d->stream_ = MovieStream::open(path, AVMEDIA_TYPE_AUDIO, result);
    if (!d->stream_) return nullptr;
    d->format_ = format;
    d->format_.bitsPerSample = 16;
    d->frame_ = av().av_frame_alloc();
    if (!d->frame_) {
        *result = MovieResult::NoTrack;
        return nullptr;
    }
    return d;
}

MovieSoundDecoder::~MovieSoundDecoder() {
    if (!stream_) return; // nothing of the libraries, which may be missing
    av().swr_free(&resampler_);
    av().av_channel_layout_uninit(&inputLayout_);
    av().av_frame_free(&frame_);
}

bool MovieSoundDecoder::prepareResampler() {
    const int channels = frame_->ch_layout.nb_channels;
    if (channels < 1 || channels > MaxChannels || frame_->sample_rate <= 0 || frame_->nb_samples <= 0)
        return false;
    AVChannelLayout layout{};
    if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
        av().av_channel_layout_check(&frame_->ch_layout) == 0 ||
        av().av_channel_layout_copy(&layout, &frame_->ch_layout) < 0)
        av().av_channel_layout_default(&layout, channels);
    if (resampler_ && inputRate_ == frame_->sample_rate && inputFormat_ == frame_->format &&
        av().av_channel_layout_compare(&inputLayout_, &layout) == 0) {
        av().av_channel_layout_uninit(&layout);
        return true;
    }
    av().swr_free(&resampler_);
    av().av_channel_layout_uninit(&inputLayout_);
    inputLayout_ = layout;
    inputRate_ = frame_->sample_rate;
    inputFormat_ = frame_->format;
    AVChannelLayout output{};
    av().av_channel_layout_default(&output, format_.channels);
    const bool made =
        av().swr_alloc_set_opts2(&resampler_, &output, AV_SAMPLE_FMT_S16,
                                 static_cast<int>(format_.sampleRate), &inputLayout_,
                                 static_cast<AVSampleFormat>(inputFormat_), inputRate_, 0, nullptr) >= 0 &&
        av().swr_init(resampler_) >= 0;
    av().av_channel_layout_uninit(&output);
    if (!made) av().swr_free(&resampler_);
    return made;
}

void MovieSoundDecoder::append(const std::uint8_t* const* input, int samples) {
    const int room = av().swr_get_out_samples(resampler_, samples);
    if (room <= 0) return;
    const std::size_t at = pending_.size();
    pending_.resize(at + static_cast<std::size_t>(room) * format_.blockAlign());
    std::uint8_t* out = pending_.data() + at;
    const int got =
        av().swr_convert(resampler_, &out, room, const_cast<const std::uint8_t**>(input), samples);
    pending_.resize(at + static_cast<std::size_t>(std::max(got, 0)) * format_.blockAlign());
}

bool MovieSoundDecoder::convertNextFrame() {
    while (stream_->readFrame(frame_)) {
        // A frame the resampler cannot take is left out.
        if (!prepareResampler()) continue;
        append(frame_->extended_data, frame_->nb_samples);
        return true;
    }
    if (resampler_) append(nullptr, 0); // what the resampler still holds
    return false;
}

std::size_t MovieSoundDecoder::read(std::uint8_t* out, std::size_t bytes) {
    std::size_t done = 0;
    while (done < bytes) {
        if (pendingAt_ < pending_.size()) {
            const std::size_t n = std::min(bytes - done, pending_.size() - pendingAt_);
            std::memcpy(out + done, pending_.data() + pendingAt_, n);
            done += n;
            pendingAt_ += n;
            continue;
        }
        if (ended_) break;
        pending_.clear();
        pendingAt_ = 0;
        if (!convertNextFrame()) ended_ = true;
    }
    return done;
}

struct MovieSound::Wake {
    std::mutex mutex;
    std::condition_variable cv;
    bool signalled = false;

    void set() {
        std::lock_guard lock(mutex);
        signalled = true;
        cv.notify_one();
    }
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, RefillPeriod, [&] { return signalled; });
        signalled = false;
    }
};

std::unique_ptr<MovieSound> MovieSound::open(const std::string& path, SoundDevice& device) {
    SoundFormat format = device.primaryFormat();
    format.bitsPerSample = 16;
    MovieResult code = MovieResult::Ok;
    std::unique_ptr<MovieSound> s(new MovieSound());
    s->decoder_ = MovieSoundDecoder::open(path, format, &code);
    if (!s->decoder_) {
        trace(TraceLevel::Info, "Movie", "\"%s\" plays without sound: %s", path.c_str(),
              movieResultText(code));
        return nullptr;
    }
    // About a second of sound, in a whole number of the pieces the mixer feeds a ring in: a
    // short last piece can run the voice dry as it wraps.
    const std::uint32_t frames = format.sampleRate / RingFrameMultiple * RingFrameMultiple;
    s->ring_ = std::max(frames, RingFrameMultiple) * format.blockAlign();
    const std::uint32_t quarter = s->ring_ / Quarters;
    const std::int32_t made = device.createBuffer(
        {SoundBufferCtrlVolume | SoundBufferCtrlPositionNotify, s->ring_, format}, &s->buffer_);
    if (soundFailed(made)) {
        trace(TraceLevel::Warning, "Movie", "\"%s\" plays without sound: no sound buffer (%08x)",
              path.c_str(), static_cast<unsigned>(made));
        return nullptr;
    }
    s->wake_ = std::make_shared<Wake>();
    std::vector<SoundNotification> positions;
    for (std::uint32_t i = 0; i < Quarters; ++i)
        positions.push_back({i * quarter, [wake = s->wake_] { wake->set(); }});
    s->buffer_->setNotificationPositions(positions);
    s->write(s->ring_);
    return s;
}

MovieSound::~MovieSound() {
    quit_ = true;
    if (worker_.joinable()) {
        wake_->set();
        worker_.join();
    }
    if (buffer_) buffer_->stop();
}

void MovieSound::start() {
    if (worker_.joinable()) return;
    const std::int32_t played = buffer_->play(0, SoundPlayLooping);
    if (soundFailed(played)) {
        trace(TraceLevel::Warning, "Movie", "the movie's sound does not play (%08x)",
              static_cast<unsigned>(played));
        return;
    }
    worker_ = std::thread([this] { run(); });
}

void MovieSound::setVolume(std::int32_t millibels) {
    buffer_->setVolume(millibels);
}

void MovieSound::run() {
    while (!quit_) {
        wake_->wait();
        if (quit_ || !refill()) return;
    }
}

bool MovieSound::refill() {
    std::uint32_t play = 0, mixerWrite = 0;
    buffer_->getCurrentPosition(&play, &mixerWrite);
    played_ += (play + ring_ - lastCursor_) % ring_;
    lastCursor_ = play;
    if (played_ >= end_) {
        buffer_->stop();
        return false;
    }
    // Behind on the ring (the worker was held up): carry on past what the mixer has taken.
    const std::uint64_t taken = played_ + (mixerWrite + ring_ - play) % ring_;
    written_ = std::max(written_, taken);
    const std::uint64_t room = ring_ - std::min<std::uint64_t>(ring_, written_ - played_);
    if (room > 0) write(static_cast<std::uint32_t>(room));
    return true;
}

void MovieSound::write(std::uint32_t bytes) {
    SoundLockRegion region;
    if (soundFailed(buffer_->lock(static_cast<std::uint32_t>(written_ % ring_), bytes, &region))) return;
    std::uint64_t at = written_;
    auto fill = [&](std::uint8_t* data, std::uint32_t size) {
        const std::size_t got = decoder_->read(data, size);
        if (got < size) {
            end_ = std::min(end_, at + got);
            std::memset(data + got, 0, size - got);
        }
        at += size;
    };
    fill(region.first, region.firstBytes);
    if (region.second) fill(region.second, region.secondBytes);
    buffer_->unlock(region);
    written_ += bytes;
}

} // namespace platform
