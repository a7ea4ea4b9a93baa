#include "game/ui/pause/qv_pause_race.h"

#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_networked.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/hud/qv_hud_world.h"
#include "platform/os/trace.h"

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
