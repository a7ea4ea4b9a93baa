// Feeds arbitrary bytes to the track definition reader, then asks a loaded track the
// questions a race asks every step, from places on and off its path.
#include "fuzz/fuzz_quiet.h"

#include "engine/race/track_definition_text.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::TrackType track;
    if (!track.loadFromMemory(std::span<const std::uint8_t>(data, size),
                              engine::TrackType::RouteModeShortest))
        return 0;
    const engine::TrackPosition first{track.firstSegment, track.firstSegment->firstNode, 0.25f};
    engine::TrackPosition line = first;
    if (track.finishGate) line = track.finishGate->trackPosition;
    for (std::int32_t i = 0; i < track.segmentCount && i < 8; ++i) {
        engine::TrackSegment* s = track.segment(i);
        if (!s) continue;
        engine::TrackPosition p{s, s->firstNode, 0.5f};
        engine::Vec3 point = s->firstNode->centre;
        engine::trackPositionToPoint(&p, &point);
        engine::TrackPosition out;
        float offset = 0.0f;
        track.locate(point, first, 125.0f, 75.0f, &out, &offset);
        track.locate(point, line, -1.0f, -1.0f, nullptr, nullptr);
        track.pathDistance(p, line, 1);
        track.pathDistance(line, p, 0);
        engine::TrackPosition nearest;
        track.findAhead(p, &out, &point, &nearest, 45.0f, 30.0f, nullptr, 0, 0, -1.0f, 0xFFFFFFFFu);
        track.findNearest(point, &out, &offset, 1, 0xFFFFFFFFu);
    }
    engine::printTrackDefinitionText(engine::trackDefinitionOf(track));
    return 0;
}
