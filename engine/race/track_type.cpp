#include "engine/race/track_type.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_span.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace engine {

using track_span::horizontalDistanceSquared;
using track_span::pointAt;

int trackPositionToPoint(TrackPosition* position, Vec3* out) {
    if (!position || !position->node || !out) return 0;
    const TrackNode& node = *position->node;
    if (!node.next) {
        if (position->fraction == 0.0f) *out = node.centre;
        return 0;
    }
    position->fraction = clampFloat(position->fraction, 0.0f, 1.0f);
    *out = pointAt(node, position->fraction);
    return 1;
}

int trackNodeDirection(const TrackNode* node, Vec3* out) {
    if (!node || !node->next || !(node->length > 0.0f) || !out) return 0;
    Vec3 d{node->next->centre.x - node->centre.x, node->next->centre.y - node->centre.y,
           node->next->centre.z - node->centre.z, 0.0f};
    const float length = std::sqrt(dot3(d, d));
    if (!(length > 0.0f)) return 0;
    *out = Vec3{d.x / length, d.y / length, d.z / length, 0.0f};
    return 1;
}

// ---------------------------------------------------------------------------------------
// Pools

void TrackType::EntryPool::create(std::size_t count) {
    block_.assign(count, TrackListEntry{});
    free_ = nullptr;
    for (std::size_t i = count; i-- > 0;) {
        block_[i].next = free_;
        free_ = &block_[i];
    }
    freeCount_ = static_cast<int>(count);
}

void TrackType::EntryPool::destroy() {
    block_.clear();
    block_.shrink_to_fit();
    free_ = nullptr;
    freeCount_ = 0;
}

TrackListEntry* TrackType::EntryPool::take() {
    TrackListEntry* e = free_;
    if (!e) return nullptr;
    free_ = e->next;
    --freeCount_;
    *e = TrackListEntry{};
    return e;
}

void TrackType::EntryPool::give(TrackListEntry* entry) {
    if (!entry) return;
    entry->next = free_;
    free_ = entry;
    ++freeCount_;
}

void TrackType::EntryPool::giveList(TrackListEntry* list) {
    while (list) {
        TrackListEntry* next = list->next;
        give(list);
        list = next;
    }
}

// ---------------------------------------------------------------------------------------
// Life

TrackType::TrackType() : GameObject(true) {}

TrackType::~TrackType() {
    clear();
}

void TrackType::clear() {
    while (GameObject* child = firstChild()) {
        child->detach();
        child->release();
    }
    startGate = finishGate = thirdGate = nullptr;
    segments_.clear();
    segmentStore_.clear();
    nodeStore_.clear();
    toEnd_ = fromStart_ = {};
    walkLengths_.clear();
    lengthsBefore_.clear();
    lengthsAfter_.clear();
    nodeBlocks_.clear();
    lengthsNonNegative_ = false;
    searchPool_.destroy();
    branchPool_.destroy();
    candidatePool_.destroy();
    for (std::vector<float>& known : remembered_)
        std::vector<float>().swap(known);
    firstSegment = nullptr;
    segmentCount = 0;
    nodeCount = 0;
    length = 0.0f;
    flags = 0;
    aiValueA = 100.0f;
    aiValueB = 0.9f;
    aiValueC = 1.5f;
    aiValueD = 0.5f;
    aiLateralDriftLimit = 4.0f;
    aiFunnelConvergenceSpeed = 3.0f;
    offsetX = offsetZ = 0.0f;
    scale = 1.0f;
}

std::uint32_t TrackType::nextStamp() {
    if (++stamp_ == 0) {
        for (TrackSegment& s : segmentStore_)
            s.visitStamp_ = s.distanceStamp_ = 0;
        stamp_ = 1;
    }
    return stamp_;
}

// ---------------------------------------------------------------------------------------
// Reading

struct TrackType::Reader {
    Reader(TrackType& t, std::span<const std::uint8_t> bytes, std::string* e)
        : track(t), in(bytes), error(e) {}

