// The base of every collision shape: its type bits and collide-with mask, the object and
// type filters, listeners and callbacks, the bounding sphere, and the two detection
// passes (its own neighbourhood search, or a list gathered beforehand by a query).
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/physics/collision_result.h"
#include "engine/physics/collision_shape_kind.h"
#include "engine/world/searchable_object.h"
#include "engine/world/streaming_component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class CollisionObject;
class CollisionQuery;
class PhysicsAnimatedBody;
class VelmiranTerrainCollisionGrid;

class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    // On the listeners of the object whose detection touched.
    virtual void collided(CollisionObject* self, CollisionObject* other) = 0;
    // On the listeners of the object that was touched.
    virtual void hit(CollisionObject* self, CollisionObject* other) = 0;
};

using CollisionCallback = void (*)(CollisionObject* self, CollisionObject* other);

class CollisionObject : public StreamingComponent, public SearchableGameObject {
public:
    enum : std::uint8_t {
        FlagSkipVegetation = 0x01,
        FlagDetects = 0x02,
        FlagCollidable = 0x04,
        FlagFixedRegistration = 0x08,
        FlagVisited = 0x10,
        FlagTouched = 0x20,
    };
    // Filter list modes.
    enum : std::int32_t { FilterCollideOnlyListed = 0, FilterIgnoreListed = 1 };

    explicit CollisionObject(bool active = true);
    // Leaves the trigger filter list of every object whose own list holds it, telling each.
    ~CollisionObject() override;

    // Returns the object behind a search entry of kind 2, else null.
    static CollisionObject* fromSearchEntry(SearchableObject* entry) {
        if (entry == nullptr || entry->kind != SearchKindCollisionObject) return nullptr;
        return static_cast<CollisionObject*>(
            static_cast<SearchableGameObject*>(static_cast<DynamicSearchableObject*>(entry)));
    }

    virtual void addListener(CollisionListener* listener);
    virtual void removeListener(CollisionListener* listener);
    virtual int clearListeners();
    virtual void freeResult();
    virtual void beginStep();
    // Narrow test of this shape against other; nonzero when they touch.
    virtual int collide(CollisionObject* other);
    virtual void resetTransform() {}
    // World-space axis-aligned box.
    virtual void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const;
    virtual void setTransform(const Matrix4* matrix) { (void)matrix; }
    virtual void updateTransform() {}
    virtual int collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid);

    // Clears the visited bit, then the base tick.
    int tick(float seconds) override;

    // Bits 1 to 3 of value (detects, collidable, fixed registration).
    void setCollisionFlags(std::uint32_t value);
    void setOwnerAndType(void* ownerIn, std::uint32_t typeBitsIn);
    void createEmptyResult(std::uint32_t flags);

    void addIgnoredObject(CollisionObject* other);
    void removeIgnoredObject(CollisionObject* other);
    void addTriggerFilterObject(CollisionObject* other);
    void removeTriggerFilterObject(CollisionObject* other);
    void setTriggerFilterMode(std::int32_t mode) { triggerFilterMode = mode; }
    void setTagFilterMode(std::int32_t mode) { tagFilterMode = mode; }
    int addFilterTag(std::uint32_t typeMask);
    void removeFilterTag(std::uint32_t typeMask);
    void clearFilterTags();

    // Enters the node's static or dynamic method; spread also enters neighbouring zones
    // through portals.
    void addToSearchNode(SearchNode* node, SearchMethodBits methods, bool spread);
    void updateSearchPosition();
    void setTransformAndUpdateSearch(const Matrix4* matrix);
    void updateSearchBounds();

    int canCollideWith(CollisionObject* other, int requireActive);
    // Steps 5 to 9 of the pair rule: the object lists and the tag lists of both.
    int filtersAllow(CollisionObject* other);

    // Searches the neighbourhood unless the object is still within its clearance; returns
    // the new clearance.
    float detectCollisions(int useClearance);
    // Tests the candidates a query gathered; 1 when anything touched.
    int collideWithCandidates(CollisionQuery* query, int withTerrain);
    // Tests the entries a query gathered as the static pass of a search tests what it finds,
    // by the gaps of now: what a search of its own would touch, while the object stays within
    // the query's reach. 1 when anything touched.
    int detectAmong(const CollisionQuery& neighbours);
    // Touched bit, listeners and callbacks of a contact of this object's detection.
    void dispatchContact(CollisionObject* other);
    // The same for a touch of the terrain grid, whose object has no listeners of its own to tell.
    void dispatchTerrainContact(CollisionObject* ground);

    bool hasFlag(std::uint8_t bit) const { return (collisionFlags & bit) != 0; }
    CollisionResult* result() const { return result_.get(); }
    const std::vector<CollisionListener*>& listeners() const { return listeners_; }
    bool streamedOut() const { return streamingState == StreamingOut; }

    Vec3 position{0, 0, 0, 1};
    Vec3 lastSearchedPosition{0, -10000, 0, 1};
    float radius = 0;
    float clearance = 0;
    CollisionShapeKind shapeKind = ShapeNone;
    void* owner = nullptr;
    PhysicsAnimatedBody* body = nullptr;
    void* model = nullptr;
    std::uint32_t typeBits = 0;
    std::uint8_t materialIndex = 0;
    std::int8_t materialClass = 0;
    char name[64] = {};
    std::uint32_t collideMask = 0xFFFFFFFFu;
    std::int32_t ignoreListMode = FilterIgnoreListed;
    std::int32_t triggerFilterMode = FilterIgnoreListed;
    std::int32_t tagFilterMode = FilterIgnoreListed;
    CollisionCallback collideCallback = nullptr;
    CollisionCallback hitCallback = nullptr;
    // Called on an object whose trigger filter list holds another (a trigger's shape and
    // what stands in it) when that other goes, after it has left the list.
    CollisionCallback goneCallback = nullptr;
    std::uint8_t collisionFlags = FlagDetects | FlagCollidable;

    void setName(const char* text);

protected:
    std::unique_ptr<CollisionResult> result_;

private:
    friend class CollisionQuery;

    static bool listRejects(const std::vector<CollisionObject*>& list, std::int32_t mode,
                            const CollisionObject* other);
    static bool tagsReject(const std::vector<std::uint32_t>& tags, std::int32_t mode,
                           std::uint32_t otherBits);
    void moveInSearchToBounds();
    void testEntry(SearchableObject* entry, float& result, int useClearance);

    std::vector<CollisionObject*> ignoreList_;
    std::vector<CollisionObject*> triggerFilterList_;
    // The objects whose trigger filter lists hold this one.
    std::vector<CollisionObject*> triggerFilterHolders_;
    std::vector<std::uint32_t> tagList_;
    std::vector<CollisionListener*> listeners_;
};

// Distances, all clamped at 0.
float pointDistance(const Vec3& a, const Vec3& b);
float sphereGapToPoint(const CollisionObject& object, const Vec3& point, float extra);
float sphereGapToPointXZ(const CollisionObject& object, const Vec3& point, float extra);
float sphereGap(const CollisionObject& a, const CollisionObject& b);

} // namespace engine
