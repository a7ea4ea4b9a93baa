#include "tools/content_build/movie_writer.h"

#include "platform/movie/movie_encoding.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace content {
namespace {

using platform::movie_encoding::encode;
using platform::movie_encoding::Encoder;
using platform::movie_encoding::fail;
using platform::movie_encoding::openStream;
using platform::movie_encoding::Output;

bool writeSound(Output& o, Encoder& e, const MovieLayout& layout, std::int64_t total, std::string* error) {
    const int size = e.codec->frame_size > 0 ? e.codec->frame_size : 1152;
    av_frame_unref(o.frame);
    o.frame->format = e.codec->sample_fmt;
    o.frame->sample_rate = e.codec->sample_rate;
    o.frame->nb_samples = size;
    if (av_channel_layout_copy(&o.frame->ch_layout, &e.codec->ch_layout) < 0 ||
        av_frame_get_buffer(o.frame, 0) < 0)
        return fail(error, "out of memory");
    auto* pcm = reinterpret_cast<std::int16_t*>(o.frame->data[0]);
    const std::size_t values = static_cast<std::size_t>(size) * layout.channels;
    std::memset(pcm, 0, values * 2);
    const std::size_t first = static_cast<std::size_t>(e.next) * layout.channels;
    if (first < layout.sound.size()) {
        const std::size_t take = std::min(values, layout.sound.size() - first);
        std::memcpy(pcm, layout.sound.data() + first, take * 2);
    }
    o.frame->pts = e.next;
    e.next += std::min<std::int64_t>(size, total - e.next);
    return encode(o, e, o.frame, error);
}

bool checkLayout(const MovieLayout& layout, std::string* error) {
    if (layout.width < 2 || layout.height < 2 || layout.width > 4096 || layout.height > 4096 ||
        layout.width % 2 || layout.height % 2)
        return fail(error, "the picture must be 2 to 4096 pixels a side, even");
    if (layout.frameRate < 1 || layout.frameRate > 120) return fail(error, "the frame rate must be 1 to 120");
    if (layout.frames < 1) return fail(error, "a movie needs a frame");
    if (!layout.sound.empty()) {
        static constexpr int Rates[] = {16000, 22050, 24000, 32000, 44100, 48000};
        if (std::find(std::begin(Rates), std::end(Rates), layout.sampleRate) == std::end(Rates))
            return fail(error,
                        "the sound's rate " + std::to_string(layout.sampleRate) + " is not one MP2 keeps");
        if (layout.channels != 1 && layout.channels != 2)
            return fail(error, "the sound must be mono or stereo");
    }
    return true;
}

} // namespace

struct MovieWriter::State {
    std::string path, part;
    MovieLayout layout;
    Output o;
    Encoder video, sound;
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler{nullptr, sws_freeContext};
    std::int64_t samples = 0; // of the whole movie
    std::vector<std::uint8_t> padded;
    int stride = 0;
    bool failed = false;

    // The sound up to the picture's time `frames`.
    bool soundUpTo(std::int64_t frames, std::string* error) {
        while (sound.codec && sound.next < samples &&
               av_compare_ts(sound.next, sound.codec->time_base, frames, video.codec->time_base) < 0)
            if (!writeSound(o, sound, layout, samples, error)) return false;
        return true;
    }
};

MovieWriter::MovieWriter() = default;

MovieWriter::~MovieWriter() {
    if (!state_) return;
    const std::string part = state_->part;
    state_.reset();
    std::error_code ec;
    std::filesystem::remove(part, ec);
}

