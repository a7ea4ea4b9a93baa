#include "engine/world/searchable_object.h"

#include "engine/world/portal.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"

#include <memory>
#include <vector>

namespace engine {

namespace {

// The pool of link records, alive while any registration is.
class LinkPool {
public:
    SearchLink* take() {
        if (free_.empty()) {
            chunks_.push_back(std::make_unique<SearchLink[]>(ChunkLinks));
            for (int i = ChunkLinks - 1; i >= 0; --i) {
                free_.push_back(&chunks_.back()[i]);
            }
        }
        SearchLink* link = free_.back();
        free_.pop_back();
        *link = SearchLink{};
        return link;
    }
    void give(SearchLink* link) { free_.push_back(link); }

private:
    static constexpr int ChunkLinks = 4096 / 16;
    std::vector<std::unique_ptr<SearchLink[]>> chunks_;
    std::vector<SearchLink*> free_;
};

int liveRegistrations = 0;
std::unique_ptr<LinkPool> linkPool;

constexpr int MaxSpannedZones = 32;

} // namespace

SearchRegistration::SearchRegistration() {
    if (liveRegistrations++ == 0) {
        linkPool = std::make_unique<LinkPool>();
    }
}

SearchRegistration::~SearchRegistration() {
    if (--liveRegistrations == 0) {
        linkPool.reset();
    }
}

int liveSearchRegistrations() {
    return liveRegistrations;
}

void DynamicSearchableObject::addToSearch(SearchNode* node, SearchMethodBits methods, const Vec3* centre,
                                          const Vec3* halfExtents, float radius, bool spanPortals,
                                          bool transient, const char*) {
    if (node == nullptr) {
        return;
    }
    SearchMethod* method = node->getSearchMethod(methods);
    if (method == nullptr) {
        return;
    }
    if (!transient && registration_ != nullptr) {
        removeFromSearch();
    }
    auto record = std::make_unique<SearchRegistration>();
    record->node = node;
    record->method = method;
    record->handle = method->locateBox(centre, halfExtents, 0);
    method->insert(this, record->handle, centre, halfExtents);
    if (centre != nullptr) {
        record->lastCentre = *centre;
    }
    if (spanPortals && centre != nullptr) {
        updateSpans(*record, centre, halfExtents, radius);
    }
    if (!transient) {
        registration_ = record.release();
    }
    // A transient record goes; entries it made in neighbouring zones stay in their methods.
}

void DynamicSearchableObject::updateSpans(SearchRegistration& record, const Vec3* centre,
                                          const Vec3* halfExtents, float radius) {
    SearchNode* zones[MaxSpannedZones];
    int zoneCount = 0;
    // Depth first from the home node through every portal the sphere touches.
    SearchNode* stack[MaxSpannedZones + 1];
    int depth = 0;
    stack[depth++] = record.node;
    while (depth > 0) {
        SearchNode* current = stack[--depth];
        for (const SearchNode::PortalLink& link : current->portalLinks()) {
            if (zoneCount >= MaxSpannedZones) {
                break;
            }
            SearchNode* neighbour = link.neighbour;
            if (neighbour == nullptr || neighbour == record.node || link.portal == nullptr) {
                continue;
            }
            bool known = false;
            for (int i = 0; i < zoneCount; ++i) {
                known = known || zones[i] == neighbour;
            }
            if (known || !link.portal->touchesSphere(*centre, radius, nullptr)) {
                continue;
            }
            zones[zoneCount++] = neighbour;
            if (depth < MaxSpannedZones + 1) {
                stack[depth++] = neighbour;
            }
        }
    }

    SearchLink** slot = &record.next;
    while (*slot != nullptr) {
        SearchLink* link = *slot;
        int found = -1;
        for (int i = 0; i < zoneCount && found < 0; ++i) {
            if (zones[i] == link->node) {
                found = i;
            }
        }
        if (found >= 0) {
            const SearchHandle moved = link->method->locateBox(centre, halfExtents, link->handle);
            if (moved == link->handle) {
                link->method->update(this, link->handle, centre, halfExtents);
            } else {
                link->method->remove(this, link->handle);
                link->method->insert(this, moved, centre, halfExtents);
                link->handle = moved;
            }
            zones[found] = zones[--zoneCount];
            slot = &link->next;
        } else {
            link->method->remove(this, link->handle);
            *slot = link->next;
            linkPool->give(link);
        }
    }
    const SearchMethodBits searchFlag = record.method->searchFlag;
    for (int i = 0; i < zoneCount; ++i) {
        SearchMethod* method = zones[i]->getSearchMethod(searchFlag);
        if (method == nullptr) {
            continue;
        }
        const SearchHandle handle = method->locateBox(centre, halfExtents, 0);
        if (handle == 0) {
            continue;
        }
        method->insert(this, handle, centre, halfExtents);
        SearchLink* link = linkPool->take();
        link->node = zones[i];
        link->method = method;
        link->handle = handle;
        link->next = record.next;
        record.next = link;
    }
}

void DynamicSearchableObject::moveInSearch(const Vec3* centre, const Vec3* halfExtents, float radius) {
    SearchRegistration* record = registration_;
    if (record == nullptr || centre == nullptr) {
        return;
    }
    // Follow the centre's path through the portals it crossed.
    SearchNode* current = record->node;
    SearchNode* previous = nullptr;
    for (int steps = 0; steps < MaxSpannedZones; ++steps) {
        SearchNode* next = nullptr;
        for (const SearchNode::PortalLink& link : current->portalLinks()) {
            if (link.neighbour != nullptr && link.neighbour != previous && link.portal != nullptr &&
                link.portal->isCrossedBySegment(record->lastCentre, *centre, nullptr)) {
                next = link.neighbour;
                break;
            }
        }
        if (next == nullptr) {
            break;
        }
        previous = current;
        current = next;
    }
    if (current == record->node) {
        const SearchHandle moved = record->method->locateBox(centre, halfExtents, record->handle);
        if (moved == record->handle) {
            record->method->update(this, record->handle, centre, halfExtents);
        } else {
            record->method->remove(this, record->handle);
            record->method->insert(this, moved, centre, halfExtents);
            record->handle = moved;
        }
    } else {
        SearchMethod* method = current->getSearchMethod(record->method->searchFlag);
        if (method != nullptr) {
            record->method->remove(this, record->handle);
            while (record->next != nullptr) {
                SearchLink* link = record->next;
                link->method->remove(this, link->handle);
                record->next = link->next;
                linkPool->give(link);
            }
            record->node = current;
            record->method = method;
            record->handle = method->locateBox(centre, halfExtents, 0);
            method->insert(this, record->handle, centre, halfExtents);
        }
    }
    updateSpans(*record, centre, halfExtents, radius);
    record->lastCentre = *centre;
}

void DynamicSearchableObject::removeFromSearch() {
    SearchRegistration* record = registration_;
    if (record == nullptr) {
        return;
    }
    registration_ = nullptr;
    record->method->remove(this, record->handle);
    while (record->next != nullptr) {
        SearchLink* link = record->next;
        link->method->remove(this, link->handle);
        record->next = link->next;
        linkPool->give(link);
    }
    delete record;
}

SearchableGameObject::SearchableGameObject(bool active) : GameObject(active) {
    searchFlags |= SearchFlagCollectable | SearchFlagDrawn;
    kind = SearchKindGameObject;
}

int SearchableGameObject::searchVisit(int) {
    prepareGeometry();
    return 1;
}

} // namespace engine
