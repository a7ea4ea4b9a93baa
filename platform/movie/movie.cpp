#include "platform/movie/movie.h"

#include "platform/movie/movie_library.h"
#include "platform/movie/movie_sound.h"
#include "platform/movie/movie_stream.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"
#include "platform/sound/sound_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {
namespace {

constexpr std::int64_t UnknownFrameCount = std::numeric_limits<std::int32_t>::max();
// The scaler's vector code writes whole blocks of pixels: past the end of a row whose
// width is not a multiple of the block, and past the end of the last row. Its rows are
// padded to this many bytes and its picture has as many to spare after the last one.
constexpr std::size_t ScalerAlignment = 64;
// The longest a frame is shown: as long as at the slowest frame rate played.
constexpr double MaxFrameGap = 1.0 / MovieMinFrameRate;

std::size_t paddedRowBytes(std::uint32_t width) {
    return (std::size_t{width} * 4 + ScalerAlignment - 1) / ScalerAlignment * ScalerAlignment;
}

// The container's count, else the length times the rate; unknown lengths are found at the end.
std::int64_t countFrames(const MovieStream& video, double rate) {
    const AVStream& stream = video.stream();
    if (stream.nb_frames > 0) return std::min<std::int64_t>(stream.nb_frames, UnknownFrameCount);
    double seconds = 0.0;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        seconds = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    else if (video.container().duration != AV_NOPTS_VALUE && video.container().duration > 0)
        seconds = static_cast<double>(video.container().duration) / AV_TIME_BASE;
    const double frames = std::round(seconds * rate);
    if (!(frames >= 1.0)) return UnknownFrameCount;
    return static_cast<std::int64_t>(std::min(frames, static_cast<double>(UnknownFrameCount)));
}

// The matrix of a frame's YUV colours; a frame that names none is taken as BT.601, as the
// libraries' own tools take it.
int colourMatrixOf(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return SWS_CS_DEFAULT;
    }
}

bool isFullRange(const AVFrame& frame) {
    switch (static_cast<AVPixelFormat>(frame.format)) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// Tells the scaler the matrix and the range of the frame's colours; pictures stored as
// RGB or through a palette have neither.
void describeColours(SwsContext* scaler, const AVFrame& frame) {
    const AVPixFmtDescriptor* format = av().av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format || (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL))) return;
    const int* matrix = av().sws_getCoefficients(colourMatrixOf(frame.colorspace));
    const int fullRange = isFullRange(frame) ? 1 : 0;
    int *inverse = nullptr, *table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (av().sws_getColorspaceDetails(scaler, &inverse, &sourceRange, &table, &targetRange, &brightness,
                                      &contrast, &saturation) < 0)
        return;
    if (inverse && std::equal(matrix, matrix + 4, inverse) && sourceRange == fullRange) return;
    av().sws_setColorspaceDetails(scaler, matrix, fullRange, table, targetRange, brightness, contrast,
                                  saturation);
}

double frameRateOf(const AVStream& stream) {
    for (const AVRational& rate : {stream.avg_frame_rate, stream.r_frame_rate})
        if (rate.num > 0 && rate.den > 0) return av_q2d(rate);
    return 0.0;
}

} // namespace

const char* movieResultText(MovieResult result) {
    switch (result) {
    case MovieResult::Ok:
        return "ok";
    case MovieResult::NotFound:
        return "no such file";
    case MovieResult::NotAMovie:
        return "not a movie file, or a damaged one";
    case MovieResult::NoPicture:
        return "no picture that decodes";
    case MovieResult::Unsupported:
        return "picture size or frame rate not supported";
    case MovieResult::InvalidParam:
        return "invalid parameter";
    case MovieResult::NoTrack:
        return "no such sound track";
    }
    return "unknown error";
}

std::int32_t movieVolumeToMillibels(std::int32_t volume) {
    if (volume <= 0) return SoundVolumeMin;
    if (volume >= MovieVolumeFull) return SoundVolumeMax;
    const double millibels = 2000.0 * std::log10(static_cast<double>(volume) / MovieVolumeFull);
    return std::max(SoundVolumeMin, static_cast<std::int32_t>(std::lround(millibels)));
}

std::unique_ptr<Movie> Movie::open(const std::string& path, std::uint32_t, SoundDevice* sound,
                                   MovieResult* result) {
    MovieResult code = MovieResult::Ok;
    auto fail = [&](MovieResult why) -> std::unique_ptr<Movie> {
        if (result) *result = why;
        trace(TraceLevel::Warning, "Movie", "cannot play \"%s\": %s", path.c_str(), movieResultText(why));
        return nullptr;
    };
    std::unique_ptr<Movie> movie(new Movie());
    movie->video_ = MovieStream::open(path, AVMEDIA_TYPE_VIDEO, &code);
    if (!movie->video_) return fail(code);
    movie->frameRate_ = frameRateOf(movie->video_->stream());
    if (!(movie->frameRate_ >= MovieMinFrameRate && movie->frameRate_ <= MovieMaxFrameRate))
        return fail(MovieResult::Unsupported);
    movie->frame_ = av().av_frame_alloc();
    movie->next_ = av().av_frame_alloc();
    if (!movie->frame_ || !movie->next_ || !movie->video_->readFrame(movie->frame_))
        return fail(MovieResult::NoPicture);
    movie->timeBase_ = av_q2d(movie->video_->stream().time_base);
    movie->frameTime_ = movie->timeOf(*movie->frame_);
    // The picture keeps the first frame's size; later frames of another size are scaled to it.
    const int width = movie->frame_->width, height = movie->frame_->height;
    if (width < 1 || height < 1) return fail(MovieResult::NoPicture);
    if (width > static_cast<int>(MovieMaxSide) || height > static_cast<int>(MovieMaxSide))
        return fail(MovieResult::Unsupported);
    movie->width_ = static_cast<std::uint32_t>(width);
    movie->height_ = static_cast<std::uint32_t>(height);
    movie->pictureRowBytes_ = paddedRowBytes(movie->width_);
    movie->picture_.resize(movie->pictureRowBytes_ * movie->height_ + ScalerAlignment);
    if (!movie->convert()) return fail(MovieResult::NoPicture);
    movie->frameCount_ = static_cast<std::uint32_t>(countFrames(*movie->video_, movie->frameRate_));
    movie->hasNext_ = movie->readNext();
    if (!movie->hasNext_) movie->frameCount_ = 1;
    if (sound) movie->sound_ = MovieSound::open(path, *sound);
    if (result) *result = MovieResult::Ok;
    return movie;
}

