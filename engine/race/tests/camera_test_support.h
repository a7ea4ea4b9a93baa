// What the camera tests share: a followed vehicle that offers the records the cameras bind
// to, preset files made with the writers and served by a file system of their own, and the
// display shape the presets are chosen by.
#pragma once

#include "engine/anim/camera_interface.h"
#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/display_mode.h"
#include "engine/race/first_person_camera_interface.h"
#include "engine/race/follow_preset_file.h"
#include "engine/race/game/qv_camera_vehicle_interface.h"
#include "engine/world/terrain_surface.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine::test {

// The player's vehicle as the cameras and their controller see it.
class FollowedVehicle : public Actor {
public:
    class FirstPersonRecord : public FirstPersonCameraInterface {
    public:
        using FirstPersonCameraInterface::FirstPersonCameraInterface;
        void setFirstPerson(std::int32_t on) override {
            FirstPersonCameraInterface::setFirstPerson(on);
            told.push_back(on);
        }
        std::vector<std::int32_t> told;
    };

    class VehicleRecord : public QvCameraVehicleInterface {
    public:
        using QvCameraVehicleInterface::QvCameraVehicleInterface;
        const char* cameraPresetName() const override { return presetName.c_str(); }
        std::int32_t wreckKind() const override { return wreck; }
        float resetTime() const override { return reset; }
        float wreckTime() const override { return wrecked; }
        float placementValue() const override { return placement; }
        VNObject* messageNode() override { return node; }
        std::int32_t stuntTableNumber(const VNMessage& message) const override {
            return message.value; // the tests send the number as the value
        }
        std::string presetName = "FC_Test.ini";
        std::int32_t wreck = 0;
        float reset = 0, wrecked = 0, placement = 0;
        VNObject* node = nullptr;
    };

    explicit FollowedVehicle(std::uint32_t capabilities = CameraInterface::AllCapabilities)
        : Actor("Vehicle", 20), camera(&interfaceMask, 0, capabilities, CameraInterface::KindVehicle),
          firstPerson(&interfaceMask, 0), record(&interfaceMask, 0) {
        camera.referenceSpeed = 117.3328f;
    }

    ActorInterface* queryInterface(std::uint32_t bit) override {
        if (bit == camera.bit) return &camera;
        if (bit == firstPerson.bit) return &firstPerson;
        if (bit == record.bit) return &record;
        return nullptr;
    }

    // Places the vehicle at p heading along forward (level, up +y) at speed ft/s.
    void place(const Vec3& p, const Vec3& forward, float speed) {
        camera.position = Vec3{p.x, p.y, p.z, 1};
        Vec3 f = forward;
        f.w = 0;
        const float l = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        camera.forward = Vec3{f.x / l, f.y / l, f.z / l, 0};
        camera.up = Vec3{0, 1, 0, 0};
        camera.velocity =
            Vec3{camera.forward.x * speed, camera.forward.y * speed, camera.forward.z * speed, 0};
        camera.speed = speed < 0 ? -speed : speed;
    }

    CameraInterface camera;
    FirstPersonRecord firstPerson;
    VehicleRecord record;
};

// Ground whose height is a function of x and z.
class TestGround : public TerrainSurface {
public:
    explicit TestGround(std::function<float(float, float)> heightIn = [](float, float) { return 0.0f; })
        : height(std::move(heightIn)) {}
    void getHeight(Vec3& p, Vec3* normal, std::int32_t, std::uint8_t*) override {
        p.y = height(p.x, p.z);
        if (normal) *normal = Vec3{0, 1, 0, 1};
    }
    void sampleSurface(TerrainSurfaceQuery& q) override { q.position.y = height(q.position.x, q.position.z); }
    Vec3 boundsMinimum() const override { return Vec3{-1e5f, 0, -1e5f, 1}; }
    Vec3 boundsMaximum() const override { return Vec3{1e5f, 0, 1e5f, 1}; }
    std::function<float(float, float)> height;
};

// The display's aspect class while it lives.
class DisplayShape {
public:
    explicit DisplayShape(std::int32_t aspectKind) : saved_(pc::displayState().aspectKind) {
        pc::displayState().aspectKind = aspectKind;
    }
    ~DisplayShape() { pc::displayState().aspectKind = saved_; }

private:
    std::int32_t saved_;
};

// A preset as the tests mostly want it: behind, raised, unfiltered, cycling.
inline FollowPreset chasePreset(const char* name, float followingDistance = 20.0f) {
    FollowPreset p;
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.angleY = 3.1415927f;
    p.angleX = 0.2f;
    p.followingDistance = followingDistance;
    p.minFollowingDistance = 5.0f;
    p.maxFollowingDistance = 60.0f;
    p.fov = 75.0f;
    p.minFov = 40.0f;
    p.maxFov = 100.0f;
    p.lookFilters = p.positionFilters = Vec3{0.2f, 0.3f, 0.2f, 1};
    p.cycleThruThisPreset = 1;
    p.lookAheadDistance = 1.0f;
    p.swing = 1.0f;
    p.lookSwing = 1.0f;
    return p;
}

inline std::string presetFileText(const std::vector<FollowPresetLayout>& layouts,
                                  const RaceCameraGeneral* general = nullptr) {
    std::string text;
    writeFollowPresetFile(layouts, general, text, nullptr);
    return text;
}

// Files served from an archive of their own while the fixture lives.
struct CameraFiles {
    FileSystemFixture files;
    PakWriter pak;
    int archives = 0;

    void add(const std::string& name, const std::string& text) { pak.add("data\\" + name, bytesOf(text)); }
    void addBundle(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        BundleWriter bundle;
        for (const auto& [entry, text] : entries)
            bundle.add(entry, bytesOf(text));
        pak.add("data\\" + name, bundle.build(BundleOptions{}));
    }
    // Serves what was added so far (call once, after the adds).
    void serve() { files.addPak(pak, "camera" + std::to_string(archives++) + ".pak"); }
};

} // namespace engine::test
