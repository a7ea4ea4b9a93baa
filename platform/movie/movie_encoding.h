// What the programs that make movies share of the libraries' encoders: a stream's encoder, the
// output it writes to, and the errors they give. The game's movie layer loads the libraries at
// run time and uses none of this: a program that includes it links them itself.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <cstdint>
#include <functional>
#include <string>

namespace platform::movie_encoding {

struct Encoder {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    std::int64_t next = 0; // in the codec's time base
    Encoder() = default;
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() { avcodec_free_context(&codec); }
};

struct Output {
    AVFormatContext* format = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// False, with what failed and the library's word for `code` (when below 0).
inline bool fail(std::string* error, const std::string& what, int code = 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (code < 0) av_strerror(code, text, sizeof text);
    if (error) *error = what + (code < 0 ? std::string(": ") + text : std::string());
    return false;
}

// Sends one frame (null: the end) and writes what comes out.
inline bool encode(Output& o, Encoder& e, const AVFrame* frame, std::string* error) {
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

// A stream of the output with its encoder for `id`, set up by `setUp` before it opens.
inline bool openStream(Output& o, Encoder& e, AVCodecID id, const std::function<void(AVCodecContext*)>& setUp,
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

} // namespace platform::movie_encoding
