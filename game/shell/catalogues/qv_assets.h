// The game's catalogue of unlockable content: vehicles (bikes by engine class, ATVs and the
// machines' skins), rider gear and gear sets, computer riders, challenges and fifteen
// built-in unlock switches, each under a unique name with its lock flags, and the lock
// state of every lockable item written into the profile's bits.
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/shell/qv_settings.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class BitStream;
class ParamFile;
} // namespace engine

namespace game {

// Records that write themselves into the profile's bit stream.
class Serializable {
public:
    virtual ~Serializable() = default;
    virtual void serialize(engine::BitStream& stream) = 0;
    virtual void deserialize(engine::BitStream& stream) = 0;
};

class QvAsset;
class QvAssetLibrary;
struct RaceSetup;
struct QvVehicleCatalogueModels;
class QvVehicleModelLibrary;

struct QvAssetEntry {
    enum : std::uint8_t { Lockable = 1, ForcedAvailable = 2, Locked = 4, Persistent = 8, Initialised = 16 };
    static constexpr int NameCapacity = 58;
    static constexpr int NoGroup = 7;

    char name[NameCapacity] = {};
    std::uint8_t flags = NoGroup << 5;
    std::uint8_t listIndex = 0;
    std::unique_ptr<QvAsset> asset;
    // An asset owned elsewhere (a track by its list, an activity by its track).
    QvAsset* view = nullptr;
    QvAssetLibrary* library = nullptr;

    QvAsset* getAsset() const { return asset ? asset.get() : view; }
    // Locked, not forced available, and the unlock-everything switch off.
    bool isLocked() const;
    void setLocked(bool on);
    int rewardGroup() const { return flags >> 5; }
};

class QvAsset : public Serializable {
public:
    ~QvAsset() override = default;
    void serialize(engine::BitStream&) override {}
    void deserialize(engine::BitStream&) override {}
    virtual int getListIndex() const { return entry ? entry->listIndex : 0; }
    virtual const char* getName() const { return entry ? entry->name : ""; }
    virtual bool isLocked() const { return entry && entry->isLocked(); }
    virtual QvAssetEntry* getEntry() const { return entry; }
    virtual void setLockable(bool on);
    virtual void setLocked(bool on);
    virtual void setPersistent(bool on);
    virtual void setEntry(QvAssetEntry* e) { entry = e; }
    virtual void loadResources(bool) {}

    void setLoaded(bool on);

    std::int32_t loaded = 0;
    QvAssetEntry* entry = nullptr;
    std::uint8_t transient = 0;
};

class QvRiderGearAsset : public QvAsset {
public:
    std::int32_t gearSlot = 4;
    std::string brand;
};

class QvJerseyAsset : public QvRiderGearAsset {
public:
    std::string nameFont = "name";
    std::string numberFont = "number";
};

class QvRiderGearSetAsset : public QvAsset {
public:
    std::array<QvRiderGearAsset*, 4> gear{};
};

class QvAssetVehicle : public QvAsset {
public:
    std::int32_t vehicleType = 9;
    std::int32_t bikeClass = 2;
    std::string displayName;
    std::string logo;
};

class QvMachineAsset : public QvAssetVehicle {
public:
    std::int32_t skin = 1;
    std::uint8_t picked = 0;
};

class QvMotoSharedAsset : public QvAssetVehicle {
public:
    QvMotoSharedAsset();
    ~QvMotoSharedAsset() override;
    // The models while loaded: the UI model and the sub-objects (nothing without models).
    void loadResources(bool on) override;

    std::int32_t logoNumber = 0;
    std::string plateNumberFont;
    // Read from the vehicle's model file when the catalogue has one; null for a vehicle
    // without one.
    std::unique_ptr<QvVehicleCatalogueModels> models;
};

class QvRiderAsset : public QvAsset {
public:
    std::int32_t category = 2;
    std::string firstName, lastName;
    std::int32_t number = 100;
    std::uint8_t nameNumberTextureIndex = 1;
    // Classes 50, 125, 250 and 500; empty when absent.
    std::array<std::string, 4> bikes;
    std::string atv;
    std::int32_t riderKind = 3;
    std::uint8_t picked = 0;

    // The vehicle the rider takes for a type and class, or null.
    QvAsset* findVehicle(int vehicleType, int bikeClass) const;
};

class QvComputerPlayerAsset : public QvRiderAsset {
public:
    std::string uniform;
    // What the session record takes from the rider; it and its texts live in this asset.
    const QvComputerRiderEntry& riderEntry() const;

private:
    mutable std::string fullName_;
    mutable QvComputerRiderEntry entry_;
};

// A pro rider: its outfits, each a colour variant of four gear items (a gear set), the
// picture number behind it and its own jersey's entry.
class QvProRiderAsset : public QvComputerPlayerAsset {
public:
    std::vector<QvRiderGearSetAsset*> uniforms;
    std::int32_t backgroundNumber = 0;
    QvAssetEntry* jersey = nullptr;

