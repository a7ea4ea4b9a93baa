#include "game/ui/qv_track_menu_source.h"

#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/race_setup.h"

#include <algorithm>

namespace game {

namespace {

// A name the lists leave unset reads as one of these.
bool unset(const std::string& name) {
    return name.empty() || name == "*NONE*" || name == "*N0NE*";
}

} // namespace

QvTrackMenuSource::QvTrackMenuSource(const QvTrackList& stock, const QvTrackList* userTracks,
                                     std::vector<QvMenuVehicle> vehicles)
    : stock_(stock), user_(userTracks), vehicles_(std::move(vehicles)) {}

int QvTrackMenuSource::trackCount() const {
    return stock_.trackCount() + (user_ && user_ != &stock_ ? user_->trackCount() : 0);
}

const QvTrackInfo* QvTrackMenuSource::track(int track) const {
    if (track < 0) return nullptr;
    if (track < stock_.trackCount()) return stock_.getTrack(track);
    if (!user_ || user_ == &stock_) return nullptr;
    return user_->getTrack(track - stock_.trackCount());
}

const QvActivityInfo* QvTrackMenuSource::activity(int t, int a) const {
    const QvTrackInfo* info = track(t);
    return info && a >= 0 && a < info->getActivityCount() ? &info->activities[std::size_t(a)] : nullptr;
}

std::string QvTrackMenuSource::trackFileName(int t) const {
    const QvTrackInfo* info = track(t);
    return info ? info->name : std::string();
}

std::string QvTrackMenuSource::trackName(int t) const {
    const QvTrackInfo* info = track(t);
    if (!info) return "-";
    // A user track goes by its archive's name: one made of a stock track keeps that track's
    // display name, and the two would read the same.
    if (t >= stock_.trackCount()) {
        std::string name = info->name;
        std::replace(name.begin(), name.end(), '_', ' ');
        return name;
    }
    return unset(info->displayName) ? info->name : info->displayName;
}

int QvTrackMenuSource::activityCount(int t) const {
    const QvTrackInfo* info = track(t);
    return info ? info->getActivityCount() : 0;
}

std::string QvTrackMenuSource::activityName(int t, int a) const {
    const QvActivityInfo* info = activity(t, a);
    if (!info) return "-";
    if (!unset(info->menuName)) return info->menuName;
    if (!unset(info->displayMenu)) return info->displayMenu;
    return info->name;
}

const QvMenuVehicle* QvTrackMenuSource::vehicle(int v) const {
    return v >= 0 && v < vehicleCount() ? &vehicles_[std::size_t(v)] : nullptr;
}

std::string QvTrackMenuSource::vehicleModel(int v) const {
    return v >= 0 && v < vehicleCount() ? vehicles_[std::size_t(v)].model : std::string();
}

std::string QvTrackMenuSource::vehicleName(int v) const {
    return v >= 0 && v < vehicleCount() ? vehicles_[std::size_t(v)].name : "-";
}

bool QvTrackMenuSource::vehicleAllowed(const QvMenuChoice& choice) const {
    const QvActivityInfo* info = activity(choice.track, choice.activity);
    const QvMenuVehicle* v = vehicle(choice.vehicle);
    if (!info || !v) return true;
    const QvVehicleKind* kind = findVehicleKind(v->key.empty() ? v->name : v->key);
    return !kind || info->allowsVehicleType(kind->type);
}

int QvTrackMenuSource::activityEvent(int t, int a) const {
    const QvActivityInfo* info = activity(t, a);
    return info ? getEventTypeOfActivity(info->type) : EventNone;
}

int QvTrackMenuSource::vehicleType(int v) const {
    const QvMenuVehicle* info = vehicle(v);
    const QvVehicleKind* kind = info ? findVehicleKind(info->key.empty() ? info->name : info->key) : nullptr;
    return kind ? kind->type : -1;
}

bool QvTrackMenuSource::userTrack(int t) const {
    return t >= stock_.trackCount() && track(t) != nullptr;
}

int QvTrackMenuSource::activityLaps(int t, int a) const {
    const QvActivityInfo* info = activity(t, a);
    return info ? info->settings.laps : 0;
}

int QvTrackMenuSource::maxOpponents(const QvMenuChoice& choice) const {
    const QvActivityInfo* info = activity(choice.track, choice.activity);
    if (!info || info->type == ActivityFreeRide) return 0;
    if (choice.vehicle >= 0 && choice.vehicle < vehicleCount() &&
        vehicles_[std::size_t(choice.vehicle)].alone)
        return 0;
    return MaxOpponents;
}

void QvTrackMenuSource::startRace(const QvMenuChoice& choice) {
    last_ = fitMenuChoice(*this, choice);
    if (onStart) onStart(last_);
}

bool applyMenuChoice(const QvTrackMenuSource& source, const QvMenuChoice& choice, RaceSetup& race) {
    const QvTrackInfo* track = source.track(choice.track);
    const QvActivityInfo* activity = source.activity(choice.track, choice.activity);
    const QvMenuVehicle* vehicle = source.vehicle(choice.vehicle);
    if (!track || !activity || !vehicle) return false;
    race.track = track->name;
    race.activity = activity->name;
    race.vehicle = vehicle->key.empty() ? vehicle->name : vehicle->key;
    race.opponents = std::clamp(choice.opponents, 0, source.maxOpponents(choice));
    // The race keeps its own laps and skill unless the choice sets them.
    if (choice.laps > 0) race.laps = choice.laps;
    if (choice.skill >= 0) race.computerSkill = std::min(choice.skill, 100);
    race.playerGridSlot = std::clamp(choice.gridSlot, -1, race.opponents);
    race.opponentVehicles.clear();
    for (const int v : choice.opponentVehicles) {
        const QvMenuVehicle* other = source.vehicle(v);
        race.opponentVehicles.push_back(!other               ? std::string()
                                        : other->key.empty() ? other->name
                                                             : other->key);
    }
    return true;
}

std::optional<QvLastChoice> menuChoiceNames(const QvTrackMenuSource& source, const QvMenuChoice& choice) {
    const QvTrackInfo* track = source.track(choice.track);
    const QvActivityInfo* activity = source.activity(choice.track, choice.activity);
    const QvMenuVehicle* vehicle = source.vehicle(choice.vehicle);
    if (!track || !activity || !vehicle) return std::nullopt;
    QvLastChoice names;
    names.track = track->name;
    names.activity = activity->name;
    names.vehicle = vehicle->key.empty() ? vehicle->name : vehicle->key;
    names.opponents = std::clamp(choice.opponents, 0, source.maxOpponents(choice));
    return names;
}

QvMenuChoice menuChoiceOfNames(const QvTrackMenuSource& source, const QvLastChoice& names) {
    QvMenuChoice choice;
    for (int t = 0; t < source.trackCount(); ++t)
        if (const QvTrackInfo* info = source.track(t); info && info->name == names.track) {
            choice.track = t;
            break;
        }
    for (int a = 0; a < source.activityCount(choice.track); ++a)
        if (const QvActivityInfo* info = source.activity(choice.track, a);
            info && info->name == names.activity) {
            choice.activity = a;
            break;
        }
    for (int v = 0; v < source.vehicleCount(); ++v)
        if (const QvMenuVehicle* info = source.vehicle(v);
            info && (info->key.empty() ? info->name : info->key) == names.vehicle) {
            choice.vehicle = v;
            break;
        }
    choice.opponents = names.opponents;
    return fitMenuChoice(source, choice);
}

void QvTrackMenuSource::quitGame() {
    if (onQuit) onQuit();
}

} // namespace game
