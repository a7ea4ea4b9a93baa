// Box searches over the zones' search nodes: the iterator that walks a registration chain
// and each node's search methods, and the per-step list of what lies near an object.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class CollisionObject;
class SearchMethod;
class SearchNode;
class VelmiranTerrainCollisionGrid;

class SearchIterator {
public:
    void reset();
    // Starts the search of the chain at firstRecord; returns the first method's start
    // result. outMin and outMax, when both given, grow to the regions that the visited
    // methods report; the first method writes them.
    int begin(const SearchLink* firstRecord, SearchMethodBits methods, const Vec3& centre,
              const Vec3& halfExtents, Vec3* outMin, Vec3* outMax, int includeGlobal);
    SearchableObject* next(Vec3* outMin, Vec3* outMax);
    // The next entries, up to capacity of them, in the order next would give them; 0 when
    // the search is exhausted. Methods started on the way report no regions.
    int next(SearchableObject** out, int capacity);
    void finish();

private:
    // Moves on to the next method of the search and starts it; false when none is left.
    bool advance(Vec3* outMin, Vec3* outMax);
    bool startMethod(SearchMethod* method, Vec3* outMin, Vec3* outMax, bool first);
    SearchMethod* methodOfNode(const SearchNode* node) const;

    Vec3 centre_{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1};
    Vec3 halfExtents_{0, 0, 0, 1};
    SearchMethodBits searchFlags_ = SearchNoMethod;
    SearchNode* node_ = nullptr;
    SearchMethod* method_ = nullptr;
    const SearchLink* firstRecord_ = nullptr;
    const SearchLink* record_ = nullptr;
    int includeGlobal_ = 0;
    int linkedIndex_ = -1;
    bool onGlobal_ = false;
    bool exhausted_ = true;
};

// The process-wide global search node of the scene, searched with every chain that asks.
SearchNode*& globalSearchNode();

class CollisionQuery {
public:
    struct Hit {
        SearchableObject* entry = nullptr;
        float distance = 0;
    };

    int allocate(int maxHits, float extent, float minRadius);
    void release();
    // Fills the list for object; allocates nothing.
    void gatherNearby(CollisionObject* object, SearchMethodBits methods);
    // Fills the list for object from what a wider query around it holds, as gatherNearby
    // would from a search of its own, in the wider query's order: one search for a group of
    // shapes close together.
    void gatherFrom(const CollisionQuery& wider, CollisionObject* object);

    int hitCount() const { return hitCount_; }
    const Hit& hit(int i) const { return hits_[static_cast<std::size_t>(i)]; }

    Vec3 centre{0, 0, 0, 1};
    float clearance = 0;
    float searchExtent = 0;
    float minimumRadius = 0;
    std::int32_t skipVegetation = 0;
    std::int32_t gathered = 0;
    std::int32_t maximumHitCount = 0;
    std::int32_t usePairRule = 1;
    // Without the pair rule, the types a collidable object must meet to be kept.
    std::uint32_t typeMask = 0xFFFFFFFFu;
    std::int32_t horizontalDistance = 0;
    // The farthest gap from the centre at which a collision object is kept. A search method
    // that ignores the box (a plain list) hands over every entry of its node; this keeps the
    // far ones out of the list, and out of its room.
    float reach = 3.4028235e38f;
    VelmiranTerrainCollisionGrid* terrainGrid = nullptr;

private:
    // Keeps entry for object under the rules of a gather around centre, while there is room.
    void admit(CollisionObject& object, SearchableObject* entry, const Vec3& c);

    std::vector<Hit> hits_;
    int hitCount_ = 0;
    SearchIterator iterator_;
};

// The segment (start, end) against a mesh or hierarchy: 1 and the hit point and normal.
int segmentHitObject(const Vec3 segment[2], CollisionObject* object, Vec3* outPoint, Vec3* outNormal);
// A line of sight through the search nodes of a chain against meshes and vegetation parts:
// 1 and the nearest hit's point and normal when anything was hit.
int castSegment(const Vec3 segment[2], Vec3* outPoint, Vec3* outNormal, int skipVegetation, int excludeCount,
                CollisionObject* const* excludeList, std::uint32_t typeMask, const SearchLink* firstRecord,
                int searchBoth);

// Horizontal gap from point to a circle: max(0, |point - centre|xz - (extra + radius)).
float circleGapXZ(const Vec3& point, float extra, const Vec3& centre, float radius);

} // namespace engine
