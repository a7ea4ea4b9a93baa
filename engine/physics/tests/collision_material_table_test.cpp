#include "engine/physics/collision_material_table.h"

#include "engine/core/data/pak_writer.h"
#include "engine/physics/collision_file.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::CollisionMaterialTable;
using engine::CollisionModel;
using engine::CollisionObject;
using physics_world::v;

struct Played {
    std::string file;
    int volume;
};

class RecordingGroup : public engine::CollisionSoundGroup {
public:
    class Sound : public engine::CollisionSound {
    public:
        Sound(RecordingGroup& g, std::string f) : group(g), file(std::move(f)) {}
        void setVolume(int percent) override { volume = percent; }
        int play() override {
            group.played.push_back({file, volume});
            return 1;
        }
        RecordingGroup& group;
        std::string file;
        int volume = -1;
    };
    std::unique_ptr<engine::CollisionSound> createSound(const char* fileName) override {
        created.push_back(fileName);
        return std::make_unique<Sound>(*this, fileName);
    }
    int positionSound(engine::CollisionSound&, const engine::Vec3&, float, float) override { return 1; }

    std::vector<std::string> created;
    std::vector<Played> played;
};

// A body: its shape (material and class as a collision file gives them), its body object
// and its model with a particle.
struct Body {
    Body(std::uint8_t material, std::int8_t klass) {
        particle.setMass(1.0f);
        shape.materialIndex = material;
        shape.materialClass = klass;
        shape.model = &model;
        bodyObject.materialIndex = material;
        bodyObject.materialClass = klass;
        bodyObject.model = &model;
        model.particle = &particle;
        model.bodyObject = &bodyObject;
    }
    engine::PhysicsRigidBodyParticle particle;
    CollisionModel model{true};
    CollisionObject shape{true};
    CollisionObject bodyObject{true};
};

struct Ground : CollisionObject {
    Ground(std::uint8_t material, std::int8_t klass) : CollisionObject(true) {
        materialIndex = material;
        materialClass = klass;
    }
};

struct MaterialTable : ::testing::Test {
    void SetUp() override {
        std::vector<std::uint8_t> text;
        ASSERT_TRUE(engine::readHostFile(std::string(KESTRUN_TEST_DATA) + "/template.cmt", text));
        world.addFiles({{"Col\\template.cmt", text}});
        table.soundGroup = &group;
        for (int m : {1, 2, 5, 6})
            table.markMaterialUsed(m);
        table.enabled = 1;
        ASSERT_EQ(table.openFile("Col\\template.cmt"), 1);
        ASSERT_EQ(table.readTable(), 1);
        table.closeFile();
    }

    physics_world::World world;
    RecordingGroup group;
    CollisionMaterialTable table;
};

TEST_F(MaterialTable, ReadsTheTagsOfUsedMaterialsMostSpecificFirst) {
    ASSERT_EQ(table.tagCount(), 4); // the metal tag is left out
    const auto& dirt = table.materialList(2);
    ASSERT_EQ(dirt.size(), 3u);
    EXPECT_EQ(dirt[0]->specificity, 5.0f);
    EXPECT_EQ(dirt[1]->specificity, 1.0f);
    EXPECT_EQ(table.materialList(8).size(), 0u);
    EXPECT_EQ(table.materialList(5).size(), 1u);
    EXPECT_EQ(table.materialList(6).size(), 1u);
    EXPECT_EQ(group.created,
              (std::vector<std::string>{"thud1.wav", "thud2.wav", "crunch.wav", "rustle.wav"}));

    const engine::CollisionAudioAction& thud = *table.tag(0).audio;
    EXPECT_EQ(thud.collisionMinDistance, 5.0f);
    EXPECT_EQ(thud.collisionMaxDistance, 200.0f);
    EXPECT_EQ(thud.collisionMaxImpulse, 20.0f);
    // Without sound files the collision keys stay unread; the drive-on sound is still there.
    const engine::CollisionAudioAction& rolling = *table.tag(3).audio;
    EXPECT_TRUE(rolling.sounds.empty());
    EXPECT_EQ(rolling.collisionMaxImpulse, 0.0f);
    EXPECT_EQ(rolling.collisionMinImpulse, 0.0f);
    EXPECT_EQ(rolling.driveOnSoundFile, "rolling.wav");
    EXPECT_EQ(rolling.driveOnMaxSpeed, 60);
    EXPECT_EQ(rolling.driveOnFreqSlope, 0.5f);

    EXPECT_EQ(table.solidFoliage.listIndex, 5);
    EXPECT_EQ(table.softFoliage.listIndex, 6);
    EXPECT_EQ(table.softFoliage.timeout, 2.0f);
}

