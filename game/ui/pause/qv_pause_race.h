// The race as the UI manager and the pause pages see it, over the game's world: its players,
// its network mode, its pause, restart and quit.
#pragma once

#include "game/ui/core/qv_ui_manager.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

class QvChampionship;
class QvGame;
class QvWorld;

class QvWorldPauseRace : public QvUIRace {
public:
    // game may be null (the world alone: nothing to leave or pause beyond the world).
    QvWorldPauseRace(QvWorld& world, QvGame* game) : world_(world), game_(game) {}

    int localPlayerCount() const override { return 1; }
    bool ghostMode(int localPlayer) const override;
    // A season's week whose race has ended: its results pages are the championship's.
    bool championshipCurrent() const override { return season != nullptr; }
    // A challenge's race (one a season's week offered): its results are the challenge's.
    bool challengeCurrent() const override { return challenge; }
    bool networkGame() const override { return networkMode() != 0; }
    int networkMode() const override;
    int championshipStage() const override;
    bool supercross() const override;
    int splitScreenLayout() const override { return 0; }
    void pauseWorld(bool paused) override;
    void clearMenuInputReasons() override {}
    void restartActivity() override;
    void leaveRace() override;
    // A failed week given up: the race is no longer the season's, its race again is the week's.
    void resetChampionshipWeek() override;
    void setAfterRacePage(const std::string& page) override;
    bool hostsNetworkGame() const override;
    int activityType(int localPlayer) const override;
    void clearGhost(int localPlayer) override;
    bool vibrationEnabled(int localPlayer) const override;
    void setVibrationEnabled(int localPlayer, bool enabled) override;
    engine::Music* music() const override;
    bool ghostRunRecorded(int localPlayer) const override;
    bool activitySettings(int localPlayer, QvActivitySettings& out) const override;
    // The options the world's activity takes (laps, duration, race mode, the opponents' skill),
    // then its racers made again for a heat from the grid; another number of opponents loads
    // the race again with them (laps and skill with it).
    bool restartWithSettings(int localPlayer, const QvActivitySettings& settings) override;
    // A race of the game off the network makes its racers anew on a reload, up to the most a
    // race takes; a ghost race, a network race, the free ride, the aircraft and the world alone
    // keep theirs.
    int mostOpponents(int localPlayer) const override;
    // The activity's definition in the track's list.
    const void* activityOf(int localPlayer) const override;
    std::vector<QvUIActivityChoice> trackActivities() const override;
    // The stock track list's activities.
    std::vector<QvUIActivityChoice> listedActivities() const override;
    int vehicleType(int localPlayer) const override;
    // The game's race set up for the activity and loaded again (a world holds one activity).
    bool switchActivity(int localPlayer, const QvUIActivityChoice& target,
                        const QvActivitySettings& settings) override;

    // The season whose week this race was, once its race is collected; and whether the week
    // is the season's now, whose race again would be a week not booked: it leaves for the
    // menus, where the season's next week is raced.
    QvChampionship* season = nullptr;
    bool weekBooked = false;
    bool challenge = false;
    // Where the front end opens after a networked race was left; empty for the main menu.
    std::string afterRacePage;
    // Told once the race starts again from the grid.
    std::function<void()> onRestart;
    // Told when the week was given up, with its season.
    std::function<void(QvChampionship&)> onWeekGivenUp;

private:
    QvWorld& world_;
    QvGame* game_;
    // A network pause holds; its resume lets go, once each.
    bool networkPaused_ = false;
};

} // namespace game
