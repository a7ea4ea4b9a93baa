#include "engine/scene/basic_scene.h"

namespace engine {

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

} // namespace engine
