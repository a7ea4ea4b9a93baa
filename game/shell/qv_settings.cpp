#include "game/shell/qv_settings.h"

#include "game/shell/activities/qv_activity_info.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace game {

namespace {

QvSettings* g_settings = nullptr;
QvRiderCustomization* g_currentCustomization = nullptr;

const char* firstUnlocked(QvAssetQueries* assets, int type, int bikeClass) {
    return assets ? assets->firstUnlockedVehicle(type, bikeClass) : nullptr;
}

bool isBikeOrAtv(int type) {
    return type == 0 || type == 1;
}

// A bike's or ATV's vehicle: the library's first unlocked one, else the fixed model.
void takeFirstUnlocked(QvVehicleChoice& v, QvAssetQueries* assets) {
    const char* name = firstUnlocked(assets, v.vehicleType, v.bikeClass);
    if (!name) name = v.vehicleType == 0 ? FallbackBikeModel : FallbackAtvModel;
    copyField(v.vehicleName, name);
}

} // namespace

// Rider looks.

void QvRiderLook::reset() {
    *this = QvRiderLook{};
}

void QvRiderLook::setGearItem(int slot, std::string_view name) {
    if (slot < 0 || slot >= 4) return;
    customGear = 1;
    copyField(gear[slot], name);
}

bool QvRiderLook::setGearFromSet(std::string_view gearSet, QvAssetQueries* assets) {
    std::array<const char*, 4> items{};
    if (!assets || !assets->gearSetItems(gearSet, items)) return false;
    customGear = 1;
    for (int s = 0; s < 4; ++s)
        copyField(gear[s], items[static_cast<std::size_t>(s)] ? items[static_cast<std::size_t>(s)] : "");
    return true;
}

void QvRiderLook::clearGear() {
    customGear = 0;
    for (auto& g : gear)
        g[0] = 0;
}

void QvParticipantRider::reset() {
    const std::int32_t slot = riderSlot;
    *this = QvParticipantRider{};
    riderSlot = slot;
}

// Vehicle choices.

void QvVehicleChoice::resetForType(int type, QvAssetQueries* assets) {
    vehicleType = type;
    bikeClass = 2;
    variant = 1;
    active = 1;
    physicsMode = 0;
    vehicleOptionA = 1;
    vehicleOptionB = 1;
    if (isBikeOrAtv(type)) takeFirstUnlocked(*this, assets);
    suffix[0] = 0;
}

void QvRiderCustomization::setVehicle(int type, int bikeClass, const char* name, QvAssetQueries* assets) {
    vehicle.vehicleType = type;
    vehicle.bikeClass = bikeClass;
    if (name)
        copyField(vehicle.vehicleName, name);
    else
        copyField(vehicle.vehicleName,
                  firstUnlocked(assets, type, bikeClass) ? firstUnlocked(assets, type, bikeClass) : "");
}

void QvRiderCustomization::setMachine(int type, int variant) {
    vehicle.vehicleType = type;
    vehicle.variant = variant;
    vehicle.bikeClass = 2;
    vehicle.vehicleName[0] = 0;
}

void QvRiderCustomization::setVehicleType(int type, QvAssetQueries* assets) {
    if (type == vehicle.vehicleType) return;
    vehicle.vehicleType = type;
    vehicle.bikeClass = 2;
    if (isBikeOrAtv(type)) {
        takeFirstUnlocked(vehicle, assets);
    } else {
        vehicle.variant = 1;
        vehicle.vehicleName[0] = 0;
    }
}

void QvRiderCustomization::setVehicleTypeAndClass(int type, int bikeClass, QvAssetQueries* assets) {
    if (type == 0 && vehicle.vehicleType == 0 && vehicle.bikeClass == bikeClass) return;
    if (type == 1 && vehicle.vehicleType == 1) return;
    if (isBikeOrAtv(type)) {
        vehicle.vehicleType = type;
        vehicle.bikeClass = type == 1 ? 2 : bikeClass;
        takeFirstUnlocked(vehicle, assets);
    } else if (vehicle.vehicleType != type) {
        setMachine(type, 1);
    }
}

