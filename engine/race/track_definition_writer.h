// The track definition file (".tdf") from a description of a track's path, record by
// record in the order the track editor writes them: for the tests, the content build and
// the track tool.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct TrackDefinitionNode {
    Vec3 centre{0, 0, 0, 1};
    Vec3 edgeA{0, 0, 0, 1};
    Vec3 edgeB{0, 0, 0, 1};
    std::uint32_t flags = 0;
    float speed = -1.0f;
    std::uint32_t valueE = 0;
    std::uint32_t valueF = 0;
    std::uint32_t valueG = 0;
};

struct TrackDefinitionSegment {
    std::uint32_t index = 0;
    std::uint32_t flags = 0; // the reader adds 0xC1
    std::uint32_t vehicleMask = 0xFFFFFFFFu;
    float branchSpeed = 0.0f;
    std::vector<TrackDefinitionNode> nodes;
    // The segments that follow, by index, in order.
    std::vector<std::uint32_t> connections;
};

// The crossing direction faces the racers as they arrive: they pass moving against it.
struct TrackDefinitionGate {
    Vec3 centre{0, 0, 0, 1};
    Vec3 direction{0, 0, -1, 0};
    Vec3 axis{1, 0, 0, 0};
    float width = 0.0f;
};

struct TrackDefinitionSource {
    // 0: one more than the highest segment index.
    std::uint32_t segmentCount = 0;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float scale = 1.0f;
    std::uint32_t flags = 0;
    float aiValueA = 100.0f;
    float aiValueB = 0.9f;
    float aiValueC = 1.5f;
    float aiValueD = 0.5f;
    float aiLateralDriftLimit = 4.0f;
    float aiFunnelConvergenceSpeed = 3.0f;
    std::vector<TrackDefinitionSegment> segments;
    std::optional<TrackDefinitionGate> startGate;
    std::optional<TrackDefinitionGate> finishGate;
    std::optional<TrackDefinitionGate> thirdGate;
};

// Record tags of the file.
namespace track_definition_tag {
inline constexpr std::uint8_t SegmentCount = 1, OffsetX = 2, OffsetZ = 3, Scale = 4, Segment = 5,
                              SegmentFlags = 6, SegmentLength = 7, Node = 8, NodeCentre = 9, NodeEdgeA = 10,
                              NodeEdgeB = 11, NodeUnused = 12, ConnectionCount = 13, Connection = 14,
                              StartGate = 15, FinishGate = 16, NodeSpeed = 18, AiValueA = 19, AiValueB = 20,
                              AiValueC = 21, AiValueD = 22, NodeFlags = 23, BranchSpeed = 24, ThirdGate = 25,
                              NodeValueE = 26, NodeValueF = 27, AiLateralDriftLimit = 40, TrackFlags = 41,
                              NodeValueG = 42, VehicleMask = 43, AiFunnelConvergenceSpeed = 44;
} // namespace track_definition_tag

std::vector<std::uint8_t> writeTrackDefinition(const TrackDefinitionSource& source);

} // namespace engine
