// The chase camera's common part: it keeps a camera behind, beside or ahead of one actor
// whose camera record it is bound to. Its views come from a table of presets read from a
// preset file; it holds the player's orbit, zoom and field-of-view offsets, the smoothing
// filters and the ray that keeps the camera out of walls. The game's follow camera and the
// race camera derive from it and each supply the law that places the camera every step.
#pragma once

#include "engine/core/math/scalar_filter.h"
#include "engine/race/camera_behavior.h"
#include "engine/race/follow_preset_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {
class ControlInterface;
}

namespace engine {

class CameraInterface;
class CollisionObject;
class CollisionQuery;
class DynamicRayCollisionObject;
class ParamFile;
class SearchNode;
class TerrainSurface;

class SimpleFollowCamera : public CameraBehavior {
public:
    // The capability bits a target must have: every vehicle has them, a rider does not.
    static constexpr std::uint32_t RequiredCapabilities = 173;
    // Player controls: zoom while held, and the field of view (which these cameras refuse).
    static constexpr std::int32_t ActionZoom = 32;
    static constexpr std::int32_t ActionFieldOfView = 33;

    SimpleFollowCamera();
    // The ray leaves the search before it goes.
    ~SimpleFollowCamera() override;

    void activateBehavior(std::int32_t blend) override;
    void deactivateBehavior() override;

    // Makes the wall ray once, then moves it into node, switched off until activation.
    virtual void createCollisionRay(const Vec3& start, SearchNode* node);
    // Takes effect at the next loadPresets.
    virtual void setSplitMode(std::int32_t mode) { splitMode = mode; }
    // The next (previous) preset of the change-camera cycle; what selectPreset returns.
    virtual std::int32_t nextPreset();
    virtual std::int32_t previousPreset();
    virtual void saveOffsets();
    virtual void restoreOffsets();
    virtual std::int32_t clearOffsets();
    // The previous preset, or -1 without a table; an index outside it selects preset 0.
    virtual std::int32_t selectPreset(std::int32_t index);
    // Null arguments keep that part of the filter.
    virtual void setLookFilter(const Vec3* value, const Vec3* timeConstants);
    virtual void setPositionFilter(const Vec3* value, const Vec3* timeConstants);
    // Keeps position out of walls and off the ground; the cameras with a law override it.
    virtual std::int32_t constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                           std::int32_t trackHeight);
    virtual float getLookGroundOffset(const Vec3& probe);
    // The current preset's field of view plus the player's offset, kept in its range.
    virtual float getFieldOfView();
    // From the file, or copied from source when it is another camera. 0 when the file
    // cannot be read or has no presets for the display, nor for the 4x3 display.
    virtual std::int32_t loadPresets(const char* fileName, SimpleFollowCamera* source);
    virtual std::int32_t copyPresets(SimpleFollowCamera* source);

    // Filters, split mode, search node and the optional ray, then the presets.
    std::int32_t init(const Vec3& start, SearchNode* node, float fovFilterTime, const char* fileName,
                      float rollFilterTime, std::int32_t withRay, float reverseSpeedThreshold,
                      std::int32_t splitMode, SimpleFollowCamera* source);
    // The first preset of that name, compared without case; -1 when none.
    std::int32_t findPreset(const char* name) const;
    // 0 when the table cannot be had.
    std::int32_t growPresets(std::int32_t count);

    // Actor: binds the camera record of a vehicle.
    void applyControls(const PlayerInput& input) override;
    std::int32_t getInterfaceCount() override { return 1; }
    std::int32_t getInterfaceMask(std::int32_t index, std::uint32_t* bit) override;
    void bindInterface(std::uint32_t bit, ActorInterface* interface) override;
    void unbindInterface(std::uint32_t bit) override;
    void unbindAll() override;

    std::int32_t presetCount() const { return presetCount_; }
    const FollowPreset& preset(std::int32_t index) const { return presets_[std::size_t(index)]; }
    FollowPreset& preset(std::int32_t index) { return presets_[std::size_t(index)]; }
    // The shown preset, or null without a table.
    const FollowPreset* currentPresetRecord() const;
    // Where the camera looks this step (the filtered look target).
    const Vec3& lookPoint() const { return lookPoint_; }

