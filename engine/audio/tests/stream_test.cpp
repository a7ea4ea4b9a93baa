// Streamed sounds: the refill of each half from the file (wrapping with a fresh decoder,
// ending in silence), the pool's slots and requests, what is heard of looping and ending
// streams, and the workers refilling while the main thread opens, plays, pauses, stops and
// closes their streams.
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/tests/audio_test_support.h"
#include "platform/sound/sound_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace engine {
namespace {

using test::AudioTest;
using test::tone;

constexpr float Quiet = 0.003f;

// The ADPCM data of a sound file (after its 48-byte header).
std::vector<std::uint8_t> dataOf(const std::vector<std::uint8_t>& file) {
    return {file.begin() + 48, file.end()};
}

// Fresh-state decode of data bytes, or decode carried on from `state`.
std::vector<std::int16_t> decodeMono(const std::uint8_t* data, std::size_t n,
                                     pc::AdpcmChannel* state = nullptr) {
    std::vector<std::int16_t> out(2 * n);
    pc::AdpcmChannel fresh[2];
    decodeSoundData(data, n, 1, state ? state : fresh, out.data());
    return out;
}

// The PCM the stream's buffer holds at data bytes [offset, offset + n).
std::vector<std::int16_t> bufferPcm(PCStream& slot, std::uint32_t offset, std::uint32_t n) {
    platform::SoundLockRegion region;
    EXPECT_EQ(slot.buffer()->lock(4 * offset, 4 * n, &region), 0);
    std::vector<std::int16_t> out(2 * n);
    std::memcpy(out.data(), region.first, 4 * n);
    slot.buffer()->unlock(region);
    return out;
}

class StreamTest : public AudioTest {
protected:
    // Opens the sound's stream without playing it.
    PCStream* openQuietly(PCSound* s) {
        sound->streamPool()->queueSound(s);
        sound->processStreams();
        return s->stream();
    }
};

TEST_F(StreamTest, ShortLoopWrapsToTheDataStartWithAFreshDecoder) {
    const std::vector<std::uint8_t> file = test::toneFile(300, 0.5, 11025); // 2757 data bytes
    const std::vector<std::uint8_t> data = dataOf(file);
    addSound("loop.wav", file);
    mount();
    openSound();
    PCSound* s = create("loop.wav", SoundFlagStreaming | SoundFlagLooping);
    ASSERT_NE(s, nullptr);
    PCStream* slot = openQuietly(s);
    ASSERT_NE(slot, nullptr);
    const std::uint32_t b = slot->dataBytes(), h = slot->halfBytes();
    ASSERT_GT(b, data.size()) << "a short stream's buffer holds more than its data";
    // All its data, then the data's start again from a fresh state, as often as the buffer holds.
    std::vector<std::int16_t> want;
    for (std::size_t at = 0; at < b; at += data.size()) {
        const std::vector<std::int16_t> pass = decodeMono(data.data(), std::min(data.size(), b - at));
        want.insert(want.end(), pass.begin(), pass.end());
    }
    EXPECT_EQ(bufferPcm(*slot, 0, b), want);
    EXPECT_EQ(slot->lastFilled(), h);

    std::lock_guard guard(slot->lock());
    ASSERT_EQ(slot->refill(0, h), 1);
    // The file goes on from where the first fill left it, wrapping with a fresh decoder.
    const std::size_t done = b % data.size();
    pc::AdpcmChannel carried[2];
    decodeMono(data.data(), done, carried);
    std::vector<std::int16_t> again = decodeMono(data.data() + done, data.size() - done, carried);
    while (again.size() < 2 * std::size_t(h)) {
        const std::vector<std::int16_t> pass = decodeMono(data.data(), data.size());
        again.insert(again.end(), pass.begin(), pass.end());
    }
    again.resize(2 * std::size_t(h));
    EXPECT_EQ(bufferPcm(*slot, 0, h), again);
    EXPECT_EQ(s->attenuation(), volumeToAttenuation(40)) << "a stream that is not the music plays at 40%";
}

// The output takes a buffer's data up to about 80 ms before it is heard, while a half is
// refilled only once the cursor has left it: a buffer of short halves would be taken before
// its refill and replay the last pass. Every stream's buffer holds a second at least.
TEST_F(StreamTest, EveryStreamsBufferHoldsASecondAtLeast) {
    struct Case {
        const char* name;
        double seconds;
        std::uint32_t rate;
        int channels;
        bool looping;
    };
    const Case cases[] = {
        {"a tenth of a second, looping", 0.1, 22050, 1, true},
        {"a fifth of a second, stereo, looping", 0.2, 44100, 2, true},
        {"a tenth of a second, once", 0.1, 11025, 1, false},
        {"three seconds, stereo", 3.0, 44100, 2, true},
    };
    addSound("short.wav", test::toneFile(300, 0.1, 22050));
    addSound("stereo.wav", test::toneFile(300, 0.2, 44100, 2));
    addSound("once.wav", test::toneFile(300, 0.1, 11025));
    addSound("long.wav", test::toneFile(300, 3.0, 44100, 2));
    mount();
    openSound();
    const char* names[] = {"short.wav", "stereo.wav", "once.wav", "long.wav"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::uint32_t flags = SoundFlagStreaming | (c.looping ? std::uint32_t(SoundFlagLooping) : 0u);
        PCSound* s = create(names[i], flags);
        ASSERT_NE(s, nullptr);
        PCStream* slot = openQuietly(s);
        ASSERT_NE(slot, nullptr);
        const double dataPerSecond = c.rate * c.channels / 2.0;
        EXPECT_GE(slot->dataBytes() / dataPerSecond, PCStream::MinRingSeconds - 0.001);
        s->stop();
        sound->processStreams();
    }
}

TEST_F(StreamTest, StreamStartsAtTheDataOffsetItsHeaderGives) {
    std::vector<std::uint8_t> file = test::toneFile(300, 0.2, 11025);
    const std::vector<std::uint8_t> data = dataOf(file);
    file[20] = 1; // tag 1: twelve more bytes before the data header
    file.insert(file.begin() + 36, 12, 0xAA);
    addSound("tagged.wav", file);
    mount();
    openSound();
    PCSound* s = create("tagged.wav", SoundFlagStreaming | SoundFlagLooping);
    PCStream* slot = openQuietly(s);
    ASSERT_NE(slot, nullptr);
    const auto n = static_cast<std::uint32_t>(data.size());
    ASSERT_GT(slot->dataBytes(), n);
    EXPECT_EQ(bufferPcm(*slot, 0, n), decodeMono(data.data(), n));
    // The wrap goes back to byte 60 as well.
    const std::uint32_t again = std::min(n, slot->dataBytes() - n);
    EXPECT_EQ(bufferPcm(*slot, n, again), decodeMono(data.data(), again));
}

TEST_F(StreamTest, LongStreamRefillsFromTheFileAndEndsInSilence) {
    const std::vector<std::uint8_t> file = test::toneFile(200, 9.0, 22050); // 99225 data bytes
    const std::vector<std::uint8_t> data = dataOf(file);
    addSound("long.wav", file);
    addSound("longloop.wav", file);
    mount();
    openSound();
    PCSound* once = create("long.wav", SoundFlagStreaming);
    PCSound* loop = create("longloop.wav", SoundFlagStreaming | SoundFlagLooping);
    PCStream* slot = openQuietly(once);
    PCStream* loopSlot = openQuietly(loop);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(loopSlot, nullptr);
    const std::uint32_t b = slot->dataBytes(), h = slot->halfBytes();
    ASSERT_EQ(b, PCSound::MaxStreamDataBytes);
    const std::vector<std::int16_t> whole = decodeMono(data.data(), data.size());
    const std::uint32_t rest = static_cast<std::uint32_t>(data.size()) - b;
    ASSERT_LT(rest, h);

    {
        std::lock_guard guard(slot->lock());
        ASSERT_EQ(slot->refill(0, h), 1);
        std::vector<std::int16_t> want(whole.begin() + 2 * b, whole.end());
        want.resize(2 * h, 0); // silence after the data's end
        EXPECT_EQ(bufferPcm(*slot, 0, h), want);
        // The next refill writes silence and the one after asks the stream to end: by then the
        // last data has been heard.
        ASSERT_EQ(slot->refill(h, h), 1);
        EXPECT_EQ(bufferPcm(*slot, h, h), std::vector<std::int16_t>(2 * h, 0));
        EXPECT_FALSE(slot->closeRequested());
        ASSERT_EQ(slot->refill(0, h), 1);
        EXPECT_TRUE(slot->closeRequested());
    }
    {
        std::lock_guard guard(loopSlot->lock());
        ASSERT_EQ(loopSlot->refill(0, h), 1);
        std::vector<std::int16_t> want(whole.begin() + 2 * b, whole.end());
        const std::vector<std::int16_t> wrapped = decodeMono(data.data(), h - rest);
        want.insert(want.end(), wrapped.begin(), wrapped.end());
        EXPECT_EQ(bufferPcm(*loopSlot, 0, h), want);
        EXPECT_FALSE(loopSlot->closeRequested());
    }
    sound->processStreams();
    EXPECT_EQ(once->stream(), nullptr) << "the next processing step closes the ended stream";
    EXPECT_FALSE(once->isLoaded());
    EXPECT_EQ(once->getStatus(), SoundStopped);
}

// The refill that ends a stream runs on its worker: it only asks for the close, so that
// a play asked for since (the sound stopped, no longer loaded, and queued again) stays
// queued, and the pool's requests are only ever edited by the main thread.
TEST_F(StreamTest, EndedStreamLeavesTheRequestsToTheMainThread) {
    addSound("long.wav", test::toneFile(200, 9.0, 22050));
    mount();
    openSound();
    PCSound* s = create("long.wav", SoundFlagStreaming);
    PCStream* slot = openQuietly(s);
    ASSERT_NE(slot, nullptr);
    const std::uint32_t h = slot->halfBytes();
    {
        std::lock_guard guard(slot->lock());
        ASSERT_EQ(slot->refill(0, h), 1); // the last data
        ASSERT_EQ(slot->refill(h, h), 1); // silence after it
    }
    ASSERT_EQ(s->stop(false), 1);
    ASSERT_FALSE(s->isLoaded());
    ASSERT_EQ(s->play(0), 1);
    ASSERT_EQ(sound->streamPool()->pendingSounds(), 1u);
    {
        std::lock_guard guard(slot->lock());
        ASSERT_EQ(slot->refill(0, h), 1); // the end, as the worker makes it
    }
    EXPECT_TRUE(slot->closeRequested());
    EXPECT_EQ(sound->streamPool()->pendingSounds(), 1u) << "the play asked for since stays queued";
    EXPECT_FALSE(s->hasState(Sound::StatePaused));
    EXPECT_EQ(s->getStatus(), SoundWaitingForSlot);
    EXPECT_EQ(sound->processStreams(), 1);
    EXPECT_EQ(sound->streamPool()->pendingSounds(), 0u);
    ASSERT_NE(s->stream(), nullptr) << "the ended slot closed and the request opened a new stream";
    EXPECT_EQ(s->stream()->readCount(), slot->dataBytes()) << "from the data's start";
    EXPECT_EQ(s->getStatus(), SoundPlaying);
}

TEST_F(StreamTest, RequestsAreQueuedOnceAndStopTakesThemBack) {
    addSound("a.wav", test::toneFile(300, 0.3));
    mount();
    openSound();
    PCSound* s = create("a.wav", SoundFlagStreaming | SoundFlagLooping);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->play(0), 1);
    EXPECT_EQ(s->play(0), 0) << "the second play of a queued stream";
    EXPECT_EQ(sound->streamPool()->pendingSounds(), 1u);
    EXPECT_EQ(s->getStatus(), SoundWaitingForSlot);
    EXPECT_EQ(s->stop(false), 1);
    EXPECT_EQ(sound->streamPool()->pendingSounds(), 0u);
    EXPECT_TRUE(s->hasState(Sound::StatePaused));
    EXPECT_EQ(s->getStatus(), SoundStopped);

