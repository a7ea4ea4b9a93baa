#include "game/shell/profile/qv_profile.h"

#include "engine/core/data/bit_stream.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_options.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace game {

namespace {

bool equalNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint32_t floatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float bitsFloat(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A byte cursor over the fixed part that never leaves its buffer.
struct Bytes {
    std::uint8_t* out = nullptr;
    const std::uint8_t* in = nullptr;
    std::size_t size = 0, at = 0;
    bool ok = true;

    void put(const void* p, std::size_t n) {
        if (!ok || size - at < n) {
            ok = false;
            return;
        }
        std::memcpy(out + at, p, n);
        at += n;
    }
    void put32(std::uint32_t v) {
        std::uint8_t b[4];
        game::put32(b, v);
        put(b, 4);
    }
    bool get(void* p, std::size_t n) {
        if (!ok || size - at < n) return ok = false;
        std::memcpy(p, in + at, n);
        at += n;
        return true;
    }
    std::uint32_t get32() {
        std::uint8_t b[4] = {};
        get(b, 4);
        return game::get32(b);
    }
    template <std::size_t N> void putText(const char (&field)[N]) { put(field, N); }
    // A saved name need hold no terminator: it is cut to the field.
    template <std::size_t N> void getText(char (&field)[N]) {
        if (get(field, N)) field[N - 1] = 0;
    }
};

bool isPercent(float v) {
    return std::isfinite(v) && v >= 0.0f && v <= 100.0f;
}

std::uint64_t bitPosition(const engine::BitStream& s) {
    return std::uint64_t(s.bytePosition()) * 8 + std::uint64_t(s.bitPosition());
}

// The cars' season follows the layout's end in a block of its own: a reader of the layout
// stops before it, and one that knows the block finds it by its tag. The block's length lets
// a later version add to it and an older reader step over what it does not know.
void writeCarSeasonBlock(engine::BitStream& s, QvChampionship& season) {
    // Room for the season's bits: its head, 165 bytes a rider, 2 bits a trigger.
    std::vector<std::uint8_t> payload(64 + std::size_t(season.riderCount()) * 170 + season.triggers().size());
    engine::BitStream p(payload.data(), static_cast<std::uint32_t>(payload.size()));
    season.serialize(p);
    const std::uint64_t bits = bitPosition(p);
    if (p.overflowed()) return;
    s.write32(QvProfile::CarSeasonTag);
    s.writeByte(QvProfile::CarSeasonVersion);
    s.write32(static_cast<std::uint32_t>(bits));
    engine::BitStream copy;
    copy.openRead(payload.data(), static_cast<std::uint32_t>(payload.size()));
    for (std::uint64_t i = 0; i < bits / 8; ++i)
        s.writeByte(static_cast<std::uint8_t>(copy.readByte()));
    for (std::uint64_t i = 0; i < bits % 8; ++i)
        s.writeBit(copy.readBit() ? 1 : 0);
}

enum class CarBlock { Absent, Read, Unfitting, Damaged };

// From endBits, the bit after the layout's end; endBits moves past a block found.
// s: the save's stream there (a copy: a save without the block is not read past its end).
CarBlock readCarSeasonBlock(engine::BitStream s, std::size_t size, std::uint64_t& endBits,
                            QvChampionship& season) {
    const std::uint64_t total = std::uint64_t(size) * 8;
    constexpr std::uint64_t HeadBits = 32 + 8 + 32;
    // A save of the layout alone ends in zeros (its last byte's spare bits, the file's
    // padding); anything else there is a block cut short or damaged.
    if (endBits + HeadBits > total) {
        for (std::uint64_t i = endBits; i < total; ++i)
            if (s.readBit()) return CarBlock::Damaged;
        return CarBlock::Absent;
    }
    const std::uint32_t tag = s.read32();
    if (tag == 0) return CarBlock::Absent;
    if (tag != QvProfile::CarSeasonTag) return CarBlock::Damaged;
    const std::uint32_t version = s.readByte() & 0xFFu;
    const std::uint64_t bits = s.read32();
    if (version == 0) return CarBlock::Damaged;
    if (endBits + HeadBits + bits > total) return CarBlock::Damaged;
    const std::uint64_t start = bitPosition(s);
    const bool fits = season.read(s) && bitPosition(s) <= start + bits;
    endBits = start + bits;
    return fits ? CarBlock::Read : CarBlock::Unfitting;
}

} // namespace

// ---- the snapshot

void MaterialSnapShot::reset() {
    customRider = 1;
    gearSetIndex = 0;
    gear = {-1, -1, -1, -1};
    proRiderKind = 3;
    proRider = {-1, -1, -1};
    proRiderExtra = {};
}

void MaterialSnapShot::copyFrom(const MaterialSnapShot& o) {
    customRider = o.customRider;
    gearSetIndex = o.gearSetIndex;
    gear = o.gear;
    proRiderKind = o.proRiderKind;
    proRider = o.proRider;
    proRiderExtra = o.proRiderExtra;
}

void MaterialSnapShot::serialize(engine::BitStream& s) {
    s.writeByte(static_cast<std::uint8_t>(customRider));
    s.writeByte(static_cast<std::uint8_t>(proRiderKind));
    s.write32(static_cast<std::uint32_t>(gearSetIndex));
    for (std::int32_t g : gear)
        s.write32(static_cast<std::uint32_t>(g));
    for (std::size_t k = 0; k < 3; ++k) {
        s.write32(static_cast<std::uint32_t>(proRider[k]));
        s.write32(static_cast<std::uint32_t>(proRiderExtra[k]));
    }
}

bool MaterialSnapShot::readSnapshot(engine::BitStream& s) {
    MaterialSnapShot r;
    r.customRider = static_cast<std::int32_t>(s.readByte() & 0xFFu);
    r.proRiderKind = static_cast<std::int32_t>(s.readByte() & 0xFFu);
    r.gearSetIndex = static_cast<std::int32_t>(s.read32());
    bool ok = r.customRider <= 1 && r.proRiderKind <= 3 && r.gearSetIndex >= -1;
    for (std::int32_t& g : r.gear) {
        g = static_cast<std::int32_t>(s.read32());
        ok = ok && g >= -1;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        r.proRider[k] = static_cast<std::int32_t>(s.read32());
        r.proRiderExtra[k] = static_cast<std::int32_t>(s.read32());
        ok = ok && r.proRider[k] >= -1;
    }
    if (ok) copyFrom(r);
    return ok;
}

// ---- the header

QvProfileHeader& QvProfileHeader::setDefaults() {
    copyField(name, "Default");
    overall = nationalMx = supercrossMx = nationalAtv = supercrossAtv = challenges = 0.0f;
    lastVehicleType = 9;
    catalogue = 0.0f;
    return *this;
}

int QvProfileHeader::write(std::uint8_t* out, std::size_t size) const {
    if (!out || size < SavedSize) return 0;
    std::memcpy(out, name, 8);
    const float values[6] = {overall, nationalMx, supercrossMx, nationalAtv, supercrossAtv, challenges};
    for (int i = 0; i < 6; ++i)
        put32(out + 8 + 4 * i, floatBits(values[i]));
    put32(out + 32, static_cast<std::uint32_t>(lastVehicleType));
    put32(out + 36, floatBits(catalogue));
    return SavedSize;
}

int QvProfileHeader::read(const std::uint8_t* in, std::size_t size) {
    if (!in || size < SavedSize) return 0;
    float values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = bitsFloat(get32(in + 8 + 4 * i));
    const std::int32_t type = static_cast<std::int32_t>(get32(in + 32));
    const float cat = bitsFloat(get32(in + 36));
    for (float v : values)
        if (!isPercent(v)) return 0;
    if (!isPercent(cat) || type < 0 || type > 9) return 0;
    std::memcpy(name, in, 8);
    name[7] = 0;
    overall = values[0], nationalMx = values[1], supercrossMx = values[2], nationalAtv = values[3];
    supercrossAtv = values[4], challenges = values[5];
    lastVehicleType = type;
    catalogue = cat;
    return SavedSize;
}

void QvProfileHeader::copyFrom(const QvProfileHeader* o) {
    if (!o) return;
    char n[8];
    std::memcpy(n, o->name, 8);
    n[7] = 0;
    std::memcpy(name, n, 8);
    overall = o->overall, nationalMx = o->nationalMx, supercrossMx = o->supercrossMx;
    nationalAtv = o->nationalAtv, supercrossAtv = o->supercrossAtv, challenges = o->challenges;
    lastVehicleType = o->lastVehicleType;
    catalogue = o->catalogue;
    damaged = 0;
}

void QvProfileHeader::writeFile(std::uint8_t (&out)[FileSize]) const {
    std::memset(out, 0, FileSize);
    write(out, FileSize);
    put32(out + 40, static_cast<std::uint32_t>(damaged));
    std::memcpy(out + 44, folder, 64);
    out[FileSize - 1] = 0;
}

bool QvProfileHeader::readFile(const std::uint8_t* in, std::size_t size) {
    if (size != FileSize || !read(in, size)) return false;
    damaged = static_cast<std::int32_t>(get32(in + 40)) ? 1 : 0;
    std::memcpy(folder, in + 44, 64);
    folder[63] = 0;
    return true;
}

std::size_t QvOnlineStatistics::savedSize() const {
    std::size_t n = SummarySize;
    for (const auto& t : tracks)
        n += 4 + t.size() * RecordSize;
    return n;
}

// ---- the profile

QvProfile::QvProfile(bool secondPlayer, QvProfileLinks links) : links_(std::move(links)) {
    MaterialSnapShot::reset();
    QvProfileHeader::setDefaults();
    playerOne = secondPlayer ? 0 : 1;
    reset();
}

void QvProfile::reset() {
    copyField(name, "Player");
    MaterialSnapShot::reset();
    copyField(accountName, "Player");
    password[0] = 0;
    passwordSet = 0;
    copyField(email, "player@kestrun.invalid");
    splitHorizontal = 0;
    vibration = 1;
    controllerPreset = 0;
    vehicleOptionA = 0;
    vehicleOptionB = 1;
    overlays.fill(1);
    selectionValue = 1;
    storePoints = 0;
    copyField(initials, "AAA");
    copyField(number, isPlayerOne() ? "1" : "2");
    copyField(customNumber, number);
    copyField(riderName, "PLAYER");
    copyField(customRiderName, riderName);
    vehicleSelection.fill(Unset);
}

void QvProfile::useDefaultGearSet() {
    QvAssetLibrary* lib = links_.library;
    if (!lib) return;
    QvAssetList* sets = lib->getList(QvAssetLibrary::GearSets);
    QvAssetEntry* e = sets ? sets->find(isPlayerOne() ? "ZUV1" : "ZUV2") : nullptr;
    auto* set = e ? dynamic_cast<QvRiderGearSetAsset*>(e->getAsset()) : nullptr;
    if (!set) return;
    gearSetIndex = e->listIndex;
    for (int s = 0; s < 4; ++s) {
        QvRiderGearAsset* item = set->gear[std::size_t(s)];
        gear[std::size_t(s)] = item ? item->getListIndex() : -1;
    }
    gearChosen = 1;
}

int QvProfile::selectionSlot(int type, int bikeClass) const {
    if (type == 0) return bikeClass >= 0 && bikeClass < 4 ? bikeClass : -1;
    if (type >= 1 && type <= 8) return 4 + type;
    return -1;
}

int QvProfile::getVehicleSelection(int type, int bikeClass) {
    const int slot = selectionSlot(type, bikeClass);
    if (slot < 0) return -1;
    if (vehicleSelection[std::size_t(slot)] != Unset) return vehicleSelection[std::size_t(slot)];
    QvAssetList* list = links_.library ? links_.library->getVehicleList(type, bikeClass) : nullptr;
    if (!list) return -1;
    int index = list->firstUnlocked();
    if (index >= 0 && !isPlayerOne()) index = list->stepUnlocked(index, true);
    if (index < 0 || index >= Unset) return -1;
    vehicleSelection[std::size_t(slot)] = static_cast<std::uint8_t>(index);
    return index;
}

void QvProfile::setVehicleSelection(int type, int bikeClass, int index) {
    const int slot = selectionSlot(type, bikeClass);
    if (slot >= 0 && index >= 0 && index < Unset)
        vehicleSelection[std::size_t(slot)] = static_cast<std::uint8_t>(index);
}

int QvProfile::getProRiderSelection(int kind) {
    if (kind < 0 || kind > 2) return -1;
    if (proRider[std::size_t(kind)] >= 0) return proRider[std::size_t(kind)];
    QvAssetList* list = links_.library ? links_.library->getProRiderList(kind) : nullptr;
    if (!list) return -1;
    int index = list->firstUnlocked();
    if (index >= 0 && !isPlayerOne()) index = list->stepUnlocked(index, true);
    if (index >= 0) proRider[std::size_t(kind)] = index;
    return index;
}

void QvProfile::setProRiderSelection(int kind, int index) {
    if (kind >= 0 && kind <= 2 && index >= -1) proRider[std::size_t(kind)] = index;
}

bool QvProfile::usesCustomRider(int type, int bikeClass) {
    proRiderKind = links_.library ? links_.library->getProRiderKind(type, bikeClass) : 3;
    return customRider != 0 || proRiderKind == 3;
}

std::string QvProfile::adjusted(const char* text) const {
    const int locals = links_.settings ? links_.settings->raceSetup.numLocalPlayers : 1;
    if (locals == 2 && equalNoCase(text, "PLAYER")) return isPlayerOne() ? "PLAYER 1" : "PLAYER 2";
    if (locals == 1 && equalNoCase(text, "PLAYER 1")) return "PLAYER";
    return text;
}

void QvProfile::addStorePoints(std::int64_t x) {
    const std::int64_t sum = std::int64_t(storePoints) + x / 2;
    storePoints = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, MaxStorePoints));
}

