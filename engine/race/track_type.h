// A track path in memory: segments of nodes along the course, each node with a
// cross-section, joined by connections, with the start, finish and third gates and the
// track-wide settings of a track definition file (".tdf"). It answers where on the path a
// point is, how far one place lies from another along it, and what lies ahead, for race
// timing, racer placement and the computer drivers. No query allocates: working lists
// come from fixed pools of ten entries per segment.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/race/track_position.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class TrackGateClass;

struct TrackNode {
    enum : std::uint32_t {
        FlagNoResetZone = 0x1,
        FlagDisableAlod = 0x4,
        FlagPullback = 0x8,
        FlagNoTrackOffset = 0x10,
        FlagJumpPoint = 0x20,
        FlagPreload = 0x40,
        FlagElevated = 0x80,
        FlagClutch = 0x100,
    };
    static constexpr float NoSpeed = -1.0f;

    // Running number in reading order over the whole file: it grows along each segment.
    std::int32_t id = 0;
    std::uint32_t flags = 0;
    Vec3 centre{0, 0, 0, 1}; // on the racing line
    Vec3 edgeA{0, 0, 0, 1};  // the two ends of the cross-section
    Vec3 edgeB{0, 0, 0, 1};
    // Horizontal distance to the next node's centre; 0 for the last node of a segment.
    float length = 0.0f;
    float speed = NoSpeed;
    // Kept for the computer drivers: E a jump's expected air time in seconds, F the
    // aircraft's flying height in feet; G is kept unread.
    std::uint32_t valueE = 0;
    std::uint32_t valueF = 0;
    std::uint32_t valueG = 0;
    TrackNode* prev = nullptr;
    TrackNode* next = nullptr;
    // Where its length stands in the track's table of lengths, and where its segment's run
    // there begins and ends; -1 for a node the table does not hold.
    std::int32_t walkIndex = -1, walkFirst = -1, walkLast = -1;
};

struct TrackSegment {
    enum : std::uint32_t {
        FlagOnTrack = 0x1,
        FlagBranchBySpeed = 0x8,
        FlagBranchRandom = 0x20,
        FlagNotDriven = 0x40, // cleared once a local player has driven through
        FlagUnreachable = 0x80,
        FlagClosed = 0x100,
        FlagNoRoaming = 0x400,
        // What the reader ORs into every segment's flags.
        FlagsOnRead = 0xC1,
    };
    // Vehicle kinds of the vehicle mask.
    enum : std::uint32_t {
        VehicleMoto = 0x1,
        VehicleAtv = 0x2,
        VehiclePlane = 0x4,
        VehicleHeli = 0x8,
        VehicleMonster = 0x20,
        VehicleTruck = 0x40,
        VehicleGolf = 0x80,
        VehicleBuggy = 0x110,
        AllVehicles = 0xFFFFFFFFu,
    };

    bool isClosed() const { return (flags & FlagClosed) != 0; }

    std::uint32_t flags = 0;
    std::uint32_t vehicleMask = AllVehicles;
    float length = 0.0f; // the sum of its nodes' lengths
    float branchSpeed = 0.0f;
    TrackNode* firstNode = nullptr;
    TrackNode* lastNode = nullptr;
    std::int32_t connectionCount = 0;
    // The segments that follow this one, in file order.
    std::vector<TrackSegment*> connections;
    // Working values of the path search: the distance from this segment's start to the
    // search's target and the connection it runs through. Valid only within the query
    // that computed them.
    float searchDistance = 0.0f;
    TrackSegment* searchNext = nullptr;
    // Its index in the track's segment table.
    std::int32_t index = 0;
    // The horizontal box round its node centres and its shortest and longest node, with
    // which the progress query passes over segments far from the racer.
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    float shortestNode = 0.0f, longestNode = 0.0f;
    // Its run of the track's node blocks (the same test on a few spans at a time); empty for
    // a segment the table does not hold.
    std::int32_t blockFirst = 0, blockEnd = 0;

private:
    friend class TrackType;
    // Per-query marks: equal to the track's current stamp when set in this query.
    std::uint32_t visitStamp_ = 0;
    std::uint32_t distanceStamp_ = 0;
    // The segment the shortest way to this one came from, in the current search.
    TrackSegment* searchPrevious_ = nullptr;
};

