// The ghosts kept between runs: "Save.dat" reads back its recording and lap and refuses what
// it does not make; a track's ghost is written on the worker into the set of its track and
// racer, never over another's, and found again by them; a save cut short between its two
// files still loads whole, the new save with its own lap.
#include "game/shell/tests/save_fixture.h"

#include "engine/race/vcr.h"
#include "game/shell/race_setup.h"
#include "game/shell/saves/qv_ghost_saves.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace game::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t Ring = 1 << 16;
const std::vector<engine::RecordChannelShape> Shapes{{engine::RecordChannelType::Blob, 52}};

// A recorder's export: a tag, frames of one 52-byte blob each, zeros to the ring's end.
std::vector<std::uint8_t> exportOf(int steps, std::uint8_t fill) {
    engine::RecordingWriter w;
    for (int i = 0; i < steps; ++i) {
        if (i == 0)
            w.keyFrame(0.0f);
        else
            w.deltaFrame(float(i) / 30.0f);
        std::vector<std::uint8_t> step(52, static_cast<std::uint8_t>(fill + i));
        w.blob(step);
    }
    return w.exported(engine::recording::TagPlayRing, Ring);
}

// A lap as a car drives it: each step's pose and motion a little on from the last.
std::vector<std::uint8_t> drivenLap(int steps) {
    engine::RecordingWriter w;
    for (int i = 0; i < steps; ++i) {
        if (i == 0)
            w.keyFrame(0.0f);
        else
            w.deltaFrame(float(i) / 30.0f);
        float values[13];
        for (int v = 0; v < 13; ++v)
            values[v] = 100.0f * std::sin(0.002f * float(i) + float(v)) + float(v);
        std::vector<std::uint8_t> step(52);
        std::memcpy(step.data(), values, 52);
        w.blob(step);
    }
    return w.exported(engine::recording::TagPlayRing, 0);
}

// Steps that are noise: nothing to pack.
std::vector<std::uint8_t> noisyLap(int steps, std::uint32_t ring) {
    std::mt19937 random(5);
    engine::RecordingWriter w;
    for (int i = 0; i < steps; ++i) {
        if (i == 0)
            w.keyFrame(0.0f);
        else
            w.deltaFrame(float(i) / 30.0f);
        std::vector<std::uint8_t> step(52);
        for (std::uint8_t& b : step)
            b = static_cast<std::uint8_t>(random());
        w.blob(step);
    }
    return w.exported(engine::recording::TagPlayRing, ring);
}

class GhostSaves : public SaveTest {
protected:
    bool save(const std::string& track, QvGhostMatchKey key, std::vector<std::uint8_t> exported, float lap,
              std::string* why = nullptr) {
        QvSaveTrackGhostElement write(&saves, track, key, std::move(exported), Shapes, Ring, lap, activity);
        write.run();
        while (!write.done.load())
            usleep(200);
        write.update(0.0f);
        if (why) *why = write.why();
        return write.written();
    }
    QvGhostMatchKey buggy = ghostMatchKeyOf(VehicleBuggy);
    // The activity the ghosts are raced in.
    int activity = ActivitySupercross;
};

