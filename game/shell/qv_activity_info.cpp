#include "game/shell/qv_activity_info.h"

#include "game/shell/qv_settings.h"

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
    if (readText(file, "DisplayMenu", text)) a.displayMenu = text;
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
    int flag = 1;
    file.readBool("AllowRadar", 1, &flag);
    a.allowRadar = flag != 0;
    file.readBool("UseTerrainHeight", 1, &flag);
    a.useTerrainHeight = flag != 0;
    file.readFloat("BestLapTime", 120.0f, &a.bestLapTime);
    file.readFloat("BestTRT", 360.0f, &a.bestTotalRaceTime);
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

bool QvActivityInfo::allowsVehicleType(int vehicleType) const {
    return vehicleType >= 0 && vehicleType < VehicleTypeCount &&
           allowedVehicleTypes[static_cast<std::size_t>(vehicleType)] != 0;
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
            a.defaultActivityFile = envFolder + word + ".aty";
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

bool loadActivityList(const std::string& track, QvTrackInfo& out, std::string* error) {
    const std::string name = activityListName(track);
    engine::ParamFile file;
    if (!file.load(name)) {
        if (error) *error = name + " cannot be read";
        return false;
    }
    return readActivityList(file, track, "Env\\", out, error);
}

} // namespace game
