#include "engine/physics/collision_query.h"

#include "engine/core/math/intersection.h"
#include "engine/core/math/tree_query.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_object.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"
#include "engine/world/vegetation_instance.h"

#include <algorithm>
#include <cmath>

namespace engine {

SearchNode*& globalSearchNode() {
    static SearchNode* node = nullptr;
    return node;
}

void SearchIterator::reset() {
    centre_ = Vec3{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1};
    halfExtents_ = Vec3{0, 0, 0, 1};
    searchFlags_ = SearchNoMethod;
    node_ = nullptr;
    method_ = nullptr;
    linkedIndex_ = -1;
    onGlobal_ = false;
}

SearchMethod* SearchIterator::methodOfNode(const SearchNode* node) const {
    SearchMethod* method = (searchFlags_ & 1) != 0 ? node->staticMethod() : nullptr;
    if (method == nullptr && (searchFlags_ & 2) != 0) {
        method = node->dynamicMethod();
    }
    return method;
}

bool SearchIterator::startMethod(SearchMethod* method, Vec3* outMin, Vec3* outMax, bool first) {
    method_ = method;
    const bool wantRegion =
        outMin != nullptr && outMax != nullptr && (method->flags & SearchMethod::FlagReportsRegion) != 0;
    if (first || !wantRegion) {
        return method->beginBoxSearch(&centre_, &halfExtents_, wantRegion ? outMin : nullptr,
                                      wantRegion ? outMax : nullptr) != 0;
    }
    Vec3 lo = *outMin, hi = *outMax;
    const int started = method->beginBoxSearch(&centre_, &halfExtents_, &lo, &hi);
    if (started != 0) {
        outMin->x = std::min(outMin->x, lo.x);
        outMin->y = std::min(outMin->y, lo.y);
        outMin->z = std::min(outMin->z, lo.z);
        outMax->x = std::max(outMax->x, hi.x);
        outMax->y = std::max(outMax->y, hi.y);
        outMax->z = std::max(outMax->z, hi.z);
    }
    return started != 0;
}

int SearchIterator::begin(const SearchLink* firstRecord, SearchMethodBits methods, const Vec3& centre,
                          const Vec3& halfExtents, Vec3* outMin, Vec3* outMax, int includeGlobal) {
    centre_ = centre;
    halfExtents_ = halfExtents;
    searchFlags_ = methods;
    firstRecord_ = firstRecord;
    record_ = firstRecord;
    includeGlobal_ = includeGlobal;
    linkedIndex_ = -1;
    onGlobal_ = false;
    method_ = nullptr;
    exhausted_ = false;
    node_ = firstRecord != nullptr ? firstRecord->node : nullptr;
    if (node_ == nullptr && includeGlobal != 0 && globalSearchNode() != nullptr) {
        node_ = globalSearchNode();
        onGlobal_ = true;
    }
    if (node_ == nullptr) {
        exhausted_ = true;
        return 0;
    }
    // A node without a method of the kind asked is passed over like an exhausted one.
    SearchMethod* method = methodOfNode(node_);
    if (method == nullptr) {
        return 0;
    }
    return startMethod(method, outMin, outMax, true) ? 1 : 0;
}

bool SearchIterator::advance(Vec3* outMin, Vec3* outMax) {
    for (;;) {
        SearchMethod* nextMethod = nullptr;
        // a. From a static method to the distinct dynamic method of the same node.
        if (method_ != nullptr) {
            const SearchNode* holder =
                linkedIndex_ < 0 ? node_ : node_->superNodes()[static_cast<std::size_t>(linkedIndex_)];
            if (method_ == holder->staticMethod() && (searchFlags_ & 2) != 0 &&
                holder->dynamicMethod() != nullptr && holder->dynamicMethod() != holder->staticMethod()) {
                nextMethod = holder->dynamicMethod();
            }
        }
        // b. The linked nodes, by their static method (or their dynamic one).
        const auto& linked = node_->superNodes();
        while (nextMethod == nullptr && linkedIndex_ + 1 < static_cast<int>(linked.size())) {
            ++linkedIndex_;
            const SearchNode* other = linked[static_cast<std::size_t>(linkedIndex_)];
            if (other != nullptr) {
                nextMethod = other->staticMethod();
                if (nextMethod == nullptr && (searchFlags_ & 2) != 0) {
                    nextMethod = other->dynamicMethod();
                }
            }
        }
        // c. The next record of the chain, then the global node once.
        if (nextMethod == nullptr) {
            linkedIndex_ = -1;
            method_ = nullptr;
            SearchNode* nextNode = nullptr;
            if (!onGlobal_) {
                if (record_ != nullptr && record_->next != nullptr) {
                    record_ = record_->next;
                    nextNode = record_->node;
                } else {
                    onGlobal_ = true;
                    if (includeGlobal_ != 0 && globalSearchNode() != nullptr && globalSearchNode() != node_) {
                        nextNode = globalSearchNode();
                    }
                }
            }
            if (nextNode == nullptr) {
                if (onGlobal_) {
                    exhausted_ = true;
                    return false;
                }
                continue;
            }
            node_ = nextNode;
            nextMethod = methodOfNode(node_);
            if (nextMethod == nullptr) {
                continue; // its linked nodes may still have methods
            }
        }
        // d. Start it.
        startMethod(nextMethod, outMin, outMax, false);
        return true;
    }
}

SearchableObject* SearchIterator::next(Vec3* outMin, Vec3* outMax) {
    if (exhausted_) {
        return nullptr;
    }
    SearchableObject* entry = method_ != nullptr ? method_->nextResult() : nullptr;
    while (entry == nullptr) {
        if (!advance(outMin, outMax)) {
            return nullptr;
        }
        entry = method_->nextResult();
    }
    return entry;
}

int SearchIterator::next(SearchableObject** out, int capacity) {
    if (exhausted_ || capacity <= 0) {
        return 0;
    }
    int count = method_ != nullptr ? method_->nextResults(out, capacity) : 0;
    while (count == 0) {
        if (!advance(nullptr, nullptr)) {
            return 0;
        }
        count = method_->nextResults(out, capacity);
    }
    return count;
}

void SearchIterator::finish() {
    if (node_ == nullptr) {
        return;
    }
    if (SearchMethod* s = node_->staticMethod()) {
        s->endSearch();
    }
    if (SearchMethod* d = node_->dynamicMethod(); d != nullptr && d != node_->staticMethod()) {
        d->endSearch();
    }
    if (method_ != nullptr && method_ != node_->staticMethod() && method_ != node_->dynamicMethod()) {
        method_->endSearch();
    }
}

float circleGapXZ(const Vec3& point, float extra, const Vec3& centre, float radius) {
    const float dx = point.x - centre.x, dz = point.z - centre.z;
    return std::max(0.0f, std::sqrt(dx * dx + dz * dz) - (extra + radius));
}

int CollisionQuery::allocate(int maxHits, float extent, float minRadius) {
    maximumHitCount = maxHits > 0 ? maxHits : 0;
    searchExtent = extent;
    minimumRadius = minRadius;
    hits_.assign(static_cast<std::size_t>(maximumHitCount), Hit{});
    hitCount_ = 0;
    return 1;
}

void CollisionQuery::release() {
    hits_.clear();
    hits_.shrink_to_fit();
    hitCount_ = 0;
    maximumHitCount = 0;
}

void CollisionQuery::gatherNearby(CollisionObject* object, SearchMethodBits methods) {
    hitCount_ = 0;
    gathered = 1;
    if (object == nullptr) {
        return;
    }
    const Vec3 c = object->position;
    const Vec3 half{searchExtent, searchExtent, searchExtent, 1};
    // Without a reported region the search box itself bounds what the search saw.
    Vec3 regionMin{c.x - searchExtent, c.y - searchExtent, c.z - searchExtent, 1};
    Vec3 regionMax{c.x + searchExtent, c.y + searchExtent, c.z + searchExtent, 1};
    iterator_.reset();
    iterator_.begin(object->registration(), methods, c, half, &regionMin, &regionMax, 1);
    SearchableObject* entry = iterator_.next(&regionMin, &regionMax);
    centre = c;
    const float margin = std::min({c.x - regionMin.x, c.z - regionMin.z, regionMax.x - c.x, regionMax.z - c.z,
                                   std::max(object->radius, minimumRadius)});
    clearance = std::max(searchExtent, margin);

    if (entry != nullptr && hitCount_ < maximumHitCount) {
        admit(*object, entry, c);
    }
    // The rest a batch at a time: one call to the method for many entries.
    SearchableObject* batch[64];
    while (entry != nullptr && hitCount_ < maximumHitCount) {
        const int count = iterator_.next(batch, 64);
        for (int i = 0; i < count && hitCount_ < maximumHitCount; ++i) {
            admit(*object, batch[i], c);
        }
        if (count == 0) {
            break;
        }
    }
    iterator_.finish();
}

void CollisionQuery::gatherFrom(const CollisionQuery& wider, CollisionObject* object) {
    hitCount_ = 0;
    gathered = 1;
    if (object == nullptr) {
        return;
    }
    centre = object->position;
    // The wider search saw at least this far around the object.
    clearance = std::max(searchExtent, std::max(object->radius, minimumRadius));
    for (int i = 0; i < wider.hitCount_ && hitCount_ < maximumHitCount; ++i) {
        admit(*object, wider.hits_[static_cast<std::size_t>(i)].entry, centre);
    }
}

void CollisionQuery::admit(CollisionObject& object, SearchableObject* entry, const Vec3& c) {
    if (CollisionObject* other = CollisionObject::fromSearchEntry(entry)) {
        other->collisionFlags |= CollisionObject::FlagVisited;
        // The pair rule turns most entries away; the gap is measured for the others only.
        const bool admitted =
            usePairRule != 0
                ? (object.collideMask & other->typeBits) != 0 && object.canCollideWith(other, 0) != 0
                : other->hasFlag(CollisionObject::FlagCollidable) && (other->typeBits & typeMask) != 0;
        if (!admitted) {
            return;
        }
        // Far beyond the reach (past rounding): out without the square root.
        Vec3 apart;
        sub3(apart, other->position, c);
        const float beyond = (reach + other->radius) * 1.0001f;
        if (horizontalDistance == 0 && lengthSquared3(apart) > beyond * beyond) {
            return;
        }
        const float d =
            horizontalDistance != 0 ? sphereGapToPointXZ(*other, c, 0) : sphereGapToPoint(*other, c, 0);
        if ((other->hasFlag(CollisionObject::FlagFixedRegistration) && !(d < clearance)) || d > reach) {
            return;
        }
        hits_[static_cast<std::size_t>(hitCount_++)] = Hit{entry, d};
    } else if (entry->kind == SearchKindVegetation && skipVegetation == 0) {
        auto* plant = static_cast<VegetationInstance*>(entry);
        const float d = circleGapXZ(c, 0, plant->instancePosition(), plant->instanceRadius());
        if (d < clearance) {
            hits_[static_cast<std::size_t>(hitCount_++)] = Hit{entry, d};
        }
    }
}

namespace {

int segmentHitMesh(const Vec3 segment[2], VelmiranCollisionObject& mesh, Vec3* outPoint, Vec3* outNormal) {
    const CollisionMeshData* data = mesh.data();
    if (data == nullptr || data->faces.empty() || mesh.streamedOut()) {
        return 0;
    }
    SegmentHitRecord record;
    record.bestFraction = 1.0f;
    GeometryQueryContext& context = queryContext();
    SegmentHitRecord* saved = context.segmentHits;
    context.segmentHits = &record;
    Matrix4 toMesh;
    invertRigid(toMesh, mesh.meshMatrix);
    const int hit = segmentVsTriangleTree(segment, mesh.root, data->treeView(), toMesh, data->vertexArray());
    context.segmentHits = saved;
    if (hit == 0) {
        return 0;
    }
    const float f = record.bestFraction;
    if (outPoint != nullptr) {
        *outPoint = Vec3{segment[0].x + (segment[1].x - segment[0].x) * f,
                         segment[0].y + (segment[1].y - segment[0].y) * f,
                         segment[0].z + (segment[1].z - segment[0].z) * f, 1};
    }
    if (outNormal != nullptr) {
        transformVector3(*outNormal, record.bestNormal, mesh.meshMatrix);
    }
    return 1;
}

} // namespace

int segmentHitObject(const Vec3 segment[2], CollisionObject* object, Vec3* outPoint, Vec3* outNormal) {
    if (object == nullptr || !object->isActive() ||
        !(pointSegmentDistance(object->position, segment[0], segment[1]) < object->radius)) {
        return 0;
    }
    if (object->shapeKind == ShapeMesh) {
        return segmentHitMesh(segment, *static_cast<VelmiranCollisionObject*>(object), outPoint, outNormal);
    }
    if (object->shapeKind != ShapeHierarchy) {
        return 0;
    }
    auto& hierarchy = *static_cast<VelmiranHierarchyCollisionObject*>(object);
    Matrix4 toHierarchy;
    invertRigid(toHierarchy, hierarchy.worldMatrix);
    if (!segmentOverlapsBox(hierarchy.boxCentre, hierarchy.boxHalfExtents, segment[0], segment[1],
                            toHierarchy)) {
        return 0;
    }
    for (int i = 0; i < hierarchy.partCount(); ++i) {
        if (hierarchy.part(i).active != 0 &&
            segmentHitMesh(segment, *hierarchy.part(i).mesh, outPoint, outNormal)) {
            return 1;
        }
    }
    return 0;
}

int castSegment(const Vec3 segment[2], Vec3* outPoint, Vec3* outNormal, int skipVegetation, int excludeCount,
                CollisionObject* const* excludeList, std::uint32_t typeMask, const SearchLink* firstRecord,
                int searchBoth) {
    Vec3 ray[2] = {segment[0], segment[1]};
    // The search ignores height.
    const Vec3 centre{(ray[0].x + ray[1].x) / 2, 0, (ray[0].z + ray[1].z) / 2, 1};
    const Vec3 half{std::fabs(ray[1].x - ray[0].x) / 2, 1.7014117e38f, std::fabs(ray[1].z - ray[0].z) / 2, 1};
    SearchIterator iterator;
    iterator.reset();
    iterator.begin(firstRecord, searchBoth == 1 ? SearchBothMethods : SearchStatic, centre, half, nullptr,
                   nullptr, 1);
    int hit = 0;
    // Each hit moves the end, so a later hit is nearer: the last one is the nearest.
    auto test = [&](CollisionObject* object) {
        object->collisionFlags |= CollisionObject::FlagVisited;
        Vec3 point, normal;
        if (segmentHitObject(ray, object, &point, &normal)) {
            ray[1] = point;
            if (outPoint != nullptr) {
                *outPoint = point;
            }
            if (outNormal != nullptr) {
                *outNormal = normal;
            }
            hit = 1;
        }
    };
    for (SearchableObject* entry = iterator.next(nullptr, nullptr); entry != nullptr;
         entry = iterator.next(nullptr, nullptr)) {
        if (CollisionObject* object = CollisionObject::fromSearchEntry(entry)) {
            bool excluded = false;
            for (int i = 0; i < excludeCount && excludeList != nullptr; ++i) {
                excluded = excluded || excludeList[i] == object;
            }
            if (!excluded && (object->typeBits & typeMask) != 0) {
                test(object);
            }
        } else if (entry->kind == SearchKindVegetation && skipVegetation == 0) {
            auto* plant = static_cast<VegetationInstance*>(entry);
            for (int p = 0; p < plant->getCollisionObjectCount(); ++p) {
                if (CollisionObject* part = plant->getCollisionObject(p)) {
                    test(part);
                }
            }
        }
    }
    iterator.finish();
    return hit;
}

} // namespace engine