    ASSERT_EQ(s->play(0), 1);
    EXPECT_EQ(sound->processStreams(), 1);
    EXPECT_EQ(s->getStatus(), SoundPlaying);
    EXPECT_TRUE(s->stream()->workerRunning());
    EXPECT_EQ(s->attenuation(), volumeToAttenuation(40)) << "from its start, not only after a refill";
}

TEST_F(StreamTest, MissingFileIsReportedAndTheSoundKeepsItsName) {
    addSound("here.wav", test::toneFile(300, 0.3));
    mount();
    openSound();
    PCSound* gone = create("gone.wav", SoundFlagStreaming);
    PCSound* here = create("here.wav", SoundFlagStreaming);
    ASSERT_NE(gone, nullptr) << "a stream's file is only opened when it first plays";
    ASSERT_EQ(gone->play(0), 1);
    ASSERT_EQ(here->play(0), 1);
    EXPECT_EQ(sound->processStreams(), 0) << "the failed open is reported";
    EXPECT_EQ(gone->getStatus(), SoundStopped);
    EXPECT_EQ(gone->path(), "Aud\\gone.wav");
    EXPECT_EQ(sound->processStreams(), 1) << "the next request is not held up";
    EXPECT_EQ(here->getStatus(), SoundPlaying);
    EXPECT_EQ(gone->play(0), 1) << "a later play asks again";
}