    TrackType& track;
    ByteReader in;
    std::string* error;
    TrackSegment* segment = nullptr;
    TrackNode* node = nullptr;
    bool haveCount = false;
    // Per segment: whether its connection table was given, and which slots were.
    std::vector<std::uint8_t> tableGiven;
    std::vector<std::vector<std::int64_t>> connectionIndex;

    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (error) {
            char text[256];
            va_list args;
            va_start(args, format);
            std::vsnprintf(text, sizeof text, format, args);
            va_end(args);
            *error = text;
        }
        return false;
    }

    Vec3 point(const float v[3]) const {
        return Vec3{v[0] * track.scale + track.offsetX, v[1] * track.scale,
                    v[2] * track.scale + track.offsetZ, 1.0f};
    }

    bool readU32(std::uint8_t tag, std::uint32_t& v) {
        return in.readU32(v) || fail("record %u at byte %zu is cut short", tag, in.position());
    }
    // Every number of the file is finite and within the range of what it is: a damaged
    // number would otherwise make a track that no race can follow.
    bool inRange(std::uint8_t tag, std::size_t at, const char* what, float v, float lo, float hi) {
        if (!std::isfinite(v))
            return fail("record %u at byte %zu: the %s is not a finite number", tag, at, what);
        if (v < lo || v > hi)
            return fail("record %u at byte %zu: the %s %g is outside %g to %g", tag, at, what, double(v),
                        double(lo), double(hi));
        return true;
    }
    bool readF32(std::uint8_t tag, float& v, const char* what, float lo, float hi) {
        const std::size_t at = in.position();
        float read = 0.0f;
        if (!in.readF32(read)) return fail("record %u at byte %zu is cut short", tag, in.position());
        if (!inRange(tag, at, what, read, lo, hi)) return false;
        v = read;
        return true;
    }
    bool readF32s(std::uint8_t tag, float* v, int n, const char* what) {
        const std::size_t at = in.position();
        if (!in.readF32s(v, n)) return fail("record %u at byte %zu is cut short", tag, in.position());
        for (int i = 0; i < n; ++i)
            if (!inRange(tag, at + 4 * static_cast<std::size_t>(i), what, v[i], -TrackType::MaxCoordinate,
                         TrackType::MaxCoordinate))
                return false;
        return true;
    }
    // Three numbers that become a point: where the scale and offsets put it lies within the
    // world's reach.
    bool readPoint(std::uint8_t tag, float v[3], const char* what, Vec3& out) {
        const std::size_t at = in.position();
        if (!readF32s(tag, v, 3, what)) return false;
        out = point(v);
        const float placed[3] = {out.x, out.y, out.z};
        for (std::size_t i = 0; i < 3; ++i)
            if (!inRange(tag, at + 4 * i, what, placed[i], -TrackType::MaxCoordinate,
                         TrackType::MaxCoordinate))
                return false;
        return true;
    }
    bool needSegment(std::uint8_t tag) {
        return segment || fail("record %u at byte %zu comes before any segment", tag, in.position() - 1);
    }
    bool needNode(std::uint8_t tag) {
        return node ||
               fail("record %u at byte %zu comes before any node of its segment", tag, in.position() - 1);
    }

    bool segmentCountRecord() {
        std::uint32_t count = 0;
        if (!readU32(1, count)) return false;
        if (haveCount) return fail("the segment count is given twice");
        const auto signedCount = static_cast<std::int32_t>(count);
        if (signedCount <= 0) return fail("the segment count %d is not above 0", signedCount);
        // Every segment takes at least its five-byte segment record.
        if (count > TrackType::MaxSegments || count > in.remaining() / 5)
            return fail("the segment count %u is more than the file can hold", count);
        haveCount = true;
        track.segmentCount = signedCount;
        track.segments_.assign(count, nullptr);
        tableGiven.assign(count, 0);
        connectionIndex.assign(count, {});
        return true;
    }

    bool beginSegment() {
        std::uint32_t index = 0;
        if (!readU32(5, index)) return false;
        if (!haveCount || index >= static_cast<std::uint32_t>(track.segmentCount))
            return fail("segment index %u is outside the segment table", index);
        if (track.segments_[index]) return fail("segment %u is given twice", index);
        TrackSegment& s = track.segmentStore_.emplace_back();
        s.index = static_cast<std::int32_t>(index);
        s.flags = TrackSegment::FlagsOnRead;
        track.segments_[index] = &s;
        segment = &s;
        node = nullptr;
        return true;
    }

    bool beginNode() {
        if (!needSegment(8)) return false;
        if (track.nodeCount >= TrackType::MaxNodes) return fail("more than %d nodes", TrackType::MaxNodes);
        TrackNode& n = track.nodeStore_.emplace_back();
        n.id = track.nodeCount++;
        n.prev = segment->lastNode;
        if (segment->lastNode) {
            segment->lastNode->next = &n;
        } else {
            segment->firstNode = &n;
        }
        segment->lastNode = &n;
        node = &n;
        return true;
    }

    bool nodeCentre() {
        float v[3];
        Vec3 centre;
        if (!readPoint(9, v, "node centre", centre) || !needNode(9)) return false;
        node->centre = centre;
        if (node->prev)
            node->prev->length = std::sqrt(horizontalDistanceSquared(node->prev->centre, node->centre));
        return true;
    }

    bool connectionTable() {
        std::uint32_t count = 0;
        if (!readU32(13, count) || !needSegment(13)) return false;
        const auto index = static_cast<std::size_t>(segment->index);
        if (tableGiven[index]) return fail("segment %d has two connection tables", segment->index);
        if (static_cast<std::int32_t>(count) < 0)
            return fail("segment %d: negative connection count", segment->index);
        // Each connection takes its nine-byte record.
        if (count > in.remaining() / 9)
            return fail("segment %d: %u connections are more than the file can hold", segment->index, count);
        tableGiven[index] = 1;
        connectionIndex[index].assign(count, -1);
        segment->connectionCount = static_cast<std::int32_t>(count);
        return true;
    }

    bool connection() {
        std::uint32_t slot = 0, target = 0;
        if (!readU32(14, slot) || !readU32(14, target) || !needSegment(14)) return false;
        const auto index = static_cast<std::size_t>(segment->index);
        if (!tableGiven[index])
            return fail("segment %d: a connection without a connection table", segment->index);
        if (slot >= connectionIndex[index].size())
            return fail("segment %d: connection slot %u is outside its table", segment->index, slot);
        if (target >= static_cast<std::uint32_t>(track.segmentCount))
            return fail("segment %d: connection to segment %u outside the segment table", segment->index,
                        target);
        connectionIndex[index][slot] = target;
        return true;
    }

    bool gate(std::uint8_t tag, TrackGateClass*& slot) {
        float v[10];
        Vec3 centre;
        if (!readPoint(tag, v, "gate centre", centre) || !readF32s(tag, v + 3, 3, "gate direction") ||
            !readF32s(tag, v + 6, 3, "gate axis"))
            return false;
        const std::size_t at = in.position();
        if (!readF32s(tag, v + 9, 1, "gate width") ||
            !inRange(tag, at, "gate width", v[9] * track.scale, 0.0f, TrackType::MaxGateWidth))
            return false;
        auto* gate = new TrackGateClass(true);
        const Vec3 direction{v[3], v[4], v[5], 0.0f};
        const Vec3 axis{v[6], v[7], v[8], 0.0f};
        const float width = v[9] * track.scale;
        gate->setup(3, &centre, &direction, &axis, &width, nullptr);
        track.addChild(gate, EventKeyDown | EventRender3D);
        slot = gate;
        return true;
    }

    bool record(std::uint8_t tag) {
        std::uint32_t u = 0;
        float f = 0.0f;
        float v[3];
        switch (tag) {
        case 1:
            return segmentCountRecord();
        case 2:
            return readF32(tag, track.offsetX, "x offset", -TrackType::MaxCoordinate,
                           TrackType::MaxCoordinate);
        case 3:
            return readF32(tag, track.offsetZ, "z offset", -TrackType::MaxCoordinate,
                           TrackType::MaxCoordinate);
        case 4:
            return readF32(tag, track.scale, "scale", TrackType::MinScale, TrackType::MaxScale);
        case 41:
            return readU32(tag, track.flags);
        case 19:
            return readF32(tag, track.aiValueA, "computer-driver value", -TrackType::MaxAiValue,
                           TrackType::MaxAiValue);
        case 20:
            return readF32(tag, track.aiValueB, "computer-driver value", -TrackType::MaxAiValue,
                           TrackType::MaxAiValue);
        case 21:
            return readF32(tag, track.aiValueC, "computer-driver value", -TrackType::MaxAiValue,
                           TrackType::MaxAiValue);
        case 22:
            return readF32(tag, track.aiValueD, "computer-driver value", -TrackType::MaxAiValue,
                           TrackType::MaxAiValue);
        case 40:
            return readF32(tag, track.aiLateralDriftLimit, "computer-driver value", -TrackType::MaxAiValue,
                           TrackType::MaxAiValue);
        case 44:
            return readF32(tag, track.aiFunnelConvergenceSpeed, "computer-driver value",
                           -TrackType::MaxAiValue, TrackType::MaxAiValue);
        case 5:
            return beginSegment();
        case 6:
            if (!readU32(tag, u) || !needSegment(tag)) return false;
            segment->flags = u | TrackSegment::FlagsOnRead;
            return true;
        case 43:
            if (!readU32(tag, u) || !needSegment(tag)) return false;
            segment->vehicleMask = u;
            return true;
        case 24:
            if (!readF32(tag, f, "branch speed", -TrackType::MaxSpeed, TrackType::MaxSpeed) ||
                !needSegment(tag))
                return false;
            segment->branchSpeed = f;
            return true;
        case 7:
            return readU32(tag, u) && needSegment(tag);
        case 8:
            return beginNode();
        case 9:
            return nodeCentre();
        case 10:
        case 11: {
            Vec3 edge;
            if (!readPoint(tag, v, "node edge", edge) || !needNode(tag)) return false;
            (tag == 10 ? node->edgeA : node->edgeB) = edge;
            return true;
        }
        case 23:
            if (!readU32(tag, u) || !needNode(tag)) return false;
            node->flags = u;
            return true;
        case 18:
            if (!readF32(tag, f, "node speed", -TrackType::MaxSpeed, TrackType::MaxSpeed) || !needNode(tag))
                return false;
            node->speed = f;
            return true;
        case 26:
        case 27:
        case 42:
            if (!readU32(tag, u) || !needNode(tag)) return false;
            (tag == 26 ? node->valueE : tag == 27 ? node->valueF : node->valueG) = u;
            return true;
        case 12:
            return readU32(tag, u) && needNode(tag);
        case 13:
            return connectionTable();
        case 14:
            return connection();
        case 15:
            return gate(tag, track.startGate);
        case 16:
            return gate(tag, track.finishGate);
        case 25:
            return gate(tag, track.thirdGate);
        // Areas: read past; nothing uses them.
        case 30:
        case 31:
        case 32:
        case 33:
        case 35:
        case 37:
        case 38:
            return readU32(tag, u);
        case 36:
            return readF32s(tag, v, 3, "area point");
        default:
            return true; // 29, 34 and unknown tags have no payload
        }
    }

    bool run(std::span<const std::uint8_t> bytes) {
        if (bytes.size() > TrackType::MaxFileBytes)
            return fail("larger than %zu bytes", TrackType::MaxFileBytes);
        std::uint8_t tag = 0;
        while (in.readU8(tag)) {
            if (!record(tag)) return false;
        }
        return resolve();
    }

    bool resolve() {
        if (!haveCount || !track.segments_[0]) return fail("there is no segment 0");
        for (TrackSegment* s : track.segments_) {
            if (!s) continue;
            if (!s->firstNode) return fail("segment %d has no nodes", s->index);
            const auto& indices = connectionIndex[static_cast<std::size_t>(s->index)];
            s->connections.assign(indices.size(), nullptr);
            for (std::size_t i = 0; i < indices.size(); ++i) {
                if (indices[i] < 0) return fail("segment %d: connection slot %zu is not given", s->index, i);
                TrackSegment* target = track.segments_[static_cast<std::size_t>(indices[i])];
                if (!target)
                    return fail("segment %d: connection %zu names segment %lld, which the file does not give",
                                s->index, i, static_cast<long long>(indices[i]));
                s->connections[i] = target;
            }
            float sum = 0.0f;
            s->minX = s->maxX = s->firstNode->centre.x;
            s->minZ = s->maxZ = s->firstNode->centre.z;
            s->shortestNode = s->longestNode = s->firstNode->length;
            for (const TrackNode* n = s->firstNode; n; n = n->next) {
                sum += n->length;
                s->minX = minFloat(s->minX, n->centre.x);
                s->maxX = maxFloat(s->maxX, n->centre.x);
                s->minZ = minFloat(s->minZ, n->centre.z);
                s->maxZ = maxFloat(s->maxZ, n->centre.z);
                if (n->next) {
                    s->shortestNode = minFloat(s->shortestNode, n->length);
                    s->longestNode = maxFloat(s->longestNode, n->length);
                }
            }
            s->length = sum;
        }
        return true;
    }
};

