#include "engine/scene/sequence_animated_toy.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/scene/motion_controller.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <cstdio>

namespace engine {

namespace {

// A comma list of n numbers needs at least 2n - 1 characters of its line.
constexpr int MaxSequence = (ParamFile::MaxLine + 1) / 2;

} // namespace

ToyObject* SequenceAnimatedToy::load(ParamFile* file) {
    AnimatedToy::load(file);
    if (!file) return this;
    const int motionCount =
        cappedCount(readToyInt(*file, "NumberOfMotionsInSequence", 0), MaxMotions, "sequence motions");
    motions.assign(static_cast<std::size_t>(motionCount), nullptr);
    for (int i = 1; i <= motionCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "MotionToPlay%d", i);
        const std::string name = readToyText(*file, key, 63);
        if (character_ && !name.empty())
            motions[static_cast<std::size_t>(i - 1)] = character_->findMotionInstance(name.c_str());
    }
    const int n = cappedCount(readToyInt(*file, "NumberInSequence", 0), MaxSequence, "sequence entries");
    sequence.assign(static_cast<std::size_t>(n), 0);
    probabilities.assign(static_cast<std::size_t>(n), 0);
    if (n > 0) {
        file->readInts("MotionSequence", sequence.data(), n);
        file->readInts("ProbabilityList", probabilities.data(), n);
    }
    for (int& entry : sequence) {
        if (entry < 1 || entry > motionCount) {
            platform::trace(platform::TraceLevel::Warning, "Toys", "%s: sequence entry %d names no motion",
                            name() ? name() : "a sequence toy", entry);
            entry = 0;
        }
    }
    if (n == 0)
        platform::trace(platform::TraceLevel::Warning, "Toys", "%s has an empty sequence",
                        name() ? name() : "a sequence toy");
    chooseNextMotion();
    if (character_) {
        character_->advance(initialTime);
        if (collision) character_->updateCollisionObjects();
    }
    return this;
}

void SequenceAnimatedToy::chooseNextMotion() {
    const int n = static_cast<int>(sequence.size());
    if (n == 0 || !character_) return;
    for (int attempts = 0;; ++attempts) {
        const int r = static_cast<int>(randomFloat() * 100.0f);
        const int at = cursor;
        cursor = (cursor + 1) % n;
        if (r <= probabilities[static_cast<std::size_t>(at)] - 1 || attempts > n) {
            const int entry = sequence[static_cast<std::size_t>(at)];
            character_->playMotion(entry > 0 ? motions[static_cast<std::size_t>(entry - 1)] : nullptr);
            return;
        }
    }
}

int SequenceAnimatedToy::tick(float seconds) {
    if (!animatesNow()) return 1;
    if (character_->isStopped()) chooseNextMotion();
    return advanceAndTickChildren(seconds);
}

void loadSequenceAnimatedToys(ParamFile* file) {
    loadToySections(file, "SequenceAnimatedToys", "NumberOfSequenceAnimatedToys", "SequenceAnimatedToy",
                    []() -> ToyObject* { return new SequenceAnimatedToy(true); });
}

} // namespace engine
