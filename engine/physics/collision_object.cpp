#include "engine/physics/collision_object.h"

#include "engine/physics/collision_query.h"
#include "engine/world/search_node.h"
#include "engine/world/vegetation_instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

void addUnique(std::vector<CollisionObject*>& list, CollisionObject* other) {
    if (other == nullptr || std::find(list.begin(), list.end(), other) != list.end()) {
        return;
    }
    auto empty = std::find(list.begin(), list.end(), nullptr);
    if (empty != list.end()) {
        *empty = other;
    } else {
        list.push_back(other);
    }
}

void clearFirst(std::vector<CollisionObject*>& list, CollisionObject* other) {
    auto it = std::find(list.begin(), list.end(), other);
    if (it != list.end() && other != nullptr) {
        *it = nullptr;
    }
}

} // namespace

CollisionObject::CollisionObject(bool active) : SearchableGameObject(active) {
    kind = SearchKindCollisionObject;
    listeners_.reserve(4);
}

CollisionObject::~CollisionObject() {
    // What this list holds is alive (each, going, leaves it), and forgets this one.
    for (CollisionObject* listed : triggerFilterList_)
        if (listed) clearFirst(listed->triggerFilterHolders_, this);
    triggerFilterList_.clear();
    // Whoever is told may change its own lists meanwhile.
    const std::vector<CollisionObject*> holders = std::move(triggerFilterHolders_);
    triggerFilterHolders_.clear();
    for (CollisionObject* holder : holders) {
        if (holder == nullptr) continue;
        clearFirst(holder->triggerFilterList_, this);
        if (holder->goneCallback) holder->goneCallback(holder, this);
    }
}

void CollisionObject::setName(const char* text) {
    std::strncpy(name, text != nullptr ? text : "", sizeof name - 1);
    name[sizeof name - 1] = '\0';
}

