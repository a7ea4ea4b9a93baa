// What the camera director's tests share: a race world and an activity as the director
// sees them (the world's viewports, menu input and recorder pool; the activity's camera
// files, clock and replay state), the game's first player with his vehicle, camera and
// camera controller, and the effects the director drives.
#pragma once

#include "engine/core/game.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_camera_director.h"
#include "engine/race/game/qv_camera_director_world.h"
#include "engine/race/game/qv_first_person_preset_file.h"
#include "engine/race/network_module_packet_recorder.h"
#include "engine/race/player.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"
#include "engine/render/video_fx_manager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::test {

class DirectorGame : public Game {
public:
    int changeDisplayMode(void*) override { return 1; }
};

class StagedActivity : public QvCameraDirectorActivity, public VNObject {
public:
    // The activities' group.
    StagedActivity() : VNObject(0x4) {}
    VNObject* messageNode() override { return this; }
    std::string introMotionList() override { return intro; }
    std::string replayCameraFile() override { return replay; }
    bool isGhostRace() override { return ghost; }
    float timeInState() override { return inState; }
    void beginReplay() override { ++replaysBegun; }
    void endReplay() override { ++replaysEnded; }
    // Sends a message of the activity (kind 1).
    void says(std::int32_t type) {
        if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->send(this, 1, type, this, 0);
    }

    std::string intro, replay;
    bool ghost = false;
    float inState = 0.0f;
    int replaysBegun = 0, replaysEnded = 0;
};

class StagingWorld : public QvCameraDirectorWorld {
public:
    void setSplitScreenMode(std::int32_t mode) override { splitModes.push_back(mode); }
    std::int32_t settingsSplitScreenMode() override { return settingsSplit; }
    bool allLocalPlayersIn(QvCameraDirectorActivity*) override { return allIn; }
    void setMenuInput(std::uint32_t bits) override { menuInput |= bits; }
    void clearMenuInput(std::uint32_t bits) override { menuInput &= ~bits; }
    NetworkModulePacketRecorder* lendRecorder() override {
        if (lent || !pool) return nullptr;
        lent = true;
        return pool;
    }
    void returnRecorder(NetworkModulePacketRecorder* recorder) override {
        if (recorder == pool) lent = false;
        ++returned;
    }
    QvCameraDirectorActivity* activityOf(void* data) override {
        return static_cast<StagedActivity*>(static_cast<VNObject*>(data));
    }
    CameraInterface* firstPlayerVehicle() override { return vehicle; }

    std::vector<std::int32_t> splitModes;
    std::int32_t settingsSplit = 1;
    bool allIn = true;
    std::uint32_t menuInput = 0;
    NetworkModulePacketRecorder* pool = nullptr;
    bool lent = false;
    int returned = 0;
    CameraInterface* vehicle = nullptr;
};

// Where a replayed packet goes: the packets in order, and the callback that applies them.
class ReplaySession : public PacketRecorderSession {
public:
    void parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t) override {
        packets.emplace_back(data, data + length);
        if (onPacket) onPacket(data, length);
    }
    std::vector<std::vector<std::uint8_t>> packets;
    std::function<void(const std::uint8_t*, std::int32_t)> onPacket;
};

// The first player's view of the race: his vehicle, camera and controller, the director,
// the world's and the activity manager's message nodes, and the effects.
struct DirectedRace {
    DirectedRace() {
        FollowPresetLayout follow;
        follow.presets = {chasePreset("Chase Near"), chasePreset("Chase Far", 35)};
        files.addBundle("Cam\\CameraPresets.res", {{"Cam\\FC_Test.ini", presetFileText({follow})}});
        files.add("Cam\\FPPreset.ini", writeFirstPersonPresetFile(QvFirstPersonPresets{}));
    }
    // After the test's own files are added.
    void start(bool withRecorder = true) {
        files.serve();
        if (withRecorder) {
            recorder.init(&session, 256, 1u << 19, 0);
            world.pool = &recorder;
        }
        camera.setScreen(4.0f / 3.0f, 640, 480);
        camera.setClipPlanes(1.0f, 4000.0f);
        game.setViewports(&camera, nullptr, nullptr, nullptr);
        effects.init(1, 0x3F);
        player.addInputReceiver(&vehicle);
        controller.load(&camera, 0, nullptr, 0, nullptr, "Cam\\FPPreset.ini");
        controller.attachPlayer(&player);
        controller.setSelected(controller.chase, 0);
        controller.restoreSelected();
        world.vehicle = &vehicle.camera;
        QvCameraController* const controllers[1] = {&controller};
        director.setup(&world, nullptr, controllers, 1);
    }
    // The world tells that the activity started (kind 0, type 1).
    void activityStarts() { bus.send(&worldNode, 0, 1, static_cast<VNObject*>(&activity), 0); }
    void tick(float dt) {
        director.tick(dt);
        controller.tick(dt);
    }

    DirectorGame game;
    VirtualNetwork bus{true};
    CameraFiles files;
    DisplayShape shape{1};
    VideoFXManager effects{true};
    Camera camera{false};
    FollowedVehicle vehicle;
    Player player;
    QvCameraController controller;
    ReplaySession session;
    NetworkModulePacketRecorder recorder;
    StagingWorld world;
    StagedActivity activity;
    VNObject worldNode{0x20};
    VNObject activityManager{0x8};
    QvCameraDirector director;
};

} // namespace engine::test
