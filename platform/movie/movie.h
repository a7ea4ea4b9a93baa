// A movie played into a 32-bit surface: its size, frame count and current frame, the
// decode of the current frame, each frame shown at its time stamp, its sound track through
// the sound device. Built on FFmpeg; any container and codecs it reads will do.
#pragma once

#include "platform/movie/movie_result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SwsContext;
struct AVFrame;

namespace platform {

class MovieSound;
class MovieStream;
class SoundDevice;

// Surface types a frame is copied into.
enum MovieSurface : std::uint32_t {
    // 32 bits a pixel, bytes blue, green, red, alpha (A8R8G8B8 as a word); alpha is opaque.
    MovieSurface32 = 3,
};

// Limits of what is played: larger pictures or stranger rates are refused as unsupported.
inline constexpr std::uint32_t MovieMaxSide = 4096;
inline constexpr double MovieMinFrameRate = 0.1;
inline constexpr double MovieMaxFrameRate = 1000.0;

// The movie's scale of sound volume: 32768 is full, 0 silent.
inline constexpr std::int32_t MovieVolumeFull = 32768;
// That scale on the sound buffers' one, in hundredths of a decibel.
std::int32_t movieVolumeToMillibels(std::int32_t volume);

class Movie {
public:
    // Opens the movie at `path`, judged by its contents whatever its name. Its first frame is
    // decoded at once, so a movie that opens has at least one picture. Its first sound track
    // plays through `sound` (null: the movie plays silent). `flags` are the player's open
    // flags; none of them changes how this layer plays. On failure returns null with the
    // reason, and traces it: the caller goes on without the movie.
    static std::unique_ptr<Movie> open(const std::string& path, std::uint32_t flags, SoundDevice* sound,
                                       MovieResult* result = nullptr);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // The container's count of frames, else the stream's length times its rate. A movie that
    // turns out shorter ends on the last frame it has, and the count becomes what it had,
    // once that frame is decoded.
    std::uint32_t frameCount() const { return frameCount_; }
    // The current frame, from 0; it stays on the last frame once there.
    std::uint32_t frameNumber() const { return frameNumber_; }
    double frameRate() const { return frameRate_; }
    // Whether the movie has a sound track that plays.
    bool hasSound() const { return sound_ != nullptr; }

    // Decodes the current frame (again: nothing to do); it cannot fail, as the last frame
    // decoded stays when the stream has no more. The first call starts the movie's clock and
    // its sound.
    void decodeFrame();
    // True while the current frame is not yet due by its time stamp, counted from the first
    // frame's at the start of the movie's clock; the caller asks again until it is false.
    // Before answering true it sleeps up to a millisecond, so that the caller's loop does
    // not spin.
    bool wait();
    // Copies the last decoded frame into a surface of `height` rows of `pitch` bytes, its
    // top left at (`x`, `y`). What falls outside the surface is left out: nothing is written
    // past `pitch` x `height` bytes, nor past a row's end.
    MovieResult copyToBuffer(void* bits, std::int32_t pitch, std::uint32_t height, std::uint32_t x,
                             std::uint32_t y, std::uint32_t surface) const;
    // Moves on to the next frame, or stays on the last one.
    void nextFrame();
    // Volume of a sound track (0: the first) on the movie's scale: 0 silent, 32768 full;
    // louder values play at full volume.
    MovieResult setVolume(std::uint32_t track, std::int32_t volume);

private:
    Movie() = default;
    // The frame in `frame_`, or the next one decoded, into `picture_` as B8G8R8A8, in rows
    // of `pictureRowBytes_` with room to spare for the scaler.
    bool convert();
    // The frame after the current one into `next_`; false at the end of the stream.
    bool readNext();
    // Makes the next frame that converts the current one; false when none is left.
    bool advance();
    // A frame's time in seconds from the first frame's, never before the frame read before.
    double timeOf(const AVFrame& frame);
    void start();

    std::unique_ptr<MovieStream> video_;
    std::unique_ptr<MovieSound> sound_;
    AVFrame* frame_ = nullptr; // the frame in `picture_`
    AVFrame* next_ = nullptr;  // read ahead, so the last frame is known as it is shown
    bool hasNext_ = false;
    SwsContext* scaler_ = nullptr;
    std::vector<std::uint8_t> picture_;
    std::size_t pictureRowBytes_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    std::uint32_t frameCount_ = 0;
    std::uint32_t frameNumber_ = 0;
    std::uint32_t decodedNumber_ = 0; // the frame in `picture_`
    double frameRate_ = 0.0;
    double timeBase_ = 0.0;
    bool timed_ = false;
    std::int64_t firstStamp_ = 0;
    double frameTime_ = 0.0, nextTime_ = 0.0, lastTime_ = 0.0;
    bool started_ = false;
    std::int64_t startTicks_ = 0;
};

} // namespace platform