// An entry of a route list, a search stack, a branch list or a candidate list. Route,
// stack and branch entries name only a segment.
struct TrackListEntry {
    TrackPosition position;
    TrackListEntry* next = nullptr;
};

// The world point of a position: centre plus fraction times the span. 0 without a node,
// or for a node without a next node (whose centre is still written when the fraction is
// exactly 0). The fraction is clamped to 0..1 in the position itself.
int trackPositionToPoint(TrackPosition* position, Vec3* out);
// The unit vector from the node's centre to the next node's; 0 without a next node or
// for a node of length 0.
int trackNodeDirection(const TrackNode* node, Vec3* out);

class TrackType : public GameObject {
public:
    enum : std::uint32_t {
        FlagPreferFurthestAhead = 0x2,
        FlagRollingStart = 0x4, // the first crossing is no lap
        FlagNoBestFirstLap = 0x8,
    };
    static constexpr int PoolEntriesPerSegment = 10;
    static constexpr int RouteModeShortest = 3;
    // Refused beyond these.
    static constexpr std::size_t MaxFileBytes = 16u << 20;
    static constexpr std::uint32_t MaxSegments = 65536;
    static constexpr std::int32_t MaxNodes = 262144;
    // The ranges of the file's numbers. Points, as the scale and offsets place them, and the
    // offsets lie within 1,000,000 feet of the origin either way; the scale is 0.001 to 1000;
    // a gate is at most 10,000 feet wide; speeds lie within 1000 either way (-1: none); the
    // computer-driver values within 1,000,000.
    static constexpr float MaxCoordinate = 1.0e6f;
    static constexpr float MinScale = 0.001f;
    static constexpr float MaxScale = 1000.0f;
    static constexpr float MaxGateWidth = 10000.0f;
    static constexpr float MaxSpeed = 1000.0f;
    static constexpr float MaxAiValue = 1.0e6f;
    // The height limit of the track's gates.
    static constexpr float GateHeight = 150.0f;
    // Up to this many segments the searches remember their answers per segment pair.
    static constexpr std::int32_t MaxRememberedSegments = 256;

    TrackType();
    ~TrackType() override;

    // Reads the file through the data folder; 0 (with a warning that says why) when it
    // cannot be opened or is refused, and the track is then empty.
    int load(const char* fileName, int routeMode);
    // The same from the bytes of a file; error, when given, receives the reason.
    int loadFromMemory(std::span<const std::uint8_t> bytes, int routeMode, std::string* error = nullptr);
    // Frees the graph, the gates' references and the pools.
    void clear();