TEST_F(MaterialTable, AContactPlaysTheFirstMatchingTag) {
    struct Case {
        std::int8_t maleClass;
        std::uint8_t groundMaterial;
        std::int8_t groundClass;
        const char* sound; // null: nothing plays
    } cases[] = {
        {1, 2, 2, "crunch.wav"}, {1, 2, 1, "thud"}, {0, 2, 1, nullptr}, // the male class is required
        {1, 2, 0, nullptr},                                             // and the ground's class
        {1, 0, 1, nullptr},                                             // no material, no sound
        {1, 40, 1, nullptr},                                            // beyond the 32 lists
    };
    for (const Case& c : cases) {
        group.played.clear();
        Body rider(1, c.maleClass);
        rider.particle.peakVelocityChange = v(0, 5, 0);
        Ground g(c.groundMaterial, c.groundClass);
        table.collided(&rider.shape, &g);
        table.tick(0.0f);
        EXPECT_TRUE(table.pendingContacts().empty());
        if (!c.sound) {
            EXPECT_TRUE(group.played.empty()) << int(c.groundMaterial) << "/" << int(c.groundClass);
            continue;
        }
        ASSERT_EQ(group.played.size(), 1u) << c.sound;
        EXPECT_EQ(group.played[0].file.rfind(c.sound, 0), 0u) << group.played[0].file;
    }
}

TEST_F(MaterialTable, VolumeFollowsImpactAboveTheMinimum) {
    struct Case {
        float impact;
        int volume;                                                // -1: not played
    } cases[] = {{0.5f, -1}, {1.0f, 5}, {5.0f, 25}, {25.0f, 100}}; // the thud tag: 1 to 20
    for (const Case& c : cases) {
        group.played.clear();
        Body rider(1, 1);
        rider.particle.peakVelocityChange = v(0, 0, c.impact);
        Ground g(2, 1);
        table.collided(&rider.shape, &g);
        table.processContacts();
        if (c.volume < 0) {
            EXPECT_TRUE(group.played.empty());
        } else {
            ASSERT_EQ(group.played.size(), 1u);
            EXPECT_EQ(group.played[0].volume, c.volume) << c.impact;
        }
    }
}

TEST_F(MaterialTable, AContactReportedByBothBodiesPlaysOnceWithTheLargerImpact) {
    Body a(1, 1), b(1, 1);
    b.bodyObject.materialIndex = 2;
    b.bodyObject.materialClass = 2;
    a.bodyObject.materialIndex = 2;
    a.bodyObject.materialClass = 2;
    a.particle.peakVelocityChange = v(3, 0, 0);
    b.particle.peakVelocityChange = v(0, 8, 0);
    // An unrelated third report stays.
    Body c(1, 1);
    c.particle.peakVelocityChange = v(0, 2, 0);
    Ground g(2, 1);
    table.collided(&a.shape, &b.bodyObject);
    table.collided(&c.shape, &g);
    table.collided(&b.shape, &a.bodyObject);
    table.processContacts();
    // b's report took a's place, so it plays first.
    ASSERT_EQ(group.played.size(), 2u);
    EXPECT_EQ(group.played[0].file, "crunch.wav");
    EXPECT_EQ(group.played[0].volume, 80); // b's 8 of the 10 of the tag
    EXPECT_EQ(group.played[1].file.rfind("thud", 0), 0u);
}

TEST_F(MaterialTable, FoliageUsesItsOwnMaterialsAndSoftFoliageKeepsQuiet) {
    const std::uint32_t solid = engine::collisionTypeRegistry().getTypeBit("SOLIDFOLIAGE");
    const std::uint32_t soft = engine::collisionTypeRegistry().getTypeBit("SOFTFOLIAGE");
    Body rider(1, 1);
    rider.particle.velocity = v(4, 0, 0);
    rider.particle.peakVelocityChange = v(0, 0, 0);
    CollisionObject bush(true), grass(true);
    bush.typeBits = solid;
    grass.typeBits = soft; // no material bytes of their own: the file's foliage sections give them

    table.collided(&rider.shape, &bush);
    table.processContacts();
    // A solid bush measures the velocity change, which is 0 here: below nothing, plays at 0.
    ASSERT_EQ(group.played.size(), 1u);
    EXPECT_EQ(group.played[0].file, "rustle.wav");
    EXPECT_EQ(group.played[0].volume, 0);

    group.played.clear();
    table.collided(&rider.shape, &grass);
    table.processContacts();
    ASSERT_EQ(group.played.size(), 1u);
    EXPECT_EQ(group.played[0].volume, 40); // soft foliage measures the speed
    EXPECT_TRUE(table.isQuiet(&rider.shape));

    // Within the timeout further grass is silent; other contacts are not.
    group.played.clear();
    table.collided(&rider.shape, &grass);
    table.collided(&rider.shape, &bush);
    table.tick(1.0f);
    ASSERT_EQ(group.played.size(), 1u);
    table.tick(1.5f);
    EXPECT_FALSE(table.isQuiet(&rider.shape));
    group.played.clear();
    table.collided(&rider.shape, &grass);
    table.tick(0.0f);
    EXPECT_EQ(group.played.size(), 1u);
}

