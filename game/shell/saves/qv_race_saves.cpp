#include "game/shell/saves/qv_race_saves.h"

#include "engine/race/racer_record.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/saves/qv_ghost_saves.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/trace.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace game {
namespace {

std::string lapText(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return "-";
    const long hundredths = std::lround(seconds * 100.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

struct RaceKey {
    std::string track, activity, vehicle;
    QvGhostMatchKey racer;
};

bool keyOf(const QvWorld& world, RaceKey& key) {
    const QvVehicleKind* kind = findVehicleKind(world.setup().vehicle);
    const QvActivity* activity = world.activity();
    if (!kind || !activity || !activity->info || activity->info->name.empty()) return false;
    key.track = world.setup().track;
    key.activity = activity->info->name;
    key.vehicle = kind->name;
    key.racer = ghostMatchKeyOf(kind->type);
    return !key.track.empty();
}

} // namespace

std::string loadRaceGhost(QvGameRecords& records, QvWorld& world) {
    auto* ghost = dynamic_cast<QvActivityGhostRace*>(world.activity());
    RaceKey key;
    if (!ghost || !records.saves() || !keyOf(world, key)) return {};
    std::optional<QvSavedGhost> saved = loadTrackGhost(*records.saves(), key.track, key.racer);
    if (!saved || !ghost->loadSavedGhost(saved->recording, saved->lapTime)) return {};
    // Nothing to save again until a lap beats it.
    ghost->ghostsSaved = ghost->ghostsRecorded;
    return "the saved ghost of " + lapText(saved->lapTime) + " (" + saved->setName + ")";
}

std::string keepRaceRecords(QvGameRecords& records, QvWorld& world) {
    RaceKey key;
    const QvVehicle* mine = world.playerVehicle();
    const engine::RacerRecord* racer = mine ? mine->racer() : nullptr;
    if (!keyOf(world, key) || !racer) return {};
    auto* ghost = dynamic_cast<QvActivityGhostRace*>(world.activity());
    // A ghost race's racer starts with the ghost's time as its best: its own laps count.
    float best = 0.0f;
    if (ghost) {
        for (const QvActivityGhostRace::Lap& lap : ghost->laps())
            if (lap.time > 0.0f && std::isfinite(lap.time) && (best == 0.0f || lap.time < best))
                best = lap.time;
    } else {
        best = racer->bestLapTime;
    }
    QvProfileRecords& kept = records.raceRecords();
    const bool beaten = best > 0.0f && kept.offerLap(key.track, key.activity, key.vehicle, best);
    std::string text;
    const float record = kept.bestLap(key.track, key.activity, key.vehicle);
    if (record > 0.0f) {
        text =
            "  lap record of " + key.track + " " + key.activity + " " + key.vehicle + ": " + lapText(record);
        text += beaten ? " (new)\n" : " (kept; this race's best " + lapText(best) + ")\n";
    }
    if (beaten) records.requestProfileSave();

    std::vector<std::uint8_t> exported;
    std::vector<engine::RecordChannelShape> shapes;
    std::uint32_t ringSize = 0;
    if (ghost && ghost->ghostsRecorded != ghost->ghostsSaved &&
        ghost->exportGhost(exported, shapes, ringSize)) {
        ghost->ghostsSaved = ghost->ghostsRecorded;
        records.requestGhostSave(std::make_unique<QvSaveTrackGhostElement>(
                                     records.saves(), key.track, key.racer, std::move(exported),
                                     std::move(shapes), ringSize, ghost->ghostLapTime,
                                     ghost->info ? ghost->info->type : -1),
                                 key.track + "/" + std::to_string(key.racer.vehicleType));
        text += "  ghost of " + lapText(ghost->ghostLapTime) + " handed to the save\n";
    }
    return text;
}

std::string QvRaceGhostAccess::trackName() const {
    return world_.setup().track;
}

QvGhostMatchKey QvRaceGhostAccess::racer() const {
    const QvVehicleKind* kind = findVehicleKind(world_.setup().vehicle);
    return kind ? ghostMatchKeyOf(kind->type) : QvGhostMatchKey{};
}

int QvRaceGhostAccess::activityType() const {
    const QvActivity* activity = world_.activity();
    return activity && activity->info ? activity->info->type : -1;
}

std::uint32_t QvRaceGhostAccess::exportRecording(std::span<std::uint8_t> out, std::uint32_t& recordingValue) {
    const auto* ghost = dynamic_cast<const QvActivityGhostRace*>(world_.activity());
    std::vector<std::uint8_t> exported;
    std::vector<engine::RecordChannelShape> shapes;
    std::uint32_t ringSize = 0;
    if (!ghost || out.size() < GhostSaveSize || !ghost->exportGhost(exported, shapes, ringSize)) return 0;
    std::string why;
    if (!ghostSaveOfExport(exported, shapes, ringSize, ghost->ghostLapTime, out.first<GhostSaveSize>(),
                           why)) {
        platform::trace(platform::TraceLevel::Warning, "Save", "the ghost cannot be saved: %s", why.c_str());
        return 0;
    }
    recordingValue = std::bit_cast<std::uint32_t>(ghost->ghostLapTime);
    return GhostSaveSize;
}

bool QvRaceGhostAccess::importRecording(std::span<const std::uint8_t> bytes, std::uint32_t) {
    auto* ghost = dynamic_cast<QvActivityGhostRace*>(world_.activity());
    std::string why;
    const std::optional<QvSavedGhost> saved = ghost ? savedGhostOf(bytes, &why) : std::nullopt;
    if (!saved || !ghost->loadSavedGhost(saved->recording, saved->lapTime)) {
        if (ghost)
            platform::trace(platform::TraceLevel::Warning, "Save", "the ghost is refused: %s", why.c_str());
        return false;
    }
    // Nothing to save again until a lap beats it.
    ghost->ghostsSaved = ghost->ghostsRecorded;
    platform::trace(platform::TraceLevel::Info, "Save", "the ghost of %s loaded to race against",
                    lapText(saved->lapTime).c_str());
    return true;
}

} // namespace game