TEST(GhostSave, SaveDatReadsBackItsRecordingAndLapAndRefusesWhatItDoesNotMake) {
    const std::vector<std::uint8_t> recording = {1, 9, 8, 7, 6, 5};
    std::vector<std::uint8_t> save(GhostSaveSize);
    const auto out = std::span<std::uint8_t, GhostSaveSize>(save.data(), GhostSaveSize);
    ASSERT_TRUE(writeGhostSave(recording, 61.25f, out));
    std::optional<QvSavedGhost> read = readGhostSave(save);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->recording, recording);
    EXPECT_EQ(read->lapTime, 61.25f);

    // The longest recording fits whole; one byte more, an empty one or a lap that is no time
    // is not written.
    const std::vector<std::uint8_t> longest(GhostRecordingMost, 3);
    ASSERT_TRUE(writeGhostSave(longest, 1.0f, out));
    ASSERT_TRUE(readGhostSave(save));
    EXPECT_EQ(readGhostSave(save)->recording.size(), GhostRecordingMost);
    EXPECT_FALSE(writeGhostSave(std::vector<std::uint8_t>(GhostRecordingMost + 1, 3), 1.0f, out));
    EXPECT_FALSE(writeGhostSave({}, 1.0f, out));
    for (const float lap : {0.0f, -2.0f, std::nanf(""), INFINITY})
        EXPECT_FALSE(writeGhostSave(recording, lap, out)) << lap;

    ASSERT_TRUE(writeGhostSave(recording, 61.25f, out));
    const std::size_t trailer = GhostSaveSize - GhostTrailerSize;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"a recording byte changed", 2, 0x55}, {"a byte after the recording", 4000, 1},
        {"the trailer's tag", trailer, 'X'},   {"a lap that is no number", trailer + 7, 0xFF},
        {"a length of 0", trailer + 8, 0},     {"a length past the file", trailer + 11, 0x7F},
        {"the sum", trailer + 12, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = save;
        if (c.at == trailer + 7) bad[trailer + 6] = 0xFF; // 0x7F.. or 0xFF..: not a number
        bad[c.at] = c.value;
        std::string why;
        EXPECT_FALSE(readGhostSave(bad, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    EXPECT_FALSE(readGhostSave(std::span(save).first(GhostSaveSize - 1)));
}

TEST(GhostSave, EachTrackAndRacerHasNamesOfItsOwnWithinTheSetNamesBounds) {
    std::set<std::string> first;
    for (const char* track : {"Valley", "Arena", "valley2", "A very long user track name beyond thirty-two"})
        for (const std::uint8_t type : {0, 4, 5, 6, 7, 8}) {
            const auto names = ghostSetNames(track, {type, 0, 0});
            for (const std::string& name : names) {
                EXPECT_TRUE(name.starts_with("GHOST ")) << name;
                EXPECT_LE(name.size(), SetNameMost) << name;
            }
            EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
            EXPECT_TRUE(first.insert(names[0]).second) << names[0];
        }
    // Characters a folder cannot hold never reach the name.
    for (const std::string& name : ghostSetNames("../a/b", {4, 0, 0}))
        EXPECT_EQ(name.find_first_of("/\\."), std::string::npos) << name;
}

TEST_F(GhostSaves, AGhostIsWrittenOnTheWorkerAndFoundAgainByItsTrackAndRacer) {
    ASSERT_TRUE(save("Valley", buggy, exportOf(40, 1), 97.5f));
    std::optional<QvSavedGhost> loaded = loadTrackGhost(saves, "Valley", buggy);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lapTime, 97.5f);
    EXPECT_EQ(loaded->setName, ghostSetNames("Valley", buggy)[0]);
    // The recording as far as its last frame, nothing of the ring after it.
    engine::RecordingSummary summary;
    ASSERT_TRUE(engine::readRecording(loaded->recording, Ring, Shapes, summary, nullptr));
    EXPECT_EQ(summary.frameCount, 40u);
    EXPECT_EQ(loaded->recording.size(), summary.usedBytes + 1);

    // Another racer, another case of the track's name, another track: none of them.
    EXPECT_FALSE(loadTrackGhost(saves, "Valley", QvGhostMatchKey{6, 0, 0}));
    EXPECT_FALSE(loadTrackGhost(saves, "Arena", buggy));
    // A better lap replaces it in the same set.
    ASSERT_TRUE(save("Valley", buggy, exportOf(30, 2), 90.0f));
    loaded = loadTrackGhost(saves, "Valley", buggy);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lapTime, 90.0f);
    EXPECT_EQ(loaded->setName, ghostSetNames("Valley", buggy)[0]);
}

TEST_F(GhostSaves, AnotherGhostHoldingTheNameIsKeptAndTheNextNameTaken) {
    // Another track's ghost in the first name this one would take.
    const std::string taken = ghostSetNames("Valley", buggy)[0];
    ASSERT_TRUE(save("Arena", buggy, exportOf(10, 3), 50.0f));
    const std::string arena = ghostSetNames("Arena", buggy)[0];
    ASSERT_TRUE(fs::exists(fs::path(root()) / arena));
    fs::rename(fs::path(root()) / arena, fs::path(root()) / taken);

    ASSERT_TRUE(save("Valley", buggy, exportOf(20, 4), 80.0f));
    std::optional<QvSavedGhost> valley = loadTrackGhost(saves, "Valley", buggy);
    ASSERT_TRUE(valley);
    EXPECT_EQ(valley->setName, ghostSetNames("Valley", buggy)[1]);
    EXPECT_EQ(valley->lapTime, 80.0f);
    // The other ghost is still whole where it was.
    TRCSaveSet set;
    set.setName(taken);
    std::array<std::uint8_t, GhostHeaderSize> header{};
    TRCSaveFile* h = set.addFile(0);
    h->setName(HeaderFileName);
    h->data = header.data();
    h->dataSize = GhostHeaderSize;
    ASSERT_EQ(saves.readSet(set), 1);
    ASSERT_TRUE(readGhostHeader(header));
    EXPECT_TRUE(readGhostHeader(header)->matches("Arena", buggy));
}

