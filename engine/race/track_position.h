// A place on a track path: a segment, one of its nodes and how far (0..1) along the span
// from that node to the next one. Race timing, racer placement and the computer drivers
// all speak in these.
#pragma once

namespace engine {

struct TrackSegment;
struct TrackNode;

struct TrackPosition {
    TrackSegment* segment = nullptr;
    TrackNode* node = nullptr;
    float fraction = 0.0f;

    void clear() { *this = TrackPosition{}; }
    bool isSet() const { return segment != nullptr && node != nullptr; }
    bool operator==(const TrackPosition&) const = default;
};

} // namespace engine
