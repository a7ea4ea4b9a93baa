#include "game/shell/catalogues/qv_assets.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/catalogues/qv_vehicle_models.h"
#include "game/shell/catalogues/qv_vehicle_names.h"
#include "game/shell/race_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace game {

namespace {

QvAssetLibrary* g_library = nullptr;
QvAssetChallenge* g_currentChallenge = nullptr;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    return lower(text).find(lower(part)) != std::string::npos;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Every value of a repeated key of the selected section, in order.
std::vector<std::string> repeatedValues(engine::ParamFile& file, std::string_view section,
                                        std::string_view key) {
    std::vector<std::string> out;
    if (!file.selectSection(section)) return out;
    const int n = file.countKey(key);
    file.section().setRestart(false);
    for (int i = 0; i < n; ++i)
        out.push_back(engine::readParamText(file, key, "", engine::ParamFile::MaxLine));
    file.section().setRestart(true);
    return out;
}

std::string readText(engine::ParamFile& file, std::string_view key, const char* fallback, int capacity) {
    return engine::readParamText(file, key, fallback, capacity);
}

} // namespace

// Entries and assets.

bool QvAssetEntry::isLocked() const {
    if (!(flags & Locked) || (flags & ForcedAvailable)) return false;
    return !(library && library->unlockEverything());
}

void QvAssetEntry::setLocked(bool on) {
    flags = on ? (flags | Locked) : (flags & ~Locked);
}

void QvAsset::setLockable(bool on) {
    if (entry)
        entry->flags =
            on ? (entry->flags | QvAssetEntry::Lockable) : (entry->flags & ~QvAssetEntry::Lockable);
}

void QvAsset::setLocked(bool on) {
    if (entry) entry->setLocked(on);
}

void QvAsset::setPersistent(bool on) {
    if (entry)
        entry->flags =
            on ? (entry->flags | QvAssetEntry::Persistent) : (entry->flags & ~QvAssetEntry::Persistent);
}

void QvAsset::setLoaded(bool on) {
    if (bool(loaded) == on) return;
    loaded = on;
    loadResources(on);
}

QvAsset* QvRiderAsset::findVehicle(int vehicleType, int bikeClass) const {
    QvAssetLibrary* library = entry ? entry->library : nullptr;
    if (!library) return nullptr;
    const std::string* name = nullptr;
    if (vehicleType == 1)
        name = &atv;
    else if (vehicleType == 0 && bikeClass >= 0 && bikeClass < 4)
        name = &bikes[static_cast<std::size_t>(bikeClass)];
    if (!name || name->empty()) return nullptr;
    QvAssetList* list = library->getVehicleList(vehicleType, bikeClass);
    QvAssetEntry* e = list ? list->find(*name) : nullptr;
    return e ? e->getAsset() : nullptr;
}

const QvComputerRiderEntry& QvComputerPlayerAsset::riderEntry() const {
    fullName_ = lastName.empty() ? firstName : firstName + " " + lastName;
    QvComputerRiderEntry& e = entry_;
    e = QvComputerRiderEntry{};
    e.fullName = fullName_.c_str();
    e.uniform = uniform.c_str();
    e.number = number;
    e.jerseyStyle = nameNumberTextureIndex;
    for (std::size_t c = 0; c < 4; ++c)
        e.bikes[c] = bikes[c].empty() ? nullptr : bikes[c].c_str();
    e.atv = atv.empty() ? nullptr : atv.c_str();
    return e;
}

void QvAssetChallenge::serialize(engine::BitStream& stream) {
    stream.writeBit(completed & 1);
}
void QvAssetChallenge::deserialize(engine::BitStream& stream) {
    completed = stream.readBit() ? 1 : 0;
}

QvAssetChallenge* QvAssetChallenge::current() {
    return g_currentChallenge;
}

void QvAssetChallenge::makeCurrent() {
    if (g_currentChallenge && g_currentChallenge != this) g_currentChallenge->setPersistent(false);
    g_currentChallenge = this;
    setPersistent(true);
}

void QvAssetChallenge::clearCurrentChallenge() {
    if (g_currentChallenge) g_currentChallenge->setPersistent(false);
    g_currentChallenge = nullptr;
}

void QvAssetChallenge::complete() {
    completed = 1;
    if (prize) prize->setLocked(false);
}

void QvAssetChallenge::completeWithRewards() {
    complete();
    QvAssetLibrary* library = entry ? entry->library : nullptr;
    QvAssetEntry* first = library ? library->builtIn(0) : nullptr;
    if (first && first->isLocked() && library->getChallengeCompletion() >= 1.0f) library->unlockReward(0);
}

bool QvAssetChallenge::hasLockedReward() const {
    if (prize && prize->isLocked()) return true;
    QvAssetLibrary* library = entry ? entry->library : nullptr;
    if (!library) return false;
    QvAssetEntry* first = library->builtIn(0);
    return first && first->isLocked() && library->getChallengeCompletion() >= 1.0f;
}

bool QvAssetChallenge::raceOf(RaceSetup& race) const {
    const QvAssetLibrary* library = entry ? entry->library : nullptr;
    // The catalogue's vehicle types are the game's; a kind the game drives on the ground.
    const auto kindOf = [library](const QvAssetEntry* e) -> const QvVehicleKind* {
        const int type = library && e ? library->getVehicleTypeOfEntry(e) : -1;
        for (const QvVehicleKind& k : QvVehicleKinds)
            if (int(k.type) == type && !k.flies) return &k;
        return nullptr;
    };
    const QvVehicleKind* own = kindOf(playerVehicle);
    if (!own || trackName.empty()) return false;
    race.track = trackName;
    race.envFolder = RaceSetup::StockFolder;
    race.activity = activityName;
    race.vehicle = own->name;
    race.opponents = 1;
    race.playerGridSlot = -1;
    race.laps = laps == 255 ? 0 : laps;
    race.computerSkill = std::min<int>(difficulty, 100);
    race.opponentNames.assign(1, opponentRider ? std::string(opponentRider->name) : std::string());
    const QvVehicleKind* rival = kindOf(opponentVehicle);
    race.opponentVehicles.assign(1, rival ? rival->name : own->name);
    return true;
}

