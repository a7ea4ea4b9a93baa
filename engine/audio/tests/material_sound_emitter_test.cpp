// The surface contact sounds of a vehicle's tires: the table's drive-on pairs that match the
// vehicle become sound sets; tires on one surface give their shares to the first of them;
// frequency and volume follow the speed; a contact out of range stops and starts again.
#include "engine/audio/material_sound_emitter.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/physics/collision_material_writer.h"
#include "engine/physics/collision_object.h"

#include <gtest/gtest.h>

#include <array>

namespace engine {
namespace {

using test::FakeSound;
using test::point;

constexpr int Asphalt = 2, Dirt = 3, Tire = 1;

CollisionTagSource driveOnTag(std::uint32_t male, int female, const char* sound, std::int32_t minSpeed = 10,
                              std::int32_t resonant = 40) {
    CollisionTagSource tag;
    tag.maleMaterial = male;
    tag.maleSubclass = 0xFFFFFFFFu;
    tag.femaleMaterial = 1u << (female - 1);
    tag.femaleSubclass = 0xFFFFFFFFu;
    CollisionAudioSource audio;
    CollisionDriveOnSource on;
    on.soundFile = sound;
    on.sampleSpeed = 30;
    on.minVolume = 40;
    on.minSpeed = minSpeed;
    on.maxSpeed = 70;
    on.resonantFreqSpeed = resonant;
    on.freqSlope = 0.5f;
    on.minDistance = 5.0f;
    on.maxDistance = 200.0f;
    audio.driveOn = on;
    tag.audio = audio;
    return tag;
}

class MaterialSoundEmitterTest : public test::ScapeTest {
protected:
    void SetUp() override {
        ScapeTest::SetUp();
        CollisionMaterialFileSource source;
        source.tags = {driveOnTag(1u << (Tire - 1), Asphalt, "asphalt.wav"),
                       driveOnTag(1u << (Tire - 1), Dirt, "dirt.wav"),
                       driveOnTag(1u << 7, Asphalt, "other.wav"), // another vehicle's tires
                       driveOnTag(1u << (Tire - 1), 4, "flat.wav", 40, 40)};
        PakWriter writer;
        writer.add("data\\Col\\template.cmt", test::bytesOf(writeCollisionMaterialFile(source)));
        files.addPak(writer);
        ASSERT_EQ(table.openFile("Col\\template.cmt"), 1);
        table.enabled = 1;
        for (const int m : {Asphalt, Dirt, 4})
            table.markMaterialUsed(m);
        addZone(point(0, 0, 0));
    }
    void TearDown() override {
        ScapeTest::TearDown();
        table.release();
    }
    MaterialSoundEmitter* fourTires(bool registerWithTable) {
        if (!registerWithTable && !read) read = table.readTable() == 1;
        MaterialSoundEmitter* e = scape().createMaterialSoundEmitter(4, &table, Tire, 1, group, &position,
                                                                     &velocity, registerWithTable);
        for (int i = 0; i < 4; ++i) {
            e->setSource(i, &contacts[i], nullptr, nullptr);
            e->setSurfaceSource(i, &surfaces[i], &inContact[i]);
        }
        return e;
    }
    // The sound of the set for the surface, for tire i.
    FakeSound* soundOf(MaterialSoundEmitter* e, const char* name, int tire) {
        for (const auto& set : e->soundSets())
            if (static_cast<FakeSound*>(set.sounds[0])->name() == name)
                return static_cast<FakeSound*>(set.sounds[static_cast<std::size_t>(tire)]);
        return nullptr;
    }
    void onSurfaces(std::array<std::uint8_t, 4> s) {
        for (int i = 0; i < 4; ++i)
            surfaces[i] = s[static_cast<std::size_t>(i)];
    }

