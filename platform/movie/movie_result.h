// What the movie layer's operations report: success, or why a movie cannot be opened,
// decoded or copied.
#pragma once

#include <cstdint>

namespace platform {

enum class MovieResult : std::int32_t {
    Ok = 0,
    NotFound,     // nothing at the path
    NotAMovie,    // no container the layer reads, or one too damaged to read its header
    NoPicture,    // no video stream, no decoder for it, or not one frame decodes
    Unsupported,  // picture size or frame rate out of range, or a surface type not written
    InvalidParam, // no destination, or a pitch that cannot hold a pixel
    NoTrack,      // the movie has no such sound track
};

const char* movieResultText(MovieResult result);

inline bool succeeded(MovieResult result) {
    return result == MovieResult::Ok;
}

} // namespace platform
