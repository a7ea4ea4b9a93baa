// The wreck camera's framing: it keeps a group of actors (a rider thrown off and the vehicle
// tumbling beside him) in view from an eased angle, backing away and narrowing or widening
// the view as the group spreads, and hands over smoothly from the view shown before. Every
// camera record bound to it joins the group; a rider's always leads it. The game's wreck
// camera adds the ground and the ceiling.
#pragma once

#include "engine/core/math/scalar_filter.h"
#include "engine/race/camera_behavior.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class CameraInterface;

class SimpleWreckCamera : public CameraBehavior {
public:
    // The separation table's size, and so the most members a group has.
    static constexpr std::int32_t MaxMembers = 10;
    // A member's record with this capability gives its own velocity (vehicles do).
    static constexpr std::uint32_t OwnVelocityCapability = 8;

    SimpleWreckCamera();

    // blend set hands over from the camera's present view; clear cuts to the framing.
    void activateBehavior(std::int32_t blend) override;
    void deactivateBehavior() override;
    // Measures the group and the camera's present place.
    virtual void resetFraming();
    // The group's centre and velocity, counting the members near enough to the leader.
    virtual void groupCentre(float dt, Vec3& centre, Vec3& velocity);
    // Keeps a position clear; nothing here.
    virtual std::int32_t constrainPosition(Vec3& position, const Vec3& reference, std::int32_t allowLift,
                                           std::int32_t useRay);

    // Per axis; a null argument keeps that part.
    void setLookFilters(const Vec3* value, const Vec3* timeConstants);
    void setPositionFilters(const Vec3* value, const Vec3* timeConstants);
    // The framing's field of view, kept in its range.
    float getFieldOfView();
    // The distances between members, and the largest of them.
    void updateSeparation();
    float spread() const;
    // The zoom and distance changes of one step, from the group's spread.
    void updateFraming();
    float distanceStep(float spreadNow, float growth, float pull);
    // Where the camera looks for a group at centre moving at velocity.
    Vec3 lookPointFor(const Vec3& centre, const Vec3& velocity, bool moving, bool handOver) const;

    int tick(float seconds) override;

    // Actor: every camera record offered joins the group, up to ten. No player controls.
    std::int32_t getInterfaceCount() override { return 1; }
    std::int32_t getInterfaceMask(std::int32_t index, std::uint32_t* bit) override;
    void bindInterface(std::uint32_t bit, ActorInterface* interface) override;
    // A record withdrawn (its actor going) is not told apart from the others: the group is
    // forgotten, so that nothing is read of a record that is gone.
    void unbindInterface(std::uint32_t bit) override;
    void unbindAll() override;

    std::int32_t memberCount() const { return static_cast<std::int32_t>(members.size()); }

    std::uint32_t cameraInterfaceBit;
    std::vector<CameraInterface*> members; // member 0 leads
    float distance = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float baseFov = 80.0f;
    float lookYScale = 1.0f;
    Vec3 lookPoint{0, 0, 0, 1};
    // Handed over by the controller; zero when none.
    Vec3 startLook{0, 0, 0, 1};
    std::array<ScalarFilter, 3> positionFilters;
    std::array<ScalarFilter, 3> lookFilters;
    ScalarFilter fovFilter;
    float maxSeparation = 0.0f;
    float separation[MaxMembers][MaxMembers] = {};
    float distanceOffset = 0.0f;
    float fovOffset = 0.0f;
    float transitionTimer = 0.0f;
    float transitionTime = 0.75f;
    float transitionBlend = 0.0f;
    std::vector<Vec3> lastPositions;
    Vec3 viewDirection{0, 0, 1, 1};
    Vec3 lastMotion{0, 0, 0, 1};
    float yawTarget = 0.0f, pitchTarget = 0.0f;
    float transitionDistance = 0.0f, transitionFov = 0.0f;
    float minDistance = 0.0f, maxDistance = 0.0f;
    float minFov = 0.0f, maxFov = 0.0f;
    std::int32_t countedMembers = 0;
    std::int32_t inTransition = 1;

private:
    // The motion rule: the group's velocity when faster than the threshold, else the last
    // such velocity (the leader's forward axis when there never was one).
    bool keepMotion(Vec3& velocity, float squaredThreshold);
    // The eye moved out from any vehicle of the group it came too near; true when it was.
    bool keepOutOfVehicles(Vec3& position) const;
    // The look turned toward the group's first vehicle when that would leave the picture.
    void keepVehicleInView(const Vec3& position, Vec3& look, float fov) const;
    Vec3 filteredLook() const;
    Vec3 filteredPosition() const;
};

} // namespace engine
