#include "game/ui/hud/qv_hud_world.h"

#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/qv_settings.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle.h"

namespace game {

QvHudRaceLink hudLinkOfWorld(QvWorld& world, const QvSettings* settings) {
    QvHudRaceLink link;
    QvActivity* activity = world.activity();
    QvVehicle* vehicle = world.playerVehicle();
    if (!activity || !vehicle) return link;
    link.activity = activity;
    link.racer = vehicle->racer();
    link.firstRacer = [activity] { return activity->race().firstRacer(); };
    QvWorld* w = &world;
    link.racerName = [w](const engine::RacerRecord* r) {
        // A ghost is named by the table, whatever the world calls it.
        if (r && r->has(engine::RacerRecord::FlagGhost))
            if (std::string ghost = hudText("STR_GHOST"); !ghost.empty()) return ghost;
        for (const QvVehicle* v : w->vehicles())
            if (v->racer() == r) return w->racerName(v);
        return std::string();
    };
    link.speed = [vehicle] { return vehicle->speed; };
    link.activityType = activity->info ? activity->info->type : ActivityNone;
    link.raceMode = activity->raceMode;
    link.laps = activity->race().lapCount;
    int gates = 0;
    for (const engine::TrackGateClass* g = activity->race().firstCourseGate(); g && gates < 10000;
         g = g->next)
        ++gates;
    link.gates = gates;
    link.vehicleType = vehicle->vehicleType;
    if (settings) {
        link.units.speedFactor = settings->speedFactor;
        link.units.distanceFactor = settings->distanceFactor;
        link.units.distanceSuffix = settings->isMetric() ? "m" : "ft";
    }
    return link;
}

std::uintptr_t hudRaceIdentity(const QvWorld& world) {
    const QvVehicle* v = world.playerVehicle();
    // The laps too: a race started again with other options keeps its racers' records.
    const QvActivity* activity = world.activity();
    return reinterpret_cast<std::uintptr_t>(activity) ^
           (reinterpret_cast<std::uintptr_t>(v ? v->racer() : nullptr) << 1) ^
           std::uintptr_t(world.racesFinished()) ^
           (std::uintptr_t(activity ? activity->race().lapCount : 0) << 20);
}

} // namespace game