bool QvAssetChallenge::start() {
    QvSettings* settings = QvSettings::current();
    QvTrackList* tracks = QvTrackList::active();
    QvAssetLibrary* library = entry ? entry->library : nullptr;
    if (!settings || !tracks || !library || !playerVehicle || !opponentRider) return false;
    const int track = tracks->findTrackIndex(trackName);
    QvTrackInfo* info = tracks->getTrack(track);
    QvActivityInfo* activity = info ? info->findActivityByName(activityName) : nullptr;
    auto* rider = dynamic_cast<QvComputerPlayerAsset*>(opponentRider->getAsset());
    if (!activity || !rider) return false;
    QvRaceSetup& race = settings->raceSetup;
    race.trackIndex = track;
    copyField(race.trackName, info->name);
    if (QvActivityInfo* previous = QvTrackList::currentActivity()) previous->settings.removeAllParticipants();
    QvTrackList::setCurrentActivity(activity);
    activity->settings.raceMode = QvActivitySettings::RaceCompetition;
    const int playerType = library->getVehicleTypeOfEntry(playerVehicle);
    const auto* vehicle = dynamic_cast<const QvAssetVehicle*>(playerVehicle->getAsset());
    race.numRiders = 6;
    race.numLocalPlayers = 1;
    race.raceStage = 2;
    race.physicsMode = 1;
    race.bikeClass = vehicle ? vehicle->bikeClass : 2;
    activity->settings.computerSkill = difficulty;
    if (laps != 255) activity->settings.laps = laps;
    activity->settings.opponentCount = 1;
    activity->settings.removeAllParticipants();
    settings->participants.clear();
    settings->vehicleSetups.clear();
    QvPlayerInfo* player = settings->participants.add(QvPlayerInfo::Local, 0);
    player->joinActivity(activity);
    QvRiderCustomization& c = settings->customization[0];
    c.setVehicleTypeAndClass(playerType, race.bikeClass, library);
    if (const auto* machine = dynamic_cast<const QvMachineAsset*>(vehicle)) c.vehicle.variant = machine->skin;
    c.vehicle.physicsMode = 1;
    player->setupFromCustomization(c);
    QvPlayerInfo* rival = settings->participants.add(QvPlayerInfo::Computer, 0);
    rival->joinActivity(activity);
    const int rivalType = library->getVehicleTypeOfEntry(opponentVehicle);
    const auto* rivalVehicle =
        opponentVehicle ? dynamic_cast<const QvAssetVehicle*>(opponentVehicle->getAsset()) : nullptr;
    rival->setupComputerRider(rider->riderEntry(), rivalType, rivalVehicle ? rivalVehicle->bikeClass : 2,
                              opponentVehicle ? opponentVehicle->listIndex + 1 : 1);
    return true;
}

// Lists.

int QvAssetList::countUnlockedLockable() const {
    int n = 0;
    for (const QvAssetEntry* e : entries_)
        if ((e->flags & QvAssetEntry::Lockable) && !e->isLocked()) ++n;
    return n;
}

QvAssetEntry* QvAssetList::find(std::string_view name) const {
    for (QvAssetEntry* e : entries_)
        if (engine::equalsNoCase(e->name, name)) return e;
    return nullptr;
}

QvAssetEntry* QvAssetList::entryAt(int index) const {
    return index >= 0 && index < count() ? entries_[static_cast<std::size_t>(index)] : nullptr;
}

QvAsset* QvAssetList::getAsset(int index) const {
    QvAssetEntry* e = entryAt(index);
    return e ? e->getAsset() : nullptr;
}

const char* QvAssetList::getName(int index) const {
    QvAssetEntry* e = entryAt(index);
    return e ? e->name : nullptr;
}

int QvAssetList::stepUnlocked(int index, bool forward) const {
    const int n = count();
    if (n == 0) return -1;
    int i = index;
    // At most one full turn: a list with nothing unlocked answers -1 instead of walking for ever.
    for (int step = 0; step < n; ++step) {
        i = forward ? (i + 1 >= n || i < -1 ? 0 : i + 1) : (i - 1 < 0 || i > n ? n - 1 : i - 1);
        if (!entries_[static_cast<std::size_t>(i)]->isLocked()) return i;
    }
    return -1;
}

int QvAssetList::countUnlocked(std::string_view substring) const {
    int n = 0;
    for (const QvAssetEntry* e : entries_)
        if (!e->isLocked() && (substring.empty() || containsNoCase(e->name, substring))) ++n;
    return n;
}

int QvAssetList::setAllLocked(bool on) {
    for (QvAssetEntry* e : entries_)
        e->setLocked(on);
    return count();
}

