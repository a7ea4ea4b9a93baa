// A projected shadow renders its casters (a rider, a vehicle) from the light into the render
// texture of its material every frame, through a camera fitted around the casters' common
// box, and keeps the matrix from the world to that texture; its receivers lay the texture
// onto the ground, onto nearby world objects and onto the terrain.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/shadow_projection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ProjectedShadow;
class RenderableObject;

// What a shadow falls on. The projected shadow calls update once a frame on each receiver
// it has not prepared yet, and draws its casters while any receiver has something to draw.
// A receiver that goes leaves its shadow's list; a shadow that goes first tells its receivers
// through shadowGone, after which they draw nothing.
class ShadowReceiver : public GameObject {
public:
    explicit ShadowReceiver(bool active = true) : GameObject(active) {}
    ~ShadowReceiver() override;
    GameObject* initialize() override { return this; }
    int render3D() override { return 1; }
    virtual int update() { return 1; }
    virtual int isReceiving() { return 1; }
    // The shadow this receiver is listed with has dropped it; derived receivers forget it too.
    virtual void shadowGone() { listedWith_ = nullptr; }
    ProjectedShadow* listedWith() const { return listedWith_; }

    std::int32_t prepared = 0;

private:
    friend class ProjectedShadow;
    ProjectedShadow* listedWith_ = nullptr;
};

// The light's camera: nothing drives it but its shadow.
class ShadowCamera : public Camera {
public:
    ShadowCamera() : Camera(false) {}
    int tick(float) override { return 1; }
    int handleEvent(std::int32_t) override { return 0; }
    int keyUp(const InputEvent&, const ControlState*) override { return 0; }
};

// One caster: its renderable and the detail level it is drawn at into the shadow.
class ShadowCaster {
public:
    explicit ShadowCaster(RenderableObject* objectIn) : object(objectIn) {}
    virtual ~ShadowCaster() = default;
    virtual void repoint(RenderableObject* objectIn) { object = objectIn; }
    // Queues every geometry of the level with the shadow's material; the geometry count.
    virtual int draw(ProjectedShadow& shadow);

    RenderableObject* object = nullptr;
    std::int32_t level = 0;
};

// The drawing side's caster record, which draws with the shadow camera's transforms of its own;
// without a maker casters are plain records. Returns the previous maker.
using ShadowCasterMaker = ShadowCaster* (*)(RenderableObject* object);
ShadowCasterMaker setShadowCasterMaker(ShadowCasterMaker maker);

// The drawing side's receivers that the scene makes for its shadows: on other world objects
// and as a decal on the ground, each set up for the shadow with its material name. Null
// when a maker is missing or the set-up fails. Returns the previous makers.
struct ShadowReceiverMakers {
    ShadowReceiver* (*object)(ProjectedShadow* shadow, const char* materialName) = nullptr;
    ShadowReceiver* (*dynamic)(ProjectedShadow* shadow, const char* materialName) = nullptr;
};
ShadowReceiverMakers setShadowReceiverMakers(ShadowReceiverMakers makers);
const ShadowReceiverMakers& shadowReceiverMakers();

class ShadowPreambleDataItem : public GraphicsDataItem {
public:
    explicit ShadowPreambleDataItem(ProjectedShadow* shadowIn) : shadow(shadowIn) {}
    void draw() override {}
    ProjectedShadow* shadow;
};

class ProjectedShadow : public GameObject {
public:
    static constexpr float LightDistance = 800.0f;
    static constexpr float StartFieldOfView = 0.3f;

    explicit ProjectedShadow(bool active = true);
    // Releases the camera, the casters and the shadow material's use, takes the camera's
    // name off the camera table and tells the receivers still listed.
    ~ProjectedShadow() override;

    // The material under the material folder, with a use of the default template. The shadow
    // camera goes into the camera table under the bare material name ("shadowCaster1"), so
    // that the material's passes draw the casters through it into its render texture.
    ProjectedShadow* init(const char* materialName);
    // Kinds 1 (point: the position as given) and 3 (directional: the position 800 feet back
    // along the direction, written back); 0 for another kind, changing nothing.
    int setLight(Vec3& position, Vec3& direction, std::int32_t kind);
    void addCaster(RenderableObject* object, std::int32_t maximumLevel);
    // The casters left.
    int removeCaster(RenderableObject* object);
    void clearCasters();
    void addReceiver(ShadowReceiver* receiver);
    // The receiver is never touched by this shadow again.
    void removeReceiver(ShadowReceiver* receiver);
    void setRadiusScale(float scale) { radiusScale = scale; }
    int isAllowed(std::int32_t key) const;
    int casterCount() const { return casterCount_; }
    ShadowCaster* caster(int i) const { return casters_[std::size_t(i)].get(); }

    // Clears the frame's flags: too far, fitted and every receiver's prepared.
    int tick(float seconds) override;
    // Once a frame the fit; per viewport the distance test and the receivers' update.
    int prepareGeometry() override;
    // The casters into the shadow while a receiver receives and the casters are in range.
    int render3D() override;

    // Usable by receivers: active, with casters, within range.
    bool usable() const { return active && casterCount_ > 0 && !tooFar; }
    // What the receivers read, brought up to date by each prepareGeometry.
    const ShadowProjection& projection() const { return projection_; }
    // The fade of the object receivers: 0 up to 450 feet, 1 at 500.
    float objectFade() const;

    Matrix4 worldToTexture = IdentityMatrix4;
    Vec3 halfExtent{0, 0, 0, 1};
    Vec3 centre{0, 0, 0, 1};
    Vec3 boxMin{0, 0, 0, 1}, boxMax{0, 0, 0, 1};
    ShadowCamera* camera = nullptr; // one reference
    std::int32_t textureRect[4] = {0, 0, 0, 0};
    std::int32_t mipLevels = 0;
    std::int32_t cameraKind = 1;
    float scaledRadius = 1.0f;
    float inverseScaledRadius = 1.0f;
    float radiusScale = 1.0f;
    // The share of the light's shadow intensity this shadow is laid with (0 to 1).
    float strength = 1.0f;
    std::vector<ShadowReceiver*> receivers;
    std::int32_t active = 0;
    std::int32_t textureWidth = 0, textureHeight = 0;
    std::int32_t tooFar = 0;
    float rangeSquared = 250000.0f;
    float fadeStartSquared = 202500.0f;
    float cameraDistanceSquared = 1.0f;
    std::int32_t shadowMaterial = -1;
    std::string materialName;
    // The camera table's row of the shadow camera; -1 without one.
    std::int32_t cameraRow = -1;
    std::vector<std::int32_t> excludedKeys;
    std::unique_ptr<ShadowPreambleDataItem> preamble;
    std::int32_t fitted = 0;
    // The light as last set, for a camera made after it.
    Vec3 lightPosition{0, 0, 0, 1}, lightDirection{0, -1, 0, 0}, lightUp{0, 0, 1, 0};

    // Process-wide: set by the first render3D of any shadow, which draws nothing.
    static bool shadowsBegun;

private:
    bool createCamera();
    void fit();
    void updateProjection();

    std::vector<std::unique_ptr<ShadowCaster>> casters_;
    std::int32_t casterCount_ = 0;
    ShadowProjection projection_;
};

} // namespace engine
