#include "game/shell/activities/qv_activity_info.h"

#include "game/shell/qv_settings.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"

#include <algorithm>

namespace game {
namespace {

// Values may stand in double quotes.
std::string unquoted(const char* text) {
    std::string value = text;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

bool readText(engine::ParamFile& file, const char* key, std::string& out) {
    char buffer[engine::ParamFile::MaxLine + 2] = {};
    if (!file.getString(key, buffer, sizeof buffer)) return false;
    out = unquoted(buffer);
    return true;
}

void readActivity(engine::ParamFile& file, const std::string& track, const std::string& envFolder,
                  QvActivityInfo& a) {
    if (!file.selectSection(a.name)) return; // a missing section reads as one without keys
    std::string text;
    if (readText(file, "Type", text)) a.type = findActivityType(text);
    if (readText(file, "DisplayMenu", text)) a.displayMenu = a.menuName = text;
    if (readText(file, "DisplayTrack", text)) a.displayTrack = text;
    const std::string folder = envFolder + track + "\\";
    const struct {
        const char* key;
        std::string* out;
    } files[] = {{"ATYFile", &a.activityFile},
                 {"TDF", &a.trackPathFile},
                 {"TDF_AI", &a.aiPathFile},
                 {"CAM_CS", &a.cutSceneCameraFile},
                 {"CAM_REPLAY", &a.replayCameraFile}};
    for (const auto& f : files)
        if (readText(file, f.key, text) && !text.empty()) *f.out = folder + text;
    if (readText(file, "RACE_MAP", text) && !text.empty()) {
        a.raceMap = text;
        float c[4] = {};
        if (file.readFloats("RACE_MAP_COORDS", c, 4)) {
            a.hasRaceMapCoords = true;
            a.raceMapCoords = {c[0], c[2], c[1], c[3]};
        }
    }
    int flag = 1;
    file.readBool("AllowRadar", 1, &flag);
    a.allowRadar = flag != 0;
    file.readBool("UseTerrainHeight", 1, &flag);
    a.useTerrainHeight = flag != 0;
    file.readFloat("BestLapTime", 120.0f, &a.bestLapTime);
    file.readFloat("BestTRT", 360.0f, &a.bestTotalRaceTime);
    // The race mode the menus would pick ("competition", "ghost", "practice"): an activity the
    // list offers as a ghost race. A word of no mode leaves the mode as it was.
    if (readText(file, "RaceMode", text))
        for (int mode = 0; raceModeName(mode); ++mode)
            if (engine::equalsNoCase(text, raceModeName(mode))) a.settings.raceMode = mode;
    const engine::Vec3 position{0, 0, 0, 1}, direction{0, 0, 1, 1};
    a.hasStartPosition = file.readVector("StartPosition", &position, &a.startPosition) != 0;
    a.hasStartDirection = file.readVector("StartDirection", &direction, &a.startDirection) != 0;

    // Every type is allowed unless barred; a supercross also bars the aircraft.
    file.section().setRestart(false);
    for (int n = file.countKey("BarVehicleType"); n > 0; --n)
        if (readText(file, "BarVehicleType", text)) {
            const int barred = findVehicleTypeName(text);
            if (barred >= 0) a.allowedVehicleTypes[static_cast<std::size_t>(barred)] = 0;
        }
    file.section().setRestart(true);
    if (a.type == ActivitySupercross) a.allowedVehicleTypes[2] = a.allowedVehicleTypes[3] = 0;
}

} // namespace

// Whether the list's "Locked" keeps the activity locked: only short tracks and hill climbs
// can be locked.
bool activityLocked(engine::ParamFile& file, const QvActivityInfo& a) {
    if (!file.selectSection(a.name)) return a.type == ActivityShortTrack || a.type == ActivityHillClimb;
    const bool locked = engine::readParamInt(file, "Locked", 1) != 0;
    return locked && (a.type == ActivityShortTrack || a.type == ActivityHillClimb);
}

bool QvActivityInfo::allowsVehicleType(int vehicleType) const {
    return vehicleType >= 0 && vehicleType < VehicleTypeCount &&
           allowedVehicleTypes[static_cast<std::size_t>(vehicleType)] != 0;
}

bool QvActivityInfo::allowsVehicleType(int vehicleType, bool onlyWithUnlockedVehicles,
                                       QvAssetLibrary* library) const {
    if (vehicleType == 0 || vehicleType == 1) return allowsVehicleType(vehicleType);
    if (!allowsVehicleType(vehicleType)) return false;
    return !onlyWithUnlockedVehicles || (library && library->hasVehiclesOfType(vehicleType));
}

bool QvActivityInfo::allowsVehicleGroup(int group, bool onlyWithUnlockedVehicles,
                                        QvAssetLibrary* library) const {
    // The single types of groups 0 to 9.
    static constexpr int Single[10] = {0, 1, -1, 5, 6, 4, 8, 2, 3, 7};
    auto type = [&](int t) { return allowsVehicleType(t, onlyWithUnlockedVehicles, library); };
    auto air = [&] { return type(2) && type(3); };
    auto land = [&] { return type(5) || type(6) || type(4) || type(8) || type(7); };
    auto bikes = [&] { return type(0) && type(1); };
    switch (group) {
    case 2:
        return bikes();
    case 10:
        return air();
    case 11:
        return land();
    case 12:
        return air() && land();
    case 13:
        return land() && bikes();
    case 14:
        return air() && land() && bikes();
    default:
        return group >= 0 && group < 10 && type(Single[group]);
    }
}

void QvActivityInfo::serialize(engine::BitStream& stream) {
    stream.writeByte(result & 3);
}
void QvActivityInfo::deserialize(engine::BitStream& stream) {
    result = static_cast<std::uint8_t>(stream.readByte() & 3);
}

QvActivityInfo* QvTrackInfo::getActivityInfo(int i) {
    return i >= 0 && i < getActivityCount() ? &activities[static_cast<std::size_t>(i)] : nullptr;
}

QvActivityInfo* QvTrackInfo::findActivityByName(std::string_view text) {
    const std::string wanted = engine::lowerAscii(text);
    for (QvActivityInfo& a : activities)
        if (engine::lowerAscii(a.name).find(wanted) != std::string::npos) return &a;
    return nullptr;
}

QvActivityInfo* QvTrackInfo::findActivityByType(int type) {
    for (QvActivityInfo& a : activities)
        if (a.type == type) return &a;
    return nullptr;
}

bool QvTrackInfo::hasActivityOfType(int type, bool onlyUnlocked) const {
    for (const QvActivityInfo& a : activities)
        if (a.type == type && (!onlyUnlocked || !a.isLocked())) return true;
    return false;
}

const QvActivityInfo* QvTrackInfo::findActivity(int type) const {
    const auto found = std::find_if(activities.begin(), activities.end(),
                                    [type](const QvActivityInfo& a) { return a.type == type; });
    return found == activities.end() ? nullptr : &*found;
}

std::string activityListName(const std::string& track, const std::string& envFolder) {
    return envFolder + track + "\\" + track + ".atyList";
}

bool readActivityList(engine::ParamFile& file, const std::string& track, const std::string& envFolder,
                      QvTrackInfo& out, std::string* error) {
    out = QvTrackInfo{};
    out.name = track;
    std::vector<std::string> names;
    if (file.selectSection("General")) {
        readText(file, "DisplayName", out.displayName);
        out.crc = engine::readParamInt(file, "CRC", 0);
        file.section().setRestart(false);
        std::string name;
        for (int n = file.countKey("Activity"); n > 0; --n)
            if (readText(file, "Activity", name)) names.push_back(name);
        file.section().setRestart(true);
    }
    if (names.empty()) {
        if (error) *error = "the activity list of " + track + " names no activity";
        return false;
    }
    for (const std::string& name : names) {
        QvActivityInfo& a = out.activities.emplace_back();
        a.name = name;
        a.index = static_cast<std::int32_t>(out.activities.size() - 1);
        readActivity(file, track, envFolder, a);
        if (const char* word = getActivityTypeKeyForm(a.type))
            a.defaultActivityFile = std::string("Env\\") + word + ".aty"; // a user track has none of its own
        a.lockedByList = activityLocked(file, a);
        a.trackCrc = out.crc;
    }
    return true;
}

void QvActivitySettings::copyTo(QvActivitySettings& out, bool withParticipants) const {
    const auto kept = out.participants;
    out = *this;
    if (!withParticipants) out.participants = kept;
}

QvPlayerInfo* QvActivitySettings::getParticipant(int n) const {
    if (n < 0) return nullptr;
    for (QvPlayerInfo* p : participants)
        if (p && n-- == 0) return p;
    return nullptr;
}

int QvActivitySettings::countParticipants() const {
    int n = 0;
    for (const QvPlayerInfo* p : participants)
        if (p) ++n;
    return n;
}

int QvActivitySettings::countOfKind(int kind) const {
    int n = 0;
    for (const QvPlayerInfo* p : participants)
        if (p && p->kind == kind) ++n;
    return n;
}

void QvActivitySettings::removeParticipant(QvPlayerInfo* p) {
    if (!p) return;
    for (QvPlayerInfo*& slot : participants) {
        if (slot != p) continue;
        slot = nullptr;
        p->activityInfo = nullptr;
        QvRaceSetup* setup = QvSettings::currentRaceSetup();
        if (p->kind == QvPlayerInfo::Computer && setup && setup->numComputerRiders > 0)
            --setup->numComputerRiders;
    }
}

void QvActivitySettings::removeAllParticipants() {
    for (QvPlayerInfo* p : participants)
        removeParticipant(p);
}

void QvActivitySettings::removeParticipantsOfKind(int kind) {
    for (QvPlayerInfo* p : participants)
        if (p && p->kind == kind) removeParticipant(p);
}

bool loadActivityList(const std::string& track, QvTrackInfo& out, std::string* error,
                      const std::string& envFolder) {
    const std::string name = activityListName(track, envFolder);
    engine::ParamFile file;
    if (!file.load(name)) {
        if (error) *error = name + " cannot be read";
        return false;
    }
    return readActivityList(file, track, envFolder, out, error);
}

} // namespace game