void QvRiderCustomization::setVehicleVariant(int type, int variant, const char* name) {
    if (!isBikeOrAtv(type)) {
        if (type != vehicle.vehicleType || variant != vehicle.variant) setMachine(type, variant);
        return;
    }
    if (!name) return;
    if (type != vehicle.vehicleType || std::strcmp(name, vehicle.vehicleName) != 0)
        copyField(vehicle.vehicleName, name);
}

// Vehicle setups.

QvVehicleSetupTable::QvVehicleSetupTable() {
    clear();
}

QvVehicleSetup* QvVehicleSetupTable::acquire() {
    for (int i = 0; i < Slots; ++i) {
        if (used_[static_cast<std::size_t>(i)]) continue;
        QvVehicleSetup& s = slots_[static_cast<std::size_t>(i)];
        s = QvVehicleSetup{};
        s.numbers = {i + 2, i + 2};
        used_[static_cast<std::size_t>(i)] = &s;
        ++count_;
        return &s;
    }
    return nullptr;
}

void QvVehicleSetupTable::release(QvVehicleSetup* slot) {
    for (auto& u : used_) {
        if (slot && u == slot) {
            u = nullptr;
            --count_;
            return;
        }
    }
}

void QvVehicleSetupTable::clear() {
    for (int i = 0; i < Slots; ++i) {
        used_[static_cast<std::size_t>(i)] = nullptr;
        slots_[static_cast<std::size_t>(i)].numbers = {i + 2, i + 2};
    }
    count_ = 0;
}

QvVehicleSetup* QvVehicleSetupTable::getAt(int n) {
    if (n < 0) return nullptr;
    for (QvVehicleSetup* u : used_)
        if (u && n-- == 0) return u;
    return nullptr;
}

// Participants.

QvParticipantTable::QvParticipantTable(QvSettings* settings) {
    for (int i = 0; i < Slots; ++i) {
        slots_[static_cast<std::size_t>(i)].settings_ = settings;
        resetSlot(i);
    }
}

void QvParticipantTable::resetSlot(int i) {
    QvPlayerInfo& p = slots_[static_cast<std::size_t>(i)];
    p.index = i;
    p.kind = QvPlayerInfo::Free;
    p.key = -1;
    p.gridPosition = i;
    p.rider.reset();
    p.rider.riderSlot = 8 + i;
    p.last = 0;
}

QvPlayerInfo* QvParticipantTable::add(int kind, int key) {
    if (QvPlayerInfo* p = find(kind, key)) return p;
    for (int i = 0; i < Slots; ++i) {
        if (used_[static_cast<std::size_t>(i)]) continue;
        QvPlayerInfo& p = slots_[static_cast<std::size_t>(i)];
        p.kind = kind;
        p.key = key;
        used_[static_cast<std::size_t>(i)] = &p;
        ++count_;
        return &p;
    }
    return nullptr;
}

void QvParticipantTable::remove(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= Slots || !used_[static_cast<std::size_t>(slotIndex)]) return;
    QvPlayerInfo& p = slots_[static_cast<std::size_t>(slotIndex)];
    p.leaveActivity();
    p.releaseVehicleSetup();
    p.kind = QvPlayerInfo::Free;
    p.key = -1;
    p.last = 0;
    used_[static_cast<std::size_t>(slotIndex)] = nullptr;
    --count_;
}

void QvParticipantTable::clear() {
    for (int i = 0; i < Slots; ++i)
        remove(i);
}

void QvParticipantTable::removeKind(int kind) {
    for (int i = 0; i < Slots; ++i)
        if (used_[static_cast<std::size_t>(i)] && slots_[static_cast<std::size_t>(i)].kind == kind) remove(i);
}

QvPlayerInfo* QvParticipantTable::find(int kind, int key) {
    for (QvPlayerInfo* p : used_)
        if (p && p->kind == kind && p->key == key) return p;
    return nullptr;
}

QvPlayerInfo* QvParticipantTable::getAt(int n) {
    if (n < 0) return nullptr;
    for (QvPlayerInfo* p : used_)
        if (p && n-- == 0) return p;
    return nullptr;
}

int QvParticipantTable::countOfKind(int kind) const {
    int n = 0;
    for (const QvPlayerInfo* p : used_)
        if (p && p->kind == kind) ++n;
    return n;
}

// A participant's activity and vehicle.