TEST_F(StreamTest, FullPoolKeepsTheRequestUntilASlotFrees) {
    addSound("a.wav", test::toneFile(300, 0.5));
    mount();
    openSound(4);
    std::vector<PCSound*> streams;
    for (int i = 0; i < 6; ++i) {
        streams.push_back(create("a.wav", SoundFlagStreaming | SoundFlagLooping));
        ASSERT_EQ(streams.back()->play(0), 1);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sound->processStreams(), 1);
    EXPECT_EQ(sound->streamPool()->slotCount(), 5) << "four slots and the music's";
    EXPECT_EQ(sound->processStreams(), 0);
    EXPECT_EQ(sound->processStreams(), 0);
    EXPECT_EQ(streams[5]->getStatus(), SoundWaitingForSlot);
    streams[2]->stop(false);
    EXPECT_EQ(sound->processStreams(), 1);
    EXPECT_EQ(streams[2]->getStatus(), SoundStopped);
    EXPECT_EQ(streams[5]->getStatus(), SoundPlaying);
    EXPECT_EQ(sound->streamPool()->slotCount(), 5);
}

TEST_F(StreamTest, MusicTrackTakesTheLastOfFiveSlots) {
    addSound("a.wav", test::toneFile(300, 0.5));
    addSound("Music\\song.wav", test::toneFile(500, 0.5));
    addSound("Music\\music.pb", test::bytesOf("[Songs]\nNumberOfSongs = 1\n[Song 1]\nFilename = Music\\song\n"
                                              "Title = Song\nArtist = A\n"));
    mount();
    openSound(4);
    std::vector<PCSound*> streams;
    for (int i = 0; i < 5; ++i) {
        streams.push_back(create("a.wav", SoundFlagStreaming | SoundFlagLooping));
        ASSERT_EQ(streams.back()->play(0), 1);
        ASSERT_EQ(sound->processStreams(), 1);
    }
    ASSERT_EQ(sound->streamPool()->slotCount(), 5);
    auto* music = new PCMusic(group, true);
    ASSERT_EQ(music->loadSongList("Aud\\Music\\music.pb"), 1);
    ASSERT_EQ(music->playSong(0, true), 1);
    music->tick(0.01f);
    ASSERT_EQ(sound->processStreams(), 1);
    EXPECT_EQ(sound->streamPool()->slotCount(), 5);
    EXPECT_EQ(music->track()->getStatus(), SoundPlaying);
    EXPECT_EQ(music->track()->stream(), sound->streamPool()->slot(4));
    EXPECT_EQ(music->volume(), 35) << "the pool sets the music's volume as it opens the track";
    EXPECT_EQ(music->track()->effectiveVolume(), 35) << "the track starts at the music's level";
    EXPECT_EQ(streams[4]->getStatus(), SoundStopped) << "the sound that played there stops";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(streams[static_cast<std::size_t>(i)]->getStatus(), SoundPlaying);
    music->release();
}

