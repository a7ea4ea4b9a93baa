// The rider's fall and impact sounds: one when a wreck starts, and impacts again while the
// wrecked rider keeps moving fast. The rider binds its body's position and velocity and its
// wreck state; the scape never starts the emitter by range.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <cstdint>
#include <vector>

namespace engine {

class MotocrossRiderSoundEmitter : public SoundEmitter {
public:
    MotocrossRiderSoundEmitter(SoundGroup* group, std::int16_t id, bool active);

    // The section "Params" of the file (a path below the data folder) with the lists "Fall"
    // and "Impact"; 0 when the file or the section is missing.
    int load(const char* fileName, const Vec3* position, const Vec3* velocity, bool noSpeedRepeats);
    // The rider's wreck kind, whether its wreck runs, and its body's motion.
    void bindWreckState(const std::int32_t* wreckKind, const std::int32_t* wreckActive, const Vec3* motion);

    // A wreck starts: kinds 1 to 7 and 12 are impacts, 8 to 11 and 14 falls.
    void onWreck(bool suppress);
    int tick(float seconds) override;

    // 1 impact, 2 fall, 0 no sound.
    static int wreckSoundOf(std::int32_t wreckKind);

    float minImpulse() const { return minImpulse_; }
    const std::vector<Sound*>& falls() const { return falls_; }
    const std::vector<Sound*>& impacts() const { return impacts_; }

private:
    Sound* pick(std::vector<Sound*>& list, int& last);

    std::vector<Sound*> falls_;
    std::vector<Sound*> impacts_;
    int lastFall_ = -1;
    int lastImpact_ = -1;
    float minImpulse_ = 0.0f;
    bool noSpeedRepeats_ = false;
    const std::int32_t* wreckKind_ = nullptr;
    const std::int32_t* wreckActive_ = nullptr;
    const Vec3* motion_ = nullptr;
};

} // namespace engine
