// The sound system's cost: CPU time (all threads: ours, the stream workers and OpenAL
// Soft's mixer on its null output) for one second of moving static 3D sounds and 44.1 kHz
// stereo streams played through the sound interface, ticked at 60 Hz; and how many times
// faster than real time IMA ADPCM decodes.
#include "engine/audio/pc/pc_sound.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pc/sound_file.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

PcmSound sine(double hz, double seconds, std::uint32_t rate, std::uint16_t channels) {
    PcmSound pcm;
    pcm.channels = channels;
    pcm.sampleRate = rate;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::uint16_t c = 0; c < channels; ++c)
            pcm.samples.push_back(
                static_cast<std::int16_t>(9000 * std::sin(6.283185307 * hz * (c + 1) * i / rate)));
    return pcm;
}

// A scratch archive of the sounds, the process's file system while it lives.
struct SoundData {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks = std::make_unique<PakFileSystem>();
    std::unique_ptr<DataAccess> files = std::make_unique<DataAccess>();

    SoundData() {
        char pattern[] = "/tmp/kestrun-audio-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        PakWriter writer;
        writer.add("data\\Aud\\effect.wav", writeSoundFile(sine(220, 1.0, 22050, 1)));
        writer.add("data\\Aud\\stream.wav", writeSoundFile(sine(110, 6.0, 44100, 2)));
        writer.write(folder + "/bench.pak");
        paks->addArchive(folder + "/bench.pak");
    }
    ~SoundData() {
        files.reset();
        paks.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_PlayStatic3DSoundsAndStreams(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    SoundData data;
    PCSoundInterface sound(nullptr);
    if (sound.init(4, 44100, 1, 16, 0) != 0) {
        state.SkipWithError("no sound device");
        return;
    }
    auto* group = new PCSoundGroup(true);
    std::vector<Sound*> effects, streams;
    const auto effectCount = static_cast<int>(state.range(0));
    for (int i = 0; i < effectCount; ++i) {
        Sound3DParams params;
        params.maxDistance = 500.0f;
        Sound* s = sound.createSound(group, "effect.wav", SoundFlagStatic | SoundFlag3D | SoundFlagLooping,
                                     SoundControlVolume | SoundControlFrequency, &params, 0);
        s->setFrequency(20000 + 150 * static_cast<std::uint32_t>(i));
        s->play(0);
        effects.push_back(s);
    }
    const auto streamCount = static_cast<int>(state.range(1));
    for (int i = 0; i < streamCount; ++i) {
        Sound* s = sound.createSound(group, "stream.wav", SoundFlagStreaming | SoundFlagLooping,
                                     SoundControlVolume, nullptr, 0);
        s->play(0);
        streams.push_back(s);
        sound.processStreams();
    }
    constexpr int TicksPerSecond = 60;
    int tick = 0;
    for (auto _ : state) {
        for (int t = 0; t < TicksPerSecond; ++t, ++tick) {
            for (std::size_t i = 0; i < effects.size(); ++i) {
                const float angle = 0.02f * static_cast<float>(tick) + static_cast<float>(i);
                effects[i]->setPosition({40.0f * std::cos(angle), 0.0f, 40.0f * std::sin(angle), 1.0f});
                effects[i]->setVelocity({-std::sin(angle), 0.0f, std::cos(angle), 0.0f});
            }
            sound.setListenerOrientation({0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
            sound.commitListener();
            sound.processStreams();
            group->tick(1.0f / TicksPerSecond);
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / TicksPerSecond));
        }
    }
    int playing = 0;
    for (Sound* s : streams)
        playing += s->getStatus() == SoundPlaying;
    state.counters["streams_playing"] = playing;
    group->release();
}
// The case the budget is set for, 32 static 3D sounds and 5 streams, then what the device
// costs idle and each half alone.
BENCHMARK(BM_PlayStatic3DSoundsAndStreams)
    ->ArgNames({"static3D", "streams"})
    ->Args({32, 5})
    ->Args({0, 0})
    ->Args({32, 0})
    ->Args({0, 5})
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One second of sound per iteration; "x_real_time" is seconds of sound decoded per second.
void BM_DecodeAdpcm(benchmark::State& state) {
    const auto channels = static_cast<std::uint16_t>(state.range(0));
    const std::vector<std::uint8_t> file = writeSoundFile(sine(440, 1.0, 44100, channels));
    SoundFileHeader header;
    readSoundFileHeader(file.data(), file.size(), header, nullptr);
    std::vector<std::int16_t> pcm(2 * header.dataLength);
    for (auto _ : state) {
        pc::AdpcmChannel decoder[2];
        decodeSoundData(file.data() + header.dataOffset, header.dataLength, channels, decoder, pcm.data());
        benchmark::DoNotOptimize(pcm.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAdpcm)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