QvAssetEntry* QvAssetList::add(std::string_view name, engine::ParamFile* file,
                               std::unique_ptr<QvAsset> asset) {
    QvAssetEntry* e = find(name);
    if (!e) {
        if (!library_) return nullptr;
        e = library_->newEntry();
        if (!(e->flags & QvAssetEntry::Initialised)) {
            bool locked = true;
            int group = QvAssetEntry::NoGroup;
            const std::string section(name);
            if (file && file->selectSection(section)) {
                locked = engine::readParamInt(*file, "Locked", 1) != 0;
                group = std::clamp(engine::readParamInt(*file, "Rank", QvAssetEntry::NoGroup), 0, 7);
            }
            copyField(e->name, name);
            e->flags = QvAssetEntry::Initialised;
            if (locked) e->flags |= QvAssetEntry::Locked | QvAssetEntry::Lockable;
            e->flags |= static_cast<std::uint8_t>(QvAssetEntry::NoGroup << 5);
            library_->setRewardGroup(e, group);
        }
        e->listIndex = static_cast<std::uint8_t>(std::min(count(), 255));
        entries_.push_back(e);
        library_->registerEntry(e);
    }
    if (asset && !e->asset) {
        e->asset = std::move(asset);
        e->asset->setEntry(e);
    }
    return e;
}

void QvAssetList::releaseAssets(bool force) {
    for (QvAssetEntry* e : entries_) {
        if (!e->asset) continue;
        if (e->asset->loaded) e->asset->setLoaded(false);
        if (force || !(e->flags & QvAssetEntry::Persistent)) e->asset.reset();
    }
}

// The library.

const char* const QvAssetLibrary::BuiltInNames[BuiltInCount] = {"50cc",
                                                                "125cc",
                                                                "250cc",
                                                                "500cc",
                                                                "QV Race Physics",
                                                                "QV Pro Physics",
                                                                "Atv Race Physics",
                                                                "Atv Pro Physics",
                                                                "QV Champ Normal",
                                                                "QV Champ Hard",
                                                                "QV Champ Pro",
                                                                "ATV Champ Normal",
                                                                "ATV Champ Hard",
                                                                "ATV Champ Pro",
                                                                "SuperMoto"};

QvAssetLibrary::QvAssetLibrary(QvSettings* settings)
    : settings_(settings), models_(std::make_unique<QvVehicleModelLibrary>()) {
    for (auto& l : lists_)
        l.setLibrary(this);
    for (auto& l : machines_)
        l.setLibrary(this);
    for (auto& l : motocross_)
        l.setLibrary(this);
    atvs_.setLibrary(this);
    challenges_.setLibrary(this);
    builtInList_.setLibrary(this);
    registry_.reserve(800);
    g_library = this;
    if (settings_) settings_->assets = this;
}

QvMotoSharedAsset::QvMotoSharedAsset() = default;
QvMotoSharedAsset::~QvMotoSharedAsset() = default;

void QvMotoSharedAsset::loadResources(bool on) {
    QvAssetLibrary* library = entry ? entry->library : nullptr;
    if (models && library) models->loadResources(on, *this, library->modelLibrary());
}

QvAssetLibrary::~QvAssetLibrary() {
    if (g_currentChallenge && g_currentChallenge->entry && g_currentChallenge->entry->library == this)
        g_currentChallenge = nullptr;
    if (settings_ && settings_->assets == this) settings_->assets = nullptr;
    if (g_library == this) g_library = nullptr;
}

QvAssetLibrary* QvAssetLibrary::current() {
    return g_library;
}

QvAssetEntry* QvAssetLibrary::newEntry() {
    QvAssetEntry& e = pool_.emplace_back();
    e.library = this;
    return &e;
}

void QvAssetLibrary::registerEntry(QvAssetEntry* entry) {
    const std::string key = lower(entry->name);
    if (byName_.count(key)) return;
    byName_.emplace(key, entry);
    registry_.push_back(entry);
}

void QvAssetLibrary::setRewardGroup(QvAssetEntry* entry, int group) {
    const int old = entry->rewardGroup();
    group = std::clamp(group, 0, 7);
    if (old == group && (old == QvAssetEntry::NoGroup ||
                         std::count(rewardGroups_[static_cast<std::size_t>(old)].begin(),
                                    rewardGroups_[static_cast<std::size_t>(old)].end(), entry)))
        return;
    if (old < RewardGroups) {
        auto& from = rewardGroups_[static_cast<std::size_t>(old)];
        from.erase(std::remove(from.begin(), from.end(), entry), from.end());
    }
    entry->flags = static_cast<std::uint8_t>((entry->flags & 0x1F) | (group << 5));
    if (group < RewardGroups) rewardGroups_[static_cast<std::size_t>(group)].push_back(entry);
}

int QvAssetLibrary::load(bool reload) {
    engine::DataAccess* data = engine::DataAccess::current();
    if (!data) return 0;
    data->mount("Assets.res");
    if (loaded_ && !reload) return data->unmount("Assets.res", false);
    if (reload) releaseAssets(true);
    engine::ParamFile vehicles, gear, riders, challenges;
    const bool v = data->exists("Veh\\Vehicles.dat") && vehicles.load("Veh\\Vehicles.dat");
    const bool g = data->exists("Rider\\Gear.dat") && gear.load("Rider\\Gear.dat");
    const bool r = data->exists("Rider\\Riders.dat") && riders.load("Rider\\Riders.dat");
    const bool c = data->exists("UI\\Challenges.dat") && challenges.load("UI\\Challenges.dat");
    loadCatalogues(v ? &vehicles : nullptr, g ? &gear : nullptr, r ? &riders : nullptr,
                   c ? &challenges : nullptr);
    return data->unmount("Assets.res", false);
}

void QvAssetLibrary::loadCatalogues(engine::ParamFile* vehicles, engine::ParamFile* gear,
                                    engine::ParamFile* riders, engine::ParamFile* challenges) {
    loaded_ = true;
    if (vehicles) readVehicles(*vehicles);
    if (gear) readGear(*gear);
    if (riders) readRiders(*riders);
    if (challenges) readChallenges(*challenges);
}

