// The game's helmet camera: it keeps the horizon mostly level against the vehicle's roll,
// looks into turns with a smoothed swing, and keeps the eye above the ground.
#pragma once

#include "engine/race/first_person_camera.h"

namespace engine {

class TerrainSurface;

class QvFirstPersonCamera : public FirstPersonCamera {
public:
    struct LayoutSwing {
        float objectRollScale = 1.0f;
        float lookSwing = 1.0f;
    };

    QvFirstPersonCamera() = default;

    // The base reading, then "General" and each layout's swing. 0 without "General" (the
    // layouts then keep swings of 1).
    std::int32_t readPresets(ParamFile& file, const char* name) override;
    void copyPresets(const FirstPersonCamera& other) override;

    std::int32_t setup(TerrainSurface* terrainIn, const Vec3& offset, std::int32_t layoutModeIn,
                       const char* presetFile, float fieldOfViewIn, float lookTimeConstant,
                       const QvFirstPersonCamera* copyFrom);
    // A new split-screen mode (or force): copyFrom's presets, or the file read again; then the
    // layout of that mode.
    void setLayout(std::int32_t mode, const QvFirstPersonCamera* copyFrom, std::int32_t force);

    // Tells the vehicle the view is in first person.
    void activateBehavior(std::int32_t blend) override;
    void deactivateBehavior() override;
    int tick(float seconds) override;

    std::unique_ptr<ScalarFilter> rollFilter;
    std::unique_ptr<ScalarFilter> yawRateFilter;
    TerrainSurface* terrain = nullptr;
    float objectRollFilter = 0.55f;
    float objectRollScale = 1.0f;
    float yawRateFilterTime = 0.85f;
    float lookSwing = 1.0f;
    LayoutSwing layoutSwing[LayoutCount];
    std::string presetFile;
};

} // namespace engine