int QvPlayerInfo::joinActivity(QvActivityInfo* activity) {
    if (!activity) return -1;
    activityInfo = activity;
    auto& slots = activity->settings.participants;
    for (int i = 0; i < MaxActivityParticipants; ++i) {
        if (slots[static_cast<std::size_t>(i)] == this) return i;
    }
    for (int i = 0; i < MaxActivityParticipants; ++i) {
        if (slots[static_cast<std::size_t>(i)]) continue;
        slots[static_cast<std::size_t>(i)] = this;
        if (kind == Computer && settings_) ++settings_->raceSetup.numComputerRiders;
        return i;
    }
    return -1;
}

void QvPlayerInfo::leaveActivity() {
    if (!activityInfo) return;
    QvActivityInfo* a = activityInfo;
    a->settings.removeParticipant(this);
    activityInfo = nullptr;
}

void QvPlayerInfo::releaseVehicleSetup() {
    if (ownedVehicleSetup && settings_) settings_->vehicleSetups.release(ownedVehicleSetup);
    ownedVehicleSetup = nullptr;
    vehicleSetup = nullptr;
}

void QvPlayerInfo::setVehicleSetup(QvVehicleSetup* slot, bool owned) {
    vehicleSetup = slot;
    ownedVehicleSetup = owned ? slot : nullptr;
}

void QvPlayerInfo::clearVehicleSetup() {
    vehicleSetup = nullptr;
    ownedVehicleSetup = nullptr;
}

QvVehicleSetup* QvPlayerInfo::acquireVehicleSetup(int type, int bikeClass, int variant, const char* name) {
    releaseVehicleSetup();
    if (!settings_) return nullptr;
    QvVehicleSetup* slot = settings_->vehicleSetups.acquire();
    if (!slot) return nullptr;
    QvVehicleChoice& c = slot->choice;
    c.vehicleType = type;
    c.active = 1;
    c.variant = variant;
    c.vehicleName[0] = 0;
    c.suffix[0] = 0;
    const bool ai = kind == Computer || kind == Network;
    if (type == 0 || type == 1) {
        vehicleClass = type == 0 ? bikeClass : 2;
        c.bikeClass = vehicleClass;
        const char* model = name;
        if (kind == Computer) {
            model = nullptr;
            if (computerAsset) {
                if (type == 1)
                    model = computerAsset->atv;
                else if (bikeClass >= 0 && bikeClass < 4)
                    model = computerAsset->bikes[static_cast<std::size_t>(bikeClass)];
            }
        }
        copyField(c.vehicleName, model ? model : "");
        if (ai) copyField(c.suffix, "_AI");
        const int table = type == 1 ? QvStuntTable::Atv
                                    : (bikeClass == 0 ? QvStuntTable::Freestyle : QvStuntTable::Motocross);
        slot->stuntTable = settings_->stuntTables[static_cast<std::size_t>(table)];
        if (slot->stuntTable) stuntState.copyEntries(*slot->stuntTable);
    } else {
        slot->stuntTable = nullptr;
    }
    vehicleSetup = ownedVehicleSetup = slot;
    return slot;
}

int QvPlayerInfo::setupFromCustomization(const QvRiderCustomization& c) {
    computerAsset = nullptr;
    rider.reset();
    rider.look = c.look;
    startSlot = key;
    rider.riderSource = 0;
    QvVehicleSetup* slot = acquireVehicleSetup(c.vehicle.vehicleType, c.vehicle.bikeClass, c.vehicle.variant,
                                               c.vehicle.vehicleName);
    if (!slot) return -1;
    slot->choice.physicsMode = c.vehicle.physicsMode;
    slot->choice.vehicleOptionA = c.vehicle.vehicleOptionA;
    slot->choice.vehicleOptionB = c.vehicle.vehicleOptionB;
    const int type = c.vehicle.vehicleType;
    if (type == 0 || type == 1) return type;
    QvAssetQueries* assets = settings_ ? settings_->assets : nullptr;
    return assets ? assets->pickMachineVariant(type, c.vehicle.variant) : type;
}

int QvPlayerInfo::setupGhost(const QvRiderCustomization& c, const QvPlayerInfo& shadowed) {
    const int result = setupFromCustomization(c);
    rider.riderSource = 2;
    if (vehicleSetup && shadowed.vehicleSetup) vehicleSetup->numbers[0] = shadowed.vehicleSetup->numbers[0];
    return result;
}

