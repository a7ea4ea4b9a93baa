// What the camera director reads of the race world and of the activity it stages: the
// player's camera and vehicle, who takes part in the race, and the race's camera files and
// states. The world has no packet session yet, so it lends the director no recorder: after
// the finish the television cameras follow the race as it goes on.
#pragma once

#include "engine/race/game/qv_camera_director_world.h"

#include <cstdint>

namespace game {

class QvActivity;
class QvWorld;

class DirectorActivityLink : public engine::QvCameraDirectorActivity {
public:
    explicit DirectorActivityLink(QvActivity& a) : activity(a) {}

    engine::VNObject* messageNode() override;
    std::string introMotionList() override;
    std::string replayCameraFile() override;
    bool isGhostRace() override;
    float timeInState() override;
    // Without a recording there is nothing to drive the racers by: they race on.
    void beginReplay() override {}
    void endReplay() override {}

    QvActivity& activity;
};

class DirectorWorldLink : public engine::QvCameraDirectorWorld {
public:
    DirectorWorldLink(QvWorld& w, DirectorActivityLink& a) : world(w), activity(a) {}

    void setSplitScreenMode(std::int32_t mode) override;
    // One player: the whole screen.
    std::int32_t settingsSplitScreenMode() override { return 0; }
    bool allLocalPlayersIn(engine::QvCameraDirectorActivity* staged) override;
    void setMenuInput(std::uint32_t reasonBits) override { menuInput |= reasonBits; }
    void clearMenuInput(std::uint32_t reasonBits) override { menuInput &= ~reasonBits; }
    engine::NetworkModulePacketRecorder* lendRecorder() override { return nullptr; }
    void returnRecorder(engine::NetworkModulePacketRecorder*) override {}
    engine::QvCameraDirectorActivity* activityOf(void* messageData) override;
    engine::CameraInterface* firstPlayerVehicle() override;

    QvWorld& world;
    DirectorActivityLink& activity;
    std::uint32_t menuInput = 0;
};

} // namespace game