    std::uint32_t cameraInterfaceBit;
    CameraInterface* target = nullptr;
    std::uint32_t requiredCapabilities = RequiredCapabilities;
    Vec3 hitPoint{0, 0, 0, 1};
    Vec3 hitNormal{0, 1, 0, 1};
    float distance = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    DynamicRayCollisionObject* ray = nullptr;
    std::unique_ptr<CollisionQuery> query;
    std::unique_ptr<VectorFilter> lookFilter;
    std::unique_ptr<VectorFilter> positionFilter;
    std::unique_ptr<ScalarFilter> fovFilter;
    std::unique_ptr<ScalarFilter> rollFilter;
    float distanceOffset = 0.0f;
    float yawOffset = 0.0f;
    float pitchOffset = 0.0f;
    float fovOffset = 0.0f;
    float savedOffsets[4] = {};
    float referenceSpeed = 1.0f;
    float lookHeight = 3.0f;
    std::int32_t currentPreset = 0;
    std::int32_t previousPresetIndex = 0;
    std::int32_t heldAtMinimumHeight = 0;
    std::int32_t rayHit = 0;
    std::string presetFileName;
    std::int32_t splitMode = 0;
    SearchNode* searchNode = nullptr;
    // Where the player's controls are looked up; none: the player's.
    const pc::ControlInterface* controls = nullptr;

protected:
    // What both laws share. The wall and ground rule with clearance c, against the ray's
    // safe point, the ceiling and the terrain.
    std::int32_t keepClear(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                           std::int32_t trackHeight, float c);
    // The raise of the look target over ground that rises ahead of the probe.
    float groundRaise(const Vec3& probe);
    // The body point: the target's position moved by the preset's offset in its frame.
    Vec3 bodyPoint(const FollowPreset& p) const;
    // The zoom clamp of both laws: the following distance plus the player's zoom, kept
    // between dmin and the preset's maximum, the zoom cut back to match.
    float clampDistance(const FollowPreset& p, float dmin);
    // Yaw, pitch and the pitch rules at low speed and on a wide viewport.
    void updateAngles(const FollowPreset& p, float turn, float speed, float slopeTerm);
    // The filter step of both laws: the pose smoothed (and the camera kept clear again), or
    // on a cut the filters snapped to the raw pose, which is then shown.
    void smoothPose(Vec3& position, Vec3& look, float& fov, float dt, const Vec3& body);
    void snapPose(const Vec3& position, const Vec3& look, float fov);
    // A camera that a model holds nearer than its distance looks nearer in proportion, so that the
    // vehicle stays in the picture (looking as far ahead from a wall a few feet behind it would leave
    // the vehicle below the picture). Elsewhere the look target is the law's own.
    void keepLookInProportion(Vec3& look, const Vec3& body, const Vec3& position) const;
    // The ray of both cameras: made once, moved into the node, switched off.
    void makeRay(const Vec3& start, SearchNode* node);

    TerrainSurface* terrain = nullptr;
    float lookGroundOffset = 0.0f;
    Vec3 safePoint{0, 0, 0, 1};
    float minimumClearance = 3.0f;
    float ceiling = FltMax;
    Vec3 lookPoint_{0, 0, 0, 1};

private:
    static void onRayHit(CollisionObject* self, CollisionObject* other);
    // The value of the control bound to an action for the input's port; 0 when unbound.
    float actionValue(const PlayerInput& input, std::int32_t action) const;

    std::vector<FollowPreset> presets_;
    std::int32_t presetCount_ = 0;
    // The nearest hit of the ray in the present test, as a share of the ray.
    float hitFraction_ = 1.0f;
};

// Angles: one correction of 2 pi back into [-pi, pi], and the remainder of 2 pi first.
float wrapFollowAngle(float angle);
float reduceFollowAngle(float angle);

} // namespace engine