void QvAssetLibrary::readVehicles(engine::ParamFile& file) {
    const std::vector<std::string> logos = repeatedValues(file, "Logos", "logo");
    for (std::size_t l = 0; l < logos.size(); ++l) {
        if (!file.selectSection(logos[l])) continue;
        const std::string logo = readText(file, "logo", "", 63);
        for (const std::string& name : repeatedValues(file, logos[l], "sub")) {
            std::int32_t type = 9, cls = 4;
            vehicleTypeFromName(name, &type, &cls);
            QvAssetList* list = getVehicleList(type, cls);
            if (!list || (type == 0 && (cls < 0 || cls > 3))) continue;
            if (QvAssetEntry* existing = list->find(name); existing && existing->asset) continue;
            auto asset = std::make_unique<QvMotoSharedAsset>();
            asset->vehicleType = type;
            asset->bikeClass = type == 1 ? 2 : cls;
            asset->logo = logo;
            asset->logoNumber = static_cast<std::int32_t>(l + 1);
            const char* plate = type == 1 ? "atvplate" : (cls == 1 ? "qvplate_black" : "qvplate");
            asset->plateNumberFont = plate;
            if (file.selectSection(name)) {
                asset->displayName = readText(file, "DisplayName", "", 63);
                asset->plateNumberFont = readText(file, "PlateNumberFont", plate, 63);
            }
            QvMotoSharedAsset* raw = asset.get();
            QvAssetEntry* e = list->add(name, &file, std::move(asset));
            if (e && e->asset.get() == raw) {
                setRewardGroup(e, type == 1 ? 0 : cls + 1);
                readModels(*raw);
            }
        }
    }
    for (int b = 0; b < BuiltInCount; ++b)
        if (!builtIns_[static_cast<std::size_t>(b)])
            builtIns_[static_cast<std::size_t>(b)] = builtInList_.add(BuiltInNames[b], &file, nullptr);
    for (int type = 0; type < VehicleTypeCount; ++type) {
        const char* section = vehicleTypeName(type);
        if (!file.selectSection(section)) continue;
        // Room for the skins an entry's byte-wide list index can tell apart.
        const int skins = std::clamp(engine::readParamInt(file, "numSkins", 0), 0, 255);
        for (int n = 1; n <= skins; ++n) {
            char name[QvAssetEntry::NameCapacity];
            std::snprintf(name, sizeof name, "%s Skin %d", section, n);
            QvAssetList& list = machines_[static_cast<std::size_t>(type)];
            if (QvAssetEntry* existing = list.find(name); existing && existing->asset) continue;
            auto asset = std::make_unique<QvMachineAsset>();
            asset->vehicleType = type;
            asset->bikeClass = 2;
            asset->skin = n;
            if (file.selectSection(name)) {
                asset->logo = readText(file, "logo", "", 63);
                asset->displayName = readText(file, "DisplayName", "", 63);
            }
            list.add(name, &file, std::move(asset));
        }
    }
}

