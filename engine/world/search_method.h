// The abstract spatial index of a search node: entries are located, inserted, moved and
// removed by handle, and box searches return them one at a time.
#pragma once

#include "engine/core/base_object.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class GameObject;
struct SearchCamera;

class SearchMethod : public BaseObject {
public:
    enum : std::uint32_t {
        FlagSearchOpen = 0x1,
        FlagReportsRegion = 0x2, // beginBoxSearch writes the region it covers
    };

    SearchMethod() { collected_.reserve(30); }

    virtual SearchHandle locatePoint(float x, float y, float z, SearchHandle previous) = 0;
    virtual SearchHandle locatePosition(const Vec3* position, SearchHandle previous) {
        return locatePoint(position->x, position->y, position->z, previous);
    }
    virtual SearchHandle locateBox(const Vec3* centre, const Vec3* halfExtents, SearchHandle previous) = 0;
    virtual void insert(SearchableObject* entry, SearchHandle handle, const Vec3* centre,
                        const Vec3* halfExtents) = 0;
    // The entry stayed under its handle but its box changed.
    virtual void update(SearchableObject*, SearchHandle, const Vec3*, const Vec3*) {}
    virtual void remove(SearchableObject* entry, SearchHandle handle) = 0;
    // Writes the entries of the box into callerBuffer (up to *count), or into the method's
    // own buffer handed out through ownBufferOut; *count receives the number found.
    virtual int collectInBox(const Vec3* centre, const Vec3* halfExtents, int* count,
                             SearchableObject*** ownBufferOut, SearchableObject** callerBuffer) = 0;
    // Starts a box search, ending an open one; regionMin/Max (either may be null) receive
    // the region within which the search is complete, when the method reports one.
    virtual int beginBoxSearch(const Vec3* centre, const Vec3* halfExtents, Vec3* regionMin,
                               Vec3* regionMax) = 0;
    virtual SearchableObject* nextResult() = 0;
    // Up to capacity results of nextResult at once; how many were written (0 when done).
    virtual int nextResults(SearchableObject** out, int capacity) {
        int count = 0;
        while (count < capacity) {
            SearchableObject* entry = nextResult();
            if (entry == nullptr) break;
            out[count++] = entry;
        }
        return count;
    }
    virtual int restartSearch() = 0;
    virtual void endSearch() = 0;
    // Drawing: gather the drawable entries the camera may see, then draw what was gathered.
    virtual void collectForDraw(const SearchCamera& camera) { (void)camera; }
    virtual void drawCollected();

    SearchMethodBits searchFlag = SearchNoMethod; // which method of its node this is
    std::uint32_t flags = 0;

    const std::vector<GameObject*>& collected() const { return collected_; }

protected:
    // Applies the drawing collection's tests to one entry.
    void collectEntryForDraw(SearchableObject* entry);
    // Whether an entry may be drawn at all: collectable and not hidden.
    static bool mayDraw(const SearchableObject* entry);
    // An active searchable game object that accepts the visit and stays drawn is collected.
    void collectVisited(SearchableObject* entry, int visitArgument);

    std::vector<GameObject*> collected_;
};

} // namespace engine
