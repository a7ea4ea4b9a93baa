// The session record: the one place where the front end, the race world and the network
// code meet. The race setup (track and race-wide values), the six participants with their
// riders and vehicles, the six vehicle setups, the two local players' rider choices and the
// game's option values.
#pragma once

#include "game/shell/catalogues/qv_stunt_table.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace game {

struct QvActivityInfo;
struct QvActivitySettings;
class QvPlayer;

// What the session record asks of the asset library: the vehicles of a type and class that
// are unlocked, the machines' skins, the gear of a gear set.
class QvAssetQueries {
public:
    virtual ~QvAssetQueries() = default;
    // The first unlocked vehicle of a motocross or ATV type and bike class, or null.
    virtual const char* firstUnlockedVehicle(int vehicleType, int bikeClass) = 0;
    // Marks a machine's skin as picked for the race; returns the type the race takes.
    virtual int pickMachineVariant(int vehicleType, int variant) = 0;
    // The four gear item names (helmet, jersey, boots, goggles) of a gear set; false when
    // there is no such set.
    virtual bool gearSetItems(std::string_view gearSet, std::array<const char*, 4>& out) = 0;
};

// What a computer rider's catalogue entry gives its participant.
struct QvComputerRiderEntry {
    const char* fullName = "";
    const char* uniform = "";
    std::int32_t number = 100;
    std::int32_t skill = 0;
    std::uint8_t jerseyStyle = 0;
    // Vehicle names for the bike classes 0 to 3 and the ATV; null when the entry has none.
    std::array<const char*, 4> bikes{};
    const char* atv = nullptr;
};

// Copies text into a fixed field, cut to fit and always terminated.
template <std::size_t N> void copyField(char (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i)
        field[i] = text[i];
    field[n] = 0;
}

struct QvRiderLook {
    char gearSetName[64] = "ZUV1";
    // 0: the gear set is worn; 1: the four items are.
    std::int32_t customGear = 0;
    char gear[4][64] = {};
    char riderName[32] = "PLAYER";
    char riderNumber[4] = "1";
    std::uint8_t jerseyStyle = 0;

    void reset();
    void copy(const QvRiderLook& other) { *this = other; }
    void setGearItem(int slot, std::string_view name);
    // False (nothing changed) when the library knows no such set.
    bool setGearFromSet(std::string_view gearSet, QvAssetQueries* assets);
    void clearGear();
};

struct QvVehicleChoice {
    // 0 motocross bike, 1 ATV, 2 to 8 the machines, 9 none.
    std::int32_t vehicleType = 9;
    std::int32_t bikeClass = 4;
    std::int32_t variant = 13;
    std::int32_t active = 1;
    std::int32_t physicsMode = 0;
    std::int32_t vehicleOptionA = 1;
    std::int32_t vehicleOptionB = 1;
    char vehicleName[64] = {};
    // "_AI" for computer riders and network players.
    char suffix[8] = {};

    void reset() { *this = QvVehicleChoice{}; }
    void resetForType(int type, QvAssetQueries* assets);
};

// The fixed models a bike or ATV choice falls back on when the library has no vehicle.
inline constexpr const char* FallbackBikeModel = "QV_S_250_250TXZUV2";
inline constexpr const char* FallbackAtvModel = "ATV_R_450F_250QZUV1";

class QvAssetLibrary;

// The packed participant records peers send: the full one (game message 18) and the short
// one (messages 19 and 20). Catalogue items travel as list indices.
inline constexpr std::size_t NetworkRecordSize = 140;
inline constexpr std::size_t ShortRecordSize = 80;

struct QvRiderCustomization {
    std::int32_t active = 1;
    QvRiderLook look;
    std::array<std::int32_t, 3> values{};
    QvVehicleChoice vehicle;

    // Offsets 32 to 139 of a full record; with shareName false the rider's name goes as
    // many letters "A".
    void toNetworkRecord(std::uint8_t (&out)[NetworkRecordSize], QvAssetLibrary& library,
                         bool shareName = true) const;
    // Offsets 32 to 79 of a short record.
    void toShortRecord(std::uint8_t (&out)[ShortRecordSize]) const;
    // False, and nothing changed, for a record of another size or whose indices or values
    // this catalogue and game do not hold (a peer's record is outside input).
    bool fromNetworkRecord(const std::uint8_t* record, std::size_t size, QvAssetLibrary& library);

