// The mix of a whole race start as the player hears it: the grid of six idling engines, the
// music, the stadium's crowd, the countdown and the start, recorded through OpenAL Soft's
// wave writer in real time (the output mixes at its own pace, so the race must keep it: six
// seconds a track) and read back as float samples, which show what a 16-bit output would
// clip.
#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_option_controls.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "platform/os/random.h"
#include "wave_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace game {
namespace {

constexpr float Step = 1.0f / 30.0f;
// Through the countdown (4.1 s after the grid forms) and the first second and more of the race.
constexpr float RecordedSeconds = 6.0f;

struct Peak {
    float level = 0.0f;
    std::size_t framesOver = 0; // frames beyond full scale on either channel
    std::size_t frames = 0;
};

Peak peakOf(const platform::test::WaveRecording& r) {
    Peak p;
    p.frames = r.frames();
    for (std::size_t i = 0; i < r.frames(); ++i) {
        const float level = std::max(std::fabs(r.left[i]), std::fabs(r.right[i]));
        p.level = std::max(p.level, level);
        if (level > 1.0f) ++p.framesOver;
    }
    return p;
}

// The start of a race of six on a track with everything the game sounds, as the game sets
// its sound up (its start-up mix among it); the recording once the device is closed.
Peak recordRaceStart(const char* track) {
    engine::buildMathTables();
    platform::seedRandom(7);
    engine::test::FileSystemFixture files;
    for (const char* archive : {"Common.pak", "Sound.pak", "Valley.pak", "Arena.pak"})
        if (files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive) < 0) {
            ADD_FAILURE() << "build the content first: " << archive;
            return {};
        }
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    auto sound = std::make_unique<engine::PCSoundInterface>(nullptr);
    if (sound->init(4, 44100, 1, 16, 0) != 0) {
        ADD_FAILURE() << "no audio device";
        return {};
    }
    engine::mountBundle("GameAudio.res");
    sound->setAudioFolder("Aud\\");
    auto* audio = new engine::QvAudioManager(true);
    audio->initialize();
    audio->loadStreamLists();
    audio->loadMusic();
    engine::unmountBundle("GameAudio.res", false);
    // The mix the game starts with: the defaults' (a new profile's), from the content's mixes.
    QvSettings settings;
    QvSeasons seasons;
    std::string settingsError;
    EXPECT_TRUE(loadSettings(settings, seasons, nullptr, &settingsError, audio->music())) << settingsError;
    applyAudioMix(settings.currentMix, *audio);
    root.addChild(audio, engine::EventTick);
    root.addChild(sound->auralScape(), engine::EventAll);
    const QvWorld::VehicleMaker previousMaker = QvWorld::vehicleMaker;
    QvWorld::vehicleMaker = &QvVehiclePool::AllocVehicle;

    RaceSetup setup;
    setup.track = track;
    setup.opponents = 5;
    setup.laps = 1;
    setup.computerDrivesPlayer = true;
    auto* world = new QvWorld();
    std::string why;
    const bool loaded = world->load(setup, &root, nullptr, nullptr, audio, why);
    EXPECT_TRUE(loaded) << why;
    if (loaded) {
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step * Step < RecordedSeconds; ++step) {
            root.tick(Step);
            std::this_thread::sleep_until(start + std::chrono::duration<double>((step + 1) * double(Step)));
        }
    }
    world->detach();
    world->release();
    sound->auralScape()->detach();
    audio->detach();
    audio->release();
    sound.reset();
    QvWorld::vehicleMaker = previousMaker;

    platform::test::WaveRecording recording;
    if (!platform::test::WaveOutput::instance().read(&recording)) {
        ADD_FAILURE() << "no recording";
        return {};
    }
    return peakOf(recording);
}

class RaceMix : public testing::TestWithParam<const char*> {};

// No race start goes past full scale: the countdown's beeps over the grid, the music and
// the crowd keep their headroom.
TEST_P(RaceMix, TheStartOfARaceStaysWithinFullScale) {
    const Peak peak = recordRaceStart(GetParam());
    ASSERT_GT(peak.frames, std::size_t(44100 * 4)) << "the recording is too short";
    EXPECT_GT(peak.level, 0.05f) << "the race start was not heard";
    EXPECT_LE(peak.level, 1.0f) << peak.framesOver << " frames beyond full scale, peaking at "
                                << 20.0 * std::log10(peak.level) << " dB";
}

INSTANTIATE_TEST_SUITE_P(EachTrack, RaceMix, testing::Values("Valley", "Arena"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace game