    test::FileSystemFixture files;
    CollisionMaterialTable& table = *new CollisionMaterialTable;
    Vec3 position = point(0, 0, 20);
    Vec3 velocity{0, 0, 58.67f, 1}; // 40 miles per hour
    Vec3 contacts[4] = {point(-2, 0, 18), point(2, 0, 18), point(-2, 0, 22), point(2, 0, 22)};
    std::uint8_t surfaces[4] = {Asphalt, Asphalt, Asphalt, Asphalt};
    std::int32_t inContact[4] = {1, 1, 1, 1};
    bool read = false;
};

TEST_F(MaterialSoundEmitterTest, BuildsASetForEveryDriveOnPairOfItsTires) {
    MaterialSoundEmitter* e = fourTires(false);
    ASSERT_TRUE(e->built());
    ASSERT_EQ(e->soundSets().size(), 3u) << "asphalt, dirt and the flat surface, not the other vehicle's";
    for (const auto& set : e->soundSets()) {
        ASSERT_EQ(set.sounds.size(), 4u);
        EXPECT_EQ(set.sounds[0]->creationFlags(), SoundFlagStatic | SoundFlag3D | SoundFlagLooping);
        EXPECT_EQ(set.sounds[0]->params3D().maxDistance, 200.0f);
    }
    EXPECT_EQ(e->kind(), SoundEmitter::KindSurfaceContact);
    EXPECT_TRUE(std::find(scape().emitters().begin(), scape().emitters().end(), e) ==
                scape().emitters().end())
        << "its contacts place their own sounds: it is not in the registry";
}

TEST_F(MaterialSoundEmitterTest, TiresOnOneSurfaceGiveTheirLevelToTheFirstOfThem) {
    MaterialSoundEmitter* e = fourTires(false);
    step();
    step();
    EXPECT_EQ(e->level(0), 100);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(e->level(i), 0) << i;
    FakeSound* first = soundOf(e, "asphalt.wav", 0);
    EXPECT_EQ(first->getStatus(), SoundPlaying);
    EXPECT_EQ(first->getVolume(), 100) << "the resonant speed at level 100";
    EXPECT_EQ(first->hints.back(), 4);
    EXPECT_EQ(first->position().z, 18.0f) << "at its tire's contact";
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(soundOf(e, "asphalt.wav", i)->getStatus(), SoundStopped);

    onSurfaces({Asphalt, Dirt, Asphalt, Dirt});
    step();
    EXPECT_EQ(e->level(0), 50);
    EXPECT_EQ(e->level(1), 50);
    EXPECT_EQ(soundOf(e, "asphalt.wav", 0)->getVolume(), 50);
    EXPECT_EQ(soundOf(e, "dirt.wav", 1)->getStatus(), SoundPlaying);
    EXPECT_EQ(soundOf(e, "dirt.wav", 1)->getVolume(), 50);

    inContact[1] = inContact[3] = 0;
    step();
    EXPECT_EQ(soundOf(e, "dirt.wav", 1)->getStatus(), SoundStopped) << "airborne tires are silent";

    velocity = Vec3{0, 0, 0, 1};
    step();
    step(); // the emitter takes its velocity at the end of its tick
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e->level(i), 0);
    EXPECT_EQ(soundOf(e, "asphalt.wav", 0)->getStatus(), SoundStopped) << "at rest every contact stops";
}

TEST_F(MaterialSoundEmitterTest, TheVolumePeaksAtTheResonantSpeedAndTheFrequencyFollowsTheSpeed) {
    MaterialSoundEmitter* e = fourTires(false);
    const MaterialSoundEmitter::SoundSet& set = e->soundSets()[0];
    struct Case {
        int mph;
        int volume;
    };
    for (const Case c :
         {Case{10, 40}, Case{25, 70}, Case{40, 100}, Case{55, 70}, Case{70, 40}, Case{100, 0}, Case{0, 20}})
        EXPECT_EQ(MaterialSoundEmitter::driveOnVolume(set, c.mph), c.volume) << c.mph << " mph";
    step();
    const std::uint32_t hz = soundOf(e, "asphalt.wav", 0)->frequency();
    // 22050 + (40 - 30) x trunc(22050 / 30 x 0.5), less up to the slope itself.
    EXPECT_LE(hz, 22050u + 3670u);
    EXPECT_GE(hz, 22050u + 3670u - 367u);
}

TEST_F(MaterialSoundEmitterTest, EqualDriveOnSpeedsKeepTheMinimumVolume) {
    MaterialSoundEmitter* e = fourTires(false);
    const MaterialSoundEmitter::SoundSet& flat = e->soundSets()[2];
    ASSERT_EQ(flat.minSpeed, flat.resonantSpeed);
    for (const int mph : {0, 40})
        EXPECT_EQ(MaterialSoundEmitter::driveOnVolume(flat, mph), 40) << mph;
    EXPECT_EQ(MaterialSoundEmitter::driveOnVolume(flat, 55), 70) << "the other band still slopes";
    onSurfaces({4, 4, 4, 4});
    step();
    EXPECT_EQ(soundOf(e, "flat.wav", 0)->getVolume(), 40);
}

TEST_F(MaterialSoundEmitterTest, AContactThatLeavesItsRangeStopsAndStartsAgainWhenItComesBack) {
    MaterialSoundEmitter* e = fourTires(false);
    step();
    FakeSound* first = soundOf(e, "asphalt.wav", 0);
    ASSERT_EQ(first->getStatus(), SoundPlaying);
    for (Vec3& c : contacts)
        c.z += 300.0f;
    step();
    EXPECT_EQ(first->getStatus(), SoundStopped);
    step();
    EXPECT_EQ(first->getStatus(), SoundStopped);
    for (Vec3& c : contacts)
        c.z -= 300.0f;
    step();
    EXPECT_EQ(first->getStatus(), SoundPlaying) << "the tire never left its surface";
}

TEST_F(MaterialSoundEmitterTest, AnObjectContactTakesTheSurfaceOfWhatTheTireTouches) {
    MaterialSoundEmitter* e = fourTires(false);
    auto* crate = new CollisionObject(true);
    crate->materialIndex = Dirt;
    crate->materialClass = 1;
    CollisionObject* touched = crate;
    CollisionModel* model =
        reinterpret_cast<CollisionModel*>(crate); // any model: the contact is with an object
    for (int i = 0; i < 4; ++i)
        e->setSource(i, &contacts[i], &touched, &model);
    step();
    EXPECT_EQ(e->level(0), 100) << "one record under every tire";
    EXPECT_EQ(soundOf(e, "dirt.wav", 0)->getStatus(), SoundPlaying);
    model = nullptr;
    step();
    EXPECT_EQ(soundOf(e, "dirt.wav", 0)->getStatus(), SoundStopped);
    EXPECT_EQ(soundOf(e, "asphalt.wav", 0)->getStatus(), SoundPlaying) << "back on the terrain's surface";
    crate->release();
}

TEST_F(MaterialSoundEmitterTest, AnEmitterRegisteredWithTheTableGetsItsSetsWhenTheTableIsRead) {
    MaterialSoundEmitter* early = fourTires(true);
    MaterialSoundEmitter* gone = fourTires(true);
    EXPECT_FALSE(early->built());
    scape().destroyEmitter(gone); // before the table is read
    ASSERT_EQ(table.readTable(), 1);
    EXPECT_TRUE(early->built());
    EXPECT_EQ(early->soundSets().size(), 3u);
    MaterialSoundEmitter* late = fourTires(true);
    EXPECT_TRUE(late->built()) << "a vehicle loaded after the table was read";
    EXPECT_EQ(late->soundSets().size(), 3u);

    auto* unread = new CollisionMaterialTable;
    MaterialSoundEmitter* waiting =
        scape().createMaterialSoundEmitter(4, unread, Tire, 1, group, &position, &velocity, true);
    unread->release(); // the table goes first
    EXPECT_FALSE(waiting->built());
    scape().destroyEmitter(waiting);
}

} // namespace
} // namespace engine
