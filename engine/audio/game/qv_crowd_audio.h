// One tier of a stadium's crowd: ambient crowd loops that rise while the race starts, and
// two pools of one-shot reactions (cheers and oh reactions) started nearest to a listener
// when a local racer overtakes or lands a trick, or a vehicle wrecks. It hears the race on
// the message bus while it is the race's tier.
#pragma once

#include "engine/core/virtual_network.h"

#include <cstdint>
#include <vector>

namespace engine {

class BasicScene;
class CrowdSound;
class ParamFile;
class SoundGroup;
class StaticSound;
class VelmiranSound;

class QvCrowdAudio : public VNObject {
public:
    static constexpr const char* Section = "CrowdSounds";
    static constexpr int MaxSoundsPerList = 256;
    // Reactions of one list that may sound at once.
    static constexpr int ReactionSlots = 2;
    // Overtakes in the first seconds of a race raise no cheer.
    static constexpr float CheerAfterSeconds = 5.0f;
    static constexpr const char* AboutToStart = "About To Start";

    QvCrowdAudio();
    // Releases every entry.
    ~QvCrowdAudio() override;

    // Tier tierIndex (from 0) of the file's crowd sections; 0 without "CrowdSounds", or,
    // traced, for a count below 0.
    int load(SoundGroup* group, ParamFile& file, BasicScene* scene, int tierIndex);
    // Hears the vehicles, the activities and the animated cameras, and starts the ambient
    // loops; the number of ambient entries.
    int activate();
    // Deaf, and every emitter off.
    void deactivate();
    // Up to the free slots of the two, the reactions nearest to a listener.
    void playNearest(std::vector<CrowdSound*>& list, std::int32_t volume);
    // 0 oh at 100, 1 cheer at 75, 2 cheer at 100.
    void playReaction(int kind, const void* reserved = nullptr);
    std::int32_t onMessage(VNObject* sender, const VNMessage& message) override;

    std::vector<CrowdSound*>& cheers() { return cheerSounds_; }
    std::vector<CrowdSound*>& ohs() { return ohSounds_; }
    const std::vector<VelmiranSound*>& ambients() const { return ambientSounds_; }
    std::int32_t ambientVolume() const { return ambientVolume_; }
    std::int32_t ambientVolumeRange() const { return ambientVolumeRange_; }

private:
    void setAmbientVolume(std::int32_t volume);

    SoundGroup* group_ = nullptr;
    std::vector<VelmiranSound*> ambientSounds_;
    std::vector<CrowdSound*> cheerSounds_;
    std::vector<CrowdSound*> ohSounds_;
    std::int32_t ambientVolume_ = 80;
    std::int32_t ambientVolumeRange_ = 20;
};

} // namespace engine
