#include "test_movie.h"

#include "platform/movie/movie_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace platform::test {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int FirstLevel = 16;
constexpr int LevelStep = 7;

using movie_encoding::encode;
using movie_encoding::Encoder;
using movie_encoding::fail;
using movie_encoding::openStream;
using Writer = movie_encoding::Output;

int timeScaleOf(const TestMovieRecipe& recipe) {
    return recipe.timeScale > 0 ? recipe.timeScale : recipe.frameRate;
}

// Frame n's time stamp in the picture's time base.
std::int64_t framePts(const TestMovieRecipe& recipe, std::int64_t n) {
    if (recipe.frameTimes.empty()) return n * timeScaleOf(recipe) / std::max(recipe.frameRate, 1);
    return std::llround(recipe.frameTimes[static_cast<std::size_t>(n)] * timeScaleOf(recipe));
}

// Seconds from the first frame to the end of the last one's time.
double movieSeconds(const TestMovieRecipe& recipe) {
    const double frame = 1.0 / std::max(recipe.frameRate, 1);
    return recipe.frameTimes.empty() ? recipe.frames * frame : recipe.frameTimes.back() + frame;
}

bool isRgb(AVPixelFormat format) {
    return format == AV_PIX_FMT_0RGB32 || format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_RGB24;
}

bool writeVideoFrame(Writer& w, Encoder& e, const TestMovieRecipe& recipe, SwsContext* scaler,
                     std::string* error) {
    const int n = static_cast<int>(e.next);
    // The scaler's vector code reads whole blocks of pixels: rows padded, and room after.
    constexpr int Padding = 64;
    const int stride = (recipe.width * 4 + Padding - 1) / Padding * Padding;
    std::vector<std::uint8_t> bgr0(static_cast<std::size_t>(stride) * recipe.height + Padding);
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width; ++x) {
            const PatternColour c = patternColour(n, x, y, recipe.width, recipe.height);
            std::uint8_t* p =
                bgr0.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
            p[0] = static_cast<std::uint8_t>(c.b);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.r);
            p[3] = 0;
        }
    av_frame_unref(w.frame);
    w.frame->format = e.codec->pix_fmt;
    w.frame->width = recipe.width;
    w.frame->height = recipe.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return fail(error, "frame buffer");
    const std::uint8_t* planes[1] = {bgr0.data()};
    const int strides[1] = {stride};
    sws_scale(scaler, planes, strides, 0, recipe.height, w.frame->data, w.frame->linesize);
    w.frame->pts = framePts(recipe, e.next++);
    return encode(w, e, w.frame, error);
}

bool writeAudioFrame(Writer& w, Encoder& e, const TestMovieRecipe& recipe, std::int64_t total,
                     std::string* error) {
    const int size = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    const int samples = static_cast<int>(std::min<std::int64_t>(size, total - e.next));
    av_frame_unref(w.frame);
    w.frame->format = e.codec->sample_fmt;
    w.frame->sample_rate = e.codec->sample_rate;
    w.frame->nb_samples = e.codec->frame_size > 0 ? size : samples;
    if (av_channel_layout_copy(&w.frame->ch_layout, &e.codec->ch_layout) < 0 ||
        av_frame_get_buffer(w.frame, 0) < 0)
        return fail(error, "sound frame buffer");
    auto* pcm = reinterpret_cast<std::int16_t*>(w.frame->data[0]);
    std::memset(pcm, 0, static_cast<std::size_t>(w.frame->nb_samples) * recipe.channels * 2);
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(e.next + i) / recipe.sampleRate;
        const auto value =
            static_cast<std::int16_t>(std::lround(0.5 * 32767 * std::sin(2.0 * Pi * recipe.toneHz * t)));
        for (int c = 0; c < recipe.channels; ++c)
            pcm[i * recipe.channels + c] = value;
    }
    w.frame->pts = e.next;
    e.next += samples;
    return encode(w, e, w.frame, error);
}

} // namespace

PatternColour patternColour(int frame, int x, int y, int width, int height) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!right && !bottom) {
        const int level = FirstLevel + LevelStep * frame;
        return {level, level, level};
    }
    if (right && !bottom) return {40, 200, 60};
    if (!right) return {210, 50, 30};
    return {230, 230, 230};
}

