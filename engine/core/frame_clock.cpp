#include "engine/core/frame_clock.h"

#include "platform/os/clock.h"

namespace engine {

FrameClock::FrameClock(float minimumRate, float stepRate)
    : maximumStep_(1.0f / minimumRate), step_(1.0f / stepRate) {
    setCounter(platform::performanceCounter, platform::performanceFrequency());
}

void FrameClock::setCounter(Counter counter, std::int64_t frequency) {
    counter_ = std::move(counter);
    frequency_ = frequency;
    hasCounter_ = counter_ && frequency_ > 0;
    pauseCounter_ = 0;
    pauseTick_ = 0;
    readNow();
}

void FrameClock::readNow() {
    if (hasCounter_) {
        lastCounter_ = counter_();
    } else {
        lastTick_ = platform::tickCount();
    }
}

float FrameClock::readElapsed() {
    if (hasCounter_) {
        const std::int64_t now = counter_();
        const float elapsed = static_cast<float>(static_cast<double>(now - lastCounter_) / frequency_);
        lastCounter_ = now;
        return elapsed;
    }
    const std::uint32_t now = platform::tickCount();
    const float elapsed = static_cast<float>(now - lastTick_) / static_cast<float>(ticksPerSecond_);
    lastTick_ = now;
    return elapsed;
}

float FrameClock::elapsedSinceReading() const {
    if (hasCounter_) return static_cast<float>(static_cast<double>(counter_() - lastCounter_) / frequency_);
    return static_cast<float>(platform::tickCount() - lastTick_) / static_cast<float>(ticksPerSecond_);
}

float FrameClock::secondsToNextStep() const {
    if (paused()) return step_;
    const float due = nextStepTime_ + step_ - (secondAccumulator_ + elapsedSinceReading());
    return due > 0.0f ? due : 0.0f;
}

float FrameClock::tick() {
    if (paused()) return 0;
    secondAccumulator_ += readElapsed();
    if (secondAccumulator_ >= 1.0f) {
        secondAccumulator_ -= 1.0f;
        nextStepTime_ -= 1.0f;
        stepsLastSecond_ = stepsThisSecond_;
        rendersLastSecond_ = rendersThisSecond_;
        stepsThisSecond_ = 0;
        rendersThisSecond_ = 0;
    }
    const bool stepDue = !(nextStepTime_ + step_ > secondAccumulator_);
    if (stepDue && catchUpLimit_ > 0 && stepsSinceRender_ >= catchUpLimit_) {
        // The owed time goes: the next step is due a step from now, after this frame's render.
        nextStepTime_ = secondAccumulator_;
        stepsSinceRender_ = 0;
        if (!renderedSinceStep_) {
            renderedSinceStep_ = true;
            ++rendersThisSecond_;
            return -1;
        }
        return 0;
    }
    if (stepDue) {
        nextStepTime_ += step_;
        ++stepsSinceRender_;
        renderedSinceStep_ = false;
        ++stepsThisSecond_;
        return step_;
    }
    if (!(nextStepTime_ + maximumStep_ > secondAccumulator_)) {
        const float length = secondAccumulator_ - nextStepTime_;
        nextStepTime_ = secondAccumulator_;
        ++stepsSinceRender_;
        renderedSinceStep_ = false;
        ++stepsThisSecond_;
        return length;
    }
    stepsSinceRender_ = 0;
    if (renderedSinceStep_) return 0;
    renderedSinceStep_ = true;
    ++rendersThisSecond_;
    return -1;
}

void FrameClock::reset() {
    readNow();
    stepsSinceRender_ = 0;
    secondAccumulator_ = 0;
    nextStepTime_ = 0;
    stepsThisSecond_ = 0;
    rendersThisSecond_ = 0;
}

void FrameClock::pause() {
    if (paused()) return;
    if (hasCounter_) {
        pauseCounter_ = counter_();
        if (pauseCounter_ == 0) pauseCounter_ = 1;
    } else {
        pauseTick_ = platform::tickCount();
        if (pauseTick_ == 0) pauseTick_ = 1;
    }
}

void FrameClock::resume() {
    if (!paused()) return;
    // The paused stretch is skipped: no catch-up steps for it.
    if (hasCounter_) {
        lastCounter_ += counter_() - pauseCounter_;
        pauseCounter_ = 0;
    } else {
        lastTick_ += platform::tickCount() - pauseTick_;
        pauseTick_ = 0;
    }
}

FrameClock& frameClock() {
    static FrameClock clock = [] {
        FrameClock c(30.0f, 30.0f);
        c.setCatchUpLimit(GameCatchUpLimit);
        return c;
    }();
    return clock;
}

} // namespace engine
