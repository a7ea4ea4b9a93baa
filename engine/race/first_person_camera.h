// The helmet camera: it puts the view at the rider's eye, read each step from the record the
// player's vehicle offers, turns the view into curves, shakes the eye and smooths the look.
// Field of view, eye offset, smoothing and shake come per screen layout from a preset file.
#pragma once

#include "engine/core/math/scalar_filter.h"
#include "engine/race/camera_behavior.h"
#include "platform/os/random.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class FirstPersonCameraInterface;
class ParamFile;

class FirstPersonCamera : public CameraBehavior {
public:
    static constexpr int LayoutCount = 6;
    // The section of each layout is "<prefix>Player".
    static constexpr const char* LayoutPrefixes[LayoutCount] = {"1", "2h", "2v", "3", "1w", "2x"};

    struct Layout {
        float fov = 0.0f;
        Vec3 offsetFromBodyPoint{0, 0, 0, 1};
        Vec3 lookFilter{0.1f, 0.1f, 0.1f, 1};
        float shakePercentage = 0.0f;
        float shakeMagnitude = 0.0f;
    };

    FirstPersonCamera();

    // From the file ("" or unreadable gives 0).
    virtual std::int32_t readPresets(ParamFile& file, const char* name);
    virtual std::int32_t loadPresets(const char* fileName);
    virtual void copyPresets(const FirstPersonCamera& other);

    // Stores the layout mode, field of view and eye offset, makes the look filter, then
    // copies copyFrom's presets or loads presetFile. 0 only when that load fails.
    std::int32_t setup(const Vec3& offset, float fieldOfViewIn, float lookTimeConstant,
                       std::int32_t layoutModeIn, const char* presetFile, const FirstPersonCamera* copyFrom);
    // The layout of a split-screen mode on the present display.
    static int layoutIndex(std::int32_t splitMode);
    void applyLayout(std::int32_t mode);

    int tick(float seconds) override;

    // Actor: binds the vehicle's first-person record.
    std::int32_t getInterfaceCount() override { return 1; }
    std::int32_t getInterfaceMask(std::int32_t index, std::uint32_t* bit) override;
    void bindInterface(std::uint32_t bit, ActorInterface* interface) override;
    void unbindInterface(std::uint32_t bit) override;
    void unbindAll() override;

    float fieldOfView = 80.0f;
    Vec3 eyeOffset{0, 0, 0, 1};
    float shakePercentage = 0.0f;
    float shakeMagnitude = 0.0f;
    std::unique_ptr<VectorFilter> lookFilter;
    Layout layouts[LayoutCount];
    std::int32_t layoutCount = 0;
    FirstPersonCameraInterface* interface = nullptr;
    std::uint32_t interfaceMask;
    std::int32_t layoutMode = 0;
    float yawTarget = 0.0f;
    float yaw = 0.0f;
    float yawRate = 0.5235987f; // radians a step

protected:
    // The frame the vehicle gives this step: eye, forward and up.
    void readFrame(Vec3& eye, Vec3& forward, Vec3& up) const;

private:
    // The shake's own draws: the view never moves the race's generator.
    platform::RandomStream random_;
};

} // namespace engine