bool MovieWriter::open(const std::string& path, const MovieLayout& layout, std::string* error) {
    if (state_) return fail(error, "the movie is already open");
    if (!checkLayout(layout, error)) return false;
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.path = path;
    s.part = path + ".part";
    s.layout = layout;
    Output& o = s.o;
    int result = avformat_alloc_output_context2(&o.format, nullptr, "matroska", s.part.c_str());
    if (result < 0) return fail(error, "no Matroska writer", result);
    const bool ok = openStream(
        o, s.video, AV_CODEC_ID_MPEG4,
        [&](AVCodecContext* c) {
            c->width = layout.width;
            c->height = layout.height;
            c->time_base = {1, layout.frameRate};
            c->framerate = {layout.frameRate, 1};
            c->gop_size = layout.frameRate;
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            // A fixed quantiser: the same pictures give the same bytes, and a still shot stays sharp.
            c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
            c->global_quality = FF_QP2LAMBDA * 5;
            c->thread_count = 1;
        },
        error);
    if (!ok) return false;
    s.video.stream->avg_frame_rate = s.video.codec->framerate;
    s.scaler.reset(sws_getContext(layout.width, layout.height, AV_PIX_FMT_BGR0, layout.width, layout.height,
                                  AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                  nullptr, nullptr));
    if (!s.scaler) return fail(error, "no picture converter");
    if (!layout.sound.empty() && !openStream(
                                     o, s.sound, AV_CODEC_ID_MP2,
                                     [&](AVCodecContext* c) {
                                         c->sample_fmt = AV_SAMPLE_FMT_S16;
                                         c->sample_rate = layout.sampleRate;
                                         av_channel_layout_default(&c->ch_layout, layout.channels);
                                         c->bit_rate = layout.channels * 96000;
                                         c->time_base = {1, layout.sampleRate};
                                         c->flags |= AV_CODEC_FLAG_BITEXACT;
                                     },
                                     error))
        return false;
    o.format->flags |= AVFMT_FLAG_BITEXACT;
    if ((result = avio_open(&o.format->pb, s.part.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(error, "cannot write " + path, result);
    if ((result = avformat_write_header(o.format, nullptr)) < 0)
        return fail(error, "the movie's header cannot be written", result);
    s.samples =
        s.sound.codec ? static_cast<std::int64_t>(layout.frames) * layout.sampleRate / layout.frameRate : 0;
    // The scaler's vector code reads whole blocks past a row: a padded copy.
    constexpr int Padding = 64;
    s.stride = (layout.width * 4 + Padding - 1) / Padding * Padding;
    s.padded.assign(static_cast<std::size_t>(s.stride) * layout.height + Padding, 0);
    return true;
}

bool MovieWriter::addFrame(const std::uint8_t* bgrx, std::string* error) {
    if (!state_ || state_->failed) return fail(error, "the movie is not open");
    State& s = *state_;
    if (s.video.next >= s.layout.frames)
        return fail(error, "the movie has its " + std::to_string(s.layout.frames) + " frames");
    s.failed = true; // until the frame is written whole
    if (!s.soundUpTo(s.video.next, error)) return false;
    for (int y = 0; y < s.layout.height; ++y)
        std::memcpy(s.padded.data() + static_cast<std::size_t>(y) * s.stride,
                    bgrx + static_cast<std::size_t>(y) * s.layout.width * 4,
                    static_cast<std::size_t>(s.layout.width) * 4);
    Output& o = s.o;
    av_frame_unref(o.frame);
    o.frame->format = s.video.codec->pix_fmt;
    o.frame->width = s.layout.width;
    o.frame->height = s.layout.height;
    if (av_frame_get_buffer(o.frame, 0) < 0) return fail(error, "out of memory");
    const std::uint8_t* planes[1] = {s.padded.data()};
    const int strides[1] = {s.stride};
    sws_scale(s.scaler.get(), planes, strides, 0, s.layout.height, o.frame->data, o.frame->linesize);
    o.frame->pts = s.video.next++;
    if (!encode(o, s.video, o.frame, error)) return false;
    s.failed = false;
    return true;
}

bool MovieWriter::finish(std::string* error) {
    if (!state_ || state_->failed) return fail(error, "the movie is not open");
    State& s = *state_;
    if (s.video.next < s.layout.frames)
        return fail(error, "the movie has " + std::to_string(s.video.next) + " frames of " +
                               std::to_string(s.layout.frames));
    s.failed = true;
    if (!s.soundUpTo(s.layout.frames, error) || !encode(s.o, s.video, nullptr, error) ||
        (s.sound.codec && !encode(s.o, s.sound, nullptr, error)))
        return false;
    int result = av_write_trailer(s.o.format);
    if (result < 0) return fail(error, "the movie's end cannot be written", result);
    if ((result = avio_closep(&s.o.format->pb)) < 0) return fail(error, "cannot write " + s.path, result);
    std::error_code ec;
    std::filesystem::rename(s.part, s.path, ec);
    if (ec) return fail(error, "cannot write " + s.path);
    state_.reset();
    return true;
}

bool writeMovie(const std::string& path, const MovieLayout& layout, const MovieFrameSource& frame,
                std::string* error) {
    MovieWriter writer;
    if (!writer.open(path, layout, error)) return false;
    const std::size_t size = static_cast<std::size_t>(layout.width) * layout.height * 4;
    std::vector<std::uint8_t> picture;
    for (int n = 0; n < layout.frames; ++n) {
        picture.assign(size, 0);
        if (!frame(n, picture, error)) return false;
        if (picture.size() != size)
            return fail(error, "frame " + std::to_string(n) + " is " + std::to_string(picture.size()) +
                                   " bytes, not " + std::to_string(size));
        if (!writer.addFrame(picture.data(), error)) return false;
    }
    return writer.finish(error);
}

} // namespace content
