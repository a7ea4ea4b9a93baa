#include "game/ui/pause/qv_pause_race.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_joystick_device.h"
#include "engine/race/race_status_class.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_networked.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/hud/qv_hud_world.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <string>

namespace game {

bool QvWorldPauseRace::ghostMode(int) const {
    const QvActivity* activity = world_.activity();
    return activity && activity->getRaceMode() == QvActivitySettings::RaceGhost;
}

int QvWorldPauseRace::networkMode() const {
    const QvActivitySession* session = world_.session();
    return session ? session->networkMode() : 0;
}

bool QvWorldPauseRace::hostsNetworkGame() const {
    const QvActivitySession* session = world_.session();
    return session && session->isHost();
}

int QvWorldPauseRace::activityType(int) const {
    return world_.activity() ? hudLinkOfWorld(world_, nullptr).activityType : -1;
}

void QvWorldPauseRace::clearGhost(int) {
    if (auto* ghost = dynamic_cast<QvActivityGhostRace*>(world_.activity())) {
        ghost->clearGhost();
        platform::trace(platform::TraceLevel::Info, "UI", "the ghost cleared");
    }
}

namespace {

pc::XboxJoystickDevice* firstPad(QvGame* game) {
    pc::XboxControlInterface* controls = game ? game->controls() : nullptr;
    return controls ? controls->xboxPad(0) : nullptr;
}

} // namespace

bool QvWorldPauseRace::vibrationEnabled(int) const {
    const pc::XboxJoystickDevice* pad = firstPad(game_);
    return pad && pad->isVibrationEnabled() != 0;
}

void QvWorldPauseRace::setVibrationEnabled(int, bool enabled) {
    if (pc::XboxJoystickDevice* pad = firstPad(game_)) pad->setVibrationEnabled(enabled);
}

engine::Music* QvWorldPauseRace::music() const {
    engine::QvAudioManager* audio = game_ ? game_->audioManager() : nullptr;
    return audio ? audio->music() : nullptr;
}

bool QvWorldPauseRace::ghostRunRecorded(int) const {
    const auto* ghost = dynamic_cast<const QvActivityGhostRace*>(world_.activity());
    return ghost && ghost->ghostLapTime > 0.0f;
}

bool QvWorldPauseRace::activitySettings(int, QvActivitySettings& out) const {
    const QvActivity* activity = world_.activity();
    if (!activity) return false;
    activity->settings.copyTo(out, false);
    // The opponents the world has: it makes no others.
    const std::vector<QvPlayer*>& players = world_.players();
    const auto racers = std::count_if(players.begin(), players.end(), [](const QvPlayer* p) {
        return p && p->getEffectivePlayerType() != QvPlayer::Ghost;
    });
    out.opponentCount = std::max(0, int(racers) - 1);
    return true;
}

bool QvWorldPauseRace::restartWithSettings(int, const QvActivitySettings& settings) {
    QvActivity* activity = world_.activity();
    if (!activity) return false;
    QvActivitySettings& kept = activity->settings;
    kept.laps = std::clamp(settings.laps, 0, int(QvActivity::MaxLaps));
    kept.duration = settings.duration;
    kept.raceMode = settings.raceMode;
    kept.computerSkill = settings.computerSkill;
    kept.difficulty = settings.difficulty;
    kept.startPointChoice = settings.startPointChoice;
    pauseWorld(false);
    std::string why;
    if (!world_.reloadRacers(why)) {
        platform::trace(platform::TraceLevel::Warning, "UI", "the heat could not be made again: %s",
                        why.c_str());
        return false;
    }
    platform::trace(platform::TraceLevel::Info, "UI",
                    "the race again from the grid, its racers made again: %d laps",
                    int(activity->race().lapCount));
    return true;
}

const void* QvWorldPauseRace::activityOf(int) const {
    return world_.activity();
}

void QvWorldPauseRace::pauseWorld(bool paused) {
    if (game_)
        game_->pauseRace(paused);
    else
        world_.setPaused(paused);
}

void QvWorldPauseRace::restartActivity() {
    // The same race from the grid: its racers back on their places, its clock from 0; after
    // the last race's results, one more.
    world_.oneMoreRace();
    world_.restartRace();
    platform::trace(platform::TraceLevel::Info, "UI", "the race again from the grid");
    if (onRestart) onRestart();
}

void QvWorldPauseRace::leaveRace() {
    if (game_) game_->quitRace();
}

} // namespace game