int TrackType::load(const char* name, int mode) {
    clear();
    fileName = name ? name : "";
    routeMode = mode;
    std::string error;
    std::vector<std::uint8_t> bytes;
    DataAccess* files = DataAccess::current();
    if (!name || !files || files->exists(name) == 0) {
        error = "no such file";
    } else if (files->sizeOf(name) > MaxFileBytes) {
        error = "larger than " + std::to_string(MaxFileBytes) + " bytes";
    } else if (!readDataFile(name, bytes)) {
        error = "cannot be read";
    } else if (loadFromMemory(bytes, mode, &error)) {
        return 1;
    }
    platform::trace(platform::TraceLevel::Warning, "Race", "track %s refused: %s", fileName.c_str(),
                    error.c_str());
    return 0;
}

int TrackType::loadFromMemory(std::span<const std::uint8_t> bytes, int mode, std::string* error) {
    const std::string name = fileName;
    clear();
    fileName = name;
    routeMode = mode;
    Reader reader(*this, bytes, error);
    if (!reader.run(bytes)) {
        clear();
        return 0;
    }
    buildWalkTable();
    buildNodeBlocks();
    const auto pooled = static_cast<std::size_t>(segmentCount) * PoolEntriesPerSegment;
    searchPool_.create(pooled);
    branchPool_.create(pooled);
    candidatePool_.create(pooled);
    if (segmentCount <= MaxRememberedSegments) {
        for (std::vector<float>& known : remembered_)
            known.assign(static_cast<std::size_t>(segmentCount) * static_cast<std::size_t>(segmentCount),
                         std::numeric_limits<float>::quiet_NaN());
    }
    firstSegment = segments_[0];
    const auto refuse = [&](const char* why) {
        if (error) *error = why;
        clear();
        return 0;
    };
    if (!markReachable(firstSegment)) return refuse("too many connections for the track's search lists");
    for (TrackGateClass* gate : {startGate, finishGate, thirdGate}) {
        if (!gate) continue;
        gate->height = GateHeight;
        if (!placeGate(gate)) findNearest(gate->position, &gate->trackPosition, nullptr, 0, 0x7FFFFFFFu);
    }
    const TrackSegment* finish = finishGate ? finishGate->trackPosition.segment : firstSegment;
    if (!finish || (finish->flags & TrackSegment::FlagUnreachable))
        return refuse("the finish line lies on a segment that segment 0 does not lead to");
    if (!validate(finish, error)) {
        clear();
        return 0;
    }
    computeLength();
    return 1;
}

