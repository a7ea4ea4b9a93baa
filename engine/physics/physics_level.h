// What a physics collection asks of the loaded level: the search nodes of its zones, its
// ground, and the placed static models a collection may take over. The scene implements it;
// the physics sits below the scene and reaches the level only through this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SearchNode;
class TerrainSurface;
class VelmiranObject;

struct LevelStaticModel {
    VelmiranObject* object = nullptr;
    // The name the model was registered under in the level.
    std::string instanceName;
    // Set by the collection that took the model.
    std::int32_t used = 0;
};

class PhysicsLevel {
public:
    virtual ~PhysicsLevel() = default;
    // An index out of range gives zone 0; null when the level has no zones.
    virtual SearchNode* getRenderSearchNode(int zone) const = 0;
    virtual SearchNode* getCollisionSearchNode(int zone) const = 0;
    // Null when the level has no ground.
    virtual TerrainSurface* levelTerrain() const = 0;
    virtual std::int32_t levelTerrainValue() const = 0;
    virtual std::vector<LevelStaticModel>& levelStaticModels() = 0;
};

} // namespace engine
