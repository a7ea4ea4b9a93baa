#include "game/ui/pause/qv_pause_race.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/core/data/host_path.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_joystick_device.h"
#include "engine/race/race_status_class.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_networked.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/qv_game.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/hud/qv_hud_world.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <string>
#include <utility>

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

void QvWorldPauseRace::setAfterRacePage(const std::string& page) {
    afterRacePage = page;
    if (game_) game_->afterRacePage = page;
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

namespace {

// The opponents the world races now: its racers but the player and the ghost.
int opponentsOf(const QvWorld& world) {
    const std::vector<QvPlayer*>& players = world.players();
    const auto racers = std::count_if(players.begin(), players.end(), [](const QvPlayer* p) {
        return p && p->getEffectivePlayerType() != QvPlayer::Ghost;
    });
    return std::max(0, int(racers) - 1);
}

} // namespace

bool QvWorldPauseRace::activitySettings(int, QvActivitySettings& out) const {
    const QvActivity* activity = world_.activity();
    if (!activity) return false;
    activity->settings.copyTo(out, false);
    out.opponentCount = opponentsOf(world_);
    return true;
}

int QvWorldPauseRace::mostOpponents(int player) const {
    if (!game_ || networkMode() != 0 || !world_.activity() || ghostMode(player)) return -1;
    // The free ride and the aircraft race no computer racers.
    const QvVehicleKind* kind = findVehicleKind(world_.setup().vehicle);
    if (!kind || kind->flies || getActivityKind(activityType(player)) == ActivityKindFreeRide) return -1;
    return RaceSetup::MaxOpponents;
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
    // The world makes its players at its load: other opponents need the race loaded again.
    const int opponents = std::clamp(settings.opponentCount, 0, RaceSetup::MaxOpponents);
    if (mostOpponents(0) >= 0 && opponents != opponentsOf(world_)) {
        RaceSetup& race = game_->race;
        race.laps = kept.laps;
        race.opponents = opponents;
        race.computerSkill = std::clamp(kept.computerSkill, 0, 100);
        platform::trace(platform::TraceLevel::Info, "UI", "the race loads again with %d opponents",
                        opponents);
        game_->restartRace();
        return true;
    }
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
    return world_.activity() ? world_.activity()->info : nullptr;
}

int QvWorldPauseRace::vehicleType(int) const {
    const QvVehicleKind* kind = findVehicleKind(world_.setup().vehicle);
    return kind ? kind->type : -1;
}

namespace {

void addChoices(const QvTrackInfo& track, const std::string& trackName, int vehicle,
                std::vector<QvUIActivityChoice>& out) {
    for (const QvActivityInfo& a : track.activities) {
        if (a.type < 0 || a.type >= ActivityTypeCount) continue;
        QvUIActivityChoice c;
        c.name = a.name;
        c.track = trackName;
        // The row shows the activity by its menu name, a track by its own.
        c.displayName = trackName.empty() ? (a.displayMenu != "*N0NE*" ? a.displayMenu : a.name)
                                          : (track.displayName != "*NONE*" ? track.displayName : track.name);
        c.type = a.type;
        c.unlocked = !a.lockedByList;
        c.takesPlayer = vehicle >= 0 && a.allowsVehicleType(vehicle);
        c.settings = &a.settings;
        c.identity = &a;
        out.push_back(std::move(c));
    }
}

} // namespace

std::vector<QvUIActivityChoice> QvWorldPauseRace::trackActivities() const {
    std::vector<QvUIActivityChoice> out;
    const QvTrackInfo* track = world_.trackInfo();
    // A network game races the host's activity; a race without the game has none to load.
    if (!track || networkMode() != 0 || !game_) return out;
    addChoices(*track, {}, vehicleType(0), out);
    return out;
}

std::vector<QvUIActivityChoice> QvWorldPauseRace::listedActivities() const {
    std::vector<QvUIActivityChoice> out;
    const QvTrackList* list = QvTrackList::stock();
    if (!list || networkMode() != 0 || !game_ || world_.setup().userTrack()) return out;
    const int vehicle = vehicleType(0);
    for (int i = 0; i < list->trackCount(); ++i)
        if (const QvTrackInfo* track = list->getTrack(i)) addChoices(*track, track->name, vehicle, out);
    return out;
}

bool QvWorldPauseRace::switchActivity(int, const QvUIActivityChoice& target,
                                      const QvActivitySettings& settings) {
    if (!game_ || target.name.empty()) return false;
    RaceSetup& race = game_->race;
    if (!target.track.empty() && !engine::equalsNoCase(target.track, race.track)) {
        race.track = target.track;
        race.envFolder = RaceSetup::StockFolder;
    }
    race.activity = target.name;
    const int kind = getActivityKind(target.type);
    race.laps = kind == ActivityKindRace ? std::clamp(settings.laps, 0, int(QvActivity::MaxLaps)) : 0;
    race.opponents =
        kind == ActivityKindFreeRide ? 0 : std::clamp(settings.opponentCount, 0, RaceSetup::MaxOpponents);
    race.computerSkill = std::clamp(settings.computerSkill, 0, 100);
    platform::trace(platform::TraceLevel::Info, "UI", "the race loads %s on %s", race.activity.c_str(),
                    race.track.c_str());
    game_->restartRace();
    return true;
}

void QvWorldPauseRace::pauseWorld(bool paused) {
    // A network race goes on for the other machines: the activity holds this machine's own
    // racers, the world and its clock run on.
    if (const int mode = networkMode(); mode == 1 || mode == 2) {
        QvActivity* activity = world_.activity();
        if (activity && paused != std::exchange(networkPaused_, paused)) {
            if (paused)
                activity->pause();
            else
                activity->resume();
        }
        return;
    }
    if (game_)
        game_->pauseRace(paused);
    else
        world_.setPaused(paused);
}

int QvWorldPauseRace::championshipStage() const {
    return season ? season->phase : 0;
}

bool QvWorldPauseRace::supercross() const {
    return season && season->type == QvChampionship::SuperCross;
}

void QvWorldPauseRace::restartActivity() {
    if (weekBooked) {
        platform::trace(platform::TraceLevel::Info, "UI",
                        "the season's week is booked: its race is not run again, the menus race the next");
        leaveRace();
        return;
    }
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