    // Queries of the path graph.
    int isInsideSpan(const Vec3& point, const TrackNode* node) const;
    static int isAheadOnSegment(const TrackPosition& from, const TrackPosition& to);
    // The nearest position over the segments of the vehicle kinds; with insideTest only
    // spans whose area holds the point count. Nothing found: segment 0, its first node,
    // fraction 0, and outDistance untouched. 0 without an output or a segment table.
    int findNearest(const Vec3& point, TrackPosition* out, float* outDistance, int insideTest,
                    std::uint32_t vehicleMask);
    // Along the path from from forward to to; -1 when there is no distance (a closed end
    // with skipClosed, no way there, or the pool ran out).
    float pathDistance(const TrackPosition& from, const TrackPosition& to, int skipClosed);
    // A value that pathDistance(from, to, 1) is known to reach or pass without its walks
    // along the two segments, when the distance is the remembered way between them plus the
    // walks: that way and the whole nodes walked over, less more than any rounding of the
    // walks' sums can take off. NaN when no such value is known.
    float pathDistanceFloor(const TrackPosition& from, const TrackPosition& to) const;
    // A value that the walk from from to its segment's end (its part of a node and the nodes
    // after it, added in order) reaches or passes: the whole nodes after from's, less more
    // than the walk's rounding can take off. NaN when none is known.
    float segmentEndFloor(const TrackPosition& from) const;
    // 1 searched, 0 out of pool entries, -1 a closed end with skipClosed. distanceOut gets
    // -1 when to cannot be reached; routeOut (its entries from the search pool, free it
    // with freeRouteList) is null then.
    int searchPath(const TrackPosition& from, const TrackPosition& to, TrackListEntry** routeOut,
                   float* distanceOut, int skipClosed);
    int lateralOffset(const Vec3& point, const TrackNode* node, float* outDistance, Vec3* outDirection) const;
    // Puts the gate's track position where its line crosses the path, or the nearest
    // position to its centre; 1 when it has a position.
    int placeGate(TrackGateClass* gate);
    int markReachable(TrackSegment* segment);
    // 1, or 0 when the route does not begin with from's segment.
    int advanceRoute(const TrackPosition& from, TrackPosition* out, const TrackListEntry* route,
                     float distance);
    // To be called after a segment's connections or closed flag change: the path searches
    // remember what they found between the track's segments.
    void segmentsChanged();
    // Returns the entries to the search pool. Segments that are not this track's own are
    // freed with the list when freeSegments is set or they lack FlagOnTrack; the track's
    // own segments never are.
    void freeRouteList(TrackListEntry* list, int freeSegments);

    // Progress and look-ahead. locate: 0 not located, 1 located, 2 located on a parallel
    // branch; a negative window means any distance.
    int locate(const Vec3& point, const TrackPosition& start, float forwardWindow, float backwardWindow,
               TrackPosition* out, float* outOffset);
    int findAhead(const TrackPosition& from, TrackPosition* out, const Vec3* point,
                  TrackPosition* routeNearestOut, float distance, float speed, const float* randomTable,
                  int skipClosed, int insideTest, float maxWalk, std::uint32_t vehicleMask);
    int nearestOnSegment(const TrackPosition* from, const Vec3& point, TrackSegment* segment,
                         TrackPosition* out, float* outDistance, int skipClosed, int insideTest,
                         float maxWalk);
    int nearestOnRoute(const TrackListEntry* route, const TrackPosition* from, const Vec3& point,
                       TrackPosition* out, float* outDistance, int skipClosed, int insideTest, float maxWalk);

    TrackSegment* segment(std::int32_t index) const {
        return index >= 0 && index < segmentCount ? segments_[static_cast<std::size_t>(index)] : nullptr;
    }
    // Free entries left in each pool (the queries give back all they take).
    int freeSearchEntries() const { return searchPool_.freeCount(); }
    int freeBranchEntries() const { return branchPool_.freeCount(); }
    int freeCandidateEntries() const { return candidatePool_.freeCount(); }

    std::string fileName;
    std::uint32_t flags = 0;
    // Set to 125 by the race: the window before the finish line in which laps are
    // counted, and the bound ahead of the progress query's branch fallback.
    float finishWindow = 200.0f;
    // Set to 75 by the race: the largest backward distance of the branch fallback.
    float jumpLimit = 200.0f;
    TrackSegment* firstSegment = nullptr;
    std::int32_t segmentCount = 0;
    std::int32_t nodeCount = 0;
    float length = 0.0f; // of one lap
    TrackGateClass* startGate = nullptr;
    TrackGateClass* finishGate = nullptr;
    TrackGateClass* thirdGate = nullptr;
    // Computer-driver values: A the rubber-band window, B its upper and D its lower
    // limit; C is kept unread.
    float aiValueA = 100.0f;
    float aiValueB = 0.9f;
    float aiValueC = 1.5f;
    float aiValueD = 0.5f;
    float aiLateralDriftLimit = 4.0f;
    float aiFunnelConvergenceSpeed = 3.0f;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float scale = 1.0f;
    std::int32_t routeMode = RouteModeShortest;

private:
    class EntryPool {
    public:
        void create(std::size_t count);
        void destroy();
        TrackListEntry* take();
        void give(TrackListEntry* entry);
        // Gives back a whole list.
        void giveList(TrackListEntry* list);
        int freeCount() const { return freeCount_; }

