// Turns contacts between collision materials into sounds: tags read from the collision
// material file pair the material and class of a moving body's shape with those of what it
// hit, most specific first; foliage types stand for their own materials; a contact that
// both bodies report plays once.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_manager.h"
#include "platform/os/random.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class CollisionMaterialTable;
class ParamFile;

// What the table needs of the sound system; the audio layer implements it.
class CollisionSound {
public:
    virtual ~CollisionSound() = default;
    virtual void setVolume(int percent) = 0;
    virtual int play() = 0;
};

class CollisionSoundGroup {
public:
    virtual ~CollisionSoundGroup() = default;
    // Null when the sound cannot be created.
    virtual std::unique_ptr<CollisionSound> createSound(const char* fileName) = 0;
    // Places the sound for the listeners; 0 when it is out of range of every one.
    virtual int positionSound(CollisionSound& sound, const Vec3& position, float minDistance,
                              float maxDistance) = 0;
};

// A surface sound emitter (the audio layer's) that builds its sounds from the table once
// the table is read.
class MaterialSoundEmitterInterface {
public:
    virtual ~MaterialSoundEmitterInterface() = default;
    virtual void bindMaterialTable(CollisionMaterialTable* table) = 0;
    // The table goes before it was read: the emitter no longer waits on it.
    virtual void forgetMaterialTable(CollisionMaterialTable* /*table*/) {}
};

struct CollisionMaterialTag;

struct CollisionAudioAction {
    CollisionMaterialTag* tag = nullptr;
    std::vector<std::unique_ptr<CollisionSound>> sounds;
    std::int32_t lastPlayed = -1;
    std::vector<std::string> fileNames;
    float collisionMinDistance = 0, collisionMaxDistance = 0;
    float collisionMinImpulse = 0, collisionMaxImpulse = 0;
    float collisionTimeout = 0;  // milliseconds
    float lastCollisionTime = 0; // milliseconds
    std::string driveOnSoundFile;
    std::int32_t driveOnSampleSpeed = 0, driveOnMinVolume = 0, driveOnMinSpeed = 0, driveOnMaxSpeed = 0,
                 driveOnResonantFreqSpeed = 0;
    float driveOnFreqSlope = 0, driveOnMinDistance = 0, driveOnMaxDistance = 0;
};

struct CollisionMaterialTag {
    std::uint32_t maleMaterial = 0, maleSubclass = 0, femaleMaterial = 0, femaleSubclass = 0;
    float specificity = 0;
    std::unique_ptr<CollisionAudioAction> audio;
};

class CollisionMaterialTable : public GameObject, public PhysicsManagerListener, public CollisionListener {
public:
    static constexpr int MaterialCount = 32;

    struct Foliage {
        std::uint32_t material = 0, subclass = 0;
        std::int32_t listIndex = 0;
        float timeout = 0; // seconds, soft foliage only
    };
    struct Contact {
        CollisionObject* self = nullptr;
        CollisionObject* other = nullptr;
        float impact = 0;
        // 1 solid foliage, 2 soft foliage, 0 neither.
        std::int32_t foliageKind = 0;
    };

    CollisionMaterialTable();
    ~CollisionMaterialTable() override;

    int openFile(const char* path);
    void closeFile();
    void markMaterialUsed(int material);
    // 0 while not enabled.
    int readTable();
    int loadCollisionSounds(CollisionAudioAction& action);
    // Bound when the table is read, or at once when it already was.
    void addPendingEmitter(MaterialSoundEmitterInterface* emitter);
    // An emitter that goes before the table is read.
    void removePendingEmitter(MaterialSoundEmitterInterface* emitter);
    void bindPendingEmitters();
    int playCollisionSound(CollisionMaterialTag& tag, float impact, const Vec3& position);
    void processContacts();

    void modelAdded(CollisionModel* model) override;
    void modelRemoved(CollisionModel* model) override;
    void collided(CollisionObject* self, CollisionObject* other) override;
    void hit(CollisionObject* self, CollisionObject* other) override;
    int tick(float seconds) override;

    int tagCount() const { return static_cast<int>(tags_.size()); }
    CollisionMaterialTag& tag(int i) { return *tags_[static_cast<std::size_t>(i)]; }
    // Tags whose female material mask has bit m - 1, most specific first; m from 1 to 32.
    const std::vector<CollisionMaterialTag*>& materialList(int m) const;
    const std::vector<Contact>& pendingContacts() const { return pending_; }
    bool isQuiet(const CollisionObject* object) const;

    std::uint32_t solidFoliageType = 0;
    std::uint32_t softFoliageType = 0;
    std::uint32_t usedMaterials = 0;
    std::int32_t enabled = 0;
    CollisionSoundGroup* soundGroup = nullptr;
    Foliage solidFoliage;
    Foliage softFoliage;

private:
    void readFoliage(const char* section, Foliage& foliage, bool soft);
    void readTag(int index);

    std::vector<std::unique_ptr<CollisionMaterialTag>> tags_;
    std::array<std::vector<CollisionMaterialTag*>, MaterialCount + 1> materialLists_;
    std::unique_ptr<ParamFile> file_;
    std::vector<MaterialSoundEmitterInterface*> pendingEmitters_;
    bool read_ = false;
    std::vector<Contact> pending_;
    std::vector<std::pair<CollisionObject*, float>> quietFoliage_;
    // Which of a tag's sounds plays: a draw of the sounds' own, not of the race's generator.
    platform::RandomStream soundRandom_;
};

// The table of the race world, set by the game layer while it lives; null otherwise.
CollisionMaterialTable*& currentCollisionMaterialTable();

} // namespace engine