void QvAssetLibrary::readGear(engine::ParamFile& file) {
    struct GearSection {
        const char* section;
        const char* key;
        int slot;
    };
    static constexpr GearSection Sections[] = {
        {"Jerseys", "jersey", 1},  {"Helmets", "helmet", 0}, {"Boots", "boots", 2},
        {"Goggles", "goggles", 3}, {"Gear Sets", "sub", 4},
    };
    for (const GearSection& g : Sections) {
        for (const std::string& value : repeatedValues(file, g.section, g.key)) {
            // A brand, then the numbers of its items.
            std::vector<std::string> parts;
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = value.find(',', start);
                parts.push_back(
                    value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            if (parts.size() < 2 || parts[0].empty()) continue;
            for (std::size_t p = 1; p < parts.size(); ++p) {
                char* end = nullptr;
                const long number = std::strtol(parts[p].c_str(), &end, 10);
                if (end == parts[p].c_str() || *end || number < 0 || number > 99999) continue;
                char name[QvAssetEntry::NameCapacity];
                if (g.slot == 4) {
                    std::snprintf(name, sizeof name, "%s%ld", parts[0].c_str(), number);
                    QvAssetList& list = lists_[GearSets];
                    if (QvAssetEntry* existing = list.find(name); existing && existing->asset) continue;
                    auto set = std::make_unique<QvRiderGearSetAsset>();
                    QvRiderGearSetAsset* raw = set.get();
                    QvAssetEntry* e = list.add(name, nullptr, std::move(set));
                    if (!e || e->asset.get() != raw) continue;
                    e->flags &= static_cast<std::uint8_t>(~(QvAssetEntry::Locked | QvAssetEntry::Lockable));
                    // The set's items, from its sub-file when the data has it.
                    static constexpr const char* DefaultGear[4] = {
                        "K2R_Helmet_01", "Ardenne_Jersey_01", "Peakstride_Boots_01", "RedHawks_Goggles_02"};
                    engine::ParamFile sub;
                    const std::string subName = std::string("Rider\\Anim\\") + name + ".sub";
                    engine::DataAccess* data = engine::DataAccess::current();
                    const bool haveSub = data && data->exists(subName) && sub.load(subName) &&
                                         sub.selectSection("Material Changes");
                    for (int s = 0; s < 4; ++s) {
                        const std::string item = haveSub ? readText(sub, DefaultGear[s], DefaultGear[s],
                                                                    QvAssetEntry::NameCapacity - 1)
                                                         : DefaultGear[s];
                        raw->gear[static_cast<std::size_t>(s)] = gearForSet(s, item);
                    }
                } else {
                    std::snprintf(name, sizeof name, "%s_%s_%02ld", parts[0].c_str(), g.key, number);
                    QvAssetList& list = lists_[static_cast<std::size_t>(g.slot)];
                    if (QvAssetEntry* existing = list.find(name); existing && existing->asset) continue;
                    std::unique_ptr<QvRiderGearAsset> asset;
                    if (g.slot == 1) {
                        auto jersey = std::make_unique<QvJerseyAsset>();
                        if (file.selectSection(name)) {
                            jersey->nameFont = readText(file, "JerseyNameFont", "name", 63);
                            jersey->numberFont = readText(file, "JerseyNumberFont", "number", 63);
                        }
                        asset = std::move(jersey);
                    } else {
                        asset = std::make_unique<QvRiderGearAsset>();
                    }
                    asset->gearSlot = g.slot;
                    asset->brand = parts[0];
                    QvRiderGearAsset* raw = asset.get();
                    QvAssetEntry* e = list.add(name, &file, std::move(asset));
                    if (e && e->asset.get() == raw) setRewardGroup(e, g.slot == 1 ? 5 : 6);
                }
            }
        }
    }
}

QvRiderGearAsset* QvAssetLibrary::gearForSet(int slot, const std::string& name) {
    if (QvAssetEntry* e = lists_[static_cast<std::size_t>(slot)].find(name))
        return dynamic_cast<QvRiderGearAsset*>(e->getAsset());
    // A gear name the catalogue lacks: a stand-in jersey of that name, always available.
    QvAssetList& made = lists_[MadeGear];
    if (QvAssetEntry* e = made.find(name)) return dynamic_cast<QvRiderGearAsset*>(e->getAsset());
    auto jersey = std::make_unique<QvJerseyAsset>();
    jersey->gearSlot = 1;
    jersey->brand = "lynx";
    QvJerseyAsset* raw = jersey.get();
    QvAssetEntry* e = made.add(name, nullptr, std::move(jersey));
    if (!e) return nullptr;
    e->flags &= static_cast<std::uint8_t>(~(QvAssetEntry::Locked | QvAssetEntry::Lockable));
    return e->asset.get() == raw ? raw : dynamic_cast<QvRiderGearAsset*>(e->getAsset());
}

void QvAssetLibrary::readRiders(engine::ParamFile& file) {
    for (const std::string& section : repeatedValues(file, "Computer Riders", "Rider")) {
        QvAssetList& list = lists_[ComputerRiders];
        if (QvAssetEntry* existing = list.find(section); existing && existing->asset) continue;
        auto rider = std::make_unique<QvComputerPlayerAsset>();
        const std::string full = section.substr(0, 79);
        const std::size_t blank = full.find(' ');
        rider->firstName = upper(full.substr(0, blank));
        rider->lastName = blank == std::string::npos ? "" : upper(full.substr(blank + 1));
        rider->riderKind = 3;
        if (file.selectSection(section)) {
            rider->number = engine::readParamInt(file, "Number", 100);
            static constexpr const char* Bikes[4] = {"Bike50", "Bike125", "Bike250", "Bike500"};
            for (std::size_t c = 0; c < 4; ++c)
                rider->bikes[c] = readText(file, Bikes[c], "", 63);
            rider->atv = readText(file, "Atv", "", 63);
            rider->nameNumberTextureIndex = static_cast<std::uint8_t>(
                std::clamp(engine::readParamInt(file, "NameNumberTextureIndex", 1), 0, 255));
            rider->uniform = readText(file, "Uniform", "", 79);
        }
        list.add(section, &file, std::move(rider));
    }
}

void QvAssetLibrary::readChallenges(engine::ParamFile& file) {
    for (const std::string& section : repeatedValues(file, "Challenges", "Challenge")) {
        if (QvAssetEntry* existing = challenges_.find(section); existing && existing->asset) continue;
        auto c = std::make_unique<QvAssetChallenge>();
        if (file.selectSection(section)) {
            c->title = readText(file, "Title", "", 255);
            c->description = readText(file, "Desc", "", 1000);
            c->assetString = readText(file, "AssetString", "", 255);
            c->winDescription = readText(file, "WinDesc", "", 1000);
            c->tier = static_cast<std::uint8_t>(
                std::clamp(engine::readParamInt(file, "ChallengeTier", 255), 0, 255));
            c->laps =
                static_cast<std::uint8_t>(std::clamp(engine::readParamInt(file, "NumLaps", 255), 0, 255));
            c->difficulty = static_cast<std::uint8_t>(
                std::clamp(engine::readParamInt(file, "AIDifficulty", 100), 0, 255));
            c->playerVehicle = findEntry(readText(file, "PlayerVehicle", "", 63));
            c->opponentRider = findEntry(readText(file, "Rider", "", 63));
            c->opponentVehicle = findEntry(readText(file, "Vehicle", "", 63));
            c->prize = findEntry(readText(file, "Prize", "", 63));
            c->trackName = readText(file, "Env", "", 259);
            c->activityName = readText(file, "Activity", "", 259);
        }
        QvAssetEntry* e = challenges_.add(section, &file, std::move(c));
        if (e && e->asset) e->asset->setPersistent(true);
    }
}

void QvAssetLibrary::readModels(QvMotoSharedAsset& vehicle) {
    // Our content has no bikes or ATVs: a vehicle without a model file has no models.
    engine::DataAccess* data = engine::DataAccess::current();
    const std::string path = std::string("Veh\\Anim\\") + vehicle.getName() + ".sub";
    if (!data || !data->exists(path)) return;
    auto models = std::make_unique<QvVehicleCatalogueModels>();
    if (models->read(vehicle, *models_)) vehicle.models = std::move(models);
}

void QvAssetLibrary::releaseAssets(bool force) {
    static constexpr int Order[] = {GearSets, MadeGear, ProRidersAtv, ProRidersA, ProRidersB, ComputerRiders};
    for (int l : Order)
        lists_[static_cast<std::size_t>(l)].releaseAssets(force);
    atvs_.releaseAssets(force);
    for (int l = 0; l < 4; ++l)
        lists_[static_cast<std::size_t>(l)].releaseAssets(force);
    for (auto& l : machines_)
        l.releaseAssets(force);
    for (auto& l : motocross_)
        l.releaseAssets(force);
    // The shared models go: a vehicle kept (persistent) lets go of its models with them.
    for (QvAssetList* list : {&atvs_, &motocross_[0], &motocross_[1], &motocross_[2], &motocross_[3]})
        for (int i = 0; i < list->count(); ++i)
            if (auto* moto = dynamic_cast<QvMotoSharedAsset*>(list->getAsset(i))) moto->models.reset();
    models_->release();
    loaded_ = false;
}

QvAssetEntry* QvAssetLibrary::findEntry(std::string_view name) const {
    if (name.empty()) return nullptr;
    const auto it = byName_.find(lower(name));
    return it == byName_.end() ? nullptr : it->second;
}

QvAssetList* QvAssetLibrary::getList(int n) {
    return n >= 0 && n < ListCount ? &lists_[static_cast<std::size_t>(n)] : nullptr;
}

QvAssetList* QvAssetLibrary::getVehicleList(int vehicleType, int bikeClass) {
    if (vehicleType == 1) return &atvs_;
    if (vehicleType == 0)
        return bikeClass >= 0 && bikeClass < 4 ? &motocross_[static_cast<std::size_t>(bikeClass)] : nullptr;
    if (vehicleType >= 2 && vehicleType < VehicleTypeCount)
        return &machines_[static_cast<std::size_t>(vehicleType)];
    return nullptr;
}

QvAsset* QvAssetLibrary::getVehicle(int vehicleType, int index, int bikeClass) {
    QvAssetList* list = getVehicleList(vehicleType, bikeClass);
    return list ? list->getAsset(index) : nullptr;
}

QvAsset* QvAssetLibrary::findVehicleAsset(const QvVehicleChoice* selection, int index) {
    if (!selection) {
        QvRiderCustomization* c = QvSettings::currentCustomization();
        if (!c) return nullptr;
        selection = &c->vehicle;
    }
    QvAssetList* list = getVehicleList(selection->vehicleType, selection->bikeClass);
    if (!list) return nullptr;
    if (index != -1) return list->getAsset(index);
    std::string stem = selection->vehicleName;
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    QvAssetEntry* e = list->find(stem);
    return e ? e->getAsset() : nullptr;
}

bool QvAssetLibrary::hasVehiclesOfType(int type) {
    if (type == 0 || type == 1) return true;
    QvAssetList* list = getVehicleList(type, 2);
    return list && list->firstUnlocked() >= 0;
}

int QvAssetLibrary::getProRiderKind(int vehicleType, int bikeClass) {
    int kind = 3;
    if (vehicleType == 1)
        kind = 2;
    else if (vehicleType == 0 && bikeClass == 1)
        kind = 0;
    else if (vehicleType == 0 && bikeClass == 2)
        kind = 1;
    if (kind == 3) return 3;
    QvAssetList* list = getProRiderList(kind);
    return list && list->firstUnlocked() >= 0 ? kind : 3;
}

QvAssetList* QvAssetLibrary::getProRiderList(int kind) {
    switch (kind) {
    case 0:
        return &lists_[ProRidersA];
    case 1:
        return &lists_[ProRidersB];
    case 2:
        return &lists_[ProRidersAtv];
    default:
        return nullptr;
    }
}

QvAsset* QvAssetLibrary::getProRider(int index, int kind) {
    QvAssetList* list = getProRiderList(kind);
    return list ? list->getAsset(index) : nullptr;
}

QvRiderGearSetAsset* QvAssetLibrary::findGearSet(std::string_view name) const {
    QvAssetEntry* e = lists_[GearSets].find(name);
    return e ? dynamic_cast<QvRiderGearSetAsset*>(e->getAsset()) : nullptr;
}

int QvAssetLibrary::getVehicleTypeOfEntry(const QvAssetEntry* entry) const {
    if (!entry) return 9;
    if (atvs_.find(entry->name) == entry) return 1;
    for (const auto& l : motocross_)
        if (l.find(entry->name) == entry) return 0;
    for (std::size_t t = 0; t < machines_.size(); ++t)
        if (machines_[t].find(entry->name) == entry) return static_cast<int>(t);
    return 9;
}

int QvAssetLibrary::countUnlockedLockable() const {
    int n = 0;
    for (const QvAssetEntry* e : registry_)
        if ((e->flags & QvAssetEntry::Lockable) && !e->isLocked()) ++n;
    return n;
}

float QvAssetLibrary::getUnlockedFraction() const {
    int lockable = 0;
    for (const QvAssetEntry* e : registry_)
        if (e->flags & QvAssetEntry::Lockable) ++lockable;
    return lockable ? static_cast<float>(countUnlockedLockable()) / static_cast<float>(lockable) : 1.0f;
}

void QvAssetLibrary::unlockReward(int index) {
    if (index < 0 || index >= BuiltInCount || !builtIns_[static_cast<std::size_t>(index)]) return;
    builtIns_[static_cast<std::size_t>(index)]->setLocked(false);
    auto unlockFirst = [](QvAssetList& list) {
        if (QvAssetEntry* e = list.entryAt(0)) e->setLocked(false);
    };
    if (index == 0) unlockFirst(motocross_[0]);
    if (index == 3) unlockFirst(motocross_[3]);
    if (index == 1)
        for (const char* name : {"QV_S_125_TR125RZUV1", "QV_S_250F_TRF250ZUV1"})
            if (QvAssetEntry* e = findEntry(name)) e->setLocked(false);
}

void QvAssetLibrary::setDefaultEntryLocking(bool normal) {
    auto force = [normal](QvAssetEntry* e) {
        if (!e) return;
        e->flags =
            normal ? (e->flags & ~QvAssetEntry::ForcedAvailable) : (e->flags | QvAssetEntry::ForcedAvailable);
    };
    force(builtIns_[0]);
    force(motocross_[0].entryAt(0));
}

void QvAssetLibrary::resetUnlocks() {
    if (settings_) settings_->unlockEverything = 0;
    for (QvAssetEntry* e : registry_)
        e->setLocked(e->flags & QvAssetEntry::Lockable);
    for (int i = 0; i < challenges_.count(); ++i)
        if (auto* c = dynamic_cast<QvAssetChallenge*>(challenges_.getAsset(i))) c->completed = 0;
}

void QvAssetLibrary::serialize(engine::BitStream& stream) {
    for (QvAssetEntry* e : registry_) {
        QvAsset* a = e->getAsset();
        if (a && a->transient) continue;
        if (e->flags & QvAssetEntry::Lockable) stream.writeBit(e->isLocked() ? 1 : 0);
        if (a) a->serialize(stream);
    }
}

void QvAssetLibrary::deserialize(engine::BitStream& stream) {
    for (QvAssetEntry* e : registry_) {
        QvAsset* a = e->getAsset();
        if (a && a->transient) continue;
        if (e->flags & QvAssetEntry::Lockable) e->setLocked(stream.readBit() != 0);
        if (a) a->deserialize(stream);
    }
}

std::uint32_t QvAssetLibrary::catalogueIdentity() const {
    // FNV-1a over what serialize walks: each entry's name and whether it writes a lock bit.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 16777619u;
    };
    for (const QvAssetEntry* e : registry_) {
        const QvAsset* a = e->getAsset();
        if (a && a->transient) continue;
        for (const char* p = e->name; *p; ++p)
            mix(static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(*p))));
        mix(0);
        mix(e->flags & QvAssetEntry::Lockable);
        mix(a && dynamic_cast<const QvAssetChallenge*>(a) ? 1 : a ? 2 : 0);
    }
    return h;
}

