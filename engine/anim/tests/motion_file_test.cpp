#include "engine/anim/motion.h"
#include "engine/anim/motion_controller_file.h"
#include "engine/anim/motion_file_writer.h"
#include "engine/anim/tests/anim_test_support.h"
#include "engine/core/math/packed_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using anim_test::turn;
using engine::Motion;
using engine::Vec3;

// The same rotation (q or -q) within the codes' quantisation.
void expectSameRotation(const engine::Quaternion& a, const engine::Quaternion& b, float tolerance) {
    const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(d, 1.0f, tolerance);
}

struct MotionFiles : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        engine::buildRotationCodeTables();
    }
};

TEST_F(MotionFiles, MotionsReadBackWhatWasWrittenInEitherRotationForm) {
    const std::uint32_t forms[] = {0u, Motion::FlagShortRotations,
                                   Motion::FlagLoops | Motion::FlagShortRotations};
    for (std::uint32_t flags : forms) {
        const Motion written = anim_test::swing("Swing", 1.5f, flags);
        Motion read;
        std::string error;
        ASSERT_TRUE(engine::readMotionFile(engine::writeMotionFile(written), read, &error)) << error;
        EXPECT_EQ(read.name, "Swing");
        EXPECT_EQ(read.duration, 1.5f);
        EXPECT_EQ(read.flags, flags);
        ASSERT_EQ(read.tracks.size(), written.tracks.size());
        for (std::size_t t = 0; t < read.tracks.size(); ++t) {
            const engine::MotionTrack &a = read.tracks[t], &b = written.tracks[t];
            EXPECT_EQ(a.node, b.node);
            EXPECT_EQ(a.rotationTimes, b.rotationTimes);
            EXPECT_EQ(a.translationTimes, b.translationTimes);
            ASSERT_EQ(a.rotations.size(), b.rotations.size());
            // Byte codes hold about two degrees, short codes far less.
            const float tolerance = (flags & Motion::FlagShortRotations) ? 1e-5f : 2e-3f;
            for (std::size_t k = 0; k < a.rotations.size(); ++k)
                expectSameRotation(a.rotations[k], b.rotations[k], tolerance);
            for (std::size_t k = 0; k < a.translations.size(); ++k)
                EXPECT_EQ(a.translations[k].x, b.translations[k].x);
        }
    }
}

// Every shorter prefix of a sound file is refused, and the output is left alone.
template <typename T>
void expectEveryPrefixRefused(
    const std::vector<std::uint8_t>& whole,
    const std::function<bool(std::span<const std::uint8_t>, T&, std::string*)>& read) {
    for (std::size_t n = 0; n < whole.size(); ++n) {
        T out;
        out.name = "untouched";
        std::string error;
        EXPECT_FALSE(read(std::span(whole.data(), n), out, &error))
            << n << " of " << whole.size() << " bytes";
        EXPECT_FALSE(error.empty()) << n;
        EXPECT_EQ(out.name, "untouched");
    }
}

TEST_F(MotionFiles, ShortMotionAndMorphFilesAreRefused) {
    expectEveryPrefixRefused<Motion>(
        engine::writeMotionFile(anim_test::swing()),
        [](auto b, Motion& m, std::string* e) { return engine::readMotionFile(b, m, e); });
    expectEveryPrefixRefused<engine::Morph>(
        engine::writeMorphFile(anim_test::blink()),
        [](auto b, engine::Morph& m, std::string* e) { return engine::readMorphFile(b, m, e); });
}