Movie::~Movie() {
    // A movie whose stream did not open has nothing of the libraries, which may be missing.
    if (!video_) return;
    av().sws_freeContext(scaler_);
    av().av_frame_free(&next_);
    av().av_frame_free(&frame_);
}

double Movie::timeOf(const AVFrame& frame) {
    const std::int64_t stamp = frame.best_effort_timestamp;
    double seconds = lastTime_ + 1.0 / frameRate_;
    if (!timed_) {
        // The first frame read opens the movie's time.
        timed_ = true;
        firstStamp_ = stamp;
        seconds = 0.0;
    } else if (stamp != AV_NOPTS_VALUE && firstStamp_ != AV_NOPTS_VALUE) {
        seconds = (static_cast<double>(stamp) - static_cast<double>(firstStamp_)) * timeBase_;
    }
    // Frames come in the order they are shown, and a damaged stamp holds none for ever.
    if (!(seconds >= lastTime_)) seconds = lastTime_;
    seconds = std::min(seconds, lastTime_ + MaxFrameGap);
    lastTime_ = seconds;
    return seconds;
}

bool Movie::convert() {
    if (frame_->width < 1 || frame_->height < 1) return false;
    scaler_ = av().sws_getCachedContext(scaler_, frame_->width, frame_->height,
                                        static_cast<AVPixelFormat>(frame_->format), static_cast<int>(width_),
                                        static_cast<int>(height_), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
    if (!scaler_) return false;
    describeColours(scaler_, *frame_);
    std::uint8_t* planes[4] = {picture_.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(pictureRowBytes_), 0, 0, 0};
    return av().sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides) > 0;
}

bool Movie::readNext() {
    if (!video_->readFrame(next_)) return false;
    nextTime_ = timeOf(*next_);
    return true;
}

bool Movie::advance() {
    while (hasNext_) {
        std::swap(frame_, next_);
        frameTime_ = nextTime_;
        hasNext_ = readNext();
        // A frame that cannot be converted is left out.
        if (convert()) return true;
    }
    return false;
}

void Movie::start() {
    started_ = true;
    startTicks_ = performanceCounter();
    if (sound_) sound_->start();
}

void Movie::decodeFrame() {
    if (!started_) start();
    while (decodedNumber_ < frameNumber_) {
        if (!advance()) {
            // Shorter than counted: it ends on the last frame it has.
            frameCount_ = decodedNumber_ + 1;
            frameNumber_ = decodedNumber_;
            break;
        }
        ++decodedNumber_;
    }
    // Nothing follows the frame now shown: it is the last, whatever was counted.
    if (!hasNext_ && decodedNumber_ == frameNumber_) frameCount_ = frameNumber_ + 1;
}

bool Movie::wait() {
    if (!started_) start();
    // A frame not decoded yet is taken to follow at the average rate.
    const double due = frameTime_ + (frameNumber_ - decodedNumber_) / frameRate_;
    const double now = static_cast<double>(performanceCounter() - startTicks_) / performanceFrequency();
    if (now >= due) return false;
    sleepMilliseconds(due - now >= 0.001 ? 1 : 0);
    return true;
}

MovieResult Movie::copyToBuffer(void* bits, std::int32_t pitch, std::uint32_t height, std::uint32_t x,
                                std::uint32_t y, std::uint32_t surface) const {
    if (!bits || pitch < 4) return MovieResult::InvalidParam;
    if (surface != MovieSurface32) return MovieResult::Unsupported;
    const std::uint32_t columns = static_cast<std::uint32_t>(pitch) / 4;
    if (x >= columns || y >= height) return MovieResult::Ok;
    const std::size_t rowBytes = std::size_t{std::min(width_, columns - x)} * 4;
    const std::uint32_t rows = std::min(height_, height - y);
    auto* out = static_cast<std::uint8_t*>(bits) + std::size_t{y} * static_cast<std::size_t>(pitch) + x * 4u;
    for (std::uint32_t row = 0; row < rows; ++row)
        std::memcpy(out + std::size_t{row} * static_cast<std::size_t>(pitch),
                    picture_.data() + std::size_t{row} * pictureRowBytes_, rowBytes);
    return MovieResult::Ok;
}

void Movie::nextFrame() {
    if (frameNumber_ + 1 < frameCount_) ++frameNumber_;
}

MovieResult Movie::setVolume(std::uint32_t track, std::int32_t volume) {
    if (track != 0 || !sound_) return MovieResult::NoTrack;
    sound_->setVolume(movieVolumeToMillibels(volume));
    return MovieResult::Ok;
}

} // namespace platform