TEST_F(GhostSaves, ASaveCutShortBeforeItsHeaderStillLoadsTheNewLapWhole) {
    ASSERT_TRUE(save("Valley", buggy, exportOf(40, 1), 97.5f));
    const fs::path set = fs::path(root()) / ghostSetNames("Valley", buggy)[0];
    std::vector<std::uint8_t> oldHeader(GhostHeaderSize);
    {
        std::ifstream in(set / "Header.dat", std::ios::binary);
        in.read(reinterpret_cast<char*>(oldHeader.data()), GhostHeaderSize);
    }
    ASSERT_TRUE(save("Valley", buggy, exportOf(30, 2), 90.0f));
    // As if the game had been killed between the two files of the second save.
    {
        std::ofstream out(set / "Header.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(oldHeader.data()), GhostHeaderSize);
    }
    std::optional<QvSavedGhost> loaded = loadTrackGhost(saves, "Valley", buggy);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lapTime, 90.0f) << "the lap is the save's own";
    engine::RecordingSummary summary;
    ASSERT_TRUE(engine::readRecording(loaded->recording, Ring, Shapes, summary, nullptr));
    EXPECT_EQ(summary.frameCount, 30u);
}

TEST_F(GhostSaves, ALapTooLongOrARecordingNotOfTheChannelsKeepsTheOldGhost) {
    ASSERT_TRUE(save("Valley", buggy, exportOf(40, 1), 97.5f));
    std::string why;
    // More frames than the save holds, even packed: 64 bytes a step, about 62 packed.
    constexpr int TooMany = int(GhostSaveSize / 56);
    QvSaveTrackGhostElement write(&saves, "Valley", buggy, noisyLap(TooMany, 1 << 20), Shapes, 1 << 20, 60.0f,
                                  activity);
    write.run();
    while (!write.done.load())
        usleep(200);
    write.update(0.0f);
    EXPECT_FALSE(write.written());
    EXPECT_NE(write.why().find("too long"), std::string::npos) << write.why();
    EXPECT_FALSE(save("Valley", buggy, std::vector<std::uint8_t>(Ring + 1, 0xEE), 50.0f, &why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
    std::optional<QvSavedGhost> loaded = loadTrackGhost(saves, "Valley", buggy);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->lapTime, 97.5f);
}

TEST(GhostSave, ALapPacksWithoutLossAndDamagedPackingIsRefused) {
    const std::vector<std::uint8_t> lap = drivenLap(600);
    std::optional<std::vector<std::uint8_t>> packed = packGhostSteps(lap);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size(), lap.size());
    std::optional<std::vector<std::uint8_t>> back = unpackGhostSteps(*packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, lap) << "byte for byte";
    // A recording of other frames does not pack.
    EXPECT_FALSE(packGhostSteps(exportOf(3, 1))) << "padded past its last frame";
    std::vector<std::uint8_t> cut = lap;
    cut.pop_back();
    EXPECT_FALSE(packGhostSteps(cut));
    EXPECT_FALSE(packGhostSteps(std::vector<std::uint8_t>{1})) << "a tag without frames";

    const auto refused = [](std::vector<std::uint8_t> bytes) { return !unpackGhostSteps(bytes); };
    std::vector<std::uint8_t> bad = *packed;
    bad.pop_back();
    EXPECT_TRUE(refused(bad)) << "cut short";
    bad = *packed;
    bad.push_back(0);
    EXPECT_TRUE(refused(bad)) << "a byte past the last frame";
    bad = *packed;
    bad[2] = 0xFF, bad[3] = 0xFF, bad[4] = 0xFF;
    EXPECT_TRUE(refused(bad)) << "more frames than the bytes hold";
    bad = *packed;
    bad[6] = 7;
    EXPECT_TRUE(refused(bad)) << "a word of 7 bytes";
    bad = *packed;
    bad[0] = 1;
    EXPECT_TRUE(refused(bad)) << "not the packed tag";
    EXPECT_TRUE(refused({PackedStepsTag, 1, 0, 0, 0, 0}));
    // A change held in more bytes than it needs: not the one packing of the lap.
    EXPECT_TRUE(refused({PackedStepsTag, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 5, 0}));
    EXPECT_FALSE(refused({PackedStepsTag, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 5}));
}