TEST_F(MotionFiles, DamagedMotionsAreRefusedWithTheirReason) {
    static const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Motion&)> damage;
        std::function<void(std::vector<std::uint8_t>&)> damageBytes;
        const char* reason;
    } cases[] = {
        {"magic", nullptr, [](auto& b) { b[0] = 'X'; }, "not this kind of file"},
        {"version", nullptr, [](auto& b) { b[4] = 2; }, "unsupported version"},
        {"unknown flag", [](Motion& m) { m.flags |= 0x80; }, nullptr, "unknown flags"},
        {"negative duration", [](Motion& m) { m.duration = -1; }, nullptr, "negative duration"},
        {"key after the end", [](Motion& m) { m.tracks[0].rotationTimes[1] = 2.0f; }, nullptr,
         "key time outside the clip"},
        {"keys out of order",
         [](Motion& m) {
             m.tracks[0].translationTimes = {0.5f, 0.5f};
         },
         nullptr, "key times out of order"},
        {"not a number", [](Motion& m) { m.tracks[0].translations[1].y = nan; }, nullptr,
         "number that is not finite"},
        {"long name", [](Motion& m) { m.name = std::string(64, 'n'); }, nullptr,
         "name too long or past the end"},
        {"empty node name", [](Motion& m) { m.tracks[0].node.clear(); }, nullptr, "empty name"},
        {"trailing byte", nullptr, [](auto& b) { b.push_back(0); }, "bytes after the end"},
        {"huge track count", nullptr,
         [](auto& b) {
             // name "Swing" (2 + 5), duration and flags: the count follows at 8 + 7 + 8.
             b[23] = 0xFF;
             b[24] = 0xFF;
         },
         "track count past the end"},
        {"rotation code past the table", nullptr,
         [](auto& b) {
             // The first key's angle code: after the count, the node name "Arm" and two counts.
             const std::size_t at = 25 + 2 + 3 + 8 + 4;
             b[at] = 0xFF;
             b[at + 1] = 0xFF;
         },
         "rotation code outside the table"},
    };
    for (const Case& c : cases) {
        Motion m = anim_test::swing();
        if (c.damage) c.damage(m);
        std::vector<std::uint8_t> bytes = engine::writeMotionFile(m);
        if (c.damageBytes) c.damageBytes(bytes);
        Motion out;
        std::string error;
        EXPECT_FALSE(engine::readMotionFile(bytes, out, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_TRUE(out.tracks.empty()) << c.what;
    }
}

// A camera flight: two seconds of position, turn and field of view, with two events.
Motion flight() {
    Motion m;
    m.name = "Flight";
    m.duration = 2.0f;
    m.flags = Motion::FlagShortRotations;
    engine::MotionTrack camera;
    camera.node = "Camera";
    camera.translationTimes = {0.0f, 2.0f};
    camera.translations = {Vec3{0, 10, 0, 1}, Vec3{40, 10, 20, 1}};
    camera.rotationTimes = {0.0f, 2.0f};
    camera.rotations = {turn(0, Vec3{0, 1, 0, 0}), turn(90, Vec3{0, 1, 0, 0})};
    camera.fieldOfViewTimes = {0.0f, 1.0f, 2.0f};
    camera.fieldOfViews = {80.0f, 40.0f, 60.0f};
    m.tracks = {camera};
    m.events = {{0.5f, "Horn"}, {1.5f, "Flash"}};
    return m;
}

TEST_F(MotionFiles, FieldsOfViewAndEventsReadBackAndOldFilesStayAsTheyWere) {
    const std::vector<std::uint8_t> bytes = engine::writeMotionFile(flight());
    Motion read;
    std::string error;
    ASSERT_TRUE(engine::readMotionFile(bytes, read, &error)) << error;
    EXPECT_EQ(read.flags, Motion::FlagShortRotations | Motion::FlagFieldOfView | Motion::FlagEvents)
        << "the writer marks what the motion holds";
    ASSERT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(read.tracks[0].fieldOfViewTimes, flight().tracks[0].fieldOfViewTimes);
    EXPECT_EQ(read.tracks[0].fieldOfViews, flight().tracks[0].fieldOfViews);
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[1].name, "Flash");
    EXPECT_EQ(read.events[1].time, 1.5f);

    // A motion without either writes neither, and no flag asks for them.
    Motion plain = anim_test::swing();
    plain.flags |= Motion::FlagFieldOfView | Motion::FlagEvents;
    ASSERT_TRUE(engine::readMotionFile(engine::writeMotionFile(plain), read, &error)) << error;
    EXPECT_EQ(read.flags, Motion::FlagShortRotations);
    EXPECT_EQ(engine::writeMotionFile(plain), engine::writeMotionFile(anim_test::swing()));
}