// Refuses a course with a loop that, once entered, never leads to the finish segment: a
// racer there could never finish, and no distance to the finish exists. Dead ends are
// allowed (a point-to-point course ends in one).
bool TrackType::validate(const TrackSegment* finish, std::string* error) {
    std::vector<std::vector<std::int32_t>> into(static_cast<std::size_t>(segmentCount));
    for (const TrackSegment* s : segments_) {
        if (!s || (s->flags & TrackSegment::FlagUnreachable)) continue;
        for (const TrackSegment* c : s->connections)
            into[static_cast<std::size_t>(c->index)].push_back(s->index);
    }
    // Which reachable segments lead to the finish segment.
    std::vector<std::uint8_t> leads(static_cast<std::size_t>(segmentCount), 0);
    std::vector<std::int32_t> work{finish->index};
    leads[static_cast<std::size_t>(finish->index)] = 1;
    while (!work.empty()) {
        const std::int32_t at = work.back();
        work.pop_back();
        for (std::int32_t from : into[static_cast<std::size_t>(at)]) {
            if (!leads[static_cast<std::size_t>(from)]) {
                leads[static_cast<std::size_t>(from)] = 1;
                work.push_back(from);
            }
        }
    }
    // Among the others, peel off dead ends; what remains lies on a loop.
    std::vector<std::int32_t> outDegree(static_cast<std::size_t>(segmentCount), 0);
    for (const TrackSegment* s : segments_) {
        if (!s || (s->flags & TrackSegment::FlagUnreachable) || leads[static_cast<std::size_t>(s->index)])
            continue;
        outDegree[static_cast<std::size_t>(s->index)] = s->connectionCount;
        if (s->connectionCount == 0) work.push_back(s->index);
    }
    while (!work.empty()) {
        const std::int32_t at = work.back();
        work.pop_back();
        for (std::int32_t from : into[static_cast<std::size_t>(at)]) {
            if (leads[static_cast<std::size_t>(from)]) continue;
            if (--outDegree[static_cast<std::size_t>(from)] == 0) work.push_back(from);
        }
    }
    for (const TrackSegment* s : segments_) {
        if (!s || (s->flags & TrackSegment::FlagUnreachable) || leads[static_cast<std::size_t>(s->index)])
            continue;
        if (outDegree[static_cast<std::size_t>(s->index)] > 0) {
            if (error)
                *error = "segment " + std::to_string(s->index) +
                         " is on a loop that never reaches the finish line";
            return false;
        }
    }
    return true;
}