// A stream that does not loop plays all of its data and ends; its slot is closed by the
// next step.
TEST_F(StreamTest, StreamThatDoesNotLoopIsHeardToItsEnd) {
    addSound("once.wav", test::toneFile(441, 0.8, 22050));
    mount();
    openSound();
    PCSound* s = create("once.wav", SoundFlagStreaming);
    ASSERT_EQ(s->play(0), 1);
    ASSERT_TRUE(pumpUntil([&] { return s->getStatus() == SoundPlaying; }, 1.0));
    ASSERT_TRUE(pumpUntil([&] { return s->stream() == nullptr; }, 3.0));
    EXPECT_EQ(s->getStatus(), SoundStopped);
    const platform::test::WaveRecording recording = record();
    std::size_t begin = 0, end = 0;
    ASSERT_TRUE(recording.activeSpan(Quiet, &begin, &end));
    const double heard = static_cast<double>(end - begin) / recording.sampleRate;
    EXPECT_NEAR(heard, 0.8, 0.03) << "the second half of the last buffer is heard too";
    EXPECT_LT(platform::test::longestQuietRun(recording, begin, end, Quiet), recording.sampleRate / 200);
}

// Ten seconds of a looping stream shorter than half a buffer, played nine times as fast as
// written so that the test takes about a second: every refill wraps, and nothing of it is
// heard as a gap. Faster, a refill's deadline (half a buffer) came within what a busy
// machine can delay the pump by.
TEST_F(StreamTest, ShortLoopPlaysTenSecondsWithoutAGap) {
    const std::vector<std::uint8_t> file = test::toneFile(100, 5.9, 11025, 1, 0.8);
    ASSERT_LT(file.size() - 48, PCSound::MaxStreamDataBytes / 2);
    addSound("loop.wav", file);
    mount();
    openSound();
    PCSound* s =
        create("loop.wav", SoundFlagStreaming | SoundFlagLooping, SoundControlVolume | SoundControlFrequency);
    ASSERT_EQ(s->play(0), 1);
    ASSERT_EQ(sound->processStreams(), 1);
    constexpr std::uint32_t Fast = 100000;
    ASSERT_EQ(s->setFrequency(Fast), 1);
    const double speed = static_cast<double>(Fast) / 11025.0;
    pump(10.0 / speed + 0.05);
    EXPECT_EQ(s->getStatus(), SoundPlaying);
    EXPECT_GE(s->stream()->refills(), 2u);
    const platform::test::WaveRecording recording = record();
    std::size_t begin = 0, end = 0;
    ASSERT_TRUE(recording.activeSpan(Quiet, &begin, &end));
    EXPECT_GE(static_cast<double>(end - begin) / recording.sampleRate * speed, 10.0);
    EXPECT_LT(platform::test::longestQuietRun(recording, begin, end, Quiet), recording.sampleRate / 500 * 2);
    const std::size_t tenth = (end - begin) / 10;
    const auto first = platform::test::rmsLevels(recording, begin, begin + tenth);
    const auto last = platform::test::rmsLevels(recording, end - tenth, end);
    EXPECT_NEAR(20.0 * std::log10(last.left / first.left), 0.0, 1.0) << "the level holds lap after lap";
}