TEST_F(MotionFiles, DamagedFieldsOfViewAndEventsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(Motion&)> damage;
        const char* reason;
    } cases[] = {
        {"a half-turn view", [](Motion& m) { m.tracks[0].fieldOfViews[1] = 180.0f; },
         "field of view outside 0 to 180 degrees"},
        {"no view", [](Motion& m) { m.tracks[0].fieldOfViews[0] = 0.0f; },
         "field of view outside 0 to 180 degrees"},
        {"view keys out of order", [](Motion& m) { m.tracks[0].fieldOfViewTimes[2] = 0.5f; },
         "key times out of order"},
        {"event after the end", [](Motion& m) { m.events[1].time = 2.5f; }, "event time outside the clip"},
        {"events out of order", [](Motion& m) { m.events[0].time = 1.75f; }, "event times out of order"},
        {"nameless event", [](Motion& m) { m.events[0].name.clear(); }, "empty name"},
    };
    for (const Case& c : cases) {
        Motion m = flight();
        c.damage(m);
        Motion out;
        std::string error;
        EXPECT_FALSE(engine::readMotionFile(engine::writeMotionFile(m), out, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
    expectEveryPrefixRefused<Motion>(
        engine::writeMotionFile(flight()),
        [](auto b, Motion& m, std::string* e) { return engine::readMotionFile(b, m, e); });
}

TEST_F(MotionFiles, TracksAreSampledBetweenKeysAndHeldOutsideThem) {
    Motion m = flight();
    const engine::MotionTrack* camera = m.findTrack("CAMERA");
    ASSERT_NE(camera, nullptr) << "tracks are found without case";
    EXPECT_EQ(m.findTrack("Body"), nullptr);
    const struct {
        float t, x, fov;
    } cases[] = {{-1.0f, 0.0f, 80.0f}, {0.5f, 10.0f, 60.0f}, {1.5f, 30.0f, 50.0f}, {5.0f, 40.0f, 60.0f}};
    engine::KeyCursor kept;
    for (const auto& c : cases) {
        Vec3 p;
        float fov = 0;
        ASSERT_TRUE(camera->translationAt(c.t, p));
        ASSERT_TRUE(camera->fieldOfViewAt(c.t, fov, &kept));
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.t;
        EXPECT_NEAR(fov, c.fov, 1e-4f) << c.t;
    }
    engine::Quaternion q;
    ASSERT_TRUE(camera->rotationAt(1.0f, q));
    expectSameRotation(q, turn(45, Vec3{0, 1, 0, 0}), 1e-5f);
    // A track without keys of a kind leaves the value alone.
    engine::MotionTrack bare;
    float untouched = 7.0f;
    EXPECT_FALSE(bare.fieldOfViewAt(1.0f, untouched));
    EXPECT_EQ(untouched, 7.0f);
}

TEST_F(MotionFiles, EventsFireOnceAsTheirMomentPasses) {
    struct Heard : engine::MotionEventListener {
        void onMotionEvent(const Motion&, const engine::MotionEvent& e) override { names.push_back(e.name); }
        std::vector<std::string> names;
    } heard;
    const Motion m = flight();
    EXPECT_EQ(m.fireEvents(0.0f, 0.5f, heard), 1) << "the moment itself counts";
    EXPECT_EQ(m.fireEvents(0.5f, 1.0f, heard), 0) << "and only once";
    EXPECT_EQ(m.fireEvents(-1.0f, 3.0f, heard), 2);
    EXPECT_EQ(m.fireEvents(1.0f, 0.0f, heard), 0) << "a span that runs backwards holds nothing";
    EXPECT_EQ(heard.names, (std::vector<std::string>{"Horn", "Horn", "Flash"}));
}

TEST_F(MotionFiles, MorphWeightsAreLinearBetweenKeysAndHeldOutside) {
    engine::Morph read;
    std::string error;
    ASSERT_TRUE(engine::readMorphFile(engine::writeMorphFile(anim_test::blink()), read, &error)) << error;
    ASSERT_EQ(read.targets.size(), 1u);
    EXPECT_EQ(read.targets[0].name, "Shut");
    ASSERT_EQ(read.targets[0].offsets.size(), 1u);
    EXPECT_FLOAT_EQ(read.targets[0].offsets[0].delta.y, -0.1f);
    const struct {
        float t, weight;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {0.375f, 0.5f}, {9.0f, 0.0f}};
    std::vector<float> w;
    for (const auto& c : cases) {
        read.weightsAt(c.t, w);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NEAR(w[0], c.weight, 1e-6f) << c.t;
    }
}

TEST_F(MotionFiles, ControllerFilesReadBackAndRefuseDamage) {
    engine::MotionControllerFile written;
    written.model = "gate";
    written.motions = {"swing.mtn", "wave.mtn"};
    written.morphs = {"blink.mph"};
    const std::vector<std::uint8_t> bytes = engine::writeMotionControllerFile(written);
    engine::MotionControllerFile read;
    std::string error;
    ASSERT_TRUE(engine::readMotionControllerFile(bytes, read, &error)) << error;
    EXPECT_EQ(read.model, "gate");
    EXPECT_EQ(read.motions, written.motions);
    EXPECT_EQ(read.morphs, written.morphs);

    for (std::size_t n = 0; n < bytes.size(); ++n) {
        engine::MotionControllerFile out;
        EXPECT_FALSE(engine::readMotionControllerFile(std::span(bytes.data(), n), out)) << n;
    }
    engine::MotionControllerFile longName = written;
    longName.motions[1] = std::string(260, 'm');
    EXPECT_FALSE(engine::readMotionControllerFile(engine::writeMotionControllerFile(longName), read, &error));
    std::vector<std::uint8_t> counted = bytes;
    counted[8 + 2 + 4] = 0xFF; // the motion count, past what the file holds
    EXPECT_FALSE(engine::readMotionControllerFile(counted, read));
    EXPECT_EQ(read.motions, written.motions) << "a refused file leaves the output alone";
}

} // namespace
