// CPU time the sound device spends mixing 32 moving 3D sounds, and 16 mono 2D sounds that
// it mixes to stereo itself with their pans, per second of audio: each iteration plays one
// second on the mixer's null output, moving or panning the sounds every tick.
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace platform;

std::unique_ptr<SoundDevice> openDevice(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    auto device = SoundDevice::create(nullptr);
    if (!device) state.SkipWithError("no sound device");
    return device;
}

// A second of a tone of its own for the i-th sound, 22050 Hz mono.
std::unique_ptr<SoundBuffer> toneBuffer(SoundDevice& device, std::uint32_t flags, int i) {
    const SoundFormat format{1, 22050, 16};
    std::unique_ptr<SoundBuffer> sound;
    device.createBuffer({flags, format.bytesPerSecond(), format}, &sound);
    SoundLockRegion region;
    sound->lock(0, 0, &region, SoundLockEntireBuffer);
    auto* pcm = reinterpret_cast<std::int16_t*>(region.first);
    for (std::uint32_t n = 0; n < region.firstBytes / 2; ++n)
        pcm[n] = static_cast<std::int16_t>(8000 * std::sin(0.05 * (i + 1) * n));
    sound->unlock(region);
    return sound;
}

// A second of sound an iteration, ticked at 60 Hz.
void playSeconds(benchmark::State& state, const std::function<void(int tick)>& step) {
    constexpr int TicksPerSecond = 60;
    int tick = 0;
    for (auto _ : state) {
        for (int t = 0; t < TicksPerSecond; ++t, ++tick) {
            step(tick);
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / TicksPerSecond));
        }
    }
}

void BM_Mix32Moving3DSounds(benchmark::State& state) {
    auto device = openDevice(state);
    if (!device) return;
    std::vector<std::unique_ptr<SoundBuffer>> sounds;
    for (int i = 0; i < 32; ++i) {
        auto sound = toneBuffer(*device,
                                SoundBufferStatic | SoundBufferCtrl3D | SoundBufferCtrlVolume |
                                    SoundBufferCtrlFrequency | SoundBufferMute3DAtMaxDistance,
                                i);
        sound->buffer3D()->setMaxDistance(500.0f, SoundApply::Immediate);
        sound->setFrequency(20000 + 200 * i);
        sound->play(0, SoundPlayLooping);
        sounds.push_back(std::move(sound));
    }
    playSeconds(state, [&](int tick) {
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const float angle = 0.01f * static_cast<float>(tick) + static_cast<float>(i);
            sounds[i]->buffer3D()->setPosition({30.0f * std::cos(angle), 0.0f, 30.0f * std::sin(angle)},
                                               SoundApply::Deferred);
            sounds[i]->buffer3D()->setVelocity({-std::sin(angle), 0.0f, std::cos(angle)},
                                               SoundApply::Deferred);
        }
        device->listener().setPosition({0.0f, 0.0f, 0.1f * static_cast<float>(tick % 100)},
                                       SoundApply::Deferred);
        device->commitDeferredSettings();
    });
    sounds.clear();
}
BENCHMARK(BM_Mix32Moving3DSounds)->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Mix16Panned2DSounds(benchmark::State& state) {
    auto device = openDevice(state);
    if (!device) return;
    std::vector<std::unique_ptr<SoundBuffer>> sounds;
    for (int i = 0; i < 16; ++i) {
        auto sound = toneBuffer(*device, SoundBufferStatic | SoundBufferCtrlVolume | SoundBufferCtrlPan, i);
        sound->play(0, SoundPlayLooping);
        sounds.push_back(std::move(sound));
    }
    playSeconds(state, [&](int tick) {
        for (std::size_t i = 0; i < sounds.size(); ++i)
            sounds[i]->setPan(
                static_cast<std::int32_t>(3000 * std::sin(0.01 * tick + static_cast<double>(i))));
    });
    sounds.clear();
}
BENCHMARK(BM_Mix16Panned2DSounds)->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