TEST_F(StreamTest, FileFailingMidPlayStopsOnlyItsStream) {
    const std::vector<std::uint8_t> file = test::toneFile(200, 9.0, 22050);
    addSound("fails.wav", file);
    const std::string failing = mount();
    addSound("plays.wav", file);
    mount();
    openSound();
    const auto controls = SoundControlVolume | SoundControlFrequency;
    PCSound* fails = create("fails.wav", SoundFlagStreaming | SoundFlagLooping, controls);
    PCSound* plays = create("plays.wav", SoundFlagStreaming | SoundFlagLooping, controls);
    ASSERT_EQ(fails->play(0), 1);
    ASSERT_EQ(plays->play(0), 1);
    ASSERT_EQ(sound->processStreams(), 1);
    ASSERT_EQ(sound->processStreams(), 1);
    fails->setFrequency(200000);
    plays->setFrequency(200000);
    // The archive loses everything after the first buffer's worth of data.
    std::filesystem::resize_file(failing, std::filesystem::file_size(failing) - 20000);
    ASSERT_TRUE(pumpUntil([&] { return fails->stream() == nullptr; }, 3.0)) << "the slot closes";
    EXPECT_EQ(fails->getStatus(), SoundStopped);
    EXPECT_EQ(plays->getStatus(), SoundPlaying);
}

