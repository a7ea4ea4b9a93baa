#include "game/shell/network/qv_network_record.h"

#include "game/shell/catalogues/qv_assets.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace game {

namespace {

void put32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t get32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

// A text field of a record, which need hold no terminator.
std::string_view field(const std::uint8_t* p, std::size_t n) {
    const auto* c = reinterpret_cast<const char*>(p);
    return std::string_view(c, strnlen(c, n));
}

void putText(std::uint8_t* p, std::size_t n, std::string_view text) {
    std::memset(p, 0, n);
    std::memcpy(p, text.data(), text.size() < n ? text.size() : n - 1);
}

int indexIn(QvAssetList* list, std::string_view name) {
    QvAssetEntry* e = list && !name.empty() ? list->find(name) : nullptr;
    if (!e) return -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->entryAt(i) == e) return i;
    return -1;
}

bool inList(QvAssetList* list, std::int32_t index) {
    return list && index >= 0 && index < list->count();
}

} // namespace

void NetworkPlayerInfo::init(const NetworkAddress& source, std::string_view networkName, std::uint8_t first,
                             std::int32_t v1, std::int32_t flagWord, std::uint8_t slot, std::int32_t v2) {
    address = source;
    setName(networkName);
    byte1 = first;
    byte2 = 255;
    value1 = v1;
    flags = flagWord;
    slotNumber = slot;
    value2 = v2;
}

void NetworkPlayerInfo::copyFrom(const NetworkPlayerInfo& o) {
    address = o.address;
    std::memcpy(name, o.name, sizeof name);
    name[sizeof name - 1] = 0;
    byte1 = o.byte1, byte2 = o.byte2, slotNumber = o.slotNumber;
    value1 = o.value1, value2 = o.value2, flags = o.flags;
}

void QvRiderCustomization::toNetworkRecord(std::uint8_t (&out)[NetworkRecordSize], QvAssetLibrary& library,
                                           bool shareName) const {
    std::memset(out + 32, 0, NetworkRecordSize - 32);
    put32(out + 32, indexIn(library.getList(QvAssetLibrary::GearSets), look.gearSetName));
    for (int s = 0; s < 4; ++s) {
        std::int32_t index = -1;
        if (look.customGear) {
            if (s == QvAssetLibrary::Jerseys && strcasecmp(look.gear[s], SpecialJersey) == 0)
                index = -2;
            else
                index = indexIn(library.getList(s), look.gear[s]);
        }
        put32(out + 36 + 4 * s, index);
    }
    put32(out + 52, look.customGear);
    const bool motorbike = vehicle.vehicleType == 0 || vehicle.vehicleType == 1;
    put32(out + 56, motorbike ? indexIn(library.getVehicleList(vehicle.vehicleType, vehicle.bikeClass),
                                        vehicle.vehicleName)
                              : -1);
    put32(out + 60, vehicle.vehicleOptionA);
    put32(out + 64, vehicle.vehicleOptionB);
    out[68] = look.jerseyStyle;
    for (std::size_t i = 0; i < 3; ++i)
        put32(out + 72 + 4 * i, values[i]);
    putText(out + 84, 4, look.riderNumber);
    const std::string_view riderName = look.riderName;
    putText(out + 88, 32, shareName ? riderName : std::string(riderName.size(), 'A'));
    put32(out + 120, vehicle.vehicleType);
    put32(out + 124, vehicle.bikeClass);
    put32(out + 128, vehicle.variant);
    put32(out + 132, vehicle.physicsMode);
    out[136] = static_cast<std::uint8_t>(vehicle.active);
}

void QvRiderCustomization::toShortRecord(std::uint8_t (&out)[ShortRecordSize]) const {
    std::memset(out + 32, 0, ShortRecordSize - 32);
    putText(out + 32, 4, look.riderNumber);
    putText(out + 36, 32, look.riderName);
    put32(out + 68, vehicle.vehicleType);
    put32(out + 72, vehicle.bikeClass);
    put32(out + 76, vehicle.variant);
}

