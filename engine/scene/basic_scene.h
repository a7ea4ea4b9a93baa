// What the world objects read of the loaded level: its terrain, its static models (each a
// world object with the flag that a physics collection sets when it takes the model), and
// the render and collision search nodes of its zones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SearchNode;
class Terrain;
class VelmiranObject;

class BasicScene {
public:
    struct StaticModel {
        VelmiranObject* object = nullptr;
        // The name the model was registered under in the level.
        std::string instanceName;
        std::int32_t used = 0;
    };

    // An index out of range gives zone 0; null when the scene has no zones.
    SearchNode* getRenderSearchNode(int zone) const;
    SearchNode* getCollisionSearchNode(int zone) const;
    void addZone(SearchNode* renderNode, SearchNode* collisionNode);
    int zoneCount() const { return static_cast<int>(zones_.size()); }

    Terrain* terrain = nullptr;
    std::int32_t terrainValue = 0;
    std::vector<StaticModel> staticModels;

private:
    struct Zone {
        SearchNode* render;
        SearchNode* collision;
    };
    std::vector<Zone> zones_;
};

} // namespace engine