void TrackType::computeLength() {
    length = 0.0f;
    TrackPosition start{firstSegment, firstSegment->firstNode, 0.0f};
    if (finishGate && finishGate->trackPosition.isSet()) start = finishGate->trackPosition;
    start.fraction = 0.0f;
    if (start.segment->isClosed()) return;
    TrackPosition from = start;
    from.fraction = 0.0001f;
    const float d = pathDistance(from, start, 1);
    if (d > 0.0f) length = d;
}

// ---------------------------------------------------------------------------------------
// Queries

int TrackType::isInsideSpan(const Vec3& point, const TrackNode* node) const {
    if (!node || !node->next) return 0;
    const TrackNode& a = *node;
    const TrackNode& b = *node->next;
    const Vec3* corners[6] = {&a.edgeA, &b.edgeA, &b.centre, &b.edgeB, &a.edgeB, &a.centre};
    // Outside the corners' x range no edge counts; below them none toggles; above them
    // every edge over the point's x toggles, an even number round a closed outline.
    float lowX = corners[0]->x, highX = lowX, lowZ = corners[0]->z, highZ = lowZ;
    for (const Vec3* c : corners) {
        lowX = minFloat(lowX, c->x);
        highX = maxFloat(highX, c->x);
        lowZ = minFloat(lowZ, c->z);
        highZ = maxFloat(highZ, c->z);
    }
    if (point.x < lowX || point.x > highX || point.z < lowZ || point.z > highZ) return 0;
    bool inside = false;
    for (int i = 0; i < 6; ++i) {
        const Vec3& p = *corners[i];
        const Vec3& q = *corners[(i + 1) % 6];
        const float dx = q.x - p.x;
        const float along = dx * (point.x - p.x);
        if (dx == 0.0f || !(along >= 0.0f && along < dx * dx)) continue;
        const float z = p.z + (point.x - p.x) / dx * (q.z - p.z);
        if (z < point.z) inside = !inside;
    }
    return inside ? 1 : 0;
}

int TrackType::isAheadOnSegment(const TrackPosition& from, const TrackPosition& to) {
    if (!from.segment || from.segment != to.segment || !from.node || !to.node) return 0;
    if (from.node == to.node) return from.fraction <= to.fraction ? 1 : 0;
    // A segment's nodes are numbered in their order along it (they are read so).
    return to.node->id > from.node->id ? 1 : 0;
}

int TrackType::findNearest(const Vec3& point, TrackPosition* out, float* outDistance, int insideTest,
                           std::uint32_t vehicleMask) {
    if (!out || segments_.empty() || !firstSegment) return 0;
    bool found = false;
    float best = 0.0f;
    for (TrackSegment* s : segments_) {
        if (!s || !s->firstNode || (s->vehicleMask & vehicleMask) == 0) continue;
        if (!s->firstNode->next) {
            const float d = horizontalDistanceSquared(point, s->firstNode->centre);
            if (!found || d < best) {
                *out = TrackPosition{s, s->firstNode, 0.0f};
                best = d;
                found = true;
            }
            continue;
        }
        for (TrackNode* a = s->firstNode; a->next; a = a->next) {
            if (insideTest && !isInsideSpan(point, a)) continue;
            const float t = track_span::fraction(point, *a);
            const float d = horizontalDistanceSquared(point, pointAt(*a, t));
            if (!found || d < best) {
                *out = TrackPosition{s, a, t};
                best = d;
                found = true;
            }
        }
    }
    if (!found) {
        *out = TrackPosition{firstSegment, firstSegment->firstNode, 0.0f};
        return 1;
    }
    if (outDistance) *outDistance = best > 0.0f ? std::sqrt(best) : 0.0f;
    return 1;
}

const TrackType::WalkMemo* TrackType::WalkMemos::find(const TrackNode* node, float fraction) const {
    for (const WalkMemo& m : entries)
        if (m.node == node && m.fraction == fraction) return &m;
    return nullptr;
}

void TrackType::WalkMemos::keep(const TrackNode* node, float fraction, float distance) {
    entries[next] = {node, fraction, distance};
    next = (next + 1) % Size;
}

void TrackType::buildWalkTable() {
    walkLengths_.clear();
    walkLengths_.reserve(static_cast<std::size_t>(nodeCount));
    lengthsBefore_.clear();
    lengthsAfter_.clear();
    for (TrackSegment* s : segments_) {
        if (!s || !s->firstNode) continue;
        const auto first = static_cast<std::int32_t>(walkLengths_.size());
        for (TrackNode* n = s->firstNode; n; n = n->next) {
            n->walkIndex = static_cast<std::int32_t>(walkLengths_.size());
            walkLengths_.push_back(n->length);
        }
        const auto last = static_cast<std::int32_t>(walkLengths_.size()) - 1;
        for (TrackNode* n = s->firstNode; n; n = n->next) {
            n->walkFirst = first;
            n->walkLast = last;
        }
        lengthsBefore_.resize(walkLengths_.size());
        lengthsAfter_.resize(walkLengths_.size());
        double sum = 0.0;
        for (std::int32_t i = first; i <= last; ++i) {
            lengthsBefore_[static_cast<std::size_t>(i)] = sum;
            sum += double(walkLengths_[static_cast<std::size_t>(i)]);
        }
        sum = 0.0;
        for (std::int32_t i = last; i >= first; --i) {
            lengthsAfter_[static_cast<std::size_t>(i)] = sum;
            sum += double(walkLengths_[static_cast<std::size_t>(i)]);
        }
    }
}

