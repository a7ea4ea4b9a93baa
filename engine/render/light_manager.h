// The one light manager: the light zones that mirror the scene's zones and are linked
// through its portals, each zone's ambient and directional light, the list of point and
// spot lights with the largest range, the temporary ambient override of the scene's
// colour flashes, and the scene's shadow colour.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"

#include <cstdint>
#include <vector>

namespace engine {

class DynamicSearchableObject;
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

    // The lighting matrices that drawables hand their vertex shaders. Directions: rows 0-2
    // the unit vectors toward the lights of slots 0-2 (w 1), row 3 (0, 0, 0, 1). Colours:
    // column i the colour of slot i times its strength, row 3 and column 3 the ambient,
    // [3][3] 1. Empty slots are zero.
    struct Lighting {
        Matrix4 directions;
        Matrix4 colours;
    };
    // The three lights that light an object at the position: its zone's directional light
    // and the point and spot lights of best score. Without an object, zone 0.
    void computeObjectLighting(const DynamicSearchableObject* object, const Vec3& position,
                               Lighting& out) const;
    // The zone's directional light (direction row 0, w 0; colour column 0) and ambient.
    void getDirectionalLighting(Lighting& out, int zone) const;
    // The object's zone's ambient and directional colours blended with those of the zones
    // whose portals lie within blendDistance of the position.
    void blendZoneLighting(const DynamicSearchableObject* object, const Vec3& position, float blendDistance,
                           float ambientOut[4], float directionalOut[4]) const;
    // Packed colours of vertices lit by the zone's directional and ambient lights: the
    // colour goes into word 4 of each 32-byte record and word 5 becomes 0.
    void computeVertexColours(const Matrix4& object, int count, const void* normals, int normalStride,
                              void* records, int zone) const;

    static constexpr float ZoneBlendDistance = 20.0f;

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
    int zoneOf(const DynamicSearchableObject* object) const;
    const LightEmitter* zoneLight(const std::vector<LightEmitter*>& list, int zone) const;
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