    void setVehicle(int type, int bikeClass, const char* name, QvAssetQueries* assets);
    void setMachine(int type, int variant);
    void setVehicleType(int type, QvAssetQueries* assets);
    void setVehicleTypeAndClass(int type, int bikeClass, QvAssetQueries* assets);
    void setVehicleVariant(int type, int variant, const char* name);
};

struct QvVehicleSetup {
    // The vehicle's stunt table; null for machines.
    const QvStuntTable* stuntTable = nullptr;
    std::array<std::int32_t, 2> numbers{};
    QvVehicleChoice choice;
};

class QvVehicleSetupTable {
public:
    static constexpr int Slots = 6;
    QvVehicleSetupTable();
    // The first free slot, occupied; null when all six are.
    QvVehicleSetup* acquire();
    // A pointer that is not one of the table's slots is ignored.
    void release(QvVehicleSetup* slot);
    void clear();
    // The n-th occupied slot in slot order, or null.
    QvVehicleSetup* getAt(int n);
    int count() const { return count_; }
    QvVehicleSetup& slot(int i) { return slots_[static_cast<std::size_t>(i)]; }

private:
    std::array<QvVehicleSetup, Slots> slots_{};
    std::array<QvVehicleSetup*, Slots> used_{};
    int count_ = 0;
};

// A peer's address as the network code keeps it; flag bit 4 means there is none.
struct NetworkAddress {
    enum : std::uint32_t { NoAddress = 4 };
    std::uint32_t flags = NoAddress;
    std::uint32_t host = 0;
    std::uint16_t port = 0;
};

// The base of the participant records that travel between peers.
class NetworkPlayerInfo {
public:
    virtual ~NetworkPlayerInfo() = default;
    virtual void init(const NetworkAddress& source, std::string_view networkName, std::uint8_t byte1,
                      std::int32_t value1, std::int32_t flagWord, std::uint8_t slotNumber,
                      std::int32_t value2);
    virtual void copyFrom(const NetworkPlayerInfo& other);
    virtual void setName(std::string_view text) { copyField(name, text); }
    virtual bool hasAddress() const { return (address.flags & NetworkAddress::NoAddress) == 0; }
    virtual bool flag2() const { return (flags & 2) != 0; }
    virtual void setFlag2(bool on) { flags = on ? flags | 2 : flags & ~2; }
    virtual bool flag4() const { return (flags & 4) != 0; }
    virtual void setFlag4(bool on) { flags = on ? flags | 4 : flags & ~4; }

    NetworkAddress address;
    char name[21] = {};
    std::uint8_t byte1 = 255;
    std::uint8_t byte2 = 255;
    std::uint8_t slotNumber = 0;
    std::int32_t value1 = -1;
    std::int32_t value2 = 0;
    std::int32_t flags = 0;
};

struct QvParticipantRider {
    std::int32_t active = 1;
    // 0 a player's customisation, 1 computer rider, 2 ghost, 3 network player.
    std::int32_t riderSource = 0;
    std::int32_t riderSlot = 0;
    QvRiderLook look;
    std::array<std::int32_t, 3> values{};
    char nameTexture[64] = "name";
    char numberTexture[64] = "number";
    char plateTexture[64] = "number";

    void reset();
};

class QvParticipantTable;
class QvSettings;

class QvPlayerInfo : public NetworkPlayerInfo {
public:
    enum Kind : std::int32_t { Free = 0, Local = 1, Computer = 2, Ghost = 3, Network = 4 };
    static constexpr int MaxActivityParticipants = 6;

