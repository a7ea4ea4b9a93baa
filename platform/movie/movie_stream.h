// Inside the movie layer: one stream of a movie file (its picture or its sound) with its
// container reader and its decoder, delivering decoded frames in order. The picture and
// the sound each read the file through a stream of their own, so the sound can be fed on
// its own thread.
#pragma once

#include "platform/movie/movie_result.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {

class MovieStream {
public:
    // Probes the file's contents (its name's extension is no more than a hint) and opens
    // the decoder of its main stream of `type`. On failure returns null with the reason.
    static std::unique_ptr<MovieStream> open(const std::string& path, AVMediaType type, MovieResult* result);
    ~MovieStream();
    MovieStream(const MovieStream&) = delete;
    MovieStream& operator=(const MovieStream&) = delete;

    const AVStream& stream() const { return *format_->streams[index_]; }
    const AVFormatContext& container() const { return *format_; }
    const AVCodecContext& codec() const { return *codec_; }

    // The next decoded frame into `frame`; false once the stream has no more. Packets the
    // decoder refuses are skipped; a read error ends the stream like its end does.
    bool readFrame(AVFrame* frame);

private:
    MovieStream() = default;

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    int index_ = -1;
    bool draining_ = false;
};

// An FFmpeg error code as text.
std::string movieErrorText(int error);

} // namespace platform