int patternFrame(int level) {
    const int frame = static_cast<int>(std::lround(static_cast<double>(level - FirstLevel) / LevelStep));
    return std::abs(FirstLevel + LevelStep * frame - level) <= LevelStep / 2 && frame >= 0 ? frame : -1;
}

bool writeTestMovie(const std::string& path, const TestMovieRecipe& recipe, std::string* error) {
    if (!recipe.frameTimes.empty() && recipe.frameTimes.size() != static_cast<std::size_t>(recipe.frames))
        return fail(error, "a time for each frame");
    Writer w;
    int result = avformat_alloc_output_context2(&w.format, nullptr, recipe.container, path.c_str());
    if (result < 0) return fail(error, "output format", result);
    Encoder video, audio;
    SwsContext* scaler = nullptr;
    if (recipe.video != AV_CODEC_ID_NONE) {
        const auto setUp = [&](AVCodecContext* c) {
            c->width = recipe.width;
            c->height = recipe.height;
            c->time_base = {1, timeScaleOf(recipe)};
            c->framerate = {recipe.frameRate, 1};
            c->gop_size = 10;
            // Lossless FFV1 keeps the pattern's colours as they are; MPEG-4 at its finest quantiser.
            c->pix_fmt = recipe.pixelFormat != AV_PIX_FMT_NONE ? recipe.pixelFormat
                         : recipe.video == AV_CODEC_ID_FFV1    ? AV_PIX_FMT_0RGB32
                                                               : AV_PIX_FMT_YUV420P;
            c->colorspace = recipe.colorSpace;
            c->color_range = recipe.colorRange;
            if (recipe.video != AV_CODEC_ID_FFV1) {
                c->flags |= AV_CODEC_FLAG_QSCALE;
                c->global_quality = FF_QP2LAMBDA * 2;
            }
        };
        if (!openStream(w, video, recipe.video, setUp, error)) return false;
        video.stream->avg_frame_rate = video.codec->framerate;
        scaler = sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_BGR0, recipe.width, recipe.height,
                                video.codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler) return fail(error, "scaler");
        if (!isRgb(video.codec->pix_fmt)) {
            const int matrix = recipe.colorSpace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
            sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                     sws_getCoefficients(matrix),
                                     recipe.colorRange == AVCOL_RANGE_JPEG ? 1 : 0, 0, 1 << 16, 1 << 16);
        }
    }
    const std::unique_ptr<SwsContext, void (*)(SwsContext*)> scalerOwner(scaler, sws_freeContext);
    if (recipe.audio != AV_CODEC_ID_NONE) {
        const auto setUp = [&](AVCodecContext* c) {
            c->sample_fmt = AV_SAMPLE_FMT_S16;
            c->sample_rate = recipe.sampleRate;
            av_channel_layout_default(&c->ch_layout, recipe.channels);
            c->bit_rate = 192000;
            c->time_base = {1, recipe.sampleRate};
        };
        if (!openStream(w, audio, recipe.audio, setUp, error)) return false;
    }
    if ((result = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(error, "open", result);
    if ((result = avformat_write_header(w.format, nullptr)) < 0) return fail(error, "header", result);

    const std::int64_t samples = std::llround((movieSeconds(recipe) + recipe.extraSound) * recipe.sampleRate);
    for (;;) {
        const bool videoLeft = video.codec && video.next < recipe.frames;
        const bool audioLeft = audio.codec && audio.next < samples;
        if (!videoLeft && !audioLeft) break;
        const bool videoFirst =
            videoLeft && (!audioLeft || av_compare_ts(framePts(recipe, video.next), video.codec->time_base,
                                                      audio.next, audio.codec->time_base) <= 0);
        if (videoFirst ? !writeVideoFrame(w, video, recipe, scaler, error)
                       : !writeAudioFrame(w, audio, recipe, samples, error))
            return false;
    }
    if ((video.codec && !encode(w, video, nullptr, error)) ||
        (audio.codec && !encode(w, audio, nullptr, error)))
        return false;
    if ((result = av_write_trailer(w.format)) < 0) return fail(error, "trailer", result);
    return true;
}

} // namespace platform::test
