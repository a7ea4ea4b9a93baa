#include "game/ui/widgets/qv_ui_typed_toggles.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/qv_settings.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace game {
namespace {

const char* const VehicleIds[] = {"STR_VEHICLE_MOTOCROSS_BIKE", "STR_VEHICLE_ATV",
                                  "STR_VEHICLE_BIPLANE",        "STR_VEHICLE_HELICOPTER",
                                  "STR_VEHICLE_BUGGY",          "STR_VEHICLE_MONSTER_TRUCK",
                                  "STR_VEHICLE_BAJA_TRUCK",     "STR_VEHICLE_GOLFCART",
                                  "STR_VEHICLE_SAND_RAIL",      "STR_NONE"};
const char* const GroupIds[] = {
    "STR_EVENT_OPTIONS_VALUE_QV_BIKES_ONLY", "STR_EVENT_OPTIONS_VALUE_ATVS_ONLY",
    "STR_EVENT_OPTIONS_VALUE_QV_VS_ATVS",    "STR_EVENT_OPTIONS_VALUE_MONSTER_TRUCKS",
    "STR_EVENT_OPTIONS_VALUE_TROPHY_TRUCKS", "STR_EVENT_OPTIONS_VALUE_BUGGIES",
    "STR_EVENT_OPTIONS_VALUE_SAND_RAILS",    "STR_EVENT_OPTIONS_VALUE_PLANES",
    "STR_EVENT_OPTIONS_VALUE_HELICOPTERS",   "STR_EVENT_OPTIONS_VALUE_GOLFCARTS",
    "STR_EVENT_OPTIONS_VALUE_MACHINES_AIR",  "STR_EVENT_OPTIONS_VALUE_MACHINES_LAND",
    "STR_EVENT_OPTIONS_VALUE_ALL_MACHINES",  "STR_EVENT_OPTIONS_VALUE_ALL_LAND",
    "STR_EVENT_OPTIONS_VALUE_ALL_VEHICLES",  "STR_NONE"};
const char* const ClassIds[] = {"STR_EVENT_OPTIONS_VALUE_50CC", "STR_EVENT_OPTIONS_VALUE_125CC",
                                "STR_EVENT_OPTIONS_VALUE_250CC", "STR_EVENT_OPTIONS_VALUE_500CC",
                                "STR_NOT_AVAILABLE"};
const char* const PhysicsIds[] = {"STR_EVENT_OPTIONS_VALUE_RACE_PHYSICS",
                                  "STR_EVENT_OPTIONS_VALUE_PRO_PHYSICS", "STR_NOT_AVAILABLE"};
const char* const EventIds[] = {"STR_EVENT_SUPERCROSS",        "STR_EVENT_NATIONALS",
                                "STR_EVENT_SHORT_TRACK",       "STR_EVENT_WAYPOINT",
                                "STR_EVENT_HILL_CLIMB",        "STR_EVENT_OPEN_CLASS_RACING",
                                "STR_EVENT_SUPERMOTO",         "STR_EVENT_HIGH_SCORE_CHALLENGE",
                                "STR_EVENT_COMBO_CHALLENGE",   "STR_EVENT_FOLLOW_THE_LEADER",
                                "STR_EVENT_BIG_AIR_CHALLENGE", "STR_EVENT_OPTIONS_VALUE_FREE_RIDE"};

std::string upper(std::string_view text) {
    std::string out(text.substr(0, 79));
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool lockedEntry(int builtIn) {
    QvAssetLibrary* library = QvAssetLibrary::current();
    const QvAssetEntry* e = library && builtIn >= 0 && builtIn < QvAssetLibrary::BuiltInCount
                                ? library->builtIn(builtIn)
                                : nullptr;
    return e && e->isLocked();
}

void parentSelectable(engine::UIComponent& c, bool on) {
    if (engine::UIContainer* p = c.parent()) p->setSelectable(on ? 1 : 0);
}

} // namespace

bool qvNetworkGameRunning() {
    const QvSettings* s = QvSettings::current();
    return s && s->networkMode != 0;
}

// Remembering toggle.

int QvUIRememberingToggle::loadFixed(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer,
                                     const char* const* ids, int count) {
    const int loaded = QvUIDynamicTextToggle::load(name, cfg, layer);
    clearOptions();
    allocateOptions(count);
    for (int i = 0; i < count; ++i)
        setOptionText(i, localize(ids[i]));
    setAllOptionsEnabled(1);
    return loaded;
}

void QvUIRememberingToggle::onInputPressed(engine::UIInputEvent* event) {
    QvUIDynamicTextToggle::onInputPressed(event);
    if (selected || focused) remembered = getSelectedIndex();
}

void QvUIRememberingToggle::returnToRemembered() {
    if (isOptionEnabled(remembered))
        selectIndex(remembered);
    else {
        selectFirstEnabled();
        refresh();
    }
}

void QvUIRememberingToggle::parentSelectableByChoice(bool allowed) {
    parentSelectable(*this, allowed && countEnabledOptions() > 1);
}

void QvUIRememberingToggle::setEnabledChecked(int index, bool on) {
    setOptionEnabled(index, on ? 1 : 0);
}

// Vehicle.

int QvUITextToggleVehicle::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = loadFixed(name, cfg, layer, VehicleIds, int(std::size(VehicleIds)));
    cfg.selectSection(name);
    allowNone = engine::readParamInt(cfg, "AllowNone", 0);
    remembered = allowNone ? NoneOption : 0;
    selectIndex(remembered);
    return loaded;
}

