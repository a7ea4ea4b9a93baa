// Inside the movie layer: a movie's first sound track, decoded and converted to 16-bit PCM
// in the sound device's rate and channels, and streamed through a looping sound buffer that
// a worker refills each time the play cursor passes a quarter of it.
#pragma once

#include "platform/movie/movie_result.h"
#include "platform/sound/sound_format.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVFrame;
struct SwrContext;

namespace platform {

class MovieStream;
class SoundBuffer;
class SoundDevice;

class MovieSoundDecoder {
public:
    // Null with the reason when the file has no sound track that decodes.
    static std::unique_ptr<MovieSoundDecoder> open(const std::string& path, const SoundFormat& format,
                                                   MovieResult* result);
    ~MovieSoundDecoder();
    MovieSoundDecoder(const MovieSoundDecoder&) = delete;
    MovieSoundDecoder& operator=(const MovieSoundDecoder&) = delete;

    const SoundFormat& format() const { return format_; }
    // The next `bytes` of PCM into `out`; returns what was written, fewer only at the end.
    std::size_t read(std::uint8_t* out, std::size_t bytes);

private:
    MovieSoundDecoder() = default;
    bool convertNextFrame();
    bool prepareResampler();
    void append(const std::uint8_t* const* input, int samples);

    std::unique_ptr<MovieStream> stream_;
    SoundFormat format_{};
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    // What the resampler was made for: a track may change its layout on the way.
    AVChannelLayout inputLayout_{};
    int inputRate_ = 0;
    int inputFormat_ = -1;
    std::vector<std::uint8_t> pending_;
    std::size_t pendingAt_ = 0;
    bool ended_ = false;
};

class MovieSound {
public:
    // Null when the movie has no sound track or the device cannot take it (traced).
    static std::unique_ptr<MovieSound> open(const std::string& path, SoundDevice& device);
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    // Starts playing; the sound then plays on its own to its end.
    void start();
    void setVolume(std::int32_t millibels);

private:
    struct Wake;
    MovieSound() = default;
    void run();
    // Writes what the play cursor has freed; false once the track has been heard to its end.
    bool refill();
    void write(std::uint32_t bytes);

    std::unique_ptr<MovieSoundDecoder> decoder_;
    std::unique_ptr<SoundBuffer> buffer_;
    std::shared_ptr<Wake> wake_;
    std::thread worker_;
    std::atomic<bool> quit_{false};
    std::uint32_t ring_ = 0;
    // Byte counts from the start of the track: written into the ring, passed by the play
    // cursor, and the end of the track's own sound (silence follows it).
    std::uint64_t written_ = 0;
    std::uint64_t played_ = 0;
    std::uint64_t end_ = std::numeric_limits<std::uint64_t>::max();
    std::uint32_t lastCursor_ = 0;
};

} // namespace platform