float TrackType::pathDistanceFloor(const TrackPosition& from, const TrackPosition& to) const {
    constexpr float unknown = std::numeric_limits<float>::quiet_NaN();
    if (!lengthsNonNegative_ || !from.isSet() || !to.isSet() || from.segment->isClosed() ||
        to.segment->isClosed())
        return unknown;
    // The walks' first terms are a fraction of a length and the rest of it.
    if (!(from.fraction >= 0.0f && from.fraction <= 1.0f && to.fraction >= 0.0f && to.fraction <= 1.0f))
        return unknown;
    if (from.segment == to.segment &&
        (from.node == to.node ? to.fraction >= from.fraction : to.node->id > from.node->id))
        return unknown; // along the segment: no way round
    const std::vector<float>& known = remembered_[1];
    if (known.empty()) return unknown;
    const float between =
        known[static_cast<std::size_t>(from.segment->index) * static_cast<std::size_t>(segmentCount) +
              static_cast<std::size_t>(to.segment->index)];
    if (!(between >= 0.0f) || from.node->walkIndex < 0 || to.node->walkIndex < 0) return unknown;
    // Each of the sums' additions of terms not below 0 keeps at least (1 - 2^-24) of the exact
    // sum; the first terms (a fraction of a node) are left out.
    const double terms = double(from.node->walkLast - from.node->walkFirst) +
                         double(to.node->walkLast - to.node->walkFirst) + 8.0;
    const double walked = lengthsAfter_[static_cast<std::size_t>(from.node->walkIndex)] +
                          lengthsBefore_[static_cast<std::size_t>(to.node->walkIndex)];
    const double floor = (double(between) + walked) * (1.0 - terms * 0x1p-22);
    return floor > double(between) ? static_cast<float>(floor) : between;
}

float TrackType::segmentEndFloor(const TrackPosition& from) const {
    if (!lengthsNonNegative_ || !from.isSet() || from.node->walkIndex < 0 ||
        !(from.fraction >= 0.0f && from.fraction <= 1.0f))
        return std::numeric_limits<float>::quiet_NaN();
    const double terms = double(from.node->walkLast - from.node->walkFirst) + 8.0;
    return static_cast<float>(lengthsAfter_[static_cast<std::size_t>(from.node->walkIndex)] *
                              (1.0 - terms * 0x1p-22));
}

void TrackType::buildNodeBlocks() {
    lengthsNonNegative_ = true;
    for (TrackSegment* s : segments_)
        for (TrackNode* n = s ? s->firstNode : nullptr; n; n = n->next)
            if (!(n->length >= 0.0f && n->length <= std::numeric_limits<float>::max()))
                lengthsNonNegative_ = false;
    nodeBlocks_.clear();
    for (TrackSegment* s : segments_) {
        if (!s) continue;
        s->blockFirst = static_cast<std::int32_t>(nodeBlocks_.size());
        for (TrackNode* a = s->firstNode; a && a->next; a = a->next) {
            if (nodeBlocks_.size() == static_cast<std::size_t>(s->blockFirst) ||
                nodeBlocks_.back().count == SpansPerBlock) {
                nodeBlocks_.push_back(NodeBlock{a, 0, a->centre.x, a->centre.x, a->centre.z, a->centre.z,
                                                a->length, a->length});
            }
            NodeBlock& b = nodeBlocks_.back();
            ++b.count;
            b.minX = minFloat(b.minX, a->centre.x);
            b.maxX = maxFloat(b.maxX, a->centre.x);
            b.minZ = minFloat(b.minZ, a->centre.z);
            b.maxZ = maxFloat(b.maxZ, a->centre.z);
            b.shortest = minFloat(b.shortest, a->length);
            b.longest = maxFloat(b.longest, a->length);
        }
        s->blockEnd = static_cast<std::int32_t>(nodeBlocks_.size());
    }
}

// Both walks add the lengths one by one in the order of the nodes, with or without the table:
// the sums are the same to the bit.
float TrackType::distanceToSegmentEnd(const TrackPosition& from) const {
    if (const WalkMemo* m = toEnd_.find(from.node, from.fraction)) return m->distance;
    float d = (1.0f - from.fraction) * from.node->length;
    if (from.node->walkIndex >= 0) {
        const float* lengths = walkLengths_.data();
        for (std::int32_t i = from.node->walkIndex + 1; i <= from.node->walkLast; ++i)
            d += lengths[i];
    } else {
        for (const TrackNode* n = from.node->next; n; n = n->next)
            d += n->length;
    }
    toEnd_.keep(from.node, from.fraction, d);
    return d;
}

