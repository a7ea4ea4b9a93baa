// The drive-on sounds of the surfaces under a vehicle's tires: one looping sound per tire
// (a contact source) and surface pair of the collision material table, with a frequency and
// a volume that follow the vehicle's speed. Tires on one surface give their shares of the
// level to the first of them, so a surface sounds once however many tires touch it.
#pragma once

#include "engine/audio/sound_emitter.h"
#include "engine/physics/collision_material_table.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class CollisionModel;
class CollisionObject;
struct CollisionAudioAction;
struct CollisionMaterialTag;

class MaterialSoundEmitter : public SoundEmitter, public MaterialSoundEmitterInterface {
public:
    // Male material, male class, surface material, surface class.
    using Query = std::array<std::uint32_t, 4>;
    // What one contact source reads every tick; any may be left unbound.
    struct Source {
        const Vec3* position = nullptr;
        // The collision object the tire touches (its material and class), and the model
        // touched, which says the contact is with an object.
        CollisionObject* const* material = nullptr;
        CollisionModel* const* contactData = nullptr;
        // The terrain's surface byte under the tire, used while it is in contact.
        const std::uint8_t* surfaceType = nullptr;
        const std::int32_t* inContact = nullptr;
    };
    // The sounds of one material pair of the table, one per source.
    struct SoundSet {
        const CollisionMaterialTag* tag = nullptr;
        Query masks{};
        std::int32_t sampleSpeed = 0, minVolume = 0, minSpeed = 0, maxSpeed = 0, resonantSpeed = 0;
        float freqSlope = 0.0f, minDistance = 0.0f, maxDistance = 0.0f;
        std::vector<Sound*> sounds;
        std::vector<std::int32_t> slopes; // -1 until computed
    };
    // miles per hour in a foot per second
    static constexpr float MphPerFootPerSecond = 0.68182f;

    MaterialSoundEmitter(SoundGroup* group, std::int16_t id, bool active);
    // Leaves the pending list of a table it waits on; the sounds stay with their group.
    ~MaterialSoundEmitter() override;

    using SoundEmitter::configure;
    // Material numbers from 1 (0: none). With registerWithTable the sets are built when the
    // table is read; otherwise at once from the table given.
    int configure(int sourceCount, CollisionMaterialTable* materialTable, int materialA, int materialB,
                  const Sound3DParams* params3D, const Vec3* positionSource, const Vec3* velocitySource,
                  std::uint32_t flags, float triggerDistance, float chance, int marker, bool nonPositional,
                  bool registerWithTable);
    // Binds the source's contact position, material record and touched model; the source.
    int setSource(int source, const Vec3* position, CollisionObject* const* material,
                  CollisionModel* const* contactData);
    // Binds the source's terrain surface byte and in-contact flag.
    int setSurfaceSource(int source, const std::uint8_t* surfaceType, const std::int32_t* inContact);
    // Once: a set for every drive-on pair of the table that matches the vehicle's materials.
    void buildSoundSets(CollisionMaterialTable* table);
    void bindMaterialTable(CollisionMaterialTable* table) override { buildSoundSets(table); }
    void forgetMaterialTable(CollisionMaterialTable* table) override;

    virtual SoundSet* findSoundSet(const Query& query);
    virtual int startContact(int source, SoundSet* set, int level);
    virtual bool isSourcePlaying(int source, SoundSet* set);
    virtual int updateContact(int source, int level);
    virtual void computeFrequencyAndVolume(int source, SoundSet* set, std::int32_t* outFrequency,
                                           std::int32_t* outVolume);
    virtual void stopContact(int source);
    virtual void stopSource(int source, SoundSet* set);

    int tick(float seconds) override;

    // The levels of this tick, 0..100 per source.
    void computeLevels();
    // The query of a source for this tick.
    Query queryOf(int source) const;
    // Volume 0..100 at a speed in miles per hour.
    static std::int32_t driveOnVolume(const SoundSet& set, std::int32_t mph);

    int sourceCount() const { return static_cast<int>(sources_.size()); }
    int level(int source) const { return levels_[static_cast<std::size_t>(source)]; }
    SoundSet* currentSet(int source) const { return current_[static_cast<std::size_t>(source)]; }
    const std::vector<SoundSet>& soundSets() const { return sets_; }
    bool built() const { return built_; }

private:
    Sound* soundOf(const SoundSet* set, int source) const;
    bool validSource(int source) const { return source >= 0 && source < sourceCount(); }

    std::vector<Source> sources_;
    std::uint32_t materialBits_[2] = {};
    Query template_{};
    std::vector<SoundSet> sets_;
    std::vector<SoundSet*> current_;
    std::vector<std::int32_t> levels_;
    CollisionMaterialTable* pendingTable_ = nullptr;
    bool built_ = false;
};

} // namespace engine
