#include "engine/scene/basic_scene.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/string_helpers.h"
#include "engine/scene/terrain.h"
#include "engine/world/velmiran_object.h"

namespace engine {

BasicScene* BasicScene::current = nullptr;

BasicScene::BasicScene(bool active) : GameObject(active) {
    current = this;
}

TerrainSurface* BasicScene::levelTerrain() const {
    return terrain;
}

BasicScene::~BasicScene() {
    if (current == this) current = nullptr;
}

SearchNode* BasicScene::getRenderSearchNode(int zone) const {
    if (zones_.empty()) return nullptr;
    if (zone < 0 || zone >= zoneCount()) zone = 0;
    return zones_[static_cast<std::size_t>(zone)].render;
}

SearchNode* BasicScene::getCollisionSearchNode(int zone) const {
    if (zones_.empty()) return nullptr;
    if (zone < 0 || zone >= zoneCount()) zone = 0;
    return zones_[static_cast<std::size_t>(zone)].collision;
}

void BasicScene::addZone(SearchNode* renderNode, SearchNode* collisionNode) {
    zones_.push_back(Zone{renderNode, collisionNode});
}

BasicScene::StaticModel* BasicScene::findStaticModel(const char* name) {
    if (!name) return nullptr;
    for (StaticModel& m : staticModels)
        if (equalsNoCase(m.instanceName, name)) return &m;
    return nullptr;
}

BasicScene::StaticModel* BasicScene::findStaticModelByModelName(const char* text, int* from) {
    if (!text) return nullptr;
    for (int i = from && *from > 0 ? *from : 0; i < static_cast<int>(staticModels.size()); ++i) {
        StaticModel& m = staticModels[static_cast<std::size_t>(i)];
        const char* modelName = m.object ? m.object->getName() : nullptr;
        if (!modelName || !stristr(modelName, text)) continue;
        if (from) *from = i;
        return &m;
    }
    return nullptr;
}

} // namespace engine
