// Inside the movie layer: the FFmpeg functions it calls, found in the libraries loaded the
// first time a movie opens. A process that plays no movie never maps them: with what they
// load in turn they are some eighty libraries and over ten megabytes of every process.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

// Every function the layer calls, with the library it comes from.
#define KESTRUN_MOVIE_FUNCTIONS(X)                                                                           \
    X(avutil, av_channel_layout_check)                                                                       \
    X(avutil, av_channel_layout_compare)                                                                     \
    X(avutil, av_channel_layout_copy)                                                                        \
    X(avutil, av_channel_layout_default)                                                                     \
    X(avutil, av_channel_layout_uninit)                                                                      \
    X(avutil, av_dict_free)                                                                                  \
    X(avutil, av_dict_set)                                                                                   \
    X(avutil, av_frame_alloc)                                                                                \
    X(avutil, av_frame_free)                                                                                 \
    X(avutil, av_log_format_line2)                                                                           \
    X(avutil, av_log_get_level)                                                                              \
    X(avutil, av_log_set_callback)                                                                           \
    X(avutil, av_pix_fmt_desc_get)                                                                           \
    X(avutil, av_strerror)                                                                                   \
    X(avcodec, av_packet_alloc)                                                                              \
    X(avcodec, av_packet_free)                                                                               \
    X(avcodec, av_packet_unref)                                                                              \
    X(avcodec, avcodec_alloc_context3)                                                                       \
    X(avcodec, avcodec_free_context)                                                                         \
    X(avcodec, avcodec_open2)                                                                                \
    X(avcodec, avcodec_parameters_to_context)                                                                \
    X(avcodec, avcodec_receive_frame)                                                                        \
    X(avcodec, avcodec_send_packet)                                                                          \
    X(avformat, av_find_best_stream)                                                                         \
    X(avformat, av_read_frame)                                                                               \
    X(avformat, avformat_close_input)                                                                        \
    X(avformat, avformat_find_stream_info)                                                                   \
    X(avformat, avformat_open_input)                                                                         \
    X(swscale, sws_freeContext)                                                                              \
    X(swscale, sws_getCachedContext)                                                                         \
    X(swscale, sws_getCoefficients)                                                                          \
    X(swscale, sws_getColorspaceDetails)                                                                     \
    X(swscale, sws_scale)                                                                                    \
    X(swscale, sws_setColorspaceDetails)                                                                     \
    X(swresample, swr_alloc_set_opts2)                                                                       \
    X(swresample, swr_convert)                                                                               \
    X(swresample, swr_free)                                                                                  \
    X(swresample, swr_get_out_samples)                                                                       \
    X(swresample, swr_init)

struct MovieLibrary {
#define KESTRUN_MOVIE_FUNCTION(library, name) decltype(&::name) name = nullptr;
    KESTRUN_MOVIE_FUNCTIONS(KESTRUN_MOVIE_FUNCTION)
#undef KESTRUN_MOVIE_FUNCTION
};

// Loads the libraries on the first call (from any thread) and keeps them; null when one of
// them or one of its functions is missing, which is traced once.
const MovieLibrary* movieLibrary();

// The functions, once movieLibrary() found them: every object of the layer that calls them
// is made after a stream opened.
const MovieLibrary& av();

} // namespace platform
