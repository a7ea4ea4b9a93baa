#include "tools/content_build/movie_writer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace content {
namespace {

struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    std::int64_t next = 0; // in the codec's time base
    ~Encoder() { avcodec_free_context(&codec); }
};

struct Output {
    AVFormatContext* format = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    ~Output() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

bool fail(std::string* error, const std::string& what, int code = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code < 0) av_strerror(code, text, sizeof text);
    if (error) *error = what + (code < 0 ? std::string(": ") + text : std::string());
    return false;
}

// Sends one frame (null: the end) and writes what comes out.
bool encode(Output& o, Encoder& e, const AVFrame* frame, std::string* error) {
    int result = avcodec_send_frame(e.codec, frame);
    if (result < 0) return fail(error, "the encoder refuses a frame", result);
    while ((result = avcodec_receive_packet(e.codec, o.packet)) >= 0) {
        av_packet_rescale_ts(o.packet, e.codec->time_base, e.stream->time_base);
        o.packet->stream_index = e.stream->index;
        if ((result = av_interleaved_write_frame(o.format, o.packet)) < 0)
            return fail(error, "the movie cannot be written", result);
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF || fail(error, "the encoder fails", result);
}

bool openStream(Output& o, Encoder& e, AVCodecID id, const std::function<void(AVCodecContext*)>& setUp,
                std::string* error) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return fail(error, std::string("no encoder for ") + avcodec_get_name(id));
    e.codec = avcodec_alloc_context3(codec);
    e.stream = avformat_new_stream(o.format, nullptr);
    if (!e.codec || !e.stream) return fail(error, "out of memory");
    setUp(e.codec);
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(e.codec, nullptr, nullptr);
    if (result < 0)
        return fail(error, std::string("the ") + avcodec_get_name(id) + " encoder does not open", result);
    e.stream->time_base = e.codec->time_base;
    result = avcodec_parameters_from_context(e.stream->codecpar, e.codec);
    return result >= 0 || fail(error, "stream parameters", result);
}

bool writeSound(Output& o, Encoder& e, const MovieSpec& spec, std::int64_t total, std::string* error) {
    const int size = e.codec->frame_size > 0 ? e.codec->frame_size : 1152;
    av_frame_unref(o.frame);
    o.frame->format = e.codec->sample_fmt;
    o.frame->sample_rate = e.codec->sample_rate;
    o.frame->nb_samples = size;
    if (av_channel_layout_copy(&o.frame->ch_layout, &e.codec->ch_layout) < 0 ||
        av_frame_get_buffer(o.frame, 0) < 0)
        return fail(error, "out of memory");
    auto* pcm = reinterpret_cast<std::int16_t*>(o.frame->data[0]);
    const std::size_t values = static_cast<std::size_t>(size) * spec.channels;
    std::memset(pcm, 0, values * 2);
    const std::size_t first = static_cast<std::size_t>(e.next) * spec.channels;
    if (first < spec.sound.size()) {
        const std::size_t take = std::min(values, spec.sound.size() - first);
        std::memcpy(pcm, spec.sound.data() + first, take * 2);
    }
    o.frame->pts = e.next;
    e.next += std::min<std::int64_t>(size, total - e.next);
    return encode(o, e, o.frame, error);
}

bool checkSpec(const MovieSpec& spec, std::string* error) {
    if (spec.width < 2 || spec.height < 2 || spec.width > 4096 || spec.height > 4096 || spec.width % 2 ||
        spec.height % 2)
        return fail(error, "the picture must be 2 to 4096 pixels a side, even");
    if (spec.frameRate < 1 || spec.frameRate > 120) return fail(error, "the frame rate must be 1 to 120");
    if (spec.frames < 1) return fail(error, "a movie needs a frame");
    if (!spec.sound.empty()) {
        static constexpr int Rates[] = {16000, 22050, 24000, 32000, 44100, 48000};
        if (std::find(std::begin(Rates), std::end(Rates), spec.sampleRate) == std::end(Rates))
            return fail(error,
                        "the sound's rate " + std::to_string(spec.sampleRate) + " is not one MP2 keeps");
        if (spec.channels != 1 && spec.channels != 2) return fail(error, "the sound must be mono or stereo");
    }
    return true;
}

} // namespace

struct MovieWriter::State {
    std::string path, part;
    MovieSpec spec;
    Output o;
    Encoder video, sound;
    std::int64_t samples = 0; // of the whole movie
    std::vector<std::uint8_t> padded;
    int stride = 0;
    bool failed = false;

