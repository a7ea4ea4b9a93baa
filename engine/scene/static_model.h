// The fixed scenery of a level: a static model owns one renderable model placed in a
// zone's drawing search node. Camera-following models follow or face a view's camera,
// shelled models stack copies of themselves, and terrain screen-space models drop their
// box onto the ground the first time they are prepared.
#pragma once

#include "engine/core/data/name_mask_table.h"
#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class BasicScene;
class ParamFile;
class RenderableObject;

// The engine's table of class names; each class's bit is its type mask.
NameMaskTable& classMaskTable();
// Counts models whose name holds "cameraflash"; every scene starts it again.
int& cameraFlashModelCounter();

class StaticModel : public GameObject {
public:
    explicit StaticModel(bool active = true);

    // Reads the selected [Model%d] section and places the renderable; 0 when no model is
    // made from it (the scene then releases this one).
    virtual int read(ParamFile* file, BasicScene* scene);
    // The event mask under the scene's model root.
    virtual std::uint32_t getEventMask() const { return 0; }

    std::uint32_t typeMask = 0;
    RenderableObject* renderable = nullptr;
    std::int32_t enabled = 1;

    // What the section said.
    std::string modelName = "none";
    Vec3 position{0, 0, 0, 1};
    Vec3 lookVector{0, 0, 1, 1};
    Vec3 upVector{0, 1, 0, 1};
    int lightingMode = 0;
    int allowShadowReceiving = 0;
    int allowMultipleZones = 0;
    int isAnimated = 0;
    int useBackfaceCull = 0;
    int collisionOnly = 0;
    int zone = 0; // 0-based
    int ignoreFarClip = 0;
    std::string refName;
    int background = 0;

protected:
    BasicScene* scene_ = nullptr;
};

class CameraFollowingModel : public StaticModel {
public:
    explicit CameraFollowingModel(bool active = true);

    int read(ParamFile* file, BasicScene* scene) override;
    std::uint32_t getEventMask() const override { return EventPrepareGeometry; }
    int prepareGeometry() override;

    struct ViewState {
        bool initialised = false;
        Vec3 position{0, 0, 0, 1};
        Vec3 previousPosition{0, 0, 0, 1};
        Vec3 previousForward{0, 0, 1, 0};
        Vec3 previousUp{0, 1, 0, 0};
    };

    int renderLoopCamera[4] = {1, 0, 0, 0};
    ViewState views[4];
    int faceCamera = 0;
    int followCamera = 0;
    float minDistance = 0.0f, maxDistance = 0.0f, fadeDistance = 0.0f;
    Vec3 lockedAxis{0, 0, 0, 1};
    float maxTiltAngle = 0.0f, maxVelocity = 0.0f;

    // The opacity and hidden state distance fading gives at distance d.
    static bool fadeAt(float d, float minDistance, float maxDistance, float fadeDistance, float* opacity);
};

class ShelledStaticModel : public StaticModel {
public:
    explicit ShelledStaticModel(bool active = true);

    int read(ParamFile* file, BasicScene* scene) override;

    int shellCount = 0;
    // Owned as children; shell i is raised by (i + 1) x the spacing.
    std::vector<StaticModel*> shells;
    // The material each shell's first slot takes.
    std::vector<std::string> shellMaterials;
    float shellSpacing = 0.0f;
    float shellFactor = 0.1f;
};

class TerrainScreenSpaceStaticModel : public StaticModel {
public:
    explicit TerrainScreenSpaceStaticModel(bool active = true);

    std::uint32_t getEventMask() const override { return EventPrepareGeometry; }
    int prepareGeometry() override;

    std::int32_t placed = 0;
};

} // namespace engine