void QvProfile::applyToPlayerSetup() {
    QvSettings* settings = links_.settings;
    QvAssetLibrary* lib = links_.library;
    if (!settings) return;
    QvRiderCustomization& rec = settings->customization[isPlayerOne() ? 0 : 1];
    const int type = rec.vehicle.vehicleType, cls = rec.vehicle.bikeClass;
    proRiderKind = lib ? lib->getProRiderKind(type, cls) : 3;
    rec.active = 1;
    rec.vehicle.vehicleOptionA = vehicleOptionA;
    rec.vehicle.vehicleOptionB = vehicleOptionB;
    rec.vehicle.suffix[0] = 0;
    auto* pro =
        (customRider || proRiderKind == 3 || !lib)
            ? nullptr
            : dynamic_cast<QvRiderAsset*>(lib->getProRider(getProRiderSelection(proRiderKind), proRiderKind));
    if (!pro) {
        if ((type == 0 || type == 1) && lib) {
            QvAssetList* list = lib->getVehicleList(type, cls);
            const int sel = getVehicleSelection(type, cls);
            if (list && sel >= 0 && sel < list->count())
                copyField(rec.vehicle.vehicleName, list->getName(sel));
        } else if (type >= 2 && type <= 8) {
            const int sel = getVehicleSelection(type, 2);
            if (sel >= 0) rec.vehicle.variant = sel + 1;
        }
        copyField(rec.look.riderName, customDisplayName());
        copyField(rec.look.riderNumber, customNumber);
        rec.look.jerseyStyle = 0;
        rec.look.clearGear();
        for (int s = 0; s < 4 && lib; ++s) {
            QvAssetList* list = lib->getList(s);
            const int g = gear[std::size_t(s)];
            if (list && g >= 0 && g < list->count()) rec.look.setGearItem(s, list->getName(g));
        }
        rec.look.customGear = 1;
        return;
    }
    if (QvAsset* v = pro->findVehicle(type, cls)) copyField(rec.vehicle.vehicleName, v->getName());
    copyField(rec.look.riderName, pro->firstName + " " + pro->lastName);
    formatRiderNumber(pro->number, rec.look.riderNumber);
    rec.look.jerseyStyle = pro->nameNumberTextureIndex;
    if (auto* cp = dynamic_cast<QvComputerPlayerAsset*>(pro)) rec.look.setGearFromSet(cp->uniform, lib);
}