    int variantCount() const { return static_cast<int>(uniforms.size()); }
    // The slot's item in the variant; null for a variant, slot or item not there.
    QvRiderGearAsset* gearItem(int variant, int slot) const {
        if (variant < 0 || variant >= variantCount() || slot < 0 || slot > 3) return nullptr;
        const QvRiderGearSetAsset* set = uniforms[static_cast<std::size_t>(variant)];
        return set ? set->gear[static_cast<std::size_t>(slot)] : nullptr;
    }
};

class QvAssetChallenge : public QvAsset {
public:
    void serialize(engine::BitStream& stream) override;
    void deserialize(engine::BitStream& stream) override;

    // Sets up the one-player race of the challenge in the session record and makes its
    // activity the current one; false when its track or activity is not listed.
    bool start();
    // Won: completed, and the prize unlocked.
    void complete();
    // Won on the reward's page: completed with the prize, and with the last challenge done the
    // 50cc switch too, so that no reward is pending once all are won.
    void completeWithRewards();
    void makeCurrent();
    static QvAssetChallenge* current();
    static void clearCurrentChallenge();
    // The prize is still locked, or every challenge is done while the 50cc switch is locked.
    bool hasLockedReward() const;
    // The game's race of the challenge: its track and activity, the player's vehicle kind, the
    // one opponent (rider and vehicle kind), its laps and skill. False, the race untouched, when
    // the player's vehicle is no kind the game drives on the ground.
    bool raceOf(RaceSetup& race) const;

    std::string title, assetString, description, winDescription;
    // "Env" and "Activity": the track list turns them into the indices.
    std::string trackName, activityName;
    std::uint8_t trackIndex = 0, activityIndex = 0;
    std::uint8_t tier = 255, laps = 255, difficulty = 100;
    std::uint8_t completed = 0;
    QvAssetEntry* playerVehicle = nullptr;
    QvAssetEntry* opponentRider = nullptr;
    QvAssetEntry* opponentVehicle = nullptr;
    QvAssetEntry* prize = nullptr;
};

// An ordered list of entries.
class QvAssetList : public Serializable {
public:
    explicit QvAssetList(QvAssetLibrary* library = nullptr) : library_(library) {}
    void serialize(engine::BitStream&) override {}
    void deserialize(engine::BitStream&) override {}
    virtual int countUnlockedLockable() const;

    QvAssetEntry* find(std::string_view name) const;
    QvAsset* getAsset(int index) const;
    const char* getName(int index) const;
    QvAssetEntry* entryAt(int index) const;
    int count() const { return static_cast<int>(entries_.size()); }
    // The next unlocked entry after index (before it going backwards), around the list;
    // -1 when no entry is unlocked.
    int stepUnlocked(int index, bool forward) const;
    int firstUnlocked() const { return stepUnlocked(-1, true); }
    int countUnlocked(std::string_view substring = {}) const;
    int setAllLocked(bool on);
    // The entry of that name in this list, else a new one read from the file's section of
    // its name (or locked and lockable without a file) and registered with the library.
    QvAssetEntry* add(std::string_view name, engine::ParamFile* file, std::unique_ptr<QvAsset> asset);
    void releaseAssets(bool force);
    void setLibrary(QvAssetLibrary* library) { library_ = library; }

private:
    QvAssetLibrary* library_ = nullptr;
    std::vector<QvAssetEntry*> entries_;
};

class QvAssetLibrary : public Serializable, public QvAssetQueries {
public:
    enum ListIndex {
        Helmets = 0,
        Jerseys = 1,
        Boots = 2,
        Goggles = 3,
        GearSets = 4,
        MadeGear = 5,
        ProRidersAtv = 6,
        ProRidersA = 7,
        ProRidersB = 8,
        ComputerRiders = 12,
        ListCount = 13
    };
    static constexpr int BuiltInCount = 15;
    static constexpr int RewardGroups = 7;
    static const char* const BuiltInNames[BuiltInCount];

    explicit QvAssetLibrary(QvSettings* settings = nullptr);
    ~QvAssetLibrary() override;
    QvAssetLibrary(const QvAssetLibrary&) = delete;
    QvAssetLibrary& operator=(const QvAssetLibrary&) = delete;
    static QvAssetLibrary* current();

    // Reads the four catalogues inside "Assets.res"; a loaded library reads again only when
    // asked to, and then rebuilds what was released.
    int load(bool reload);
    // The same from files already open (tests, tools); any may be null.
    void loadCatalogues(engine::ParamFile* vehicles, engine::ParamFile* gear, engine::ParamFile* riders,
                        engine::ParamFile* challenges);
    void releaseAssets(bool force);