TEST_F(GhostSaves, ALapTooLongToBeKeptWholeIsKeptPackedAndLoadsAsRecorded) {
    // Nearly three minutes of steps (a golf cart's lap of the valley): more than the save
    // holds as they were recorded.
    const std::vector<std::uint8_t> lap = drivenLap(5000);
    ASSERT_GT(lap.size(), GhostRecordingMost);
    std::vector<std::uint8_t> ring = lap;
    ring.resize(std::size_t{1} << 20, 0);
    QvSaveTrackGhostElement write(&saves, "Valley", buggy, ring, Shapes, (1 << 20) - 1, 170.0f, activity);
    write.run();
    while (!write.done.load())
        usleep(200);
    write.update(0.0f);
    ASSERT_TRUE(write.written()) << write.why();
    std::string why;
    std::optional<QvSavedGhost> loaded = loadTrackGhost(saves, "Valley", buggy, &why);
    ASSERT_TRUE(loaded) << why;
    EXPECT_EQ(loaded->recording, lap);
    EXPECT_EQ(loaded->lapTime, 170.0f);
}

TEST_F(GhostSaves, ADamagedSaveIsNeverLoaded) {
    ASSERT_TRUE(save("Valley", buggy, exportOf(40, 1), 97.5f));
    const fs::path file = fs::path(root()) / ghostSetNames("Valley", buggy)[0] / "Save.dat";
    {
        std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(100);
        io.put('\x7E');
    }
    EXPECT_FALSE(loadTrackGhost(saves, "Valley", buggy));
    fs::resize_file(file, GhostSaveSize - 1);
    EXPECT_FALSE(loadTrackGhost(saves, "Valley", buggy));
    // A fresh save repairs it.
    ASSERT_TRUE(save("Valley", buggy, exportOf(40, 1), 95.0f));
    EXPECT_TRUE(loadTrackGhost(saves, "Valley", buggy));
}

// Every entry of a set's folder: a file's bytes, a link's target.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return entries;
}

// A damaged ghost set, whatever its damage, is listed by its folder and traced, and the next
// ghost of its track and racer goes into a set of its own: the damaged one is kept as it is
// until the player deletes it.
TEST_F(GhostSaves, ADamagedSetIsListedTracedAndNeverWrittenOver) {
    const auto header = [](const fs::path& set, auto&& change) {
        std::vector<char> bytes(GhostHeaderSize);
        std::ifstream(set / "Header.dat", std::ios::binary).read(bytes.data(), GhostHeaderSize);
        change(bytes);
        std::ofstream(set / "Header.dat", std::ios::binary | std::ios::trunc)
            .write(bytes.data(), GhostHeaderSize);
    };
    const struct {
        const char* damage;
        std::function<void(const fs::path&)> apply;
    } cases[] = {
        {"an empty header", [](const fs::path& set) { fs::resize_file(set / "Header.dat", 0); }},
        {"no header", [](const fs::path& set) { fs::remove(set / "Header.dat"); }},
        {"a cut header", [](const fs::path& set) { fs::resize_file(set / "Header.dat", 45); }},
        {"a header that is a link to itself",
         [](const fs::path& set) {
             fs::remove(set / "Header.dat");
             fs::create_symlink("Header.dat", set / "Header.dat");
         }},
        {"a header of another magic",
         [&](const fs::path& set) { header(set, [](auto& b) { b[46] = 'X'; }); }},
        {"a huge track name length",
         [&](const fs::path& set) { header(set, [](auto& b) { std::fill_n(b.begin() + 50, 4, '\xFF'); }); }},
        {"a vehicle type out of range",
         [&](const fs::path& set) { header(set, [](auto& b) { b[44] = 10; }); }},
        {"a header of random bytes",
         [&](const fs::path& set) {
             header(set, [](auto& b) {
                 std::mt19937 random(3);
                 for (char& c : b)
                     c = static_cast<char>(random());
             });
         }},
        {"an empty save", [](const fs::path& set) { fs::resize_file(set / "Save.dat", 0); }},
        {"no save", [](const fs::path& set) { fs::remove(set / "Save.dat"); }},
        {"a cut save", [](const fs::path& set) { fs::resize_file(set / "Save.dat", 1000); }},
        // Whole files of the right sizes: the list cannot tell it from a ghost the flows saved
        // (whose recording has no sum), the race's own save can.
        {"a save whose recording changed",
         [](const fs::path& set) {
             std::fstream io(set / "Save.dat", std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(20);
             io.put('\x7E');
         }},
    };
    const std::array<std::string, GhostNameTries> names = ghostSetNames("Valley", buggy);
    for (const auto& c : cases) {
        for (const std::string& name : names)
            fs::remove_all(fs::path(root()) / name);
        ASSERT_TRUE(save("Valley", buggy, exportOf(40, 1), 97.5f)) << c.damage;
        const fs::path damaged = fs::path(root()) / names[0];
        c.apply(damaged);
        const std::map<std::string, std::string> before = snapshot(damaged);

        std::vector<std::string> traced;
        platform::TraceSink previous =
            platform::setTraceSink([&](platform::TraceLevel, std::string_view, std::string_view text) {
                traced.emplace_back(text);
            });
        const bool written = save("Valley", buggy, exportOf(30, 2), 90.0f);
        QvGhostHeaderList listed;
        saves.forEachSet([&](TRCSaveSet& folder) {
            if (auto entry = readGhostHeaderOf(saves, folder)) listed.push_back(std::move(entry));
            return 0;
        });
        platform::setTraceSink(previous);

        ASSERT_TRUE(written) << c.damage;
        EXPECT_EQ(snapshot(damaged), before) << c.damage << ": kept as it was";
        std::optional<QvSavedGhost> loaded = loadTrackGhost(saves, "Valley", buggy);
        ASSERT_TRUE(loaded) << c.damage;
        EXPECT_EQ(loaded->setName, names[1]) << c.damage;
        EXPECT_EQ(loaded->lapTime, 90.0f) << c.damage;
        // Listed by its folder, damaged, beside the new ghost.
        ASSERT_EQ(listed.size(), 2u) << c.damage;
        const auto entry = std::find_if(listed.begin(), listed.end(),
                                        [&](const auto& h) { return h->folderName == names[0]; });
        ASSERT_NE(entry, listed.end()) << c.damage;
        EXPECT_EQ((*entry)->damaged, c.damage != std::string("a save whose recording changed")) << c.damage;
        EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [&](const std::string& t) {
            return t.find(names[0]) != std::string::npos && t.find("damaged") != std::string::npos;
        })) << c.damage;
        // A further lap goes into the new set again, not a third.
        ASSERT_TRUE(save("Valley", buggy, exportOf(20, 3), 85.0f)) << c.damage;
        EXPECT_EQ(loadTrackGhost(saves, "Valley", buggy)->setName, names[1]) << c.damage;
        EXPECT_FALSE(fs::exists(fs::path(root()) / names[2])) << c.damage;
        EXPECT_EQ(snapshot(damaged), before) << c.damage;
    }
}