void QvProfile::updateCompletion(bool clear) {
    QvSeasons* seasons = links_.seasons;
    if (clear || !seasons) {
        overall = nationalMx = supercrossMx = nationalAtv = supercrossAtv = challenges = 0.0f;
        return;
    }
    // A season restarted keeps the share it reached before.
    nationalMx = std::max(nationalMx, 100.0f * seasons->nationalMx.completion());
    supercrossMx = std::max(supercrossMx, 100.0f * seasons->supercrossMx.completion());
    nationalAtv = std::max(nationalAtv, 100.0f * seasons->nationalAtv.completion());
    supercrossAtv = std::max(supercrossAtv, 100.0f * seasons->supercrossAtv.completion());
    if (links_.library) {
        challenges = 100.0f * links_.library->getChallengeCompletion();
        catalogue = 100.0f * links_.library->getUnlockedFraction();
    }
    overall =
        0.05f * (challenges + nationalMx + supercrossMx + nationalAtv + supercrossAtv) + 0.75f * catalogue;
}

float QvProfile::completion() {
    updateCompletion(false);
    return overall;
}

std::size_t QvProfile::save(std::uint8_t* buffer, std::size_t size) {
    QvSettings* settings = links_.settings;
    if (!buffer || !settings) return 0;
    if (links_.tracks) statistics.tracks.resize(std::size_t(links_.tracks->count()));
    Bytes b;
    b.out = buffer;
    b.size = size;
    b.put(statistics.summary.data(), statistics.summary.size());
    for (const auto& t : statistics.tracks) {
        b.put32(static_cast<std::uint32_t>(t.size()));
        for (const auto& r : t)
            b.put(r.data(), r.size());
    }
    b.put(vehicleSelection.data() + 4, 9);
    b.put(vehicleSelection.data(), 4);
    b.put32(static_cast<std::uint32_t>(selectionValue));
    // The account's password is a secret: its places hold zeros, and it lasts only the run.
    const char noPassword[sizeof password] = {};
    b.putText(accountName), b.putText(noPassword), b.putText(email), b.putText(initials);
    b.putText(riderName), b.putText(number), b.putText(customRiderName), b.putText(customNumber);
    std::uint8_t head[SavedSize];
    write(head, sizeof head);
    b.put(head, sizeof head);
    for (const auto& table : settings->stuntKeyFlags)
        b.put(table.data(), table.size());
    b.putText(accountName), b.putText(email), b.putText(noPassword);
    if (!b.ok) return 0;

    engine::BitStream s(buffer + b.at,
                        static_cast<std::uint32_t>(std::min<std::size_t>(size - b.at, 0xFFFFFFFFu)));
    // The unlock bits with the identity of the catalogue they belong to and their length, so
    // that a save of another catalogue is passed over rather than misread.
    std::vector<std::uint8_t> unlocks(std::size_t(1) << 16);
    engine::BitStream u(unlocks.data(), static_cast<std::uint32_t>(unlocks.size()));
    if (links_.library) links_.library->serialize(u);
    if (links_.tracks) links_.tracks->serialize(u);
    const std::uint64_t unlockBits = bitPosition(u);
    if (u.overflowed()) return 0;
    s.write32(links_.library ? links_.library->catalogueIdentity() : 0);
    s.write32(static_cast<std::uint32_t>(unlockBits));
    engine::BitStream copy;
    copy.openRead(unlocks.data(), static_cast<std::uint32_t>(unlocks.size()));
    for (std::uint64_t i = 0; i < unlockBits; ++i)
        s.writeBit(copy.readBit() ? 1 : 0);

    QvSeasons own;
    QvSeasons* seasons = links_.seasons ? links_.seasons : &own;
    for (QvChampionship* c : seasons->inSaveOrder())
        c->serialize(s);
    for (std::int32_t v : {settings->ecosystemCollision, settings->brakeGyro, settings->gasGyro,
                           settings->hayBaleReplacement, std::int32_t(settings->isMetric())})
        s.writeBit(v ? 1 : 0);
    writeMix(s, settings->currentMix);
    writeMix(s, settings->customMix);
    for (std::int32_t v : {splitHorizontal, vibration, vehicleOptionA, vehicleOptionB})
        s.writeBit(v ? 1 : 0);
    for (std::int32_t v : overlays)
        s.writeBit(v ? 1 : 0);
    s.writeByte(static_cast<std::uint8_t>(controllerPreset));
    s.write32(static_cast<std::uint32_t>(storePoints));
    MaterialSnapShot::serialize(s);
    if (links_.playlists) links_.playlists->serialize(s);
    writeCarSeasonBlock(s, seasons->nationalCar);
    if (s.overflowed()) return 0;
    const std::size_t bits = s.finish();
    return s.overflowed() || bits > size - b.at ? 0 : b.at + bits;
}

