#include "engine/race/track_definition_writer.h"

#include "engine/core/data/byte_writer.h"

#include <cmath>

namespace engine {

namespace {

namespace tag = track_definition_tag;

void gate(ByteWriter& w, std::uint8_t t, const std::optional<TrackDefinitionGate>& g) {
    if (!g) return;
    w.u8(t);
    w.vec3(g->centre);
    w.vec3(g->direction);
    w.vec3(g->axis);
    w.f32(g->width);
}

// What the editor writes as a segment's length: its horizontal length in whole feet.
std::uint32_t segmentLength(const TrackDefinitionSegment& s, float scale) {
    double sum = 0.0;
    for (std::size_t i = 1; i < s.nodes.size(); ++i) {
        const double dx = s.nodes[i].centre.x - s.nodes[i - 1].centre.x;
        const double dz = s.nodes[i].centre.z - s.nodes[i - 1].centre.z;
        sum += std::sqrt(dx * dx + dz * dz);
    }
    sum *= std::fabs(scale);
    return sum < 4294967295.0 ? static_cast<std::uint32_t>(sum) : 0xFFFFFFFFu;
}

} // namespace

std::vector<std::uint8_t> writeTrackDefinition(const TrackDefinitionSource& source) {
    ByteWriter w;
    std::uint32_t count = source.segmentCount;
    if (count == 0) {
        for (const TrackDefinitionSegment& s : source.segments)
            count = s.index + 1 > count ? s.index + 1 : count;
    }
    const auto u32 = [&w](std::uint8_t t, std::uint32_t v) {
        w.u8(t);
        w.u32(v);
    };
    const auto f32 = [&w](std::uint8_t t, float v) {
        w.u8(t);
        w.f32(v);
    };
    const auto point = [&w](std::uint8_t t, const Vec3& v) {
        w.u8(t);
        w.vec3(v);
    };
    u32(tag::SegmentCount, count);
    f32(tag::OffsetX, source.offsetX);
    f32(tag::OffsetZ, source.offsetZ);
    f32(tag::Scale, source.scale);
    u32(tag::TrackFlags, source.flags);
    f32(tag::AiValueA, source.aiValueA);
    f32(tag::AiValueB, source.aiValueB);
    f32(tag::AiValueC, source.aiValueC);
    f32(tag::AiValueD, source.aiValueD);
    f32(tag::AiLateralDriftLimit, source.aiLateralDriftLimit);
    f32(tag::AiFunnelConvergenceSpeed, source.aiFunnelConvergenceSpeed);
    for (const TrackDefinitionSegment& s : source.segments) {
        u32(tag::Segment, s.index);
        u32(tag::SegmentFlags, s.flags);
        u32(tag::VehicleMask, s.vehicleMask);
        f32(tag::BranchSpeed, s.branchSpeed);
        u32(tag::SegmentLength, segmentLength(s, source.scale));
        for (const TrackDefinitionNode& n : s.nodes) {
            w.u8(tag::Node);
            point(tag::NodeCentre, n.centre);
            point(tag::NodeEdgeA, n.edgeA);
            point(tag::NodeEdgeB, n.edgeB);
            u32(tag::NodeFlags, n.flags);
            f32(tag::NodeSpeed, n.speed);
            u32(tag::NodeValueE, n.valueE);
            u32(tag::NodeValueF, n.valueF);
            u32(tag::NodeUnused, 0);
            u32(tag::NodeValueG, n.valueG);
        }
        u32(tag::ConnectionCount, static_cast<std::uint32_t>(s.connections.size()));
        for (std::size_t i = 0; i < s.connections.size(); ++i) {
            w.u8(tag::Connection);
            w.u32(static_cast<std::uint32_t>(i));
            w.u32(s.connections[i]);
        }
    }
    gate(w, tag::StartGate, source.startGate);
    gate(w, tag::FinishGate, source.finishGate);
    gate(w, tag::ThirdGate, source.thirdGate);
    return std::move(w.bytes);
}

} // namespace engine
