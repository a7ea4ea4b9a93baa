#include "engine/race/vcr.h"

#include "engine/race/recording_stream.h"
#include "engine/race/tests/recorder_test_support.h"
#include "platform/os/memory_use.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using engine::RecordingWriter;
using engine::VCR;
using namespace engine::recording;
using namespace recorder_testing;

std::vector<std::uint8_t> floatBytes(float value) {
    std::vector<std::uint8_t> out(4);
    std::memcpy(out.data(), &value, 4);
    return out;
}

std::vector<std::uint8_t> payloadOf(const Export& e, std::size_t frame) {
    const std::size_t start = 1 + e.frames[frame].offset + HeaderBytes;
    return {e.bytes.begin() + static_cast<std::ptrdiff_t>(start),
            e.bytes.begin() + static_cast<std::ptrdiff_t>(start + (e.frames[frame].info & InfoLengthMask))};
}

TEST(VCRQuantising, AFloatStepIsRoundedAgainstWhatTheDecoderHolds) {
    VCR vcr;
    vcr.setup(1, 1024, false);
    float value = 1.0f, played = 0;
    ASSERT_EQ(vcr.addFloatChannel(10.0f, &value, &played, 0, 0, 0, 1), 0);
    EXPECT_EQ(vcr.recordNow(0.1f, false), 1);
    value = 1.26f;
    EXPECT_EQ(vcr.recordNow(0.1f, false), 1); // 2.6 + 0.5: q = 3, the decoder holds 1.3
    EXPECT_EQ(vcr.recordNow(0.1f, false), 1); // -0.4 - 0.5: q = 0
    vcr.finishRecording();
    const Export e = exportOf(vcr, true);
    ASSERT_EQ(e.frames.size(), 3u);
    EXPECT_EQ(payloadOf(e, 0), floatBytes(1.0f));
    EXPECT_EQ(payloadOf(e, 1), (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(payloadOf(e, 2), (std::vector<std::uint8_t>{0}));
    // The first frame after a reset is a key frame stamped with the first step.
    EXPECT_EQ(e.frames[0].info, 4u | InfoReset);
    EXPECT_EQ(e.frames[1].info, 1u | InfoDelta);
    EXPECT_EQ(e.frames[2].info, 1u | InfoDelta | InfoLast);
    EXPECT_FLOAT_EQ(e.frames[0].time, 0.1f);
    EXPECT_FLOAT_EQ(e.frames[2].time, 0.3f);

    std::vector<float> decoded;
    struct Log : engine::VCRPlaybackListener {
        std::vector<float>* out;
        void onPlaybackEnded(VCR*) override {}
        void onFrameApplied(VCR* v) override { out->push_back(v->channelFloat(0)); }
    } log;
    log.out = &decoded;
    vcr.startPlayback(&log, false);
    vcr.tick(1.0f);
    EXPECT_EQ(decoded, (std::vector<float>{1.0f, 1.0f + 3 * 0.1f, 1.0f + 3 * 0.1f}));
    EXPECT_EQ(played, decoded.back()) << "a float reaches its destination";
}

TEST(VCRQuantising, ChangesBeyondTheByteRangeAreEscapedWithTheFullValue) {
    struct Case {
        float change;
        std::vector<std::uint8_t> coded; // empty: escaped
    };
    const Case cases[] = {
        {126.4f, {0x7E}},  {-127.4f, {0x81}}, {126.5f, {}},   {-127.5f, {}},   {-126.4f, {0x82}},
        {-126.5f, {0x81}}, {0.4f, {0x00}},    {0.5f, {0x01}}, {-0.5f, {0xFF}}, {std::nanf(""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        VCR vcr;
        vcr.setup(1, 1024, false);
        float value = 0;
        vcr.addFloatChannel(1.0f, &value, nullptr, 0, 0, 0, 1);
        vcr.recordNow(0.1f, false);
        value = c.change;
        vcr.recordNow(0.1f, false);
        vcr.finishRecording();
        const Export e = exportOf(vcr, true);
        std::vector<std::uint8_t> expected = c.coded;
        if (expected.empty()) {
            expected = {DeltaEscape};
            const std::vector<std::uint8_t> full = floatBytes(c.change);
            expected.insert(expected.end(), full.begin(), full.end());
        }
        EXPECT_EQ(payloadOf(e, 1), expected);
    }
}

TEST(VCRQuantising, IntegersComeBackWholeAtPrecisionOneAndStepTogetherOtherwise) {
    const std::int32_t course[] = {0, 126, -1, 1000, INT_MIN, INT_MAX, INT_MAX - 3, 17};
    VCR exact;
    std::int32_t value = 0, played = 0;
    exact.setup(1, 1024, false);
    exact.addIntChannel(1.0f, &value, &played, 0, 0, 0, 1);
    for (std::int32_t v : course) {
        value = v;
        exact.recordNow(0.1f, false);
    }
    exact.finishRecording();
    const Export e = exportOf(exact, true);
    EXPECT_EQ(payloadOf(e, 1), (std::vector<std::uint8_t>{126}));
    EXPECT_EQ(payloadOf(e, 2), (std::vector<std::uint8_t>{0x81})); // -127
    EXPECT_EQ(payloadOf(e, 3)[0], DeltaEscape);
    struct IntLog : engine::VCRPlaybackListener {
        std::vector<std::int32_t> decoded;
        void onPlaybackEnded(VCR*) override {}
        void onFrameApplied(VCR* v) override { decoded.push_back(v->channelInt(0)); }
    } log;
    exact.startPlayback(&log, false);
    exact.tick(10.0f);
    EXPECT_EQ(log.decoded, std::vector<std::int32_t>(std::begin(course), std::end(course)));
    EXPECT_EQ(played, 17);

    // Precision 0.25: one step is 4, and the decoder's value is what the encoder refers to.
    VCR coarse;
    value = 0;
    coarse.setup(1, 1024, false);
    coarse.addIntChannel(0.25f, &value, &played, 0, 0, 0, 1);
    coarse.recordNow(0.1f, false);
    value = 10; // 2.5 + 0.5: q = 3, decoded 12
    coarse.recordNow(0.1f, false);
    value = 12; // no change against 12
    coarse.recordNow(0.1f, false);
    coarse.finishRecording();
    const Export c = exportOf(coarse, true);
    EXPECT_EQ(payloadOf(c, 1), (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(payloadOf(c, 2), (std::vector<std::uint8_t>{0}));
    coarse.startPlayback(nullptr, false);
    coarse.tick(10.0f);
    EXPECT_EQ(played, 12);
}

TEST(VCRFrames, OnlyTheFirstFrameAfterAResetIsAKeyFrameUnlessForced) {
    ThreeChannels r(4096, false);
    for (int n = 0; n < 3; ++n)
        r.vcr.recordNow(0.05f, false);
    r.vcr.recordNow(0.05f, true);
    r.vcr.recordNow(0.05f, false);
    r.vcr.finishRecording();
    const Export e = exportOf(r.vcr, true);
    std::vector<bool> key;
    for (const engine::RecordingFrame& f : e.frames)
        key.push_back((f.info & InfoDelta) == 0);
    EXPECT_EQ(key, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(e.frames[3].info & InfoReset, 0u);
}

TEST(VCRFrames, TickedRecordingWritesADeltaFrameEachIntervalAndKeyFramesByTheirOwn) {
    ThreeChannels r(4096, false);
    r.vcr.keyInterval = 0.32f;
    r.vcr.frameInterval = 0.08f;
    r.vcr.setRecording(true);
    for (int n = 0; n < 10; ++n)
        r.vcr.tick(0.05f);
    EXPECT_TRUE(r.vcr.state() & VCR::StateChannelsLocked) << "by the first tick";
    r.vcr.finishRecording();
    const Export e = exportOf(r.vcr, true);
    std::vector<float> times;
    std::vector<bool> key;
    for (const engine::RecordingFrame& f : e.frames) {
        times.push_back(std::round(f.time * 100.0f) / 100.0f);
        key.push_back((f.info & InfoDelta) == 0);
    }
    EXPECT_EQ(times, (std::vector<float>{0.05f, 0.15f, 0.25f, 0.35f, 0.4f, 0.5f}));
    EXPECT_EQ(key, (std::vector<bool>{true, false, false, false, true, false}));
}

TEST(VCRChannels, AddingRefusesWhatCannotBeRecordedSafely) {
    float f = 0;
    std::uint8_t blob[2048] = {};
    VCR vcr;
    vcr.setup(3, 8192, false);
    EXPECT_EQ(vcr.addFloatChannel(0.0f, &f, nullptr, 0, 0, 0, 1), -1);
    EXPECT_EQ(vcr.addFloatChannel(-1.0f, &f, nullptr, 0, 0, 0, 1), -1);
    EXPECT_EQ(vcr.addIntChannel(std::nanf(""), &f, nullptr, 0, 0, 0, 1), -1);
    EXPECT_EQ(vcr.addFloatChannel(1.0f, nullptr, nullptr, 0, 0, 0, 1), -1) << "no source";
    // A key frame holds at most 2,040 bytes of payload.
    EXPECT_EQ(vcr.addBlobChannel(blob, nullptr, nullptr, 2037, 1), -1);
    EXPECT_EQ(vcr.addBlobChannel(blob, nullptr, nullptr, 2036, 1), 0);
    EXPECT_EQ(vcr.addByteChannel(blob, nullptr, 1), -1) << "a byte more would not fit";
    EXPECT_EQ(vcr.addAttempts(), 7u);

    // An escaped float takes five bytes: a set that fills a key frame exactly could
    // overflow a delta frame.
    VCR floats;
    std::vector<float> values(408 + 1);
    floats.setup(409, 8192, false);
    for (std::size_t k = 0; k < 408; ++k)
        ASSERT_EQ(floats.addFloatChannel(1.0f, &values[k], nullptr, 0, 0, 0, 1),
                  static_cast<std::int32_t>(k));
    EXPECT_EQ(floats.addFloatChannel(1.0f, &values[408], nullptr, 0, 0, 0, 1), -1);

    // The ring holds two of the largest frames (a merged key frame and a new one).
    VCR tiny;
    tiny.setup(2, 25, false);
    EXPECT_EQ(tiny.addFloatChannel(1.0f, &f, nullptr, 0, 0, 0, 1), -1);
    tiny.setup(2, 26, false);
    EXPECT_EQ(tiny.addFloatChannel(1.0f, &f, nullptr, 0, 0, 0, 1), 0);
    EXPECT_EQ(tiny.addByteChannel(blob, nullptr, 1), -1);
    // Halving the ring afterwards leaves nothing that can be written.
    tiny.setDoubleBuffered(true);
    EXPECT_EQ(tiny.recordNow(0.1f, false), 0);
    tiny.finishRecording();
    EXPECT_EQ(tiny.playStart(), -1);

    VCR one;
    one.setup(1, 1024, false);
    EXPECT_EQ(one.addByteChannel(blob, nullptr, 1), 0);
    EXPECT_EQ(one.addByteChannel(blob, nullptr, 1), -1) << "the capacity is reached";
}

TEST(VCRChannels, ABlobIsReboundWithinTheSizeItWasAddedWith) {
    std::uint8_t packet[16] = {1, 2, 3}, longer[32] = {}, out[16] = {};
    std::uint32_t length = 0;
    VCR vcr;
    vcr.setup(1, 1024, false);
    ASSERT_EQ(vcr.addBlobChannel(packet, out, &length, 16, 1), 0);
    EXPECT_EQ(vcr.bindChannel(0, longer, out, &length, 17, 1), 0);
    EXPECT_EQ(vcr.bindChannel(1, packet, out, &length, 3, 1), 0);
    EXPECT_EQ(vcr.bindChannel(0, nullptr, out, &length, 3, 1), 0);
    EXPECT_EQ(vcr.bindChannel(0, packet, out, &length, 3, 1), 1);
    vcr.recordNow(0.1f, false);
    vcr.finishRecording();
    vcr.startPlayback(nullptr, false);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{1, 2, 3, 0}));
}

// Records the same course into a ring too small for it and into one that holds it all.
struct WrapCase {
    std::uint32_t smallBytes;
    bool doubleBuffered;
    int frames;
};

class VCRWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(VCRWrap, TheRingKeepsTheNewestFramesAfterAKeyFrameOfEverythingBefore) {
    const WrapCase c = GetParam();
    ThreeChannels small(c.smallBytes, c.doubleBuffered), whole(1 << 16, false);
    struct Wraps : engine::VCRLoopListener {
        int count = 0;
        void onRecordingWrapped(VCR*) override { ++count; }
    } wraps;
    small.vcr.loopListener = &wraps;
    for (int n = 0; n < c.frames; ++n) {
        small.step(n);
        whole.step(n);
        ASSERT_EQ(small.vcr.recordNow(1.0f / 30.0f, false), 1);
        ASSERT_EQ(whole.vcr.recordNow(1.0f / 30.0f, false), 1);
    }
    EXPECT_GT(wraps.count, 0);
    small.vcr.finishRecording();
    whole.vcr.finishRecording();
    const Export e = exportOf(small.vcr, false);
    EXPECT_EQ(e.summary.tag, c.doubleBuffered ? TagPlayRing : TagRecordRing);
    EXPECT_EQ(e.frames[0].info & InfoDelta, 0u);

    const std::vector<AppliedFrame> all = whole.playAll();
    const std::vector<AppliedFrame> kept = small.playAll();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(c.frames));
    ASSERT_LT(kept.size(), all.size());
    ASSERT_GE(kept.size(), 2u);
    // Bit for bit: the merged first frame is the full decode as of the frames it took in.
    const std::vector<AppliedFrame> tail(all.end() - static_cast<std::ptrdiff_t>(kept.size()), all.end());
    EXPECT_EQ(kept, tail);
    EXPECT_EQ(small.played, whole.played);

    // A ghost save of it imports into a fresh recorder and replays the same frames.
    ThreeChannels fresh(c.smallBytes, c.doubleBuffered);
    ASSERT_EQ(fresh.vcr.importRecording(e.bytes.data(), static_cast<std::uint32_t>(e.bytes.size())), 1);
    EXPECT_EQ(fresh.playAll(), kept);
}

INSTANTIATE_TEST_SUITE_P(Rings, VCRWrap,
                         ::testing::Values(WrapCase{160, false, 200}, WrapCase{320, true, 200},
                                           WrapCase{97, false, 41}, WrapCase{1000, true, 600}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) {
                             return "Bytes" + std::to_string(info.param.smallBytes) +
                                    (info.param.doubleBuffered ? "DoubleBuffered" : "") + "Frames" +
                                    std::to_string(info.param.frames);
                         });

TEST(VCRWrapBlobs, MergedFramesOfChangingBlobLengthsStayReadable) {
    std::uint8_t packet[64], out[64] = {};
    std::uint32_t length = 0;
    VCR vcr;
    vcr.setup(1, 400, true);
    ASSERT_EQ(vcr.addBlobChannel(packet, out, &length, 64, 1), 0);
    std::vector<std::vector<std::uint8_t>> sent;
    for (int n = 0; n < 120; ++n) {
        const std::uint32_t size = 1 + static_cast<std::uint32_t>((n * 37) % 64);
        for (std::uint32_t k = 0; k < size; ++k)
            packet[k] = static_cast<std::uint8_t>(n + k);
        sent.emplace_back(packet, packet + size);
        vcr.bindChannel(0, packet, out, &length, size, 1);
        ASSERT_EQ(vcr.recordNow(0.01f, false), 1);
    }
    vcr.finishRecording();
    const Export e = exportOf(vcr, false); // every header describes its payload
    struct Log : engine::VCRPlaybackListener {
        std::vector<std::vector<std::uint8_t>> got;
        const std::uint8_t* out = nullptr;
        const std::uint32_t* length = nullptr;
        void onPlaybackEnded(VCR*) override {}
        void onFrameApplied(VCR*) override { got.emplace_back(out, out + *length); }
    } log;
    log.out = out;
    log.length = &length;
    VCR ghost;
    std::uint8_t ghostOut[64];
    std::uint32_t ghostLength = 0;
    ghost.setup(1, 400, true);
    ghost.addBlobChannel(packet, ghostOut, &ghostLength, 64, 1);
    ASSERT_EQ(ghost.importRecording(e.bytes.data(), static_cast<std::uint32_t>(e.bytes.size())), 1);
    log.out = ghostOut;
    log.length = &ghostLength;
    ghost.startPlayback(&log, false);
    ghost.tick(100.0f);
    ASSERT_GE(log.got.size(), 2u);
    ASSERT_LT(log.got.size(), sent.size());
    EXPECT_EQ(log.got, std::vector<std::vector<std::uint8_t>>(
                           sent.end() - static_cast<std::ptrdiff_t>(log.got.size()), sent.end()));
}

TEST(VCRPlayback, TheLastFrameAppliedIsTheFirstLaterThanThePlayClock) {
    VCR vcr;
    float value = 0, played = 0;
    vcr.setup(1, 1024, false);
    vcr.addFloatChannel(100.0f, &value, &played, 0, 0, 0, 1);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) {
        value = v;
        vcr.recordNow(0.1f, false);
    }
    vcr.finishRecording();
    FrameLog log;
    vcr.startPlayback(&log, false);
    EXPECT_EQ(vcr.channelFloat(0), 1.0f);
    EXPECT_EQ(vcr.channelFloat(0, true), 1.0f) << "the first frame is applied with initial set";
    vcr.tick(0.1f); // play clock 0.2: frames of 0.2 and 0.3
    EXPECT_EQ(vcr.channelFloat(0), 3.0f);
    EXPECT_EQ(vcr.channelFloat(0, true), 2.0f);
    EXPECT_FLOAT_EQ(vcr.currentFrameTime(), 0.3f);
    EXPECT_FLOAT_EQ(vcr.previousPlayTime(), 0.1f);
    vcr.tick(0.1f);
    EXPECT_EQ(vcr.channelFloat(0), 4.0f);
    EXPECT_TRUE(vcr.endReached());
    EXPECT_EQ(log.ended, 0);
    vcr.tick(0.1f);
    vcr.tick(0.1f);
    EXPECT_EQ(log.ended, 2) << "without a loop the listener is told every tick";
    EXPECT_EQ(log.applied.size(), 4u);
    vcr.stopPlayback();
    vcr.tick(0.1f);
    EXPECT_EQ(log.ended, 2);

    // Looping starts again from the first frame, then tells the listener.
    log = FrameLog{};
    vcr.startPlayback(&log, true);
    for (int n = 0; n < 3; ++n)
        vcr.tick(0.1f);
    EXPECT_EQ(log.ended, 1);
    EXPECT_EQ(log.applied.size(), 4u + 3u);
    EXPECT_EQ(log.applied[4].values.f, 1.0f);
    EXPECT_EQ(played, vcr.channelFloat(0));
}

TEST(VCRPlayback, ARecordingOfOneFrameEndsAtOnce) {
    VCR vcr;
    std::uint8_t value = 9;
    vcr.setup(1, 64, false);
    vcr.addByteChannel(&value, nullptr, 1);
    vcr.startPlayback(nullptr, false);
    EXPECT_FALSE(vcr.isPlaying()) << "nothing finished, nothing to play";
    vcr.recordNow(0.1f, false);
    vcr.finishRecording();
    value = 0;
    FrameLog log;
    vcr.startPlayback(&log, false);
    EXPECT_TRUE(vcr.endReached());
    EXPECT_EQ(value, 9);
    vcr.tick(5.0f);
    EXPECT_EQ(log.applied.size(), 1u) << "the zeros after the frame are never read";
    EXPECT_EQ(log.ended, 1);
}

TEST(VCRPlayback, RecordingOnAfterAFinishMovesTheEnd) {
    ThreeChannels r(4096, false);
    r.vcr.recordNow(0.1f, false);
    r.vcr.recordNow(0.1f, false);
    r.vcr.finishRecording();
    r.vcr.recordNow(0.1f, false);
    r.vcr.finishRecording();
    EXPECT_EQ(exportOf(r.vcr, true).frames.size(), 3u);
    EXPECT_EQ(r.playAll().size(), 3u);
}

TEST(VCRPlayback, NothingRunsWhileTheGameIsPaused) {
    TestGame game;
    ThreeChannels r(4096, false);
    r.vcr.setRecording(true);
    game.setPaused(true);
    r.vcr.tick(0.1f);
    EXPECT_EQ(r.vcr.recordTime(), 0.0f);
    EXPECT_FALSE(r.vcr.state() & VCR::StateChannelsLocked) << "not locked either";
    game.setPaused(false);
    r.vcr.tick(0.1f);
    EXPECT_FLOAT_EQ(r.vcr.recordTime(), 0.1f);
}

TEST(VCRExport, TheOutputMustHoldTheTagAndTheRing) {
    ThreeChannels r(256, true);
    std::vector<std::uint8_t> out(129, 0);
    EXPECT_EQ(r.vcr.exportRecording(out.data(), 129, false), 0u) << "double-buffered: nothing finished yet";
    r.vcr.recordNow(0.1f, false);
    r.vcr.finishRecording();
    EXPECT_EQ(r.vcr.exportRecording(out.data(), 128, false), 0u);
    EXPECT_EQ(r.vcr.exportRecording(out.data(), 129, false), 129u);
    EXPECT_EQ(out[0], TagPlayRing);
    EXPECT_EQ(r.vcr.exportRecording(out.data(), 129, true), 129u);
    EXPECT_EQ(out[0], TagRecordRing);
}

// A good recording of the three channels, and ways to spoil it.
std::vector<std::uint8_t> threeChannelRecording(std::uint32_t ring) {
    RecordingWriter w;
    w.keyFrame(0.1f, InfoReset);
    w.floatValue(1.5f);
    w.intValue(-4);
    w.byteValue(7);
    w.deltaFrame(0.2f);
    w.deltaStep(3);
    w.escapedInt(1 << 20);
    w.byteValue(8);
    return w.exported(TagPlayRing, ring);
}

TEST(VCRImport, DamagedOrForeignRecordingsAreRefusedAndNothingPlays) {
    constexpr std::uint32_t Ring = 128;
    const std::vector<std::uint8_t> good = threeChannelRecording(Ring);
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const std::size_t firstInfo = 1 + 4, secondInfo = 1 + 8 + 9 + 4;
    auto withFrames = [&](auto write, std::uint8_t tag = TagPlayRing) {
        RecordingWriter w;
        write(w);
        return w.exported(tag, Ring);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> oversize = good;
    oversize.push_back(0);
    std::vector<std::uint8_t> unmarked = good;
    unmarked[secondInfo + 3] &= static_cast<std::uint8_t>(~(InfoLast >> 24));
    const Case cases[] = {
        {"empty", {}},
        {"only the tag", {TagPlayRing}},
        {"truncated inside the second frame", std::vector<std::uint8_t>(good.begin(), good.begin() + 24)},
        {"truncated inside a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 5)},
        {"one byte longer than the ring", oversize},
        {"an unknown tag",
         [&] {
             std::vector<std::uint8_t> b = good;
             b[0] = 2;
             return b;
         }()},
        {"a payload longer than the scratch frame holds", patched(firstInfo, 2041u | InfoReset)},
        {"a payload past the data", patched(firstInfo, 121u | InfoReset)},
        {"a payload shorter than the channels", patched(secondInfo, 5u | InfoDelta | InfoLast)},
        {"unknown flag bits", patched(firstInfo, 9u | 0x02000000u)},
        {"no frame marked last", unmarked},
        {"a delta frame first", withFrames([](RecordingWriter& w) {
             w.deltaFrame(0.1f);
             w.deltaStep(1);
             w.deltaStep(1);
             w.byteValue(1);
         })},
        {"two channels instead of three", withFrames([](RecordingWriter& w) {
             w.keyFrame(0.1f);
             w.floatValue(1);
             w.intValue(2);
         })},
        {"four channels instead of three", withFrames([](RecordingWriter& w) {
             w.keyFrame(0.1f);
             w.floatValue(1);
             w.intValue(2);
             w.byteValue(3);
             w.byteValue(4);
         })},
        {"a step of -128", withFrames([](RecordingWriter& w) {
             w.keyFrame(0.1f);
             w.floatValue(1);
             w.intValue(2);
             w.byteValue(3);
             w.deltaFrame(0.2f);
             w.deltaStep(-128);
             w.deltaStep(0);
             w.byteValue(3);
         })},
        {"a time that is not a number", withFrames([](RecordingWriter& w) {
             w.keyFrame(std::nanf(""));
             w.floatValue(1);
             w.intValue(2);
             w.byteValue(3);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreeChannels fresh(2 * Ring, true);
        EXPECT_EQ(fresh.vcr.importRecording(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), 0);
        EXPECT_TRUE(fresh.playAll().empty());
        EXPECT_EQ(fresh.played, Sample{});

        // A recorder that holds a ghost keeps it.
        ThreeChannels holding(2 * Ring, true);
        ASSERT_EQ(holding.vcr.importRecording(good.data(), static_cast<std::uint32_t>(good.size())), 1);
        EXPECT_EQ(holding.vcr.importRecording(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), 0);
        EXPECT_EQ(holding.playAll().size(), 2u);
    }

    // A recording shorter than the ring (a smaller recorder's) is whole and plays.
    ThreeChannels larger(4 * Ring, true);
    ASSERT_EQ(larger.vcr.importRecording(good.data(), static_cast<std::uint32_t>(good.size())), 1);
    const std::vector<AppliedFrame> frames = larger.playAll();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].values, (Sample{1.5f + 0.3f, 1 << 20, 8}));
}

TEST(VCRImport, ARecordRingComesBackReadyToRecordOnAndToPlay) {
    constexpr std::uint32_t Ring = 256;
    ThreeChannels original(Ring, false);
    for (int n = 0; n < 5; ++n) {
        original.step(n);
        original.vcr.recordNow(0.1f, false);
    }
    original.vcr.finishRecording();
    const Export e = exportOf(original.vcr, false);
    ASSERT_EQ(e.summary.tag, TagRecordRing);

    ThreeChannels copy(Ring, false);
    ASSERT_EQ(copy.vcr.importRecording(e.bytes.data(), static_cast<std::uint32_t>(e.bytes.size())), 1);
    EXPECT_EQ(copy.playAll(), original.playAll()) << "one ring serves both when not double-buffered";
    EXPECT_EQ(copy.vcr.freeBytes(), original.vcr.freeBytes());
    copy.vcr.recordNow(0.1f, false);
    copy.vcr.finishRecording();
    EXPECT_EQ(copy.playAll().size(), 6u);
    EXPECT_FLOAT_EQ(exportOf(copy.vcr, true).frames.back().time, 0.6f) << "its clock runs on";
}

} // namespace

namespace {

// A ring takes memory only for the pages a recording has reached: a race's replay fills about
// half of its ring, and nothing of it before the race begins.
TEST(VCRMemory, TheRingIsResidentOnlyWhereTheRecordingReached) {
    constexpr std::uint32_t RingBytes = 64u << 20;
    const double before = platform::memoryUse().residentMiB;
    VCR vcr;
    vcr.setup(1, RingBytes, false);
    ASSERT_EQ(vcr.bufferBytes(), RingBytes);
    EXPECT_LT(platform::memoryUse().residentMiB - before, 16.0);
    float value = 1.0f, played = 0;
    ASSERT_EQ(vcr.addFloatChannel(10.0f, &value, &played, 0, 0, 0, 1), 0);
    EXPECT_EQ(vcr.recordNow(0.1f, false), 1);
}

} // namespace
