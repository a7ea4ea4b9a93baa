// The one light manager: the light zones that mirror the scene's zones and are linked
// through its portals, each zone's ambient and directional light, the list of point and
// spot lights with the largest range, the temporary ambient override of the scene's
// colour flashes, and the scene's shadow colour.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class LightEmitter;
class Portal;
class SearchList;
class SearchNode;

class LightManager : public GameObject {
public:
    // Becomes the current manager; the destructor hands the role back.
    LightManager();
    ~LightManager() override;

    static LightManager* current();

    // One search node with one list (1024 a block) per zone; zones become ready.
    void createZones(int count);
    // Without light zones every light counts as zone 0; only the count is kept.
    void setZoneCount(int count) { zoneCount_ = count > 0 ? count : 0; }
    void clearZones();
    void connectZones(int zoneA, int zoneB, Portal* portal);
    void disconnectZones(int zoneA, int zoneB, Portal* portal);

    void addLight(LightEmitter* light, int zone);
    void removeLight(LightEmitter* light);
    // 2 the zone's directional light, 4 its ambient light, else the first listed light
    // of the type.
    LightEmitter* findLight(std::int32_t type, int zone) const;
    // Point and spot lights only, without case.
    LightEmitter* findLightByName(const char* name) const;

    void overrideAmbient(const float colour[4]);
    void restoreAmbient();

    int zonesReady() const { return zonesReady_; }
    int zoneCount() const { return zoneCount_; }
    SearchNode* zoneNode(int zone) const;
    int lightCount() const { return static_cast<int>(lights_.size()); }
    LightEmitter* light(int i) const { return lights_[static_cast<std::size_t>(i)]; }
    float maximumRange() const { return maximumRange_; }
    int ambientOverridden() const { return ambientOverridden_; }

    // The scene's shadow colour: on with the intensity (0..255) when a light asks for it.
    int shadowColourEnabled = 0;
    float shadowIntensity = 0.0f;
    float shadowColour[4] = {0, 0, 0, 255};

private:
    void ensureZoneArrays(int count);
    void linkZones(int zoneA, int zoneB, Portal* portal, bool link);

    int zonesReady_ = 0;
    int zoneCount_ = 0;
    float maximumRange_ = 0.0f;
    std::vector<SearchNode*> zoneNodes_;
    std::vector<SearchList*> zoneLists_;
    std::vector<LightEmitter*> directional_;
    std::vector<LightEmitter*> ambient_;
    std::vector<LightEmitter*> lights_;
    std::vector<float> savedAmbient_;
    int ambientOverridden_ = 0;
    LightManager* previous_ = nullptr;
};

} // namespace engine
