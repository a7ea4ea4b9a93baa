// The loaded level as the world objects see it: its terrain, its static models (each a
// world object with the flag that a physics collection sets when it takes the model), and
// the render and collision search nodes of its zones. The scene is the parent of the
// objects that live as long as the level (a physics toy's own physics manager); one scene
// at a time is the current one.
#pragma once

#include "engine/core/game_object.h"
#include "engine/physics/physics_level.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class SearchNode;
class Terrain;
class VelmiranObject;

class BasicScene : public GameObject, public PhysicsLevel {
public:
    using StaticModel = LevelStaticModel;

    // Becomes the current scene; the destructor clears the pointer when it still names it.
    explicit BasicScene(bool active = true);
    ~BasicScene() override;

    static BasicScene* current;

    // An index out of range gives zone 0; null when the scene has no zones.
    SearchNode* getRenderSearchNode(int zone) const override;
    SearchNode* getCollisionSearchNode(int zone) const override;
    void addZone(SearchNode* renderNode, SearchNode* collisionNode);
    int zoneCount() const { return static_cast<int>(zones_.size()); }

    // The first static model registered under the name (without case), or null.
    StaticModel* findStaticModel(const char* name);
    // The first static model at *from or later (0 without from) whose world object's name
    // contains the text (without case); its index goes to *from. Null when none.
    StaticModel* findStaticModelByModelName(const char* text, int* from);

    TerrainSurface* levelTerrain() const override;
    std::int32_t levelTerrainValue() const override { return terrainValue; }
    std::vector<LevelStaticModel>& levelStaticModels() override { return staticModels; }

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