bool QvRiderCustomization::fromNetworkRecord(const std::uint8_t* r, std::size_t size,
                                             QvAssetLibrary& library) {
    if (!r || size != NetworkRecordSize) return false;
    const std::int32_t set = get32(r + 32), custom = get32(r + 52), vehicleIndex = get32(r + 56);
    const std::int32_t type = get32(r + 120), cls = get32(r + 124), variant = get32(r + 128),
                       physics = get32(r + 132);
    const std::int32_t optA = get32(r + 60), optB = get32(r + 64);
    QvAssetList* sets = library.getList(QvAssetLibrary::GearSets);
    if (!(set == -1 || inList(sets, set)) || custom < 0 || custom > 1 || type < 0 || type > 9 || cls < 0 ||
        cls > 4 || variant < 0 || variant > 255 || physics < 0 || physics > 1 || optA < 0 || optA > 1 ||
        optB < 0 || optB > 1)
        return false;
    std::int32_t gearIndex[4];
    for (int s = 0; s < 4; ++s) {
        gearIndex[s] = get32(r + 36 + 4 * s);
        const bool special = s == QvAssetLibrary::Jerseys && gearIndex[s] == -2;
        if (custom ? !(special || gearIndex[s] == -1 || inList(library.getList(s), gearIndex[s]))
                   : gearIndex[s] != -1)
            return false;
    }
    QvAssetList* vehicles = type <= 1 ? library.getVehicleList(type, cls) : nullptr;
    if (!(vehicleIndex == -1 || (type <= 1 && inList(vehicles, vehicleIndex)))) return false;

    QvRiderCustomization c = *this;
    copyField(c.look.gearSetName, set >= 0 ? sets->getName(set) : "");
    c.look.customGear = custom;
    for (int s = 0; s < 4; ++s)
        copyField(c.look.gear[s], !custom || gearIndex[s] == -1 ? ""
                                  : gearIndex[s] == -2          ? SpecialJersey
                                                                : library.getList(s)->getName(gearIndex[s]));
    copyField(c.vehicle.vehicleName, vehicleIndex >= 0 ? vehicles->getName(vehicleIndex) : "");
    c.vehicle.vehicleOptionA = optA;
    c.vehicle.vehicleOptionB = optB;
    c.look.jerseyStyle = r[68];
    for (std::size_t i = 0; i < 3; ++i)
        c.values[i] = get32(r + 72 + 4 * i);
    copyField(c.look.riderNumber, field(r + 84, 4));
    copyField(c.look.riderName, field(r + 88, 32));
    c.vehicle.vehicleType = type;
    c.vehicle.bikeClass = cls;
    c.vehicle.variant = variant;
    c.vehicle.physicsMode = physics;
    c.vehicle.active = r[136];
    *this = c;
    return true;
}

namespace {

std::size_t vehicleOffset(std::size_t size) {
    return size == NetworkRecordSize ? 120 : size == ShortRecordSize ? 68 : 0;
}

} // namespace

void writeRecordVehicle(std::uint8_t* record, std::size_t size, std::int32_t type, std::int32_t bikeClass) {
    const std::size_t at = vehicleOffset(size);
    if (!record || !at) return;
    put32(record + at, type);
    put32(record + at + 4, bikeClass);
}

bool readRecordVehicle(const std::uint8_t* record, std::size_t size, std::int32_t& type,
                       std::int32_t& bikeClass) {
    const std::size_t at = vehicleOffset(size);
    if (!record || !at) return false;
    const std::int32_t t = get32(record + at), c = get32(record + at + 4);
    if (t < 0 || t > 8 || c < 0 || c > 3) return false;
    type = t;
    bikeClass = c;
    return true;
}

int senderSlot(const std::uint8_t* record, std::size_t size, QvParticipantTable& table) {
    if (!record || size != NetworkRecordSize) return -1;
    const std::int32_t slot = get32(record + 24);
    if (slot < 0 || slot >= QvParticipantTable::Slots) return -1;
    return table.slot(slot).kind != QvPlayerInfo::Free ? slot : -1;
}

void writeRecordHead(std::uint8_t* record, std::size_t size, const char* networkName, std::int32_t slot,
                     std::int32_t value) {
    if (!record || size < 32) return;
    std::memset(record, 0, 32);
    putText(record, 21, networkName ? networkName : "");
    put32(record + 24, slot);
    put32(record + 28, value);
}

} // namespace game
