#include "engine/world/search_method.h"

#include "engine/core/game_object.h"
#include "engine/world/search_globals.h"

namespace engine {

void SearchMethod::drawCollected() {
    for (GameObject* object : collected_) {
        object->render3D();
    }
}

bool SearchMethod::mayDraw(const SearchableObject* entry) {
    return (entry->searchFlags & SearchFlagCollectable) != 0 && (entry->searchFlags & SearchFlagHidden) == 0;
}

void SearchMethod::collectVisited(SearchableObject* entry, int visitArgument) {
    // Only searchable game objects are drawn; no other kind may be taken for one.
    if (entry->kind != SearchKindGameObject) {
        return;
    }
    auto* searchable = static_cast<SearchableGameObject*>(entry);
    GameObject* object = searchable;
    if (object->isActive() && searchable->searchVisit(visitArgument) != 0 &&
        (entry->searchFlags & SearchFlagDrawn) != 0) {
        collected_.push_back(object);
    }
}

void SearchMethod::collectEntryForDraw(SearchableObject* entry) {
    if (!mayDraw(entry)) {
        return;
    }
    SearchGlobals& globals = searchGlobals();
    if (entry->searchStamp == globals.searchStamp || entry->searchStamp == globals.visibilitySearchStamp) {
        return;
    }
    entry->searchStamp = globals.searchStamp;
    collectVisited(entry, 0);
}

} // namespace engine
