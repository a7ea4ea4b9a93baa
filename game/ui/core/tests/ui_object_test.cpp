#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/core/tests/data_test_support.h"
#include "game/ui/core/qv_ui_audio.h"
#include "game/ui/core/qv_ui_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(QvUIRandom, RepeatsFromItsSeedAndStaysInRange) {
    QvUIRandom a(7), b(7);
    for (int i = 0; i < 100; ++i) {
        const int x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0);
        EXPECT_LE(x, QvUIRandom::Max);
    }
    const struct {
        int low, high;
    } ranges[] = {{0, 0}, {5, 5}, {0, 2}, {-3, 3}, {0, 20000}, {0, 1 << 20}, {-2000000000, 2000000000}};
    for (const auto& r : ranges)
        for (int i = 0; i < 200; ++i) {
            const int v = a.between(r.low, r.high);
            EXPECT_GE(v, r.low);
            EXPECT_LE(v, r.high);
        }
    // Reversed bounds give the low one.
    EXPECT_EQ(a.between(4, 1), 4);
}

TEST(QvUIRandom, EveryValueOfASmallRangeComes) {
    QvUIRandom r(1);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i)
        ++seen[r.between(0, 2)];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [value, count] : seen)
        EXPECT_GT(count, 800) << value;
}

TEST(DrawRandomIntegers, UniqueDrawsEmptyThePoolThenRepeatTheLast) {
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        QvUIRandom r(seed);
        int out[5] = {};
        drawRandomIntegers(out, 5, 1, 3, true, r);
        EXPECT_EQ(std::set<int>(out, out + 3), (std::set<int>{1, 2, 3}));
        EXPECT_EQ(out[3], out[2]);
        EXPECT_EQ(out[4], out[2]);
    }
    QvUIRandom r(3);
    std::vector<int> order(10);
    drawRandomIntegers(order.data(), 10, 0, 9, true, r);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(sorted[std::size_t(i)], i);
    // A wide range costs only the draws.
    int wide[4] = {};
    drawRandomIntegers(wide, 4, -2000000000, 2000000000, true, r);
    EXPECT_EQ(std::set<int>(wide, wide + 4).size(), 4u);
}

TEST(DrawRandomIntegers, FreeDrawsAndEdges) {
    QvUIRandom r(9);
    int out[50] = {};
    drawRandomIntegers(out, 50, 10, 12, false, r);
    for (int v : out) {
        EXPECT_GE(v, 10);
        EXPECT_LE(v, 12);
    }
    int untouched[2] = {-1, -1};
    drawRandomIntegers(untouched, 0, 0, 5, true, r);
    drawRandomIntegers(untouched, -3, 0, 5, false, r);
    drawRandomIntegers(nullptr, 3, 0, 5, true, r);
    EXPECT_EQ(untouched[0], -1);
    int single[3] = {};
    drawRandomIntegers(single, 3, 7, 2, true, r);
    EXPECT_EQ(single[0], 7);
    EXPECT_EQ(single[2], 7);
}

class Bank : public QvUISoundBank {
public:
    int find(const char* name) const override {
        ++lookups;
        return std::string(name) == "Accept" ? 3 : 0;
    }
    void play(int handle, float) override { played.push_back(handle); }
    mutable int lookups = 0;
    std::vector<int> played;
};

class Music : public QvUIMusic {
public:
    bool playing() const override { return on; }
    void start() override {
        on = true;
        ++starts;
    }
    void fadeTo(float volume, int ms) override { fades.emplace_back(volume, ms); }
    bool on = false;
    int starts = 0;
    std::vector<std::pair<float, int>> fades;
};

TEST(QvUIAudio, MissingSoundsAndMusicPlayNothing) {
    QvUIAudio audio;
    EXPECT_EQ(audio.findSound("Accept"), 0);
    audio.playSound(3);
    audio.resumeMusic();
    audio.fadeMusicIn(500, 1.0f);

    auto bank = std::make_unique<Bank>();
    Bank* b = bank.get();
    auto music = std::make_unique<Music>();
    Music* m = music.get();
    audio.load(std::move(bank), std::move(music), false);
    EXPECT_EQ(audio.findSound("Accept"), 3);
    EXPECT_EQ(audio.findSound("Nope"), 0);
    EXPECT_EQ(audio.findSound(""), 0);
    audio.playSound(audio.findSound("Accept"));
    audio.playSound(0);
    audio.playSound(3, 1.0f, 1); // no second emitter
    EXPECT_EQ(b->played, std::vector<int>{3});
    audio.resumeMusic();
    audio.resumeMusic();
    EXPECT_EQ(m->starts, 1);
    audio.fadeMusicOut(QvUIAudio::FadeMilliseconds);
    audio.fadeMusicIn(QvUIAudio::FadeMilliseconds, 2.0f);
    ASSERT_EQ(m->fades.size(), 2u);
    EXPECT_EQ(m->fades[0], std::make_pair(0.0f, 500));
    EXPECT_EQ(m->fades[1], std::make_pair(1.0f, 500));
    audio.unload();
    EXPECT_FALSE(audio.loaded());
    EXPECT_FALSE(audio.hasMusic());
}

// The bank and the music of the engine's groups: without an audio manager there is nothing to
// make and nothing to blame; with one, content that lacks the bank file or the music names
// each, and the UI audio then plays nothing.
TEST(QvUIAudio, TheEnginesBankAndMusicNameWhatTheContentLacks) {
    std::vector<std::string> named;
    const auto missing = [&](const char* name) { named.push_back(name); };
    EXPECT_EQ(makeUISoundBank(nullptr, missing), nullptr);
    EXPECT_EQ(makeMenuMusic(nullptr, missing), nullptr);
    EXPECT_TRUE(named.empty());

    engine::test::FileSystemFixture files;
    engine::PCSoundInterface sound(nullptr);
    auto* audio = new engine::QvAudioManager(true);
    audio->createSoundGroups();
    EXPECT_EQ(makeUISoundBank(audio, missing), nullptr);
    EXPECT_EQ(makeMenuMusic(audio, missing), nullptr);
    EXPECT_EQ(named, (std::vector<std::string>{"UI\\ui.aud", "Music\\Kestrun_UI"}));
    QvUIAudio ui;
    ui.load(makeUISoundBank(audio, nullptr), makeMenuMusic(audio, nullptr), false);
    EXPECT_FALSE(ui.loaded());
    EXPECT_FALSE(ui.hasMusic());
    EXPECT_EQ(ui.findSound("Accept"), 0);
    ui.playSound(ui.findSound("Accept"));
    ui.resumeMusic();
    ui.fadeMusicIn(QvUIAudio::FadeMilliseconds, 1.0f);
    audio->release();
}

TEST(QvUIAudio, NoMenuMusicDuringARace) {
    QvUIAudio audio;
    audio.load(std::make_unique<Bank>(), std::make_unique<Music>(), true);
    EXPECT_TRUE(audio.loaded());
    EXPECT_FALSE(audio.hasMusic());
}

} // namespace
} // namespace game
