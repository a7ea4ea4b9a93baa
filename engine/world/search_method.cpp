#include "engine/world/search_method.h"

#include "engine/core/game_object.h"
#include "engine/world/search_globals.h"

namespace engine {

void SearchMethod::drawCollected() {
    for (GameObject* object : collected_) {
        object->render3D();
    }
}

void SearchMethod::collectEntryForDraw(SearchableObject* entry) {
    if ((entry->searchFlags & SearchFlagCollectable) == 0 || (entry->searchFlags & SearchFlagHidden) != 0) {
        return;
    }
    SearchGlobals& globals = searchGlobals();
    if (entry->searchStamp == globals.searchStamp || entry->searchStamp == globals.visibilitySearchStamp) {
        return;
    }
    entry->searchStamp = globals.searchStamp;
    // Only searchable game objects are drawn; no other kind may be taken for one.
    if (entry->kind != SearchKindGameObject) {
        return;
    }
    auto* searchable = static_cast<SearchableGameObject*>(entry);
    GameObject* object = searchable;
    if (object->isActive() && searchable->searchVisit(0) != 0 &&
        (entry->searchFlags & SearchFlagDrawn) != 0) {
        collected_.push_back(object);
    }
}

} // namespace engine
