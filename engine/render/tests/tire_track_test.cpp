#include "engine/render/tire_track.h"

#include "engine/render/picture_random.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr Vec3 Up{0, 1, 0, 1};

// A track whose material's texture is 256 texels wide: a length limit of 1.
class TexturedTrack : public TireTrack {
public:
    float width = 256.0f;
    int changes = 0;

protected:
    float materialTextureWidth() override { return width; }
    void stripChanged(int) override { ++changes; }
};

struct Track {
    explicit Track(int strips = 4, float width = 256.0f) {
        track->width = width;
        track->init("Tracks\\dirt", strips, 0.05f, 0x808080);
        track->prepareGeometry();
    }
    ~Track() { track->release(); }
    // Points along +z, spaced apart, from z = start.
    void line(int count, float spacing, float start = 0.0f, float alpha = 1.0f) {
        for (int i = 0; i < count; ++i)
            track->addPoint(Vec3{0, 0, start + spacing * static_cast<float>(i), 1}, Up, 0.25f, 1.0f, alpha);
    }
    TexturedTrack* track = new TexturedTrack;
};

TEST(TireTrack, TheTextureWidthSetsTheLengthLimitOnTheFirstPass) {
    Track wide(4, 512.0f);
    EXPECT_FLOAT_EQ(wide.track->textureLengthLimit(), 0.5f);
    // Without a texture the limit waits for one.
    Track none(4, 0.0f);
    EXPECT_FLOAT_EQ(none.track->textureLengthLimit(), 0.0f);
    none.track->width = 128.0f;
    none.track->prepareGeometry();
    EXPECT_FLOAT_EQ(none.track->textureLengthLimit(), 2.0f);
}

TEST(TireTrack, RepeatedPointsWriteNothingAndTheSecondPointStartsAStrip) {
    Track t;
    const Vec3 p{3, 0, 4, 1};
    t.track->addPoint(p, Up, 0.25f, 1.0f, 1.0f);
    t.track->addPoint(p, Up, 0.25f, 1.0f, 1.0f);
    EXPECT_EQ(t.track->stripLength(0), 0);
    t.track->addPoint(Vec3{3, 0, 4.5f, 1}, Up, 0.25f, 1.0f, 1.0f);
    ASSERT_EQ(t.track->stripLength(0), 4);
    EXPECT_EQ(t.track->committedVertices(), 2);
    // The side is (last - here) x normal: with the mark heading +z the left edge lies at -x.
    const TireTrackVertex& first = t.track->vertex(0, 0);
    EXPECT_FLOAT_EQ(first.position[0], 2.75f);
    EXPECT_FLOAT_EQ(first.position[2], 4.0f);
    EXPECT_GE(first.position[1], 0.05f);
    EXPECT_LT(first.position[1], 0.0601f);
    EXPECT_FLOAT_EQ(t.track->vertex(0, 3).position[0], 3.25f);
    EXPECT_FLOAT_EQ(t.track->vertex(0, 3).position[2], 4.5f);
    EXPECT_FLOAT_EQ(t.track->vertex(0, 1).u, 1.0f);
    EXPECT_FLOAT_EQ(t.track->vertex(0, 2).v, 0.0f);
    EXPECT_FLOAT_EQ(t.track->vertex(0, 2).normal[1], 1.0f);
}