int QvAssetLibrary::randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // xorshift32: a generator of the library's own.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    const std::uint64_t span = std::uint64_t(std::int64_t(hi) - lo) + 1;
    return static_cast<int>(lo + std::int64_t(random_ % span));
}

QvAssetEntry* QvAssetLibrary::pickReward(int tier) {
    for (; tier >= 1 && tier < 3; ++tier) {
        int group = 6;
        if (tier == 1) {
            group = 5;
            if (randomInt(0, 2) == 0) {
                const QvRiderCustomization* c = settings_ ? &settings_->customization[0] : nullptr;
                const int type = c ? c->vehicle.vehicleType : 9;
                group = type == 1 ? 0 : type == 0 ? std::clamp(c->vehicle.bikeClass, 0, 3) + 1 : 5;
            }
        }
        std::vector<QvAssetEntry*> candidates;
        for (QvAssetEntry* e : rewardGroups_[static_cast<std::size_t>(group)])
            if (e->rewardGroup() == group && !(e->flags & QvAssetEntry::ForcedAvailable) && e->isLocked())
                candidates.push_back(e);
        if (!candidates.empty())
            return candidates[static_cast<std::size_t>(
                randomInt(0, static_cast<int>(candidates.size()) - 1))];
    }
    return nullptr;
}