TEST_F(StreamTest, ShutdownEndsTheWorkersOfOpenSlots) {
    addSound("a.wav", test::toneFile(300, 3.0));
    mount();
    openSound();
    PCSoundGroup* keep = group;
    keep->addRef();
    for (int i = 0; i < 3; ++i) {
        PCSound* s = create("a.wav", SoundFlagStreaming | SoundFlagLooping,
                            SoundControlVolume | SoundControlFrequency);
        ASSERT_EQ(s->play(0), 1);
        ASSERT_EQ(sound->processStreams(), 1);
        s->setFrequency(200000);
    }
    test::sleepFor(50);
    sound.reset();
    for (Sound* s : keep->sounds()) {
        EXPECT_EQ(static_cast<PCSound*>(s)->stream(), nullptr);
        EXPECT_EQ(s->getStatus(), SoundStopped);
    }
    keep->release();
}

// For the thread sanitizer: the main thread works the streams while their workers refill
// them as fast as the device takes their data.
TEST_F(StreamTest, WorkersRefillWhileTheMainThreadWorksTheStreams) {
    const std::vector<std::uint8_t> longFile = test::toneFile(200, 6.0, 22050);
    const std::vector<std::uint8_t> shortFile = test::toneFile(300, 0.2, 11025);
    addSound("long.wav", longFile);
    addSound("short.wav", shortFile);
    mount();
    openSound();
    const auto controls = SoundControlVolume | SoundControlFrequency | SoundControl3D;
    std::vector<PCSound*> streams;
    for (int i = 0; i < 4; ++i)
        streams.push_back(create(
            i % 2 ? "short.wav" : "long.wav",
            SoundFlagStreaming | (i < 3 ? SoundFlagLooping : 0u) | (i == 0 ? SoundFlag3D : 0u), controls));
    std::uint32_t refills = 0;
    for (int round = 0; round < 40; ++round) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            PCSound* s = streams[i];
            switch ((round + static_cast<int>(i)) % 8) {
            case 0:
                s->play(0);
                break;
            case 1:
                s->setVolume(60 + round % 40);
                break;
            case 2:
                s->pause(true);
                break;
            case 3:
                s->pause(false);
                break;
            case 4:
                s->setPosition({static_cast<float>(round), 0.0f, 2.0f, 1.0f});
                s->fadeVolume(20, 100, false);
                break;
            case 5:
                s->stop(true);
                s->play(0);
                break;
            case 6:
                group->setVolume(50 + round);
                break;
            default:
                if (round % 3 == 0) s->stop(false);
                break;
            }
            // A start plays at the file's own rate: back to fast.
            s->setFrequency(150000 + 1000 * static_cast<std::uint32_t>(i));
            if (PCStream* slot = s->stream()) refills = std::max(refills, slot->refills());
        }
        sound->processStreams();
        group->tick(0.01f);
        test::sleepFor(10);
    }
    EXPECT_GT(refills, 0u);
    group->releaseAll();
    EXPECT_EQ(sound->processStreams(), 1);
}

} // namespace
} // namespace engine
