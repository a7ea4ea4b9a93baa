#include "platform/movie/movie_stream.h"

#include "platform/movie/movie_library.h"
#include "platform/os/trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// The libraries' own messages about damaged input go to the trace sink, not to the terminal.
void libraryLog(void* context, int level, const char* format, va_list args) {
    if (level > av().av_log_get_level()) return;
    thread_local int printPrefix = 1;
    char line[1024];
    va_list copy;
    va_copy(copy, args);
    av().av_log_format_line2(context, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    std::size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    if (length > 0) trace(TraceLevel::Debug, "Movie", "%s", line);
}

void routeLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av().av_log_set_callback(libraryLog); });
}

MovieResult missingStream(AVMediaType type) {
    return type == AVMEDIA_TYPE_VIDEO ? MovieResult::NoPicture : MovieResult::NoTrack;
}

} // namespace

std::string movieErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(error, text, sizeof text);
    return text;
}

std::unique_ptr<MovieStream> MovieStream::open(const std::string& path, AVMediaType type,
                                               MovieResult* result) {
    // Without the libraries no stream decodes, as without its decoder.
    if (!movieLibrary()) {
        *result = missingStream(type);
        return nullptr;
    }
    routeLibraryLog();
    std::unique_ptr<MovieStream> s(new MovieStream());
    // Only the local file itself: a name never selects a network protocol or another file.
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    int error = av().avformat_open_input(&s->format_, url.c_str(), nullptr, &options);
    av().av_dict_free(&options);
    if (error >= 0) error = av().avformat_find_stream_info(s->format_, nullptr);
    if (error < 0) {
        trace(TraceLevel::Debug, "Movie", "\"%s\": %s", path.c_str(), movieErrorText(error).c_str());
        *result = error == AVERROR(ENOENT) || error == AVERROR(ENOTDIR) ? MovieResult::NotFound
                                                                        : MovieResult::NotAMovie;
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    s->index_ = av().av_find_best_stream(s->format_, type, -1, -1, &decoder, 0);
    if (s->index_ < 0 || !decoder) {
        *result = missingStream(type);
        return nullptr;
    }
    AVStream* stream = s->format_->streams[s->index_];
    s->codec_ = av().avcodec_alloc_context3(decoder);
    s->packet_ = av().av_packet_alloc();
    if (!s->codec_ || !s->packet_ || av().avcodec_parameters_to_context(s->codec_, stream->codecpar) < 0 ||
        av().avcodec_open2(s->codec_, decoder, nullptr) < 0) {
        trace(TraceLevel::Debug, "Movie", "\"%s\": no %s decoder opens", path.c_str(), decoder->name);
        *result = missingStream(type);
        return nullptr;
    }
    s->codec_->pkt_timebase = stream->time_base;
    for (unsigned i = 0; i < s->format_->nb_streams; ++i)
        if (static_cast<int>(i) != s->index_) s->format_->streams[i]->discard = AVDISCARD_ALL;
    *result = MovieResult::Ok;
    return s;
}

MovieStream::~MovieStream() {
    // Made only once the libraries are loaded.
    av().av_packet_free(&packet_);
    av().avcodec_free_context(&codec_);
    av().avformat_close_input(&format_);
}

bool MovieStream::readFrame(AVFrame* frame) {
    for (;;) {
        const int received = av().avcodec_receive_frame(codec_, frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF || draining_) return false;
        // Wanting input, or a frame it could not decode: either way the next packet follows.
        if (av().av_read_frame(format_, packet_) < 0) {
            draining_ = true;
            av().avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == index_) av().avcodec_send_packet(codec_, packet_);
        av().av_packet_unref(packet_);
    }
}

} // namespace platform
