// The waypoint races (open class, hill climb and machine challenge waypoints): the riders
// pass a numbered series of waypoint gates, the scene's waypoint models of the activity, in
// the order of their numbers; the race counts progress by gates, and the next waypoint shows
// solid while the others are faded.
#pragma once

#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_race.h"

#include <vector>

namespace engine {
class TrackGateClass;
}

namespace game {

class QvActivityWaypointRace : public QvActivityRace {
public:
    static constexpr std::int32_t MessageWaypointPassed = 27;
    static constexpr std::uint32_t GateKind = 5;
    static constexpr float FadedWaypoint = 0.3f;
    static constexpr std::uint32_t WaypointRaceFlags = 0x4000 | 0x1000;

    struct Waypoint {
        QvWaypointModel model;
        engine::TrackGateClass* gate = nullptr;
    };

    QvActivityWaypointRace();

    int load() override;
    void prepareView() override;
    void placeByTrack() override;
    std::int32_t onGateReached(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;

    // In the order of their numbers.
    std::vector<Waypoint> waypoints;
};

} // namespace game
