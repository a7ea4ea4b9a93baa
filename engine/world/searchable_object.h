// Anything that a box search, a collision query or the visibility pass of a zone can find,
// and the registration that lets a moving object follow its box from cell to cell and
// from zone to zone through portals.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"

#include <cstdint>

namespace engine {

class SearchMethod;
class SearchNode;

// A search method's handle of an entry: a cell code or a list slot; 0 is no handle.
using SearchHandle = std::uintptr_t;

// Entry kinds that the searches test.
enum SearchEntryKind : std::uint8_t {
    SearchKindCollisionObject = 2,
    SearchKindVegetation = 3,
    SearchKindShrubbery = 4,
    SearchKindLight = 5,
    SearchKindGameObject = 7,
    SearchKindDynamic = 9,
};

// A zone's two search methods as bits: which one an entry goes into, and which ones a
// gathering walks. Parameter files carry the same numbers.
enum SearchMethodBits : std::uint32_t {
    SearchNoMethod = 0,
    SearchStatic = 1,
    SearchDynamic = 2,
    SearchBothMethods = SearchStatic | SearchDynamic,
};

// searchFlags bits.
enum : std::uint8_t {
    SearchFlagQuadrantMask = 0x0F, // wholly-inside marks of the visibility gathering
    SearchFlagCollectable = 0x10,
    SearchFlagDrawn = 0x20,
    SearchFlagHidden = 0x40,
    // The searches pass over it: a part of something that is not there to be met for now
    // (a seated driver's ragdoll), kept in its place in the search so that it comes back
    // where it was.
    SearchFlagDormant = 0x80,
};

class SearchableObject {
public:
    SearchableObject() { searchFlags &= static_cast<std::uint8_t>(~0xF0); }
    SearchableObject(const SearchableObject&) = delete;
    SearchableObject& operator=(const SearchableObject&) = delete;
    virtual ~SearchableObject() = default;

    // The search stamp of the search that last returned this entry (see SearchGlobals).
    std::uint64_t searchStamp = 0;
    std::uint8_t kind = 0;
    std::uint8_t searchFlags = 0;
};

// One entry of a registered object in a search node; a chain starts at the object's
// registration and runs through its entries in neighbouring zones.
struct SearchLink {
    SearchLink* next = nullptr;
    SearchNode* node = nullptr;
    SearchMethod* method = nullptr;
    SearchHandle handle = 0;
};

struct SearchRegistration : SearchLink {
    SearchRegistration();
    ~SearchRegistration();
    SearchRegistration(const SearchRegistration&) = delete;
    SearchRegistration& operator=(const SearchRegistration&) = delete;

    Vec3 lastCentre{0, 0, 0, 1};
};

class DynamicSearchableObject : public SearchableObject {
public:
    DynamicSearchableObject() { kind = SearchKindDynamic; }
    ~DynamicSearchableObject() override { removeFromSearch(); }

    // Enters the node's static method when methods has SearchStatic, else its dynamic one.
    // spanPortals also enters the zones whose portals the sphere (centre, radius) touches.
    // A transient entry keeps no registration: it can never be moved or removed through
    // this object.
    void addToSearch(SearchNode* node, SearchMethodBits methods, const Vec3* centre, const Vec3* halfExtents,
                     float radius, bool spanPortals, bool transient, const char* name);
    void moveInSearch(const Vec3* centre, const Vec3* halfExtents, float radius);
    void removeFromSearch();

    SearchRegistration* registration() const { return registration_; }

private:
    void updateSpans(SearchRegistration& record, const Vec3* centre, const Vec3* halfExtents, float radius);

    SearchRegistration* registration_ = nullptr;
};

// A game object that searches can find; entries point at the searchable part.
class SearchableGameObject : public DynamicSearchableObject, public GameObject {
public:
    explicit SearchableGameObject(bool active);

    // Called by the drawing collection: runs the prepare-geometry pass, returns 1.
    virtual int searchVisit(int argument);
};

// Number of live registrations (the link pool lives while it is above 0).
int liveSearchRegistrations();

} // namespace engine