// Every header field as the game writes it, for every vehicle kind: the track, the name of
// the set, the lap, the vehicle type, the bike class (2 but for a motocross bike) and the
// choice byte 1.
TEST_F(GhostSaves, TheHeaderHoldsEveryFieldForEveryVehicleKind) {
    // Each kind raced in another activity type, the last with none.
    int types = 0;
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        const QvGhostMatchKey key = ghostMatchKeyOf(kind.type);
        activity = &kind == std::end(QvVehicleKinds) - 1 ? -1 : types++ * 5 % ActivityTypeCount;
        ASSERT_TRUE(save("Valley", key, exportOf(10, 1), 61.5f)) << kind.name;
        const std::string name = ghostSetNames("Valley", key)[0];
        std::vector<std::uint8_t> bytes(GhostHeaderSize);
        std::ifstream(fs::path(root()) / name / "Header.dat", std::ios::binary)
            .read(reinterpret_cast<char*>(bytes.data()), GhostHeaderSize);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), name.substr(6, 7)) << kind.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 7)), "Valley") << kind.name;
        EXPECT_TRUE(
            std::all_of(bytes.begin() + 13, bytes.begin() + 39, [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(bytes[39], 1) << kind.name << ": the choice byte";
        float lap = 0.0f;
        std::memcpy(&lap, bytes.data() + 40, 4);
        EXPECT_EQ(lap, 61.5f) << kind.name;
        EXPECT_EQ(bytes[44], kind.type) << kind.name;
        EXPECT_EQ(bytes[45], 2) << kind.name << ": the bike class";
        EXPECT_EQ(bytes[58], activity + 1) << kind.name << ": the activity type";
        ASSERT_TRUE(readGhostHeader(bytes)) << kind.name;
        EXPECT_EQ(readGhostHeader(bytes)->activityType, activity) << kind.name;
        EXPECT_TRUE(readGhostHeader(bytes)->matches("Valley", key)) << kind.name;
    }
    // A motocross bike keeps its class; the ATV's is 2 whatever it is asked.
    for (int bikeClass = 0; bikeClass < 4; ++bikeClass) {
        EXPECT_EQ(ghostMatchKeyOf(VehicleBike, bikeClass), (QvGhostMatchKey{0, std::uint8_t(bikeClass), 1}));
        EXPECT_EQ(ghostMatchKeyOf(VehicleATV, bikeClass), (QvGhostMatchKey{1, 2, 1}));
    }
}

} // namespace
} // namespace game::test
