// An animated prop that keeps choosing its next motion from a cyclic sequence in which
// every entry has its own chance: a flag that mostly flutters and sometimes snaps.
#pragma once

#include "engine/scene/animated_toy.h"

#include <cstdint>
#include <vector>

namespace engine {

class SequenceAnimatedToy : public AnimatedToy {
public:
    static constexpr int MaxMotions = 256;

    explicit SequenceAnimatedToy(bool active = true) : AnimatedToy(active) {}

    // The animated toy's keys, then "NumberOfMotionsInSequence" with "MotionToPlay%d",
    // "NumberInSequence" with "MotionSequence" and "ProbabilityList"; then the first choice.
    // Sequence numbers outside the motions are traced and play nothing.
    ToyObject* load(ParamFile* file) override;
    int tick(float seconds) override;
    // Walks the sequence from the cursor, taking an entry with its chance in percent (or
    // after more failed attempts than there are entries), and plays its motion. Nothing
    // for an empty sequence.
    void chooseNextMotion();

    std::vector<MotionInstance*> motions;
    // 1-based numbers into motions.
    std::vector<int> sequence;
    std::vector<int> probabilities;
    int cursor = 0;
};

// "SequenceAnimatedToys" / "NumberOfSequenceAnimatedToys": one toy per
// "SequenceAnimatedToy%d" section.
void loadSequenceAnimatedToys(ParamFile* file);

} // namespace engine
