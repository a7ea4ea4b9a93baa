// The race world's rider and activity sound pools (the vehicle pool is the vehicles'; the
// packet recorder pool the players'). The rider pool makes one rider per participant and
// keeps the riders sorted by their distance from the first camera, marking the nearest for a
// single local player; the activity sound pool hands out the activities' event sound sets.
#pragma once

#include "engine/anim/motocross_rider.h"
#include "engine/audio/motocross_rider_sound_emitter.h"
#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class AuralScape;
class Motion;
class ParamFile;
class QvActivitySounds;
class SoundGroup;
class TerrainSurface;
class SearchNode;
} // namespace engine

namespace game {

class QvVehiclePool;

// The riders' motions: each read once from the store's folder when it is first asked for by
// name, the set the settings choose kept beside them.
class QvRiderMotionStore {
public:
    static constexpr const char* DefaultFolder = "Rider\\Anim\\";

    explicit QvRiderMotionStore(std::string folder = DefaultFolder) : folder_(std::move(folder)) {}
    void selectSet(std::int32_t set) { set_ = set; }
    std::int32_t selectedSet() const { return set_; }
    const std::string& folder() const { return folder_; }
    // The motion of the name (the folder's "<name>.MOT", without regard to case); null when
    // the folder has none or it is damaged.
    const engine::Motion* find(const char* name);

private:
    std::string folder_;
    std::int32_t set_ = 0;
    std::map<std::string, const engine::Motion*> found_; // by lower-case name; null: none
};

// A rider's falls and impacts, told of its wreck by the rider it is bound to.
class QvRiderSound : public engine::MotocrossRiderSoundEmitter, public engine::RiderSoundBinding {
public:
    using MotocrossRiderSoundEmitter::MotocrossRiderSoundEmitter;
    void bindRider(const engine::Vec3* position, const engine::Vec3* velocity,
                   const engine::RiderWreckState* wreck) override;
    void onWreck(std::int32_t suppress) override;
};

// What the world fills for each participant's rider.
struct QvRiderCreationRecord {
    std::int32_t riderId = 0;
    std::int32_t secondValue = 0;
    std::int32_t vehicleId = 0;
    std::int32_t riderType = 0;
    engine::TerrainSurface* terrain = nullptr;
    engine::SearchNode* renderNode = nullptr;
    engine::SearchNode* searchNode = nullptr;
    std::string modelName;
    std::string physicsFile = "mrider.phy";
    std::string soundFile = "Aud\\Rider.aud";
    std::string animationPrefix = "rider_";
};

class QvRiderPool : public engine::GameObject {
public:
    static constexpr std::size_t MaxRiders = 16;
    static constexpr std::size_t InitialCapacity = 8;

    // One rider and what the pool keeps of it.
    struct Entry {
        engine::MotocrossRider* rider = nullptr; // a reference the pool holds
        std::int32_t riderId = 0;
        // From the first camera; the nearest shown eligible riders are near.
        float distance = 0.0f;
        std::int32_t nearFlag = 0;
        std::int32_t eligible = 1;
        bool shown = true;
        // Bound to the rider; the pool holds a reference, the scape's tree another.
        QvRiderSound* sound = nullptr;
        // The two animations the rider binds to the vehicle of its type (none for the bikes),
        // and the motions of the store they name (null: the store has none of that name).
        const char* animations[2] = {nullptr, nullptr};
        const engine::Motion* motions[2] = {nullptr, nullptr};
    };
    // Makes the rider of a record with one reference the caller owns; null when it cannot.
    using Maker = std::function<engine::MotocrossRider*(const QvRiderCreationRecord&)>;

    explicit QvRiderPool(QvVehiclePool* vehicles = nullptr, bool active = true);
    ~QvRiderPool() override;

    // The two rider animations a vehicle of the type is steered or rolled with.
    static void vehicleAnimations(std::int32_t vehicleType, const char* (&names)[2]);

    // A rider from the record (through the maker), listed (at most MaxRiders) with its
    // vehicle's animations; with sound its emitter from the record's file. Null when it
    // cannot be made.
    engine::MotocrossRider* createRider(const QvRiderCreationRecord& record, int withSound);
    engine::MotocrossRider* findByRiderId(std::int32_t id) const;
    // Each rider's vehicle animations bound to the motions of the store (none: unbound).
    void loadRiderAnimations(QvRiderMotionStore* store);
    Entry* entryOf(const engine::MotocrossRider* rider);
    // Every rider goes, its sound first. 1.
    std::int32_t releaseAll();

    // Distances from the camera, the order (shown first, nearest first), then the near
    // flags; then the children.
    int tick(float dt) override;
    void sortAndMark();

    const std::vector<Entry>& riders() const { return riders_; }
    std::vector<Entry>& riders() { return riders_; }

    QvVehiclePool* vehiclePool;
    Maker maker;
    // Where the first camera stands (none: every rider at distance 0).
    const engine::Vec3* cameraPosition = nullptr;
    std::int32_t localPlayers = 1;
    // The sound group the riders' sounds play in; none: no sounds.
    engine::SoundGroup* collisionGroup = nullptr;
    // Where the riders' sounds are heard; none: they tick below the pool.
    engine::AuralScape* scape = nullptr;

private:
    std::vector<Entry> riders_;
};

// The activities' event sound sets: made up front, handed out and given back.
class QvActivitySoundPool : public engine::GameObject {
public:
    explicit QvActivitySoundPool(bool active = true) : GameObject(active) {}

    // count sets, each loaded from the file (none: without sound definitions) in the group.
    void setup(engine::ParamFile* file, std::int32_t count, engine::SoundGroup* group);
    // A free set, activated; null when none is free.
    engine::QvActivitySounds* acquire();
    // Back to free: its flags cleared, deactivated. Nothing for a set not handed out.
    void release(engine::QvActivitySounds* set);
    using engine::GameObject::release;

    std::size_t freeCount() const { return free_.size(); }
    std::size_t inUseCount() const { return inUse_.size(); }

private:
    std::vector<engine::QvActivitySounds*> free_;  // children
    std::vector<engine::QvActivitySounds*> inUse_; // children
};

} // namespace game
