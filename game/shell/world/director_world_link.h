// What the camera director reads of the race world and of the activity it stages: the
// player's camera and vehicle, who takes part in the race, and the race's camera files and
// states, and the race's replay: its recorder lent, its vehicles driven by it.
#pragma once

#include "engine/race/game/qv_camera_director_world.h"

#include <cstdint>

namespace game {

class QvActivity;
class QvWorld;
class RaceReplay;

class DirectorActivityLink : public engine::QvCameraDirectorActivity {
public:
    explicit DirectorActivityLink(QvActivity& a) : activity(a) {}

    engine::VNObject* messageNode() override;
    std::string introMotionList() override;
    std::string replayCameraFile() override;
    bool isGhostRace() override;
    float timeInState() override;
    void beginReplay() override;
    void endReplay() override;

    QvActivity& activity;
    RaceReplay* replay = nullptr;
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
    // The one recorder of the race's replay.
    engine::NetworkModulePacketRecorder* lendRecorder() override;
    void returnRecorder(engine::NetworkModulePacketRecorder* recorder) override;
    engine::QvCameraDirectorActivity* activityOf(void* messageData) override;
    engine::CameraInterface* firstPlayerVehicle() override;

    QvWorld& world;
    DirectorActivityLink& activity;
    std::uint32_t menuInput = 0;
    bool recorderLent = false;
};

} // namespace game