void QvUITextToggleVehicle::onInputPressed(engine::UIInputEvent* event) {
    // The arrows stay where they are while the input steps the option.
    visible = 0;
    QvUIRememberingToggle::onInputPressed(event);
    visible = 1;
}

void QvUITextToggleVehicle::selectRandom() {
    QvUIDynamicTextToggle::selectRandom();
    remembered = getSelectedIndex();
}

void QvUITextToggleVehicle::refreshAvailable(int group, const QvActivityInfo* activity) {
    QvAssetLibrary* library = QvAssetLibrary::current();
    const bool network = qvNetworkGameRunning();
    for (int type = 0; type < NoneOption; ++type) {
        bool on = type <= 1 || (library && library->hasVehiclesOfType(type));
        if (group != 15) on = on && vehicleGroupIncludes(group, type);
        if (activity && !network) on = on && activity->allowsVehicleType(type);
        setEnabledChecked(type, on);
    }
    setEnabledChecked(NoneOption, allowNone != 0);
    parentSelectableByChoice();
    if (countEnabledOptions() < 2) return;
    if (isOptionEnabled(remembered))
        selectIndex(remembered);
    else if (isOptionEnabled(0))
        selectIndex(0);
    else
        returnToRemembered();
}

// Vehicle group.

int QvUITextToggleVehicleGroup::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = loadFixed(name, cfg, layer, GroupIds, int(std::size(GroupIds)));
    remembered = 0;
    selectIndex(0);
    return loaded;
}

void QvUITextToggleVehicleGroup::refreshForActivity(const QvActivityInfo* activity) {
    if (!activity) return;
    for (int g = 0; g < NoneOption; ++g)
        setEnabledChecked(g, activity->allowsVehicleGroup(g, false, QvAssetLibrary::current()));
    setEnabledChecked(NoneOption, true);
    returnToRemembered();
}

int QvUITextToggleVehicleGroup::groupOfVehicleType(int type) {
    static constexpr int groups[] = {0, 1, 7, 8, 5, 3, 4, 9, 6};
    return type >= 0 && type < int(std::size(groups)) ? groups[type] : NoneOption;
}

void QvUITextToggleVehicleGroup::selectForVehicleType(int type, const QvActivityInfo* activity) {
    refreshForActivity(activity);
    const int g = groupOfVehicleType(type);
    if (isOptionEnabled(g))
        selectIndex(g);
    else {
        selectFirstEnabled();
        refresh();
    }
}

// Bike class.

int QvUITextToggleBikeClass::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = loadFixed(name, cfg, layer, ClassIds, int(std::size(ClassIds)));
    remembered = 2;
    selectIndex(2);
    return loaded;
}

void QvUITextToggleBikeClass::refreshAvailable(bool notABike, bool secondFlag) {
    const bool network = qvNetworkGameRunning();
    for (int c = 0; c < NotAvailable; ++c) {
        bool on = !notABike && !lockedEntry(c);
        if (network) on = secondFlag ? (c >= 1 && on) : (c == 0 && !notABike);
        setEnabledChecked(c, on);
    }
    setEnabledChecked(NotAvailable, notABike);
    parentSelectableByChoice(!notABike);
    returnToRemembered();
}

// Physics model.

