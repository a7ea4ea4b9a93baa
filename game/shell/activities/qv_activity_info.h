// The activity definitions of a track, as its activity list "Env\<track>\<track>.atyList"
// gives them (type, names, the files of its parameters, track paths and cameras, start,
// vehicle restrictions and reference times), with the race settings chosen for each.
#pragma once

#include "engine/core/math/vec3.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_assets.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ParamFile;
}

namespace game {

class QvPlayerInfo;

// The race settings of one activity, with the participants that have joined it.
struct QvActivitySettings {
    enum : std::int32_t { RaceCompetition = 0, RaceGhost = 1, RacePractice = 2 };
    static constexpr int MaxParticipants = 6;
    std::int32_t raceMode = RacePractice;
    float duration = 0.0f; // seconds
    std::int32_t laps = 5;
    std::int32_t difficulty = 0;
    std::int32_t opponentCount = 0;
    std::int32_t computerSkill = 75;
    std::array<std::uint8_t, 2> values{};
    // The free ride's chosen start point.
    std::int32_t startPointChoice = 1;
    std::array<QvPlayerInfo*, MaxParticipants> participants{};

    // The settings, and the participants when asked (a copy does not make them join).
    void copyTo(QvActivitySettings& out, bool withParticipants) const;
    // The n-th occupied slot, or null.
    QvPlayerInfo* getParticipant(int n) const;
    int countParticipants() const;
    int countOfKind(int kind) const;
    // Each removed participant's activity link is cleared, and each computer rider lowers
    // the race setup's computer-rider count.
    void removeAllParticipants();
    void removeParticipantsOfKind(int kind);
    void removeParticipant(QvPlayerInfo* p);
};

struct QvActivityInfo : QvAsset {
    // Its section of the activity list.
    std::string name;
    std::int32_t type = ActivityNone;
    std::string displayMenu = "*N0NE*";
    std::string displayTrack = "*N0NE*";
    // Its place among the track's activities.
    std::int32_t index = -1;
    // The track's place in its list and its checksum (user tracks).
    std::int32_t trackId = -1;
    std::int32_t trackCrc = 0;
    std::string menuName = "*N0NE*";
    // "RACE_MAP" and its "RACE_MAP_COORDS" (stored first, third, second, fourth).
    std::string raceMap;
    bool hasRaceMapCoords = false;
    std::array<float, 4> raceMapCoords{};
    // 0 none, 1 to 3 set by the results; 1 counts as completed.
    std::uint8_t result = 0;
    // What the list's "Locked" leaves: locked and lockable (short tracks and hill climbs).
    bool lockedByList = false;
    // Names below the data folder; empty when the list names none.
    std::string defaultActivityFile; // "Env\<key form>.aty"
    std::string activityFile;        // "ATYFile"
    std::string trackPathFile;       // "TDF"
    std::string aiPathFile;          // "TDF_AI"
    std::string cutSceneCameraFile;  // "CAM_CS"
    std::string replayCameraFile;    // "CAM_REPLAY"
    bool allowRadar = true;
    bool hasStartPosition = false;
    engine::Vec3 startPosition{0, 0, 0, 1};
    bool hasStartDirection = false;
    engine::Vec3 startDirection{0, 0, 1, 1};
    bool useTerrainHeight = true;
    float bestLapTime = 120.0f;
    float bestTotalRaceTime = 360.0f;
    // One per vehicle type (game::VehicleType order).
    std::array<std::int32_t, VehicleTypeCount> allowedVehicleTypes{1, 1, 1, 1, 1, 1, 1, 1, 1};
    QvActivitySettings settings;

    bool allowsVehicleType(int vehicleType) const;
    // As allowsVehicleType; for the machines (and with the flag) the library must also hold an
    // unlocked vehicle of the type.
    bool allowsVehicleType(int vehicleType, bool onlyWithUnlockedVehicles, QvAssetLibrary* library) const;
    bool allowsVehicleGroup(int group, bool onlyWithUnlockedVehicles, QvAssetLibrary* library) const;
    // The result as one byte of the profile's bits.
    void serialize(engine::BitStream& stream) override;
    void deserialize(engine::BitStream& stream) override;
};

struct QvTrackInfo : QvAsset {
    std::string name;
    std::string displayName = "*NONE*";
    // Its place in Tracks.dat, or its number in the user-track scan; -1 before.
    std::int32_t trackId = -1;
    // The activity list's "CRC" (user tracks only).
    std::int32_t crc = 0;
    std::vector<QvActivityInfo> activities;
    // The activities' catalogue entries, in the same order.
    QvAssetList activityEntries;

    // The first activity of the type, or null.
    const QvActivityInfo* findActivity(int type) const;
    QvActivityInfo* getActivityInfo(int i);
    int getActivityCount() const { return static_cast<int>(activities.size()); }
    // The first activity whose name holds the text (without regard to case).
    QvActivityInfo* findActivityByName(std::string_view text);
    QvActivityInfo* findActivityByType(int type);
    bool hasActivityOfType(int type, bool onlyUnlocked) const;
};

// The activity list's file name of a track: "<env folder><track>\<track>.atyList".
std::string activityListName(const std::string& track, const std::string& envFolder = "Env\\");

// Reads a loaded activity list into out (named track). An activity whose section is missing
// reads with the defaults; a name that is no activity type gives type ActivityNone. False,
// with the reason, only for a list that names no activity.
bool readActivityList(engine::ParamFile& file, const std::string& track, const std::string& envFolder,
                      QvTrackInfo& out, std::string* error);
// The same from the data folder; false, with the reason, when the list cannot be read.
bool loadActivityList(const std::string& track, QvTrackInfo& out, std::string* error,
                      const std::string& envFolder = "Env\\");

} // namespace game
