// The fixed-step frame clock: each reading answers with a step to run (its length in
// seconds), a frame to render (-1) or nothing to do (0).
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class FrameClock {
public:
    // A counter reading and its ticks per second; a frequency of 0 or less selects the
    // millisecond tick count instead.
    using Counter = std::function<std::int64_t()>;

    FrameClock(float minimumRate, float stepRate);

    // Replaces the time source (tests drive the clock with a counter of their own).
    void setCounter(Counter counter, std::int64_t frequency);

    // > 0: run a step of that many seconds; -1: render once; 0: idle.
    float tick();
    // Seconds from now until the next step is due (0 when it is due already), without
    // taking a reading; one step length while paused.
    float secondsToNextStep() const;
    void reset();
    void pause();
    void resume();

    // At most this many steps in a row before a render: time owed beyond them is let go, so a
    // machine too slow to keep up still shows its picture and runs slower instead of jumping.
    // 0 (as constructed) catches up every step owed.
    void setCatchUpLimit(int steps) { catchUpLimit_ = steps > 0 ? steps : 0; }
    int catchUpLimit() const { return catchUpLimit_; }

    bool paused() const { return pauseCounter_ != 0 || pauseTick_ != 0; }
    std::uint32_t stepsLastSecond() const { return stepsLastSecond_; }
    std::uint32_t rendersLastSecond() const { return rendersLastSecond_; }
    float step() const { return step_; }

private:
    // Seconds since the previous reading; takes now as the new reading.
    float readElapsed();
    float elapsedSinceReading() const;
    void readNow();

    Counter counter_;
    std::int64_t frequency_ = 0;
    std::int64_t lastCounter_ = 0;
    std::int64_t pauseCounter_ = 0;
    std::uint32_t ticksPerSecond_ = 1000;
    std::uint32_t lastTick_ = 0;
    std::uint32_t pauseTick_ = 0;
    bool hasCounter_ = false;
    float maximumStep_;
    float step_;
    bool renderedSinceStep_ = true;
    int catchUpLimit_ = 0;
    int stepsSinceRender_ = 0;
    float secondAccumulator_ = 0;
    float nextStepTime_ = 0;
    std::uint32_t stepsThisSecond_ = 0, stepsLastSecond_ = 0;
    std::uint32_t rendersThisSecond_ = 0, rendersLastSecond_ = 0;
};

// The steps a frame the process's clock catches up at most: below about 7 pictures a second
// the game slows down rather than leave the screen unchanged.
constexpr int GameCatchUpLimit = 4;

// The process's frame clock: 30 steps a second, at least 30, catching up at most
// GameCatchUpLimit steps a frame.
FrameClock& frameClock();

} // namespace engine