    private:
        std::vector<TrackListEntry> block_;
        TrackListEntry* free_ = nullptr;
        int freeCount_ = 0;
    };
    struct Reader;

    std::uint32_t nextStamp();
    bool visited(const TrackSegment* s) const { return s->visitStamp_ == stamp_; }
    void markVisited(TrackSegment* s) const { s->visitStamp_ = stamp_; }
    bool hasDistance(const TrackSegment* s) const { return s->distanceStamp_ == stamp_; }
    void setDistance(TrackSegment* s, float d) const {
        s->searchDistance = d;
        s->distanceStamp_ = stamp_;
    }
    // The shortest way from start's end to target's start (Dijkstra's search over the
    // segments): 1 with distance (-1 when target is not reached). searchNext is left along
    // the way.
    int searchSegments(TrackSegment* start, TrackSegment* target, int skipClosed, float* distance);
    // Visits every segment reachable from from once, depth first, the last connection of a
    // segment first; 0 when the pool runs out.
    template <typename Visit> int walkReachable(TrackSegment* from, Visit&& visit);
    // Pushes the connections not yet visited in this query (nor skip, nor closed ones
    // under skipClosed); false, with the stack given back, when the pool runs out.
    bool pushConnections(TrackListEntry*& stack, const TrackSegment* s, const TrackSegment* skip,
                         int skipClosed);
    float distanceToSegmentEnd(const TrackPosition& from) const;
    float distanceFromSegmentStart(const TrackPosition& to) const;

    bool validate(const TrackSegment* finish, std::string* error);
    void computeLength();

    std::deque<TrackSegment> segmentStore_;
    std::deque<TrackNode> nodeStore_;
    std::vector<TrackSegment*> segments_;
    EntryPool searchPool_;
    EntryPool branchPool_;
    EntryPool candidatePool_;
    std::uint32_t stamp_ = 0;
    // What searchSegments answered, per start and target segment, for each closed rule;
    // NaN where not asked yet.
    std::vector<float> remembered_[2];
    // The last position each walk to a segment's end or from its start was asked for, and its
    // answer: a racer's location asks both for its own position once per candidate.
    struct WalkMemo {
        const TrackNode* node = nullptr;
        float fraction = 0.0f;
        float distance = 0.0f;
    };
    // A few answers each: a location asks for its start and for each candidate in turn.
    struct WalkMemos {
        static constexpr int Size = 4;
        WalkMemo entries[Size];
        int next = 0;
        const WalkMemo* find(const TrackNode* node, float fraction) const;
        void keep(const TrackNode* node, float fraction, float distance);
    };
    mutable WalkMemos toEnd_, fromStart_;
    // Every node's length, segment by segment in the order of its nodes, so that the walks
    // along a segment read one block of memory rather than chase its nodes.
    std::vector<float> walkLengths_;
    void buildWalkTable();
    // A few consecutive spans of a segment (nodes with a next) with the box round their
    // centres and their shortest and longest length: the progress query passes over a block
    // whose box is beyond every span's reach, in the order of the nodes, as it does a segment.
    struct NodeBlock {
        TrackNode* first = nullptr;
        std::int32_t count = 0;
        float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
        float shortest = 0.0f, longest = 0.0f;
    };
    static constexpr std::int32_t SpansPerBlock = 8;
    std::vector<NodeBlock> nodeBlocks_;
    void buildNodeBlocks();
    // Every node's length is finite and not negative: a walk's sum is then at least each of
    // its terms.
    bool lengthsNonNegative_ = false;
    // Beside each length of the table: the sums, in double, of the lengths before and after
    // it in its segment.
    std::vector<double> lengthsBefore_, lengthsAfter_;
};

} // namespace engine