float TrackType::distanceFromSegmentStart(const TrackPosition& to) const {
    if (const WalkMemo* m = fromStart_.find(to.node, to.fraction)) return m->distance;
    float d = to.fraction * to.node->length;
    if (to.node->walkIndex >= 0) {
        const float* lengths = walkLengths_.data();
        for (std::int32_t i = to.node->walkIndex - 1; i >= to.node->walkFirst; --i)
            d += lengths[i];
    } else {
        for (const TrackNode* n = to.node->prev; n; n = n->prev)
            d += n->length;
    }
    fromStart_.keep(to.node, to.fraction, d);
    return d;
}

float TrackType::pathDistance(const TrackPosition& from, const TrackPosition& to, int skipClosed) {
    if (!from.isSet() || !to.isSet()) return -1.0f;
    if (skipClosed && (from.segment->isClosed() || to.segment->isClosed())) return -1.0f;
    if (from.segment == to.segment) {
        if (from.node == to.node) {
            if (to.fraction >= from.fraction) return (to.fraction - from.fraction) * from.node->length;
        } else if (to.node->id > from.node->id) {
            float sum = from.node->length;
            for (const TrackNode* n = from.node->next; n; n = n->next) {
                if (n == to.node)
                    return sum - from.fraction * from.node->length + to.fraction * to.node->length;
                sum += n->length;
            }
        }
    }
    float distance = -1.0f;
    if (searchPath(from, to, nullptr, &distance, skipClosed) != 1) return -1.0f;
    return distance;
}

int TrackType::searchPath(const TrackPosition& from, const TrackPosition& to, TrackListEntry** routeOut,
                          float* distanceOut, int skipClosed) {
    if (routeOut) *routeOut = nullptr;
    if (distanceOut) *distanceOut = -1.0f;
    if (!from.isSet() || !to.isSet()) return 0;
    if (skipClosed && (from.segment->isClosed() || to.segment->isClosed())) return -1;
    if (from.segment == to.segment && isAheadOnSegment(from, to)) {
        if (routeOut) {
            TrackListEntry* e = searchPool_.take();
            if (!e) return 0;
            e->position.segment = from.segment;
            *routeOut = e;
        }
        if (distanceOut) *distanceOut = pathDistance(from, to, skipClosed);
        return 1;
    }
    TrackSegment* const start = from.segment;
    TrackSegment* const target = to.segment;
    // Every distance the search finds runs on from the target segment's start, so the
    // answer between two segments holds for any two positions on them.
    float between = -1.0f;
    std::vector<float>& known = remembered_[skipClosed ? 1 : 0];
    float* slot =
        known.empty()
            ? nullptr
            : &known[static_cast<std::size_t>(start->index) * static_cast<std::size_t>(segmentCount) +
                     static_cast<std::size_t>(target->index)];
    if (slot && !routeOut && !std::isnan(*slot)) {
        between = *slot;
    } else {
        if (!searchSegments(start, target, skipClosed, &between)) return 0;
        if (slot) *slot = between;
    }
    if (between < 0.0f) return 1;
    const float distance = between + distanceFromSegmentStart(to) + distanceToSegmentEnd(from);
    if (distanceOut) *distanceOut = distance;
    if (routeOut) {
        TrackListEntry* head = searchPool_.take();
        if (!head) {
            if (distanceOut) *distanceOut = -1.0f;
            return 0;
        }
        head->position.segment = start;
        TrackListEntry* last = head;
        TrackSegment* s = start->searchNext;
        for (std::int32_t guard = 0; s && guard < segmentCount; ++guard) {
            TrackListEntry* e = searchPool_.take();
            if (!e) {
                searchPool_.giveList(head);
                if (distanceOut) *distanceOut = -1.0f;
                return 0;
            }
            e->position.segment = s;
            last->next = e;
            last = e;
            if (s == target) break;
            s = s->searchNext;
        }
        if (last->position.segment == target) {
            *routeOut = head;
        } else {
            searchPool_.giveList(head);
        }
    }
    return 1;
}

int TrackType::searchSegments(TrackSegment* start, TrackSegment* target, int skipClosed, float* distance) {
    *distance = -1.0f;
    nextStamp();
    // Shortest paths from start's end: a segment's distance is to its own start, settled
    // nearest first, so the first time the target is settled its distance is the least.
    const auto reach = [&](TrackSegment* from, float d) {
        for (TrackSegment* c : from->connections) {
            if ((skipClosed && c->isClosed()) || visited(c)) continue;
            if (!hasDistance(c) || d < c->searchDistance) {
                setDistance(c, d);
                c->searchPrevious_ = from;
            }
        }
    };
    reach(start, 0.0f);
    for (;;) {
        TrackSegment* nearest = nullptr;
        for (TrackSegment* s : segments_)
            if (s && hasDistance(s) && !visited(s) &&
                (!nearest || s->searchDistance < nearest->searchDistance))
                nearest = s;
        if (!nearest) return 1; // the target cannot be reached
        markVisited(nearest);
        if (nearest == target) break;
        reach(nearest, nearest->searchDistance + nearest->length);
    }
    *distance = target->searchDistance;
    // The route from the start, through searchNext.
    for (TrackSegment* s = target;;) {
        TrackSegment* previous = s->searchPrevious_;
        previous->searchNext = s;
        if (previous == start) break;
        s = previous;
    }
    return 1;
}

bool TrackType::pushConnections(TrackListEntry*& stack, const TrackSegment* s, const TrackSegment* skip,
                                int skipClosed) {
    for (TrackSegment* c : s->connections) {
        if (visited(c) || c == skip || (skipClosed && c->isClosed())) continue;
        TrackListEntry* e = searchPool_.take();
        if (!e) {
            searchPool_.giveList(stack);
            stack = nullptr;
            return false;
        }
        e->position.segment = c;
        e->next = stack;
        stack = e;
    }
    return true;
}

