#include "game/shell/world/director_world_link.h"

#include "engine/race/game/qv_camera_controller.h"
#include "engine/render/fog.h"
#include "engine/scene/basic_scene.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/race_replay.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>

namespace game {

engine::VNObject* DirectorActivityLink::messageNode() {
    return &activity;
}

std::string DirectorActivityLink::introMotionList() {
    return activity.info ? activity.info->cutSceneCameraFile : std::string();
}

std::string DirectorActivityLink::replayCameraFile() {
    return activity.info ? activity.info->replayCameraFile : std::string();
}

bool DirectorActivityLink::isGhostRace() {
    return activity.settings.raceMode == QvActivitySettings::RaceGhost;
}

float DirectorActivityLink::timeInState() {
    return activity.timeInState;
}

void DirectorActivityLink::beginReplay() {
    if (replay) replay->begin();
}

void DirectorActivityLink::endReplay() {
    if (replay) replay->end();
}

engine::NetworkModulePacketRecorder* DirectorWorldLink::lendRecorder() {
    RaceReplay* replay = activity.replay;
    if (recorderLent || !replay || !replay->recorder()) return nullptr;
    recorderLent = true;
    return replay->recorder();
}

void DirectorWorldLink::returnRecorder(engine::NetworkModulePacketRecorder* recorder) {
    if (activity.replay && recorder == activity.replay->recorder()) recorderLent = false;
}

void DirectorWorldLink::setSplitScreenMode(std::int32_t mode) {
    if (engine::QvCameraController* cameras = world.cameraController())
        if (cameras->splitMode != mode) cameras->setSplitMode(mode, 1);
    // The intro's longer view ends with it.
    engine::BasicScene* scene = world.track() ? world.track()->scene() : nullptr;
    if (engine::Fog* fog = scene ? scene->fog() : nullptr)
        fog->setRanges(fog->defaultFar, fog->defaultNear, fog->defaultDepth);
}

bool DirectorWorldLink::allLocalPlayersIn(engine::QvCameraDirectorActivity* staged) {
    if (staged != &activity) return false;
    const auto& in = activity.activity.participants();
    for (QvPlayer* p : world.players())
        if (p->getEffectivePlayerType() == QvPlayer::LocalHuman &&
            std::find(in.begin(), in.end(), static_cast<engine::PlayerBase*>(p)) == in.end())
            return false;
    return true;
}

engine::QvCameraDirectorActivity* DirectorWorldLink::activityOf(void* messageData) {
    return messageData && messageData == static_cast<void*>(&activity.activity) ? &activity : nullptr;
}

engine::CameraInterface* DirectorWorldLink::firstPlayerVehicle() {
    QvVehicle* v = world.playerVehicle();
    return v ? &v->cameraRecord() : nullptr;
}

} // namespace game