int QvUITextTogglePhysicsModel::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = loadFixed(name, cfg, layer, PhysicsIds, int(std::size(PhysicsIds)));
    remembered = 0;
    selectIndex(0);
    return loaded;
}

void QvUITextTogglePhysicsModel::refreshAvailable(int vehicleType) {
    const bool ridden = vehicleType == 0 || vehicleType == 1;
    // The race and pro physics entries of the bikes, then of the ATVs.
    for (int m = 0; m < NotAvailable; ++m)
        setEnabledChecked(m, ridden && !lockedEntry(4 + 2 * vehicleType + m));
    setEnabledChecked(NotAvailable, !ridden);
    parentSelectableByChoice(ridden);
    returnToRemembered();
}

// Event.

int QvUITextToggleEvent::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = loadFixed(name, cfg, layer, EventIds, int(std::size(EventIds)));
    cfg.selectSection(name);
    checkLockedStatus = engine::readParamInt(cfg, "CheckLockedStatus", 0);
    refreshAvailable(3, nullptr);
    setAllOptionsEnabled(1);
    return loaded;
}

void QvUITextToggleEvent::refreshAvailable(int mode, const QvTrackList* list) {
    const QvTrackList* tracks = list ? list : QvTrackList::active();
    const bool onlyUnlocked = !list && checkLockedStatus;
    for (int e = 0; e < optionCount(); ++e) {
        bool on = false;
        if (mode == 2 && e >= 7 && e <= 10) {
            on = false;
        } else if (e == 11 && (!list || qvNetworkGameRunning())) {
            on = false;
        } else if (tracks) {
            int types[2] = {}, count = 0;
            getActivityTypesOfEvent(e, types, &count);
            on = count > 0 && tracks->countActivities(types, count, onlyUnlocked, false) > 0;
        }
        setEnabledChecked(e, on);
    }
    parentSelectableByChoice();
}

// Track and activity.

int QvUITextToggleTrack::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIDynamicTextToggle::load(name, cfg, layer);
    cfg.selectSection(name);
    checkLockedStatus = engine::readParamInt(cfg, "CheckLockedStatus", 0);
    clearOptions();
    return loaded;
}

void QvUITextToggleTrack::fillFromTrackList(int eventType, const QvTrackList* list) {
    int types[2] = {}, count = 0;
    getActivityTypesOfEvent(eventType, types, &count);
    const QvTrackList* tracks = list ? list : QvTrackList::active();
    values_.clear();
    if (tracks && count > 0) tracks->collectTracks(values_, types, count, !list && checkLockedStatus);
    clearOptions();
    allocateOptions(int(values_.size()));
    for (std::size_t i = 0; i < values_.size(); ++i)
        setOptionText(int(i), upper(values_[i]->displayName));
    setAllOptionsEnabled(1);
    parentSelectable(*this, values_.size() > 1);
    selectFirstEnabled();
    refresh();
}

QvTrackInfo* QvUITextToggleTrack::getSelectedValue() const {
    const int i = getSelectedIndex();
    return i >= 0 && i < int(values_.size()) ? values_[std::size_t(i)] : nullptr;
}

int QvUITextToggleActivity::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIDynamicTextToggle::load(name, cfg, layer);
    cfg.selectSection(name);
    checkLockedStatus = engine::readParamInt(cfg, "CheckLockedStatus", 0);
    clearOptions();
    return loaded;
}

void QvUITextToggleActivity::fillFromTrack(QvTrackInfo* track, int eventType) {
    int types[2] = {}, count = 0;
    getActivityTypesOfEvent(eventType, types, &count);
    values_.clear();
    const bool skipLocked = checkLockedStatus && !QvTrackList::userTrackMode();
    if (track)
        for (QvActivityInfo& a : track->activities) {
            if (std::find(types, types + count, a.type) == types + count) continue;
            if (skipLocked && a.isLocked()) continue;
            values_.push_back(&a);
        }
    clearOptions();
    allocateOptions(int(values_.size()));
    for (std::size_t i = 0; i < values_.size(); ++i)
        setOptionText(int(i), upper(values_[i]->displayTrack));
    setAllOptionsEnabled(1);
    parentSelectable(*this, values_.size() > 1);
    if (!values_.empty()) selectIndex(0);
}

QvActivityInfo* QvUITextToggleActivity::getSelectedValue() const {
    const int i = getSelectedIndex();
    return i >= 0 && i < int(values_.size()) ? values_[std::size_t(i)] : nullptr;
}

} // namespace game