    // The sound up to the picture's time `frames`.
    bool soundUpTo(std::int64_t frames, std::string* error) {
        while (sound.codec && sound.next < samples &&
               av_compare_ts(sound.next, sound.codec->time_base, frames, video.codec->time_base) < 0)
            if (!writeSound(o, sound, spec, samples, error)) return false;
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

bool MovieWriter::open(const std::string& path, const MovieSpec& spec, std::string* error) {
    if (state_) return fail(error, "the movie is already open");
    if (!checkSpec(spec, error)) return false;
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.path = path;
    s.part = path + ".part";
    s.spec = spec;
    Output& o = s.o;
    int result = avformat_alloc_output_context2(&o.format, nullptr, "matroska", s.part.c_str());
    if (result < 0) return fail(error, "no Matroska writer", result);
    const bool ok = openStream(
        o, s.video, AV_CODEC_ID_MPEG4,
        [&](AVCodecContext* c) {
            c->width = spec.width;
            c->height = spec.height;
            c->time_base = {1, spec.frameRate};
            c->framerate = {spec.frameRate, 1};
            c->gop_size = spec.frameRate;
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            // A fixed quantiser: the same pictures give the same bytes, and a still shot stays sharp.
            c->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
            c->global_quality = FF_QP2LAMBDA * 5;
            c->thread_count = 1;
        },
        error);
    if (!ok) return false;
    s.video.stream->avg_frame_rate = s.video.codec->framerate;
    o.scaler =
        sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGR0, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!o.scaler) return fail(error, "no picture converter");
    if (!spec.sound.empty() && !openStream(
                                   o, s.sound, AV_CODEC_ID_MP2,
                                   [&](AVCodecContext* c) {
                                       c->sample_fmt = AV_SAMPLE_FMT_S16;
                                       c->sample_rate = spec.sampleRate;
                                       av_channel_layout_default(&c->ch_layout, spec.channels);
                                       c->bit_rate = spec.channels * 96000;
                                       c->time_base = {1, spec.sampleRate};
                                       c->flags |= AV_CODEC_FLAG_BITEXACT;
                                   },
                                   error))
        return false;
    o.format->flags |= AVFMT_FLAG_BITEXACT;
    if ((result = avio_open(&o.format->pb, s.part.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(error, "cannot write " + path, result);
    if ((result = avformat_write_header(o.format, nullptr)) < 0)
        return fail(error, "the movie's header cannot be written", result);
    s.samples = s.sound.codec ? static_cast<std::int64_t>(spec.frames) * spec.sampleRate / spec.frameRate : 0;
    // The scaler's vector code reads whole blocks past a row: a padded copy.
    constexpr int Padding = 64;
    s.stride = (spec.width * 4 + Padding - 1) / Padding * Padding;
    s.padded.assign(static_cast<std::size_t>(s.stride) * spec.height + Padding, 0);
    return true;
}

bool MovieWriter::addFrame(const std::uint8_t* bgrx, std::string* error) {
    if (!state_ || state_->failed) return fail(error, "the movie is not open");
    State& s = *state_;
    if (s.video.next >= s.spec.frames)
        return fail(error, "the movie has its " + std::to_string(s.spec.frames) + " frames");
    s.failed = true; // until the frame is written whole
    if (!s.soundUpTo(s.video.next, error)) return false;
    for (int y = 0; y < s.spec.height; ++y)
        std::memcpy(s.padded.data() + static_cast<std::size_t>(y) * s.stride,
                    bgrx + static_cast<std::size_t>(y) * s.spec.width * 4,
                    static_cast<std::size_t>(s.spec.width) * 4);
    Output& o = s.o;
    av_frame_unref(o.frame);
    o.frame->format = s.video.codec->pix_fmt;
    o.frame->width = s.spec.width;
    o.frame->height = s.spec.height;
    if (av_frame_get_buffer(o.frame, 0) < 0) return fail(error, "out of memory");
    const std::uint8_t* planes[1] = {s.padded.data()};
    const int strides[1] = {s.stride};
    sws_scale(o.scaler, planes, strides, 0, s.spec.height, o.frame->data, o.frame->linesize);
    o.frame->pts = s.video.next++;
    if (!encode(o, s.video, o.frame, error)) return false;
    s.failed = false;
    return true;
}

bool MovieWriter::finish(std::string* error) {
    if (!state_ || state_->failed) return fail(error, "the movie is not open");
    State& s = *state_;
    if (s.video.next < s.spec.frames)
        return fail(error, "the movie has " + std::to_string(s.video.next) + " frames of " +
                               std::to_string(s.spec.frames));
    s.failed = true;
    if (!s.soundUpTo(s.spec.frames, error) || !encode(s.o, s.video, nullptr, error) ||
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

bool writeMovie(const std::string& path, const MovieSpec& spec, const MovieFrameSource& frame,
                std::string* error) {
    MovieWriter writer;
    if (!writer.open(path, spec, error)) return false;
    const std::size_t size = static_cast<std::size_t>(spec.width) * spec.height * 4;
    std::vector<std::uint8_t> picture;
    for (int n = 0; n < spec.frames; ++n) {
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