TEST(TireTrack, OnAStraightLineEveryThirdPointIsCommitted) {
    Track t;
    std::vector<int> committed;
    for (int i = 0; i < 8; ++i) {
        t.track->addPoint(Vec3{0, 0, 0.5f * static_cast<float>(i), 1}, Up, 0.25f, 1.0f, 1.0f);
        committed.push_back(t.track->committedVertices());
    }
    // At 0.5 and 1.0 from the last commit the distance is not above 1; at 1.5 it is.
    EXPECT_EQ(committed, (std::vector<int>{0, 2, 2, 2, 4, 4, 4, 6}));
    EXPECT_EQ(t.track->stripLength(0), 6);
    // The live pair after a commit runs on along the texture: 3 committed, 1 more.
    t.track->addPoint(Vec3{0, 0, 4.0f, 1}, Up, 0.25f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(t.track->vertex(0, 6).v, 7.0f);
}

TEST(TireTrack, ATurnSharperThanTheBreakAngleCommitsAShortPair) {
    Track t(4, 32.0f); // a limit of 8: only the turn commits
    t.track->addPoint(Vec3{0, 0, 0, 1}, Up, 0.25f, 0.5f, 1.0f);
    t.track->addPoint(Vec3{0, 0, 2, 1}, Up, 0.25f, 0.5f, 1.0f);
    t.track->addPoint(Vec3{0, 0, 3.5f, 1}, Up, 0.25f, 0.5f, 1.0f);
    EXPECT_EQ(t.track->committedVertices(), 2);
    t.track->addPoint(Vec3{1.5f, 0, 2, 1}, Up, 0.25f, 0.5f, 1.0f);
    EXPECT_EQ(t.track->committedVertices(), 4);
}

TEST(TireTrack, AFullStripHandsOverAndStaysJoined) {
    Track t;
    t.line(9, 1.5f); // the first point, the first pair, then seven commits
    EXPECT_EQ(t.track->stripLength(0), 16);
    EXPECT_EQ(t.track->currentStrip(), 1);
    EXPECT_EQ(t.track->committedVertices(), 0);
    t.track->addPoint(Vec3{0, 0, 13.5f, 1}, Up, 0.25f, 1.0f, 1.0f);
    ASSERT_EQ(t.track->stripLength(1), 4);
    EXPECT_FLOAT_EQ(t.track->vertex(1, 0).position[2], 12.0f);
    EXPECT_FLOAT_EQ(t.track->vertex(1, 2).position[2], 13.5f);
    EXPECT_EQ(t.track->stripLength(0), 16);
}

TEST(TireTrack, MarksUseTheStripsRoundRobin) {
    Track t(4);
    for (int mark = 0; mark < 5; ++mark) {
        t.line(2, 1.0f, 100.0f * static_cast<float>(mark));
        EXPECT_EQ(t.track->breakStrip(), 1);
        // A second break in a row changes nothing.
        t.track->breakStrip();
        EXPECT_EQ(t.track->currentStrip(), (mark + 1) % 4);
    }
    // The fifth mark overwrote the first strip.
    EXPECT_FLOAT_EQ(t.track->vertex(0, 2).position[2], 401.0f);
    EXPECT_FLOAT_EQ(t.track->vertex(1, 2).position[2], 101.0f);
    // A break without anything written keeps the strip.
    Track fresh(4);
    fresh.track->breakStrip();
    EXPECT_EQ(fresh.track->currentStrip(), 0);
    t.track->clear();
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(t.track->stripLength(s), 0);
    EXPECT_EQ(t.track->currentStrip(), 0);
}

TEST(TireTrack, ColoursKeepTheirBytesAndTheAlphaIsAFraction) {
    struct Case {
        float alpha;
        std::uint32_t colour;
    } cases[] = {{1.0f, 0xFF808080u},  {0.0f, 0x00808080u}, {0.5f, 0x80808080u},
                 {0.25f, 0x40808080u}, {3.0f, 0xFF808080u}, {-1.0f, 0x00808080u}};
    for (const Case& c : cases) {
        Track t;
        t.line(2, 1.0f, 0.0f, c.alpha);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.track->vertex(0, i).colour, c.colour) << c.alpha;
    }
    auto* coloured = new TireTrack(true);
    coloured->init("Tracks\\mud", 1, 0.0f, 0x123456);
    coloured->addPoint(Vec3{0, 0, 0, 1}, Up, 0.5f, 1.0f, 1.0f);
    coloured->addPoint(Vec3{0, 0, 1, 1}, Up, 0.5f, 1.0f, 1.0f);
    EXPECT_EQ(coloured->vertex(0, 0).colour, 0xFF123456u);
    coloured->release();
}

TireTrack* makeTextured(bool active) {
    (void)active;
    return new TexturedTrack;
}

TEST(TireTrack, ThePlatformMakerReplacesThePlainTrack) {
    TireTrack* plain = createTireTrack(true);
    EXPECT_EQ(dynamic_cast<TexturedTrack*>(plain), nullptr);
    plain->release();
    const TireTrackMaker previous = setTireTrackMaker(makeTextured);
    TireTrack* made = createTireTrack(true);
    EXPECT_NE(dynamic_cast<TexturedTrack*>(made), nullptr);
    made->release();
    setTireTrackMaker(previous);
}

// The lift's jitter draws from the tire tracks' own generator: marks drawn or not leave the
// race's generator where it was, and one seed lays the same marks again.
TEST(TireTrack, TheLiftJitterLeavesTheRacesGeneratorAlone) {
    auto heights = [](std::uint32_t seed) {
        seedPictureRandom(seed);
        Track t;
        t.line(12, 1.5f);
        std::vector<float> y;
        for (int strip = 0; strip < 4; ++strip)
            for (int i = 0; i < t.track->stripLength(strip); ++i)
                y.push_back(t.track->vertex(strip, i).position[1]);
        return y;
    };
    platform::seedRandom(11);
    const std::vector<float> first = heights(3);
    EXPECT_EQ(platform::random15(), platform::RandomStream(11).next15()) << "the race's generator moved";
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(heights(3), first);
}

} // namespace