std::size_t QvProfile::load(const std::uint8_t* buffer, std::size_t size, std::string* error) {
    if (!links_.settings || !buffer) {
        if (error) *error = "no settings record to load into";
        return 0;
    }
    // What a refused load would have changed is put back from a save of the state before it.
    std::vector<std::uint8_t> before(64000);
    const std::size_t kept = save(before.data(), before.size());
    const QvProfile keptProfile = *this;
    const auto keptStunts = links_.settings->stuntKeyFlags;
    std::size_t used = 0;
    if (loadInto(buffer, size, error, used)) return used;
    std::size_t ignored = 0;
    if (kept) loadInto(before.data(), kept, nullptr, ignored);
    const QvProfileLinks links = links_;
    *this = keptProfile;
    links_ = links;
    links_.settings->stuntKeyFlags = keptStunts;
    unlocksApplied_ = false;
    return 0;
}

bool QvProfile::loadInto(const std::uint8_t* buffer, std::size_t size, std::string* error,
                         std::size_t& used) {
    QvSettings* settings = links_.settings;
    auto fail = [error](const char* reason) {
        if (error) *error = reason;
        return false;
    };
    Bytes b;
    b.in = buffer;
    b.size = size;
    if (links_.tracks) statistics.tracks.resize(std::size_t(links_.tracks->count()));
    QvOnlineStatistics stats;
    stats.tracks.resize(statistics.tracks.size());
    b.get(stats.summary.data(), stats.summary.size());
    for (auto& t : stats.tracks) {
        const std::uint32_t n = b.get32();
        if (!b.ok) break;
        if (n > QvOnlineStatistics::MaxRecordsPerTrack || (size - b.at) / QvOnlineStatistics::RecordSize < n)
            return fail("the statistics block counts more records than it holds");
        t.resize(n);
        for (auto& r : t)
            b.get(r.data(), r.size());
    }
    std::array<std::uint8_t, 13> selection{};
    b.get(selection.data() + 4, 9);
    b.get(selection.data(), 4);
    const std::int32_t value = static_cast<std::int32_t>(b.get32());
    QvProfile r(*this);
    b.getText(r.accountName), b.getText(r.password), b.getText(r.email), b.getText(r.initials);
    b.getText(r.riderName), b.getText(r.number), b.getText(r.customRiderName), b.getText(r.customNumber);
    std::uint8_t head[SavedSize] = {};
    b.get(head, sizeof head);
    std::array<std::array<std::uint8_t, QvStuntTable::KeyedStunts>, 3> stunts{};
    for (auto& table : stunts)
        b.get(table.data(), table.size());
    b.getText(r.accountName), b.getText(r.email), b.getText(r.password);
    if (!b.ok) return fail("the save is shorter than its fixed part");
    // A password a save holds anyway (one not written by us) is not taken: the player signs
    // in again.
    std::memset(r.password, 0, sizeof r.password);
    r.passwordSet = 0;
    if (!r.read(head, sizeof head)) return fail("the header's values are damaged");

    engine::BitStream s;
    const std::size_t rest = size - b.at;
    s.openRead(buffer + b.at, static_cast<std::uint32_t>(std::min<std::size_t>(rest, 0xFFFFFFFFu)));
    const std::uint64_t restBits = std::uint64_t(rest) * 8;
    const std::uint32_t identity = s.read32();
    const std::uint64_t unlockBits = s.read32();
    if (bitPosition(s) + unlockBits > restBits) return fail("the unlock bits run past the end of the save");
    const std::uint64_t unlocksStart = bitPosition(s);
    // The unlock bits are read straight into the catalogue; a refused load puts it back.
    const bool applies = links_.library && identity == links_.library->catalogueIdentity();
    if (applies) {
        links_.library->deserialize(s);
        if (links_.tracks) links_.tracks->deserialize(s);
        if (bitPosition(s) != unlocksStart + unlockBits)
            return fail("the unlock bits do not fit the catalogue");
    } else {
        for (std::uint64_t i = 0; i < unlockBits; ++i)
            s.readBit();
    }
    QvSeasons own;
    QvSeasons* seasons = links_.seasons ? links_.seasons : &own;
    for (QvChampionship* c : seasons->inSaveOrder())
        if (!c->read(s)) return fail("a season does not fit the game's seasons");
    int option[5];
    for (int& o : option)
        o = s.readBit() ? 1 : 0;
    QvAudioMix current = settings->currentMix, custom = settings->customMix;
    if (!readMix(s, current) || !readMix(s, custom)) return fail("an audio mix is damaged");
    for (std::int32_t* v : {&r.splitHorizontal, &r.vibration, &r.vehicleOptionA, &r.vehicleOptionB})
        *v = s.readBit() ? 1 : 0;
    for (std::int32_t& v : r.overlays)
        v = s.readBit() ? 1 : 0;
    r.controllerPreset = static_cast<std::int32_t>(s.readByte() & 0xFFu);
    r.storePoints = static_cast<std::int32_t>(s.read32());
    if (r.storePoints < 0 || r.storePoints > MaxStorePoints) return fail("the store points are out of range");
    if (!r.readSnapshot(s)) return fail("the rider selection is damaged");
    if (links_.playlists) links_.playlists->deserialize(s);
    if (s.bytePosition() > rest || (s.bytePosition() == rest && s.bitPosition() > 0))
        return fail("the save ends inside its bits");
    // The blocks after the layout's end; a save without them leaves their records at their
    // defaults.
    std::uint64_t endBits = bitPosition(s);
    const CarBlock car = readCarSeasonBlock(s, rest, endBits, seasons->nationalCar);
    if (car == CarBlock::Damaged) return fail("the bits after the layout are no car season's block");
    if (car == CarBlock::Absent || car == CarBlock::Unfitting) {
        seasons->nationalCar.reset();
        if (car == CarBlock::Unfitting)
            platform::trace(platform::TraceLevel::Warning, "Profile",
                            "the saved car season does not fit the game's: it starts again");
    }

    const QvProfileLinks links = links_;
    const std::int32_t keepReserved = reserved, keepChosen = gearChosen, keepDamaged = damaged;
    char keepFolder[64];
    std::memcpy(keepFolder, folder, sizeof keepFolder);
    *this = r;
    links_ = links;
    reserved = keepReserved, gearChosen = keepChosen, damaged = keepDamaged;
    std::memcpy(folder, keepFolder, sizeof keepFolder);
    statistics = std::move(stats);
    vehicleSelection = selection;
    selectionValue = value;
    settings->stuntKeyFlags = stunts;
    settings->ecosystemCollision = option[0], settings->brakeGyro = option[1], settings->gasGyro = option[2];
    settings->hayBaleReplacement = option[3];
    settings->setMetric(option[4] != 0);
    settings->currentMix = current;
    settings->customMix = custom;
    settings->controllerPreset[0] = controllerPreset;
    splitHorizontal = r.splitHorizontal;
    unlocksApplied_ = applies;
    if (links_.applyMix) links_.applyMix(current);
    // As the writer counts: the byte the stream ends in, even when it holds no bit yet.
    used = b.at + std::min<std::size_t>(static_cast<std::size_t>(endBits / 8 + 1), rest);
    return true;
}

bool aiGearSetName(std::string_view uniform, char (&out)[64]) {
    static constexpr std::string_view Suffix = "_AI.sub";
    if (uniform.size() + Suffix.size() >= sizeof out) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, uniform.data(), uniform.size());
    std::memcpy(out + uniform.size(), Suffix.data(), Suffix.size());
    out[uniform.size() + Suffix.size()] = 0;
    return true;
}

bool formatRiderNumber(std::int64_t value, char (&out)[4]) {
    if (value < 0 || value > 999) {
        copyField(out, "0");
        return false;
    }
    std::snprintf(out, sizeof out, "%d", static_cast<int>(value));
    return true;
}

} // namespace game