    std::int32_t index = 0;
    std::int32_t kind = Free;
    std::int32_t key = -1;
    QvParticipantRider rider;
    std::int32_t startSlot = 0;
    std::int32_t skill = 0;
    std::int32_t gridPosition = 0;
    // The participant's own copy of its stunt table's depreciation state.
    QvStuntTable stuntState;
    std::int32_t vehicleClass = 2;
    const QvComputerRiderEntry* computerAsset = nullptr;
    QvPlayer* player = nullptr;
    QvActivityInfo* activityInfo = nullptr;
    QvVehicleSetup* vehicleSetup = nullptr;
    QvVehicleSetup* ownedVehicleSetup = nullptr;
    std::int32_t last = 0;

    // The slot taken in the activity's participants, -1 when none (no activity, or six in).
    int joinActivity(QvActivityInfo* activity);
    void leaveActivity();
    QvVehicleSetup* acquireVehicleSetup(int type, int bikeClass, int variant, const char* name);
    void releaseVehicleSetup();
    void setVehicleSetup(QvVehicleSetup* slot, bool owned);
    void clearVehicleSetup();

    // The vehicle type the race takes, -1 when no vehicle setup was free.
    int setupFromCustomization(const QvRiderCustomization& c);
    int setupGhost(const QvRiderCustomization& c, const QvPlayerInfo& shadowed);
    int setupNetworkPlayer(const QvRiderCustomization& c);
    int setupComputerRider(const QvComputerRiderEntry& entry, int type, int bikeClass, int variant);
    int setupByKind(int kind, const QvRiderCustomization& c);

private:
    friend class QvParticipantTable;
    QvSettings* settings_ = nullptr;
};

class QvParticipantTable {
public:
    static constexpr int Slots = 6;
    explicit QvParticipantTable(QvSettings* settings = nullptr);
    QvParticipantTable(const QvParticipantTable&) = delete;
    QvParticipantTable& operator=(const QvParticipantTable&) = delete;

    // The slot of that kind and key, else the lowest free one; null when none is free.
    QvPlayerInfo* add(int kind, int key);
    void remove(int slotIndex);
    void clear();
    void removeKind(int kind);
    QvPlayerInfo* find(int kind, int key);
    QvPlayerInfo* findLocal(int key) { return find(QvPlayerInfo::Local, key); }
    QvPlayerInfo* findComputer(int key) { return find(QvPlayerInfo::Computer, key); }
    QvPlayerInfo* getAt(int n);
    int count() const { return count_; }
    int countOfKind(int kind) const;
    QvPlayerInfo& slot(int i) { return slots_[static_cast<std::size_t>(i)]; }

private:
    void resetSlot(int i);
    std::array<QvPlayerInfo, Slots> slots_{};
    std::array<QvPlayerInfo*, Slots> used_{};
    int count_ = 0;
};

struct QvZoneMud {
    float mudTime = 0.0f;
    float mudAmount = 0.0f;
    std::int32_t cleanVehicle = 0;
};

struct QvZoneWater {
    std::int32_t isWater = 0;
    float resetTime = 0.0f;
    float waterHeight = 0.0f;
};

// The track names the race setup keeps come from the main track list.
class QvTrackNames {
public:
    virtual ~QvTrackNames() = default;
    virtual const char* trackName(int index) = 0;
    virtual int trackIndex(std::string_view name) = 0;
};

struct QvRaceSetup {
    static constexpr int Zones = 16;
    std::int32_t trackIndex = 0;
    char trackName[260] = {};
    std::int32_t customTrackCrc = 0;
    char customTrackName[260] = {};
    std::uint8_t numRiders = 1;
    std::uint8_t numLocalPlayers = 1;
    std::uint8_t numComputerRiders = 0;
    std::int32_t physicsMode = 0;
    std::int32_t opponentGroup = 14;
    std::int32_t bikeClass = 2;
    std::array<std::int32_t, Zones> zoneFriction{-1, -1, -1, -1, -1, -1, -1, -1,
                                                 -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<QvZoneMud, Zones> zoneMud{};
    std::array<QvZoneWater, Zones> zoneWater{};
    // 0 practice or idle, 1 heat or moto, 2 main event.
    std::uint8_t raceStage = 2;
    std::int32_t loadCountdown = 0;
    std::int32_t loadFlag = 1;
    std::array<float, 4> mudColorScale{};
    float maxMudAmount = 1.0f;

    void reset() { *this = QvRaceSetup{}; }
    void selectTrack(int index, QvTrackNames* tracks);
    void selectTrackByName(std::string_view name, QvTrackNames* tracks);
    void setCustomTrackCrc(std::int32_t value) { customTrackCrc = value; }
    void setCustomTrackName(std::string_view text) { copyField(customTrackName, text); }
    void setLoadFlag(std::int32_t value) { loadFlag = value; }
};

// One audio mix: the levels of the game's sound groups.
struct QvAudioMix {
    std::array<std::int32_t, 7> levels{};
    std::int32_t index = 0;
};

struct QvCameraMemory {
    std::int32_t flag = 0;
    std::int32_t cameraPreset = 0;
};

class QvSettings {
public:
    // Publishes the record and its parts as the process-wide ones.
    QvSettings();
    virtual ~QvSettings();
    QvSettings(const QvSettings&) = delete;
    QvSettings& operator=(const QvSettings&) = delete;

