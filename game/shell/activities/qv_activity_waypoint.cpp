#include "game/shell/activities/qv_activity_waypoint.h"

#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>

namespace game {

using engine::RacerRecord;
using engine::RaceStatusClass;
using engine::Vec3;

QvActivityWaypointRace::QvActivityWaypointRace() : QvActivityRace("Waypoint") {
    RaceStatusClass& r = race();
    r.raceKind = RaceStatusClass::KindCompetition;
    r.raceMode = RaceStatusClass::ModeGateRace;
    r.flags |= WaypointRaceFlags;
    r.lapCount = 2;
    waypoints.reserve(64);
}

int QvActivityWaypointRace::load() {
    const int loaded = QvActivityRace::load();
    if (!scene || !info) return loaded;
    std::vector<QvWaypointModel> models;
    scene->findWaypoints(info->name, models);
    std::stable_sort(models.begin(), models.end(),
                     [](const QvWaypointModel& a, const QvWaypointModel& b) { return a.number < b.number; });
    // A scene whose name holds "MC10" has gates half as tall.
    const bool low = scene->sceneName().find("MC10") != std::string::npos;
    for (const QvWaypointModel& m : models) {
        Waypoint w{m, nullptr};
        if (m.flags & QvWaypointModel::Gate) {
            engine::GateDescription g;
            g.flags = GateKind;
            g.centre = m.position;
            g.direction = Vec3{m.forward.z, 0.0f, -m.forward.x, 0.0f};
            g.axis = Vec3{m.forward.x, 0.0f, m.forward.z, 0.0f};
            g.width = 2.0f * m.halfWidth;
            g.height = low ? m.halfHeight : 2.0f * m.halfHeight;
            g.rangeSquared = 0.0f;
            g.value = -1.0f;
            w.gate = race().addCourseGate(g);
        }
        if ((m.flags & QvWaypointModel::Fades) && m.model) m.model->setFade(FadedWaypoint);
        waypoints.push_back(w);
    }
    return loaded;
}

void QvActivityWaypointRace::prepareView() {
    const RacerRecord* racer = nullptr;
    for (engine::PlayerBase* p : participants()) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        const QvVehicle* v = vehicleOf(p);
        if (player && player->getEffectivePlayerType() == QvPlayer::LocalHuman && v && v->racer()) {
            racer = v->racer();
            break;
        }
    }
    if (!racer) return;
    const bool running = state >= StateCountdown && state <= StateFinished;
    for (Waypoint& w : waypoints)
        if (w.model.model) w.model.model->setFade(running ? FadedWaypoint : 1.0f);
    if (!running) return;
    const auto next = std::find_if(waypoints.begin(), waypoints.end(),
                                   [&](const Waypoint& w) { return w.gate && w.gate == racer->nextGate; });
    if (next == waypoints.end()) return;
    for (Waypoint& w : waypoints)
        if (w.model.number == next->model.number && (w.model.flags & QvWaypointModel::Fades) && w.model.model)
            w.model.model->setFade(1.0f);
}

void QvActivityWaypointRace::placeByTrack() {
    const engine::TrackType* track = race().mainTrack;
    if (!track) {
        QvActivityRace::placeByTrack();
        return;
    }
    engine::TrackPosition at{};
    if (track->startGate && track->startGate->trackPosition.node) {
        at = track->startGate->trackPosition;
    } else {
        engine::TrackSegment* first = track->segmentCount > 0 ? track->segment(0) : nullptr;
        if (!first || !first->firstNode) {
            QvActivityRace::placeByTrack();
            return;
        }
        at = engine::TrackPosition{first, first->firstNode, 0.0f};
    }
    Vec3 point, along{0, 0, 1, 0};
    engine::trackPositionToPoint(&at, &point);
    engine::trackNodeDirection(at.node, &along);
    placeOnStartLine(point, along);
}

std::int32_t QvActivityWaypointRace::onGateReached(RaceStatusClass*, RacerRecord* racer) {
    announce(MessageWaypointPassed, racer);
    return 0;
}

} // namespace game
