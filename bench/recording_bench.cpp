// Recording a race: ten racers lapping an oval with jumps for ten minutes at 30 steps a
// second, their values bound to one player's recorder (15 frames a second, the recorder's
// default). One iteration is one whole race. "bytes_per_race_second" is the recording's
// growth; "race_bytes" what ten minutes need against the 400,000 bytes the race world gives
// a local player's recorder ("fits" 1 when they fit). Channel sets: 0 the racers'
// positions (0.1 ft), 1 their positions and headings (0.01 rad).
#include "engine/core/actor.h"
#include "engine/race/player.h"
#include "engine/race/vcr.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Racers = 10;
constexpr float Step = 1.0f / 30.0f;
constexpr int RaceSteps = 10 * 60 * 30;
constexpr std::uint32_t WorldRecordingBytes = 400000;
// Large enough never to wrap, so that what the race needs can be read off.
constexpr std::uint32_t MeasuringBytes = 4000000;

class Racer : public engine::Actor {
public:
    Racer(int index, bool withHeading) : Actor("Vehicle", 0), index_(index), withHeading_(withHeading) {}
    void drive(float t) {
        // Laps of an oval about 3,600 ft round at 60 to 105 ft/s, with two jumps a lap.
        const float speed = 60.0f + 5.0f * static_cast<float>(index_);
        const float angle = speed * t / 575.0f + 0.6f * static_cast<float>(index_);
        position[0] = 900.0f * std::cos(angle) + 4.0f * static_cast<float>(index_);
        position[2] = 400.0f * std::sin(angle);
        const float hop = std::sin(2.0f * angle);
        position[1] = hop > 0.95f ? 60.0f * (hop - 0.95f) : 0.0f;
        heading = std::atan2(400.0f * std::cos(angle), -900.0f * std::sin(angle));
    }
    std::int32_t getRecordChannelCount() override { return withHeading_ ? 2 : 1; }
    void getRecordChannels(engine::RecordChannelDescriptor* out) override {
        out[0] = {3, 1, 10.0f, position, nullptr, -1e4f, 1e4f};
        if (withHeading_) out[1] = {2, 1, 100.0f, &heading, nullptr, -4, 4};
    }
    float position[3] = {};
    float heading = 0;

private:
    int index_;
    bool withHeading_;
};

void recordRace(benchmark::State& state) {
    const bool withHeading = state.range(0) != 0;
    std::vector<std::unique_ptr<Racer>> racers;
    engine::Player player;
    for (int r = 0; r < Racers; ++r) {
        racers.push_back(std::make_unique<Racer>(r, withHeading));
        player.addListener(racers.back().get());
    }
    std::int64_t used = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::VCR recorder;
        player.bindRecorder(MeasuringBytes, &recorder, false);
        recorder.setRecording(true);
        state.ResumeTiming();
        for (int n = 0; n < RaceSteps; ++n) {
            for (auto& racer : racers)
                racer->drive(static_cast<float>(n) * Step);
            recorder.tick(Step);
        }
        used = static_cast<std::int64_t>(recorder.ringSize()) - recorder.freeBytes();
        benchmark::DoNotOptimize(used);
    }
    const double seconds = RaceSteps * static_cast<double>(Step);
    state.counters["bytes_per_race_second"] = static_cast<double>(used) / seconds;
    state.counters["race_bytes"] = static_cast<double>(used);
    state.counters["fits"] = used <= WorldRecordingBytes ? 1 : 0;
}
BENCHMARK(recordRace)->ArgName("heading")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same race into the world's 400,000 bytes: with headings it outgrows them and the
// recorder merges its oldest frames as it goes.
void recordRaceInWorldRing(benchmark::State& state) {
    std::vector<std::unique_ptr<Racer>> racers;
    engine::Player player;
    for (int r = 0; r < Racers; ++r) {
        racers.push_back(std::make_unique<Racer>(r, true));
        player.addListener(racers.back().get());
    }
    struct Wraps : engine::VCRLoopListener {
        int count = 0;
        void onRecordingWrapped(engine::VCR*) override { ++count; }
    } wraps;
    for (auto _ : state) {
        state.PauseTiming();
        engine::VCR recorder;
        player.bindRecorder(WorldRecordingBytes, &recorder, false);
        recorder.setRecording(true);
        recorder.loopListener = &wraps;
        wraps.count = 0;
        state.ResumeTiming();
        for (int n = 0; n < RaceSteps; ++n) {
            for (auto& racer : racers)
                racer->drive(static_cast<float>(n) * Step);
            recorder.tick(Step);
        }
    }
    state.counters["merges"] = wraps.count;
}
BENCHMARK(recordRaceInWorldRing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