int QvPlayerInfo::setupNetworkPlayer(const QvRiderCustomization& c) {
    const int result = setupFromCustomization(c);
    // A peer's physics mode is its own, not this machine's customisation.
    if (vehicleSetup) vehicleSetup->choice.physicsMode = 0;
    rider.riderSource = 3;
    startSlot = -1;
    return result;
}

int QvPlayerInfo::setupComputerRider(const QvComputerRiderEntry& entry, int type, int bikeClass,
                                     int variant) {
    computerAsset = &entry;
    rider.reset();
    rider.look.clearGear();
    rider.riderSource = 1;
    skill = entry.skill;
    // The uniform's sub-file name must fit its field whole: a cut name would name another file.
    char gearSet[sizeof rider.look.gearSetName];
    const int n = std::snprintf(gearSet, sizeof gearSet, "%s_AI.sub", entry.uniform ? entry.uniform : "");
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof gearSet) copyField(rider.look.gearSetName, gearSet);
    copyField(rider.look.riderName, entry.fullName ? entry.fullName : "");
    // The number field holds three digits; a larger number keeps its last three.
    std::snprintf(rider.look.riderNumber, sizeof rider.look.riderNumber, "%d",
                  static_cast<int>(entry.number < 0 ? 0 : entry.number % 1000));
    rider.look.jerseyStyle = entry.jerseyStyle;
    return acquireVehicleSetup(type, bikeClass, variant, "") ? type : -1;
}

int QvPlayerInfo::setupByKind(int k, const QvRiderCustomization& c) {
    if (k == Local) return setupFromCustomization(c);
    if (k == Network) return setupNetworkPlayer(c);
    return -1;
}

// Race setup.

void QvRaceSetup::selectTrack(int index, QvTrackNames* tracks) {
    trackIndex = index;
    const char* name = tracks ? tracks->trackName(index) : nullptr;
    copyField(trackName, name ? name : "");
}

void QvRaceSetup::selectTrackByName(std::string_view name, QvTrackNames* tracks) {
    copyField(trackName, name);
    trackIndex = tracks ? tracks->trackIndex(name) : -1;
}

// The record.

QvSettings::QvSettings() {
    customization[1].look.riderNumber[0] = '2';
    g_settings = this;
    g_currentCustomization = &customization[0];
}

QvSettings::~QvSettings() {
    participants.clear();
    if (g_settings == this) {
        g_settings = nullptr;
        g_currentCustomization = nullptr;
    }
}

QvSettings* QvSettings::current() {
    return g_settings;
}
QvRaceSetup* QvSettings::currentRaceSetup() {
    return g_settings ? &g_settings->raceSetup : nullptr;
}
QvParticipantTable* QvSettings::currentParticipants() {
    return g_settings ? &g_settings->participants : nullptr;
}
QvVehicleSetupTable* QvSettings::currentVehicleSetups() {
    return g_settings ? &g_settings->vehicleSetups : nullptr;
}
QvRiderCustomization* QvSettings::currentCustomization() {
    return g_currentCustomization;
}
void QvSettings::setCurrentCustomization(QvRiderCustomization* c) {
    g_currentCustomization = c;
}

void QvSettings::setMetric(bool metric) {
    distanceFactor = metric ? 0.3048f : 1.0f;
    longDistanceFactor = metric ? 1.609344f : 1.0f;
    speedFactor = metric ? 1.08f : 0.68182f;
    copyField(speedUnit, metric ? "kph" : "mph");
    copyField(distanceUnit, metric ? "m" : "ft");
    copyField(longDistanceUnit, metric ? "km" : "mi");
}

void QvSettings::applyStuntKeyMappings(std::array<QvStuntTable*, 3> tables) const {
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (!tables[t]) continue;
        for (int i = 0; i < QvStuntTable::KeyedStunts; ++i)
            tables[t]->getStunt(i)->keyFlags = stuntKeyFlags[t][static_cast<std::size_t>(i)];
    }
}

void QvSettings::resetStuntKeys(
    const std::array<std::array<std::uint8_t, QvStuntTable::KeyedStunts>, 3>& defaults) {
    stuntKeyFlags = defaults;
}

} // namespace game