TEST(MaterialTableFile, DisabledOrMissingFilesReadNothing) {
    CollisionMaterialTable t;
    EXPECT_EQ(t.readTable(), 0);
    EXPECT_EQ(t.openFile("Col\\missing.cmt"), 0);
    t.enabled = 1;
    EXPECT_EQ(t.readTable(), 1);
    EXPECT_EQ(t.tagCount(), 0);
    t.markMaterialUsed(0);
    t.markMaterialUsed(40);
    EXPECT_EQ(t.usedMaterials, 0u);
    t.markMaterialUsed(32);
    EXPECT_EQ(t.usedMaterials, 0x80000000u);
}

} // namespace

namespace {

TEST(MaterialTableFile, CollisionFilesMarkTheirMaterialsInTheCurrentTable) {
    CollisionMaterialTable t;
    engine::currentCollisionMaterialTable() = &t;
    std::uint8_t index = 0;
    std::int8_t klass = 0;
    engine::decodeMaterialWord(0x02000005u, &index, &klass);
    engine::decodeMaterialWord(0x00000000u, &index, &klass);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(t.usedMaterials, 0x10u);
    engine::currentCollisionMaterialTable() = nullptr;
    engine::decodeMaterialWord(0x00000003u, &index, &klass);
    EXPECT_EQ(t.usedMaterials, 0x10u);
}

} // namespace

namespace {

// A count beyond any real table is refused rather than searched for one number at a time:
// the largest counts would otherwise keep the reader busy for an hour.
TEST(MaterialTableFile, CountsPastTheLimitReadNothing) {
    struct Case {
        const char* what;
        const char* text;
        int tags;
        std::size_t sounds;
    } cases[] = {
        {"tags within the limit",
         "[Tags]\nNumberOfTags = 4096\n[Tag4096]\nFemaleMaterial = 0x1\n[Tag4096AudioAction]\n"
         "[Tag4096CollisionSoundFiles]\nCollisionSoundFileCount = 4096\nCollisionSoundFile4096 = far.wav\n",
         1, 1},
        {"tag count past the limit", "[Tags]\nNumberOfTags = 4097\n[Tag4097]\nFemaleMaterial = 0x1\n", 0, 0},
        {"sound file count past the limit",
         "[Tags]\nNumberOfTags = 1\n[Tag1]\nFemaleMaterial = 0x1\n[Tag1AudioAction]\n"
         "[Tag1CollisionSoundFiles]\nCollisionSoundFileCount = 4097\nCollisionSoundFile4097 = far.wav\n",
         1, 0},
        {"largest tag count", "[Tags]\nNumberOfTags = 2147483647\n[Tag1]\nFemaleMaterial = 0x1\n", 0, 0},
        {"largest sound file count",
         "[Tags]\nNumberOfTags = 1\n[Tag1]\nFemaleMaterial = 0x1\n[Tag1AudioAction]\n"
         "[Tag1CollisionSoundFiles]\nCollisionSoundFileCount = 2147483647\nCollisionSoundFile1 = near.wav\n",
         1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        physics_world::World world;
        const std::string text = c.text;
        world.addFiles({{"Col\\counts.cmt", std::vector<std::uint8_t>(text.begin(), text.end())}});
        CollisionMaterialTable t;
        t.markMaterialUsed(1);
        t.enabled = 1;
        ASSERT_EQ(t.openFile("Col\\counts.cmt"), 1);
        ASSERT_EQ(t.readTable(), 1);
        // Stop before the largest counts when the limit is gone: they would not return.
        ASSERT_EQ(t.tagCount(), c.tags);
        if (c.tags > 0) {
            ASSERT_NE(t.tag(0).audio, nullptr);
            ASSERT_EQ(t.tag(0).audio->fileNames.size(), c.sounds);
        }
    }
}

} // namespace
