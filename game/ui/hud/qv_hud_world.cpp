#include "game/ui/hud/qv_hud_world.h"

#include "engine/physics/collision_object.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_views.h"
#include "engine/scene/terrain.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_object.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_follow_leader.h"
#include "game/shell/activities/qv_activity_high_score.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_start_zone.h"
#include "game/shell/qv_settings.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/qv_world_gaps.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <cmath>

namespace game {

QvHudRaceLink hudLinkOfWorld(QvWorld& world, const QvSettings* settings) {
    QvHudRaceLink link;
    QvActivity* activity = world.activity();
    QvVehicle* vehicle = world.playerVehicle();
    if (!activity || !vehicle) return link;
    link.activity = activity;
    link.camera = world.cameraController();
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
    link.offCourseResetDelay = std::max(0.0f, activity->race().offTrackResetDelay);
    int gates = 0;
    for (const engine::TrackGateClass* g = activity->race().firstCourseGate(); g && gates < 10000;
         g = g->next)
        ++gates;
    link.gates = gates;
    link.vehicleType = vehicle->vehicleType;
    const QvTrackInfo* trackInfo = world.trackInfo();
    if (trackInfo && trackInfo->crc != 0)
        link.userTrackChecksum = static_cast<std::uint32_t>(trackInfo->crc);
    else if (world.setup().userTrack())
        link.userTrackChecksum = 1;
    // The map's picture spans the ground: its left edge at the least x, its top at the most z.
    const engine::BasicScene* scene = world.track() ? world.track()->scene() : nullptr;
    if (const engine::Terrain* ground = scene ? scene->terrain : nullptr) {
        const engine::Vec3 lo = ground->boundsMinimum(), hi = ground->boundsMaximum();
        if (std::isfinite(lo.x) && std::isfinite(hi.x) && std::isfinite(lo.z) && std::isfinite(hi.z) &&
            hi.x > lo.x && hi.z > lo.z) {
            link.mapBounds = QvMapBounds{lo.x, hi.z, hi.x, lo.z};
            link.worldTiles = int(std::ceil(std::max(hi.x - lo.x, hi.z - lo.z) / 256.0f));
        }
    }
    link.mapMaterial = world.setup().track;
    // The arrow stands before the race's own camera, in the zone its viewport draws.
    if (const TrackView* view = world.track()) {
        engine::SceneCameraPose pose;
        if (scene && view->cameraPose(1, &pose)) link.viewportNode = scene->getRenderSearchNode(pose.zone);
        link.arrowCamera = [view](int number, QvArrowCamera* out) {
            engine::SceneCameraPose pose;
            if (!out || !view->cameraPose(number, &pose)) return false;
            const auto unit = [](float x, float y, float z, std::array<float, 3>& to) {
                const float len = std::sqrt(x * x + y * y + z * z);
                if (!(len > 0.0f) || !std::isfinite(len)) return false;
                to = {x / len, y / len, z / len};
                return true;
            };
            const engine::Vec3 &f = pose.forward, &u = pose.up;
            out->position = {pose.position.x, pose.position.y, pose.position.z};
            // right = up x forward; up again from forward x right, square to both.
            if (!unit(f.x, f.y, f.z, out->forward) ||
                !unit(u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x, out->right))
                return false;
            const auto &r = out->right, &z = out->forward;
            out->up = {z[1] * r[2] - z[2] * r[1], z[2] * r[0] - z[0] * r[2], z[0] * r[1] - z[1] * r[0]};
            return true;
        };
    }
    link.racerPlace = [](const engine::RacerRecord* r, float* x, float* z, float* heading) {
        if (!r) return false;
        *x = r->worldPosition.x;
        *z = r->worldPosition.z;
        *heading = std::atan2(r->forward.x, r->forward.z);
        return std::isfinite(*x) && std::isfinite(*z);
    };
    // The player's racer is this machine's even when the computer drives it.
    link.localHuman = [me = link.racer](const engine::RacerRecord* r) {
        return r && (r == me || r->has(engine::RacerRecord::FlagLocalPlayer));
    };
    link.radar = !activity->info || activity->info->allowRadar;
    if (const QvTrackInfo* track = world.trackInfo())
        link.activityTypeNamed = [track](std::string_view name) {
            const QvActivityInfo* info = findActivityNamed(*track, name);
            return info ? info->type : -1;
        };
    // Follow the leader: the follow slots' racers in order, and the player's combos still to
    // follow, each move its stunt's code.
    if (auto* leader = dynamic_cast<QvActivityFollowTheLeader*>(activity)) {
        link.followOrder = [leader](const engine::RacerRecord** out, int cap) {
            int n = 0;
            for (const auto& entry : leader->players) {
                if (n >= cap) break;
                const auto* p = entry ? dynamic_cast<const QvPlayer*>(entry->player) : nullptr;
                const QvVehicle* v = p ? p->vehicle() : nullptr;
                out[n++] = v ? v->racer() : nullptr;
            }
            return n;
        };
        for (const auto& entry : leader->players)
            if (entry && entry->player == static_cast<engine::PlayerBase*>(world.player())) {
                const FollowTheLeaderPlayerData* mine = entry.get();
                link.leaderEntry = entry.get();
                link.pendingCombos = [mine](QvComboMoves* out, int cap, int* remaining) {
                    const int n =
                        std::clamp(int(mine->comboCount), 0, std::min(cap, int(mine->combos.size())));
                    for (int i = 0; i < n; ++i) {
                        const FollowTheLeaderCombo& c = mine->combos[std::size_t(i)];
                        out[i] = {};
                        out[i].done = c.done != 0;
                        out[i].count = std::clamp(int(c.stuntCount), 0, FollowTheLeaderCombo::MaxStunts);
                        for (int k = 0; k < out[i].count; ++k)
                            out[i].moves[std::size_t(k)] = std::uint32_t(c.codes[std::size_t(k)]);
                    }
                    *remaining = mine->remaining;
                    return n;
                };
            }
    }
    // A score challenge's records, which its results rank.
    if (auto* challenge = dynamic_cast<QvActivityHighScoreChallenge*>(activity))
        link.scoreSlots = [challenge](QvHudRaceLink::ScoreSlot* out, int cap) {
            int n = 0;
            for (const auto& s : challenge->scores) {
                if (n >= cap) break;
                const QvVehicle* v = s.player ? challenge->vehicleOf(s.player) : nullptr;
                out[n++] = {v ? v->racer() : nullptr, s.best, s.totalStunts, s.combos, s.biggestCombo};
            }
            return n;
        };
    // A gap's rider and a start zone's visitor are the player's when they are its vehicle's.
    if (const QvWorldGaps* gaps = world.gaps())
        link.ownsGapRider = [gaps, vehicle](const void* rider) { return gaps->vehicleOf(rider) == vehicle; };
    link.ownsObject = [vehicle](const void* object) {
        return QvWorldGaps::vehicleOwns(*vehicle, static_cast<const engine::CollisionObject*>(object));
    };
    // The free ride's start zones, in the level's order: the first start-zone action of each
    // trigger names its activity.
    if (link.activityType == ActivityFreeRide)
        if (engine::ToyManager* toys = engine::ToyManager::current)
            for (int n = 0; n < toys->triggerCount(); ++n) {
                engine::TriggerObject* t = toys->trigger(n);
                for (int i = 0; t && i < t->actionCount(); ++i)
                    if (const auto* zone = dynamic_cast<const StartZoneTriggerAction*>(t->action(i))) {
                        const int type =
                            link.activityTypeNamed ? link.activityTypeNamed(zone->activityName) : -1;
                        link.startZones.add(type >= 0 ? type : ActivityFreeRide, t->position.x,
                                            t->position.z);
                        break;
                    }
            }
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