    QvAssetEntry* findEntry(std::string_view name) const;
    QvAssetList* getList(int n);
    QvAssetList* getVehicleList(int vehicleType, int bikeClass);
    QvAsset* getVehicle(int vehicleType, int index, int bikeClass);
    QvAsset* getEntryAsset(QvAssetList* list, int index) const {
        return list ? list->getAsset(index) : nullptr;
    }
    QvAsset* findVehicleAsset(const QvVehicleChoice* selection, int index);
    bool hasVehiclesOfType(int type);
    int getProRiderKind(int vehicleType, int bikeClass);
    QvAssetList* getProRiderList(int kind);
    QvAsset* getProRider(int index, int kind);
    QvRiderGearSetAsset* findGearSet(std::string_view name) const;
    int getVehicleTypeOfEntry(const QvAssetEntry* entry) const;
    float getUnlockedFraction() const;
    int countUnlockedLockable() const;
    QvAssetEntry* builtIn(int index) const { return builtIns_[static_cast<std::size_t>(index)]; }
    // The UI models the bikes' and ATVs' catalogue models share, found by name.
    QvVehicleModelLibrary& modelLibrary() { return *models_; }
    QvAssetList& challenges() { return challenges_; }
    const std::vector<QvAssetEntry*>& registry() const { return registry_; }
    const std::vector<QvAssetEntry*>& rewardGroup(int g) const {
        return rewardGroups_[static_cast<std::size_t>(g)];
    }

    void unlockReward(int index);
    void setDefaultEntryLocking(bool normal);
    void resetUnlocks();
    // The entry's reward group, moving it between the groups' arrays.
    void setRewardGroup(QvAssetEntry* entry, int group);

    // The lock bits of every lockable entry in creation order, then each asset's own bits.
    void serialize(engine::BitStream& stream) override;
    void deserialize(engine::BitStream& stream) override;
    // A number that changes with the names and order of what serialize writes: a profile
    // that keeps it beside the bits reads them back only into the catalogue they came from.
    std::uint32_t catalogueIdentity() const;

    // Rewards, opponents and challenges. The draws come from the library's own generator:
    // the menus run on wall time and must not take draws from a race.
    void seedRandom(std::uint32_t seed) { random_ = seed ? seed : 1; }
    int randomInt(int lo, int hi);
    // A locked item of the tier's reward group (tier 1: player one's vehicle group one time in
    // three, else jerseys; tier 2: helmets, boots, goggles), falling to the next tier; null
    // from tier 3 on.
    QvAssetEntry* pickReward(int tier);
    // The item's name as an award reads ("Ardenne_jersey_01" is "Ardenne Jersey (1)"); the
    // texts of the bikes and ATVs through the lookup ("INGAME" table).
    void getAwardText(const QvAssetEntry* entry, char* out, std::size_t size, const TextLookup& lookup = {});
    // count opponents' riders into out; every rider is picked once while unpicked ones remain.
    void assignOpponentRiders(QvRiderAsset** out, const int* kinds, int count, int bikeClass,
                              int computerSkill, int localPlayers);
    // The names of a race's count computer opponents, each rider once while the computer
    // riders last, drawn from the seed: the same race seed gives the same opponents.
    std::vector<std::string> opponentNames(int count, std::uint32_t seed);
    void clearVehiclePicks();
    // 0 for bikes and ATVs, else a 1-based skin index, unpicked ones first.
    int pickVehicleIndex(int type, bool inRace = false);
    void markVehiclePicked(int type, int index, bool inRace = false);
    QvAssetChallenge* pickChallenge(int tier, int championshipBikeClass = -1,
                                    int championshipVehicleType = -1);
    float getChallengeCompletion() const;

    // For the session record.
    const char* firstUnlockedVehicle(int vehicleType, int bikeClass) override;
    int pickMachineVariant(int vehicleType, int variant) override;
    bool gearSetItems(std::string_view gearSet, std::array<const char*, 4>& out) override;

    QvSettings* settings() const { return settings_; }
    bool unlockEverything() const { return settings_ && settings_->unlockEverything; }

private:
    friend class QvAssetList;
    friend struct QvAssetEntry;
    QvAssetEntry* newEntry();
    void registerEntry(QvAssetEntry* entry);
    void readVehicles(engine::ParamFile& file);
    void readGear(engine::ParamFile& file);
    void readRiders(engine::ParamFile& file);
    void readChallenges(engine::ParamFile& file);
    // The vehicle's models from its model file, when the data has one.
    void readModels(QvMotoSharedAsset& vehicle);
    QvRiderGearAsset* gearForSet(int slot, const std::string& name);

    QvSettings* settings_ = nullptr;
    std::uint32_t random_ = 0x2545F491u;
    std::deque<QvAssetEntry> pool_;
    bool loaded_ = false;
    std::array<QvAssetList, ListCount> lists_;
    std::array<QvAssetEntry*, BuiltInCount> builtIns_{};
    QvAssetList builtInList_;
    std::array<QvAssetList, 9> machines_;
    std::array<QvAssetList, 4> motocross_;
    QvAssetList atvs_;
    QvAssetList challenges_;
    std::vector<QvAssetEntry*> registry_;
    std::unordered_map<std::string, QvAssetEntry*> byName_;
    std::array<std::vector<QvAssetEntry*>, RewardGroups> rewardGroups_;
    std::unique_ptr<QvVehicleModelLibrary> models_;
};

} // namespace game