void QvAssetLibrary::getAwardText(const QvAssetEntry* entry, char* out, std::size_t size,
                                  const TextLookup& lookup) {
    if (!out || size == 0) return;
    out[0] = 0;
    if (!entry) return;
    auto put = [&](const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); };
    auto text = [&](const char* id) { return lookup ? lookup(id) : std::string(id); };
    for (int l = 0; l < 4; ++l) {
        if (lists_[static_cast<std::size_t>(l)].find(entry->name) != entry) continue;
        const std::string name = entry->name;
        std::string award;
        std::size_t i = 0;
        for (; i < name.size() && name[i] != '_'; ++i) {
            const bool up = std::isupper(static_cast<unsigned char>(name[i]));
            if (i > 0 && up && !std::isupper(static_cast<unsigned char>(name[i - 1]))) award += ' ';
            award += name[i];
        }
        if (i < name.size()) {
            award += ' ';
            ++i;
            if (i < name.size())
                award += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i++])));
            for (; i < name.size() && name[i] != '_'; ++i)
                award += name[i];
            if (i < name.size()) {
                const long number = std::strtol(name.c_str() + i + 1, nullptr, 10);
                award += " (" + std::to_string(number) + ")";
            }
        }
        put(award);
        return;
    }
    if (atvs_.find(entry->name) == entry) {
        put(text("STR_ATV_AWARD"));
        return;
    }
    for (int c = 0; c < 4; ++c)
        if (motocross_[static_cast<std::size_t>(c)].find(entry->name) == entry) {
            put(text("STR_BIKE_AWARD"));
            return;
        }
    put(entry->name);
}