    static QvSettings* current();
    static QvRaceSetup* currentRaceSetup();
    static QvParticipantTable* currentParticipants();
    static QvVehicleSetupTable* currentVehicleSetups();
    // The customisation the customise pages are editing (player one's at first).
    static QvRiderCustomization* currentCustomization();
    static void setCurrentCustomization(QvRiderCustomization* c);

    // Feet and mph (false), or metres and kph (true): the three factors and unit names
    // change together.
    void setMetric(bool metric);
    bool isMetric() const { return distanceFactor != 1.0f; }

    // The three stunt tables this record's key flags go to.
    void applyStuntKeyMappings(std::array<QvStuntTable*, 3> tables) const;
    // The key flags of the tables' defaults.
    void resetStuntKeys(const std::array<std::array<std::uint8_t, QvStuntTable::KeyedStunts>, 3>& defaults);

    QvAssetQueries* assets = nullptr;
    // The game's three stunt tables, which vehicle setups point at.
    std::array<const QvStuntTable*, 3> stuntTables{};

    QvRaceSetup raceSetup;
    QvParticipantTable participants{this};
    QvVehicleSetupTable vehicleSetups;
    std::int32_t userTrackMode = 0;
    std::int32_t inRaceInterface = 1;
    char pageNames[2][80] = {"Main", "ZUV Splash"};
    std::int32_t loadingScreenSwitch = 0;
    std::int32_t unlockEverything = 0;
    float splashTimeLimit = 3.402823466e38f;
    char networkName[21] = "Player";
    std::int32_t isHost = 1;
    // 0 offline, 1 online service, 2 LAN, 3 left on a lost link, 4 left for the friend search.
    std::int32_t networkMode = 0;
    std::int32_t vehicleSwitch = 1;
    std::int32_t keepMusic = 0;
    std::int32_t riderAnimationSet = 0;
    std::array<QvRiderCustomization, 2> customization{};
    std::int32_t resolutionWidth = 0, resolutionHeight = 0;
    std::uint8_t dynamicShadows = 1, envMap = 1;
    std::uint8_t quitFromMenu = 0;
    // 0 horizontal, 1 vertical.
    std::int32_t splitOrientation = 1;
    std::int32_t splitScreenLayout = 0;
    std::int32_t forceVertical = 0;
    float distanceFactor = 1.0f;
    float longDistanceFactor = 1.0f;
    float speedFactor = 0.68182f;
    char speedUnit[5] = "mph", distanceUnit[5] = "ft", longDistanceUnit[5] = "mi";
    std::int32_t ecosystemCollision = 1;
    std::int32_t brakeGyro = 1;
    std::int32_t gasGyro = 0;
    std::int32_t hayBaleReplacement = 1;
    std::array<std::int32_t, 2> controllerPreset{};
    QvAudioMix currentMix{};
    QvAudioMix customMix{{}, 4};
    std::array<std::int32_t, 2> loadingScreensShown{};
    std::array<std::array<std::int32_t, 7>, 5> mixes{};
    std::array<QvCameraMemory, 3> cameraMemory{};
    std::array<std::array<std::uint8_t, QvStuntTable::KeyedStunts>, 3> stuntKeyFlags{};
};

} // namespace game
