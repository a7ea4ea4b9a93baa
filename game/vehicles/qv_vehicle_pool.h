// The race's vehicles: the pool makes one vehicle per participant from its creation record
// and owns it, and keeps the engine and body sounds of the bikes and ATVs, which it hands to
// whichever vehicle of their type and class is looked up. The factory by name makes a vehicle
// of a vehicle type's class ("QVBuggy", "QVBaja", "QVSandRail", "QVGolfCart",
// "QVMonsterTruck", "QVPlane", "QVHeli").
#pragma once

#include "engine/core/game_object.h"
#include "game/vehicles/qv_vehicle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class MotocrossEngineSoundEmitter;
class VehicleBodySoundEmitter;
class GameObject;
} // namespace engine

namespace game {

class QvVehicle;

// The engine and body sounds of one bike or ATV, bound to a vehicle while it is looked up.
class VehicleSound : public engine::GameObject {
public:
    VehicleSound(std::int32_t type, std::int32_t bikeClass);
    ~VehicleSound() override;
    // Both emitters and the surroundings stop and start with the sound.
    void deactivate() override;
    void activate() override;

    std::int32_t boundVehicle = -1;
    std::int32_t vehicleType = 0;
    std::int32_t bikeClass = 2;
    engine::MotocrossEngineSoundEmitter* engineEmitter = nullptr; // a child
    engine::VehicleBodySoundEmitter* bodyEmitter = nullptr;       // a child
    engine::GameObject* environmentSounds = nullptr;              // a child, or null
    // Whether both emitters are in the aural scape.
    bool inScape = false;
};

class QvVehiclePool : public engine::GameObject {
public:
    using Factory = QvVehicle* (*)();
    struct Entry {
        const char* name;
        Factory make;
        // The vehicle type it makes (the type the placement then gives it).
        std::int32_t vehicleType;
    };
    // Makes a vehicle by its factory name, with one reference the caller owns.
    using Maker = QvVehicle* (*)(const char* name);

    static constexpr std::size_t MaxVehicles = 16;
    static constexpr std::size_t InitialCapacity = 8;
    // The tree's events of a vehicle and of a sound under the pool.
    static constexpr std::uint32_t VehicleEvents = 0x160A;
    static constexpr std::uint32_t SoundEvents = engine::EventTick;

    // What the world fills for each participant.
    struct CreationRecord {
        std::int32_t vehicleType = 0;
        std::string engineSoundFile;
        std::string physicsFile;
        std::string collisionFile;
        std::string chassisName;
        std::string stuntPrefix;
        std::string modelName;
        std::string skinName;
        std::string vehicleName;
        std::int32_t bikeClass = 2;
        // The placement the vehicle is made from (its type is the record's).
        VehiclePlacement placement;
        std::int32_t localPlayers = 1;
        bool stadium = false;
    };
    // Why AllocVehicle gave no vehicle.
    enum class Failure { None, UnknownType, NotMade, NotPlaced };

    explicit QvVehiclePool(bool active = true);
    ~QvVehiclePool() override;

    // A new vehicle of the name (any case), with one reference the caller owns; null for a
    // name that is not listed.
    static QvVehicle* AllocVehicle(const char* name);
    // The listed entry of the name, or null.
    static const Entry* find(const char* name);
    static int entryCount();
    static const Entry& entry(int i);
    // The name a vehicle type's vehicle is given (and made by), or null for a type the game
    // has none of.
    static const char* vehicleClassName(std::int32_t type);
    // The files of a car or aircraft type under the vehicle folder: "Veh\<Model>.phy" and
    // ".col", the model and skin; false for the bikes and ATVs (named by their setup) and
    // unknown types.
    static bool machineFiles(std::int32_t type, std::int32_t variant, CreationRecord& record);
    // A bike's or ATV's name on a supermoto track: "QV_" becomes "QVS_", "ATV_" "ATVS_".
    static std::string supermotoName(std::int32_t type, const std::string& name);

    // Makes, places and keeps the vehicle of the record; with sound a bike or ATV also gets a
    // sound of its own type and class. Null for a type without a vehicle, or one that cannot
    // be made or placed (why says which; a vehicle that could not be placed stays the pool's).
    QvVehicle* AllocVehicle(const CreationRecord& record, int withSound, Failure* why = nullptr);
    // The first vehicle of the id or of the type, with its sound bound; null when none.
    QvVehicle* findById(std::int32_t id);
    QvVehicle* findByType(std::int32_t type);
    VehicleSound* bindSound(QvVehicle* vehicle, std::int32_t type, std::int32_t bikeClass);
    void unbindSound(QvVehicle* vehicle);
    // The bikes' and ATVs' animation files, "Veh\Anim\<vehicle name>.sub", in the order of
    // the vehicles (their vehicles read them once they have an animation set).
    void loadVehicleAnimations();
    const std::vector<std::string>& animationFiles() const { return animationFiles_; }
    static std::string animationFile(const std::string& vehicleName);
    // Every vehicle goes, its sound let go first. 1.
    std::int32_t releaseAll();

    const std::vector<QvVehicle*>& vehicles() const { return vehicles_; }
    const std::vector<VehicleSound*>& sounds() const { return sounds_; }
    // The vehicles the pool made but could not list (beyond MaxVehicles); the tree keeps them.
    std::size_t unlisted() const { return unlisted_; }

    // How vehicles are made by name (default: the factory above).
    Maker maker = nullptr;
    // The tree's events of the vehicles the pool adds.
    std::uint32_t vehicleEvents = VehicleEvents;
    // The sound groups and the scape the bikes' sounds play through; without a group none
    // are made.
    engine::SoundGroup* engineGroup = nullptr;
    engine::SoundGroup* effectsGroup = nullptr;
    engine::AuralScape* scape = nullptr;

    // The world's hook between a vehicle's making and its placement (the driver's seat).
    using Placed = bool (*)(void* context, QvVehicle& vehicle, const CreationRecord& record);
    Placed onPlaced = nullptr;
    void* placedContext = nullptr;

    // A free sound of the record's type and class, its emitters loaded from its engine sound
    // file when the pool has the groups for them; kept unlisted beyond MaxVehicles.
    VehicleSound* createSound(const CreationRecord& record);

private:
    void setScape(VehicleSound& sound, bool in);

    std::vector<QvVehicle*> vehicles_;  // children
    std::vector<VehicleSound*> sounds_; // children
    std::vector<std::string> names_;    // by vehicle: the setup's vehicle name
    std::vector<std::string> animationFiles_;
    std::size_t unlisted_ = 0;
};

} // namespace game