void CollisionObject::addListener(CollisionListener* listener) {
    if (listener != nullptr &&
        std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void CollisionObject::removeListener(CollisionListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) {
        *it = listeners_.back();
        listeners_.pop_back();
    }
}

int CollisionObject::clearListeners() {
    listeners_.clear();
    return 0;
}

void CollisionObject::freeResult() {
    result_.reset();
}

void CollisionObject::beginStep() {
    collisionFlags &= static_cast<std::uint8_t>(~FlagTouched);
}

int CollisionObject::collide(CollisionObject*) {
    return 0;
}

void CollisionObject::getBounds(Vec3*, Vec3*) const {}

int CollisionObject::collideWithTerrainGrid(VelmiranTerrainCollisionGrid*) {
    return 0;
}

int CollisionObject::tick(float seconds) {
    collisionFlags &= static_cast<std::uint8_t>(~FlagVisited);
    return GameObject::tick(seconds);
}

void CollisionObject::setCollisionFlags(std::uint32_t value) {
    constexpr std::uint8_t settable = FlagDetects | FlagCollidable | FlagFixedRegistration;
    collisionFlags = static_cast<std::uint8_t>((collisionFlags & ~settable) | (value & settable));
}

void CollisionObject::setOwnerAndType(void* ownerIn, std::uint32_t typeBitsIn) {
    owner = ownerIn;
    typeBits = typeBitsIn;
}

void CollisionObject::createEmptyResult(std::uint32_t flags) {
    result_ = std::make_unique<CollisionResult>();
    setCollisionFlags(flags);
}

void CollisionObject::addIgnoredObject(CollisionObject* other) {
    addUnique(ignoreList_, other);
}
void CollisionObject::removeIgnoredObject(CollisionObject* other) {
    clearFirst(ignoreList_, other);
}
void CollisionObject::addTriggerFilterObject(CollisionObject* other) {
    if (other == nullptr) return;
    addUnique(triggerFilterList_, other);
    addUnique(other->triggerFilterHolders_, this);
}
void CollisionObject::removeTriggerFilterObject(CollisionObject* other) {
    // Only an object the list holds is alive to be told (one that went has left it).
    const auto it = std::find(triggerFilterList_.begin(), triggerFilterList_.end(), other);
    if (other == nullptr || it == triggerFilterList_.end()) return;
    *it = nullptr;
    clearFirst(other->triggerFilterHolders_, this);
}

int CollisionObject::addFilterTag(std::uint32_t typeMask) {
    for (std::size_t i = 0; i < tagList_.size(); ++i) {
        if (tagList_[i] == typeMask) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < tagList_.size(); ++i) {
        if (tagList_[i] == 0) {
            tagList_[i] = typeMask;
            return static_cast<int>(i);
        }
    }
    tagList_.push_back(typeMask);
    return static_cast<int>(tagList_.size());
}

void CollisionObject::removeFilterTag(std::uint32_t typeMask) {
    auto it = std::find(tagList_.begin(), tagList_.end(), typeMask);
    if (it != tagList_.end()) {
        *it = 0;
    }
}

void CollisionObject::clearFilterTags() {
    tagList_.clear();
}

void CollisionObject::addToSearchNode(SearchNode* node, SearchMethodBits methods, bool spread) {
    Vec3 centre{0, 0, 0, 1}, half{0, 0, 0, 1};
    getBounds(&centre, &half);
    addToSearch(node, methods, &centre, &half, length3(half), spread, hasFlag(FlagFixedRegistration), name);
}

void CollisionObject::moveInSearchToBounds() {
    if (registration() == nullptr) {
        return;
    }
    Vec3 centre{0, 0, 0, 1}, half{0, 0, 0, 1};
    getBounds(&centre, &half);
    moveInSearch(&centre, &half, radius);
}

void CollisionObject::updateSearchPosition() {
    updateTransform();
    moveInSearchToBounds();
}

void CollisionObject::setTransformAndUpdateSearch(const Matrix4* matrix) {
    setTransform(matrix);
    moveInSearchToBounds();
}

void CollisionObject::updateSearchBounds() {
    moveInSearchToBounds();
}

bool CollisionObject::listRejects(const std::vector<CollisionObject*>& list, std::int32_t mode,
                                  const CollisionObject* other) {
    // Removed entries leave empty slots; a list with no live entry filters nothing, so an
    // emptied collide-only list does not shut the object off from everything.
    bool live = false, found = false;
    for (const CollisionObject* entry : list) {
        live = live || entry != nullptr;
        found = found || (entry != nullptr && entry == other);
    }
    if (!live) {
        return false;
    }
    return (found ? 1 : 0) == mode;
}

bool CollisionObject::tagsReject(const std::vector<std::uint32_t>& tags, std::int32_t mode,
                                 std::uint32_t otherBits) {
    bool match = false;
    for (std::uint32_t tag : tags) {
        match = match || (tag & otherBits) != 0;
    }
    if (mode == FilterIgnoreListed) {
        return match;
    }
    return tags.empty() || !match;
}

int CollisionObject::filtersAllow(CollisionObject* other) {
    if (listRejects(ignoreList_, ignoreListMode, other) ||
        listRejects(other->ignoreList_, other->ignoreListMode, this) ||
        listRejects(triggerFilterList_, triggerFilterMode, other) ||
        listRejects(other->triggerFilterList_, other->triggerFilterMode, this) ||
        tagsReject(tagList_, tagFilterMode, other->typeBits) ||
        tagsReject(other->tagList_, other->tagFilterMode, typeBits)) {
        return 0;
    }
    return 1;
}

int CollisionObject::canCollideWith(CollisionObject* other, int requireActive) {
    if (other == nullptr || other == this || !other->hasFlag(FlagCollidable)) {
        return 0;
    }
    if (requireActive != 0 && !other->isActive()) {
        return 0;
    }
    if ((collideMask & other->typeBits) == 0) {
        return 0;
    }
    return filtersAllow(other);
}

void CollisionObject::dispatchTerrainContact(CollisionObject* ground) {
    for (CollisionListener* listener : listeners_) {
        listener->collided(this, ground);
    }
    collisionFlags |= FlagTouched;
    if (collideCallback != nullptr) {
        collideCallback(this, ground);
    }
}

void CollisionObject::dispatchContact(CollisionObject* other) {
    collisionFlags |= FlagTouched;
    for (CollisionListener* listener : listeners_) {
        listener->collided(this, other);
    }
    for (CollisionListener* listener : other->listeners_) {
        listener->hit(other, this);
    }
    if (collideCallback != nullptr) {
        collideCallback(this, other);
    }
    if (other->hitCallback != nullptr) {
        other->hitCallback(other, this);
    }
}

void CollisionObject::testEntry(SearchableObject* entry, float& result, int useClearance) {
    if (CollisionObject* other = fromSearchEntry(entry)) {
        if (other->streamedOut()) {
            return;
        }
        other->collisionFlags |= FlagVisited;
        const float gap = sphereGap(*this, *other);
        if (gap == 0.0f) {
            result = 0;
            if (other != this && other->hasFlag(FlagCollidable) && other->isActive() &&
                (collideMask & other->typeBits) != 0 && filtersAllow(other) && collide(other) != 0) {
                dispatchContact(other);
            }
        } else if (gap < result) {
            result = gap;
        }
    } else if (entry->kind == SearchKindVegetation && !hasFlag(FlagSkipVegetation)) {
        auto* plant = static_cast<VegetationInstance*>(entry);
        const float gap = sphereGapToPointXZ(*this, plant->instancePosition(), plant->instanceRadius());
        if (gap == 0.0f) {
            for (int i = 0; i < plant->getCollisionObjectCount(); ++i) {
                CollisionObject* part = plant->getCollisionObject(i);
                if (part == nullptr) {
                    continue;
                }
                part->owner = plant;
                part->collisionFlags |= FlagVisited;
                result = 0;
                if (collide(part) != 0) {
                    dispatchContact(part);
                }
            }
        } else if (useClearance != 0 && gap < result) {
            result = gap;
        }
    }
}

float CollisionObject::detectCollisions(int useClearance) {
    // What a contact's listeners let go of stays until the search is over.
    const HeldReleases held;
    if (!hasFlag(FlagDetects) || registration() == nullptr) {
        collisionFlags &= static_cast<std::uint8_t>(~FlagTouched);
        return 3.4028235e38f;
    }
    const float moved = pointDistance(position, lastSearchedPosition);
    clearance -= moved;
    lastSearchedPosition = position;
    if (useClearance != 0 && clearance > 0) {
        return clearance;
    }
    clearance = 0;
    beginStep();
    collisionFlags |= FlagVisited;
    Vec3 c{0, 0, 0, 1}, h{0, 0, 0, 1};
    getBounds(&c, &h);

    // Static pass. A method that reports no region leaves the box itself as the region.
    Vec3 regionMin{c.x - h.x, c.y - h.y, c.z - h.z, 1}, regionMax{c.x + h.x, c.y + h.y, c.z + h.z, 1};
    SearchIterator iterator;
    iterator.reset();
    iterator.begin(registration(), SearchStatic, c, h, &regionMin, &regionMax, 1);
    float result = std::min({(c.x - h.x) - regionMin.x, (c.z - h.z) - regionMin.z, regionMax.x - (c.x + h.x),
                             regionMax.z - (c.z + h.z)});
    for (SearchableObject* entry = iterator.next(nullptr, nullptr); entry != nullptr;
         entry = iterator.next(nullptr, nullptr)) {
        testEntry(entry, result, useClearance);
    }
    iterator.finish();

    // Dynamic pass, only where some node keeps a separate dynamic method.
    bool hasDynamic = false;
    for (const SearchLink* link = registration(); link != nullptr && !hasDynamic; link = link->next) {
        hasDynamic = link->node != nullptr && link->node->dynamicMethod() != nullptr &&
                     link->node->dynamicMethod() != link->node->staticMethod();
    }
    if (hasDynamic) {
        iterator.reset();
        iterator.begin(registration(), SearchDynamic, c, h, nullptr, nullptr, 0);
        for (SearchableObject* entry = iterator.next(nullptr, nullptr); entry != nullptr;
             entry = iterator.next(nullptr, nullptr)) {
            CollisionObject* other = fromSearchEntry(entry);
            if (other == nullptr) {
                continue;
            }
            other->collisionFlags |= FlagVisited;
            // Most entries of a dynamic list fail the cheap tests of the pair: they go before
            // the distance.
            if (other == this || (collideMask & other->typeBits) == 0 || !other->hasFlag(FlagCollidable) ||
                !other->isActive()) {
                continue;
            }
            const float d = pointDistance(position, other->position) - (radius + other->radius);
            if (d <= 0 && filtersAllow(other) && collide(other) != 0) {
                dispatchContact(other);
            }
        }
        iterator.finish();
    }

    if (hasFlag(FlagTouched)) {
        clearance = 0;
        lastSearchedPosition = Vec3{0, -10000, 0, 1};
        return 0;
    }
    clearance = result;
    return result;
}

int CollisionObject::detectAmong(const CollisionQuery& neighbours) {
    const HeldReleases held;
    beginStep();
    collisionFlags |= FlagVisited;
    float nearest = 3.4028235e38f;
    for (int i = 0; i < neighbours.hitCount(); ++i) {
        SearchableObject* entry = neighbours.hit(i).entry;
        CollisionObject* other = fromSearchEntry(entry);
        if (!other) {
            testEntry(entry, nearest, 0);
            continue;
        }
        // What testEntry does, with the gap's square root taken only for a pair the rule
        // admits and whose squared distance does not already rule out a touch. The margin
        // keeps every pair the rounded gap would call touching.
        if (other->streamedOut()) continue;
        other->collisionFlags |= FlagVisited;
        if (other == this || !other->hasFlag(FlagCollidable) || !other->isActive() ||
            (collideMask & other->typeBits) == 0)
            continue;
        Vec3 d;
        sub3(d, position, other->position);
        const float reach = radius + other->radius;
        if (lengthSquared3(d) > reach * reach * 1.0001f + 1e-30f) continue;
        if (sphereGap(*this, *other) == 0.0f && filtersAllow(other) && collide(other) != 0)
            dispatchContact(other);
    }
    return hasFlag(FlagTouched) ? 1 : 0;
}

int CollisionObject::collideWithCandidates(CollisionQuery* query, int withTerrain) {
    const HeldReleases held;
    collisionFlags |= FlagVisited;
    beginStep();
    if (query == nullptr) {
        return hasFlag(FlagTouched) ? 1 : 0;
    }
    if (query->terrainGrid != nullptr && withTerrain != 0) {
        collideWithTerrainGrid(query->terrainGrid);
    }
    for (int i = 0; i < query->hitCount(); ++i) {
        const CollisionQuery::Hit& hit = query->hit(i);
        if (hit.distance > radius) {
            continue;
        }
        if (CollisionObject* other = fromSearchEntry(hit.entry)) {
            if (other->streamedOut()) {
                continue;
            }
            other->collisionFlags |= FlagVisited;
            if (canCollideWith(other, 1) != 0 && collide(other) != 0) {
                dispatchContact(other);
            }
        } else if (hit.entry->kind == SearchKindVegetation && !hasFlag(FlagSkipVegetation)) {
            auto* plant = static_cast<VegetationInstance*>(hit.entry);
            for (int p = 0; p < plant->getCollisionObjectCount(); ++p) {
                CollisionObject* part = plant->getCollisionObject(p);
                if (part == nullptr) {
                    continue;
                }
                part->owner = plant;
                part->collisionFlags |= FlagVisited;
                if (collide(part) != 0) {
                    dispatchContact(part);
                }
            }
        }
    }
    return hasFlag(FlagTouched) ? 1 : 0;
}

float pointDistance(const Vec3& a, const Vec3& b) {
    Vec3 d;
    sub3(d, a, b);
    return length3(d);
}

float sphereGapToPoint(const CollisionObject& object, const Vec3& point, float extra) {
    return std::max(0.0f, pointDistance(object.position, point) - (extra + object.radius));
}

float sphereGapToPointXZ(const CollisionObject& object, const Vec3& point, float extra) {
    const float dx = object.position.x - point.x, dz = object.position.z - point.z;
    return std::max(0.0f, std::sqrt(dx * dx + dz * dz) - (extra + object.radius));
}

float sphereGap(const CollisionObject& a, const CollisionObject& b) {
    return std::max(0.0f, pointDistance(a.position, b.position) - (a.radius + b.radius));
}

} // namespace engine