void TrackType::segmentsChanged() {
    for (std::vector<float>& known : remembered_)
        std::fill(known.begin(), known.end(), std::numeric_limits<float>::quiet_NaN());
}

int TrackType::lateralOffset(const Vec3& point, const TrackNode* node, float* outDistance,
                             Vec3* outDirection) const {
    if (!node || (!outDistance && !outDirection)) return 0;
    Vec3 d{0, 0, 0, 0};
    if (node->next) {
        d = Vec3{node->next->centre.x - node->centre.x, node->next->centre.y - node->centre.y,
                 node->next->centre.z - node->centre.z, 0.0f};
    } else if (node->prev) {
        d = Vec3{node->centre.x - node->prev->centre.x, node->centre.y - node->prev->centre.y,
                 node->centre.z - node->prev->centre.z, 0.0f};
    }
    const float dl = std::sqrt(dot3(d, d));
    if (dl > 0.0f) d = Vec3{d.x / dl, d.y / dl, d.z / dl, 0.0f};
    const Vec3 v{point.x - node->centre.x, point.y - node->centre.y, point.z - node->centre.z, 0.0f};
    const float along = dot3(v, d);
    const Vec3 perpendicular{v.x - along * d.x, v.y - along * d.y, v.z - along * d.z, 0.0f};
    const float l = std::sqrt(dot3(perpendicular, perpendicular));
    if (outDistance) *outDistance = l;
    if (outDirection) {
        if (l > 0.0f) {
            *outDirection = Vec3{perpendicular.x / l, perpendicular.y / l, perpendicular.z / l, 0.0f};
        } else {
            *outDirection = perpendicular;
        }
    }
    return 1;
}

template <typename Visit> int TrackType::walkReachable(TrackSegment* from, Visit&& visit) {
    if (!from) return 0;
    nextStamp();
    TrackListEntry* stack = searchPool_.take();
    if (!stack) return 0;
    stack->position.segment = from;
    while (stack) {
        TrackListEntry* top = stack;
        stack = stack->next;
        TrackSegment* s = top->position.segment;
        searchPool_.give(top);
        if (visited(s)) continue;
        markVisited(s);
        visit(s);
        if (!pushConnections(stack, s, nullptr, 0)) return 0;
    }
    return 1;
}

int TrackType::placeGate(TrackGateClass* gate) {
    if (!gate || !firstSegment) return 0;
    const float half = gate->width * 0.5f;
    const float px = gate->position.x - gate->lateral.x * half;
    const float pz = gate->position.z - gate->lateral.z * half;
    const float dx = gate->lateral.x * gate->width;
    const float dz = gate->lateral.z * gate->width;
    TrackPosition found;
    const int walked = walkReachable(firstSegment, [&](TrackSegment* s) {
        for (TrackNode* a = s->firstNode; a && a->next; a = a->next) {
            const float ex = a->next->centre.x - a->centre.x;
            const float ez = a->next->centre.z - a->centre.z;
            const float denominator = dx * ez - dz * ex;
            if (denominator == 0.0f) continue;
            const float qx = a->centre.x - px;
            const float qz = a->centre.z - pz;
            const float u = (qx * ez - qz * ex) / denominator; // along the gate's line
            const float t = (qx * dz - qz * dx) / denominator; // along the span
            if (u >= 0.0f && u <= 1.0f && t >= 0.0f && t <= 1.0f) {
                found = TrackPosition{s, a, t};
                return;
            }
        }
    });
    if (!walked) return 0;
    if (found.isSet()) {
        gate->trackPosition = found;
        return 1;
    }
    return findNearest(gate->position, &gate->trackPosition, nullptr, 0, 0x7FFFFFFFu);
}

int TrackType::markReachable(TrackSegment* from) {
    return walkReachable(from, [](TrackSegment* s) {
        s->flags &= ~static_cast<std::uint32_t>(TrackSegment::FlagUnreachable);
    });
}

int TrackType::advanceRoute(const TrackPosition& from, TrackPosition* out, const TrackListEntry* route,
                            float distance) {
    if (!route || !out || !from.isSet() || route->position.segment != from.segment) return 0;
    TrackSegment* segment = from.segment;
    TrackNode* node = from.node;
    float covered = (1.0f - from.fraction) * node->length;
    while (!(covered > distance)) {
        if (node->next) {
            node = node->next;
        } else {
            route = route->next;
            if (!route || !route->position.segment || !route->position.segment->firstNode) {
                *out = TrackPosition{segment, node, 1.0f};
                return 1;
            }
            segment = route->position.segment;
            node = segment->firstNode;
        }
        covered += node->length;
    }
    const float fraction = node->length > 0.0f ? 1.0f - (covered - distance) / node->length : 1.0f;
    *out = TrackPosition{segment, node, fraction};
    return 1;
}

void TrackType::freeRouteList(TrackListEntry* list, int freeSegments) {
    while (list) {
        TrackListEntry* next = list->next;
        TrackSegment* s = list->position.segment;
        const bool own = s && s->index >= 0 && s->index < segmentCount &&
                         segments_[static_cast<std::size_t>(s->index)] == s;
        if (s && !own && (freeSegments || !(s->flags & TrackSegment::FlagOnTrack))) delete s;
        searchPool_.give(list);
        list = next;
    }
}

} // namespace engine