void QvAssetLibrary::assignOpponentRiders(QvRiderAsset** out, const int* kinds, int count, int bikeClass,
                                          int computerSkill, int /*localPlayers*/) {
    auto clearPicks = [](QvAssetList& list) {
        for (int i = 0; i < list.count(); ++i)
            if (auto* r = dynamic_cast<QvRiderAsset*>(list.getAsset(i)))
                r->picked &= static_cast<std::uint8_t>(~2);
    };
    for (int l : {int(ProRidersA), int(ProRidersB), int(ProRidersAtv), int(ComputerRiders)})
        clearPicks(lists_[static_cast<std::size_t>(l)]);
    auto unpicked = [](QvAssetList& list) {
        for (int i = 0; i < list.count(); ++i)
            if (auto* r = dynamic_cast<QvRiderAsset*>(list.getAsset(i)); r && !(r->picked & 2)) return true;
        return false;
    };
    for (int o = 0; o < count && out; ++o) {
        QvAssetList* list = &lists_[ComputerRiders];
        if (computerSkill >= 100 && kinds) {
            if (kinds[o] == 1)
                list = &lists_[ProRidersAtv];
            else if (kinds[o] == 0)
                list = bikeClass == 1 ? &lists_[ProRidersA] : bikeClass == 2 ? &lists_[ProRidersB] : nullptr;
        }
        if (!list || !unpicked(*list)) list = &lists_[ComputerRiders];
        out[o] = nullptr;
        const int n = list->count();
        if (n == 0) continue;
        // From a random place forwards to the first rider not yet in the race; once every rider
        // is in, the place drawn (a rider races twice rather than the pick never ending).
        const int start = randomInt(0, n - 1);
        QvRiderAsset* chosen = nullptr;
        for (int k = 0; k < n && !chosen; ++k) {
            auto* r = dynamic_cast<QvRiderAsset*>(list->getAsset((start + k) % n));
            if (r && !(r->picked & 2)) chosen = r;
        }
        if (!chosen) chosen = dynamic_cast<QvRiderAsset*>(list->getAsset(start));
        if (chosen) chosen->picked |= 2;
        out[o] = chosen;
    }
}

std::vector<std::string> QvAssetLibrary::opponentNames(int count, std::uint32_t seed) {
    count = std::clamp(count, 0, 255);
    std::vector<QvRiderAsset*> riders(static_cast<std::size_t>(count), nullptr);
    // Kind 2 and a skill below 100: every opponent from the computer riders.
    const std::vector<int> kinds(riders.size(), 2);
    seedRandom(seed);
    assignOpponentRiders(riders.data(), kinds.data(), count, 2, 0, 1);
    std::vector<std::string> names;
    for (QvRiderAsset* r : riders)
        names.emplace_back(r ? r->getName() : "");
    return names;
}

void QvAssetLibrary::clearVehiclePicks() {
    for (auto& list : machines_)
        for (int i = 0; i < list.count(); ++i)
            if (auto* m = dynamic_cast<QvMachineAsset*>(list.getAsset(i)))
                m->picked &= static_cast<std::uint8_t>(~2);
}

int QvAssetLibrary::pickVehicleIndex(int type, bool inRace) {
    if (type == 0 || type == 1) return 0;
    QvAssetList* list = getVehicleList(type, 2);
    const int n = list ? list->count() : 0;
    if (n == 0) return 1;
    if (!inRace) {
        const int start = randomInt(0, n - 1);
        for (int k = 0; k < n; ++k) {
            auto* m = dynamic_cast<QvMachineAsset*>(list->getAsset((start + k) % n));
            if (m && !(m->picked & 2)) {
                m->picked |= 2;
                return (start + k) % n + 1;
            }
        }
    }
    return randomInt(1, n);
}

void QvAssetLibrary::markVehiclePicked(int type, int index, bool inRace) {
    if (type == 0 || type == 1 || inRace || (settings_ && settings_->networkMode != 0)) return;
    QvAssetList* list = getVehicleList(type, 2);
    if (auto* m = list ? dynamic_cast<QvMachineAsset*>(list->getAsset(index - 1)) : nullptr) m->picked |= 2;
}

QvAssetChallenge* QvAssetLibrary::pickChallenge(int tier, int championshipBikeClass,
                                                int championshipVehicleType) {
    if ((tier == 1 || tier == 2) && championshipBikeClass == 2) tier += 2;
    for (;;) {
        std::vector<QvAssetChallenge*> candidates;
        for (int i = 0; i < challenges_.count(); ++i) {
            auto* c = dynamic_cast<QvAssetChallenge*>(challenges_.getAsset(i));
            if (!c || !c->isLocked() || c->tier != tier) continue;
            if (tier == 8) {
                const int type = getVehicleTypeOfEntry(c->playerVehicle);
                if (type != championshipVehicleType && type < 2) continue;
            }
            candidates.push_back(c);
        }
        if (!candidates.empty())
            return candidates[static_cast<std::size_t>(
                randomInt(0, static_cast<int>(candidates.size()) - 1))];
        if (tier != 7) return nullptr;
        tier = 8;
    }
}

float QvAssetLibrary::getChallengeCompletion() const {
    const int n = challenges_.count();
    if (n == 0) return 1.0f;
    int done = 0;
    for (int i = 0; i < n; ++i)
        if (auto* c = dynamic_cast<QvAssetChallenge*>(challenges_.getAsset(i)); c && c->completed) ++done;
    return static_cast<float>(done) / static_cast<float>(n);
}

const char* QvAssetLibrary::firstUnlockedVehicle(int vehicleType, int bikeClass) {
    QvAssetList* list = getVehicleList(vehicleType, bikeClass);
    if (!list) return nullptr;
    const int i = list->firstUnlocked();
    return i >= 0 ? list->getName(i) : nullptr;
}

int QvAssetLibrary::pickMachineVariant(int vehicleType, int variant) {
    QvAssetList* list = getVehicleList(vehicleType, 2);
    if (vehicleType >= 2 && list)
        if (auto* m = dynamic_cast<QvMachineAsset*>(list->getAsset(variant - 1))) m->picked |= 2;
    return vehicleType;
}

bool QvAssetLibrary::gearSetItems(std::string_view gearSet, std::array<const char*, 4>& out) {
    QvRiderGearSetAsset* set = findGearSet(gearSet);
    if (!set) return false;
    for (std::size_t s = 0; s < 4; ++s)
        out[s] = set->gear[s] ? set->gear[s]->getName() : "";
    return true;
}

} // namespace game
