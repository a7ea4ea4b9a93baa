#include "engine/physics/collision_material_writer.h"

#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/physics/collision_material_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace engine {
namespace {

class NamedSound : public CollisionSound {
public:
    void setVolume(int) override {}
    int play() override { return 1; }
};

class NamingGroup : public CollisionSoundGroup {
public:
    std::unique_ptr<CollisionSound> createSound(const char* fileName) override {
        created.push_back(fileName);
        return std::make_unique<NamedSound>();
    }
    int positionSound(CollisionSound&, const Vec3&, float, float) override { return 1; }
    std::vector<std::string> created;
};

// Reads the text as the race world does, with the given materials in use.
void readTable(const std::string& text, CollisionMaterialTable& table, NamingGroup& group,
               std::uint32_t used = 0xFFFFFFFFu) {
    test::FileSystemFixture fx;
    PakWriter pak;
    pak.add("data\\Col\\template.cmt", test::bytesOf(text));
    fx.addPak(pak);
    table.soundGroup = &group;
    table.usedMaterials = used;
    table.enabled = 1;
    ASSERT_EQ(table.openFile("Col\\template.cmt"), 1);
    ASSERT_EQ(table.readTable(), 1);
    table.closeFile();
}

CollisionTagSource tag(std::uint32_t female, float specificity = 0) {
    CollisionTagSource t;
    t.femaleMaterial = female;
    t.specificity = specificity;
    return t;
}

CollisionMaterialFileSource everything() {
    CollisionMaterialFileSource file;
    file.solidFoliage = CollisionFoliageSource{0x10, 0x1, 1.0f};
    file.softFoliage = CollisionFoliageSource{0x80000020u, 0x3, 2.5f};
    CollisionTagSource thud = tag(0x2, 1.0f);
    thud.femaleSubclass = 0x3;
    thud.maleMaterial = 0x1;
    thud.maleSubclass = 0xFFFFFFFFu;
    thud.audio = CollisionAudioSource{{"thud1.wav", "Sounds\\thud 2.wav"}, 5, 200, 1, 20, 0.25f, {}};
    file.tags.push_back(thud);
    CollisionTagSource rolling = tag(0x80000002u, -3.5f);
    rolling.audio.emplace();
    rolling.audio->driveOn = CollisionDriveOnSource{"rolling.wav", 22050, -10000, 4, 60, 35, 0.1f, 2, 150};
    file.tags.push_back(rolling);
    CollisionTagSource both = tag(0x4, 1e-7f);
    both.audio = CollisionAudioSource{{"crunch.wav"}, 0, 0, 0, 1, 0, CollisionDriveOnSource{"gravel.wav"}};
    file.tags.push_back(both);
    CollisionTagSource silent = tag(0x8);
    silent.audio.emplace(); // an audio action with nothing in it
    file.tags.push_back(silent);
    return file;
}

CollisionMaterialFileSource manyTags(std::size_t count, std::size_t soundsOfLast) {
    CollisionMaterialFileSource file;
    for (std::size_t i = 0; i < count; ++i)
        file.tags.push_back(tag(1u << (i % 32), float(i % 7)));
    file.tags.back().audio.emplace();
    for (std::size_t k = 0; k < soundsOfLast; ++k)
        file.tags.back().audio->soundFiles.push_back("s" + std::to_string(k) + ".wav");
    file.tags.back().audio->soundFiles.back() = std::string(259, 'n');
    return file;
}

void expectFoliage(const CollisionMaterialTable::Foliage& read,
                   const std::optional<CollisionFoliageSource>& f, bool soft) {
    EXPECT_EQ(read.material, f ? f->material : 0u);
    EXPECT_EQ(read.subclass, f ? f->subclass : 0u);
    if (soft) {
        EXPECT_EQ(read.timeout, f ? f->timeout : 0.0f);
    }
}

// What the writer makes, the table reads back field for field.
TEST(CollisionMaterialWriter, WrittenFilesReadBackFieldForField) {
    struct Case {
        const char* what;
        CollisionMaterialFileSource file;
    };
    CollisionMaterialFileSource soft = everything();
    soft.solidFoliage.reset();
    soft.tags.clear();
    const Case cases[] = {
        {"empty", {}},
        {"soft foliage only", soft},
        {"one tag", {{}, {}, {tag(0x1)}}},
        {"every section and key", everything()},
        {"most tags and sound files", manyTags(4096, 4096)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::string text = writeCollisionMaterialFile(c.file, &error);
        ASSERT_FALSE(text.empty()) << error;
        CollisionMaterialTable table;
        NamingGroup group;
        readTable(text, table, group);
        expectFoliage(table.solidFoliage, c.file.solidFoliage, false);
        expectFoliage(table.softFoliage, c.file.softFoliage, true);
        ASSERT_EQ(table.tagCount(), int(c.file.tags.size()));
        std::vector<std::string> names;
        for (std::size_t n = 0; n < c.file.tags.size(); ++n) {
            const CollisionTagSource& t = c.file.tags[n];
            const CollisionMaterialTag& read = table.tag(int(n));
            EXPECT_EQ(read.femaleMaterial, t.femaleMaterial);
            EXPECT_EQ(read.femaleSubclass, t.femaleSubclass);
            EXPECT_EQ(read.maleMaterial, t.maleMaterial);
            EXPECT_EQ(read.maleSubclass, t.maleSubclass);
            EXPECT_EQ(read.specificity, t.specificity);
            ASSERT_EQ(read.audio != nullptr, t.audio.has_value()) << n;
            if (!t.audio) continue;
            const CollisionAudioSource& a = *t.audio;
            const CollisionAudioAction& r = *read.audio;
            EXPECT_EQ(r.fileNames, a.soundFiles);
            names.insert(names.end(), a.soundFiles.begin(), a.soundFiles.end());
            const bool sounds = !a.soundFiles.empty();
            EXPECT_EQ(r.collisionMinDistance, sounds ? a.minDistance : 0.0f);
            EXPECT_EQ(r.collisionMaxDistance, sounds ? a.maxDistance : 0.0f);
            EXPECT_EQ(r.collisionMinImpulse, sounds ? a.minImpulse : 0.0f);
            EXPECT_EQ(r.collisionMaxImpulse, sounds ? a.maxImpulse : 0.0f);
            EXPECT_EQ(r.collisionTimeout, sounds ? a.timeout * 1000.0f : 0.0f);
            const CollisionDriveOnSource d = a.driveOn.value_or(CollisionDriveOnSource{});
            EXPECT_EQ(r.driveOnSoundFile, d.soundFile);
            EXPECT_EQ(r.driveOnSampleSpeed, d.sampleSpeed);
            EXPECT_EQ(r.driveOnMinVolume, d.minVolume);
            EXPECT_EQ(r.driveOnMinSpeed, d.minSpeed);
            EXPECT_EQ(r.driveOnMaxSpeed, d.maxSpeed);
            EXPECT_EQ(r.driveOnResonantFreqSpeed, d.resonantFreqSpeed);
            EXPECT_EQ(r.driveOnFreqSlope, d.freqSlope);
            EXPECT_EQ(r.driveOnMinDistance, d.minDistance);
            EXPECT_EQ(r.driveOnMaxDistance, d.maxDistance);
        }
        EXPECT_EQ(group.created, names);
    }
}

TEST(CollisionMaterialWriter, TagsOfMaterialsTheLevelDoesNotUseStayOut) {
    const std::string text = writeCollisionMaterialFile(everything());
    CollisionMaterialTable table;
    NamingGroup group;
    readTable(text, table, group, 0x80000000u);
    ASSERT_EQ(table.tagCount(), 1);
    EXPECT_EQ(table.tag(0).audio->driveOnSoundFile, "rolling.wav");
    EXPECT_EQ(table.materialList(32).size(), 1u);
    EXPECT_EQ(table.softFoliage.listIndex, 32);
}

TEST(CollisionMaterialWriter, ContentTheTableWouldNotReadAsGivenIsRefused) {
    struct Case {
        const char* what;
        CollisionMaterialFileSource file;
        const char* error;
    };
    auto withAudio = [](CollisionAudioSource a) {
        CollisionMaterialFileSource file{{}, {}, {tag(0x1)}};
        file.tags[0].audio = std::move(a);
        return file;
    };
    CollisionMaterialFileSource badTimeout;
    badTimeout.softFoliage = CollisionFoliageSource{0x1, 0, std::numeric_limits<float>::infinity()};
    const Case cases[] = {
        {"too many tags", manyTags(4097, 1), "more than 4096 tags"},
        {"too many sound files", manyTags(1, 4097), "more than 4096 sound files"},
        {"a tag without a female material", {{}, {}, {tag(0x1), tag(0)}}, "Tag2: no female material"},
        {"a specificity that is not a number", {{}, {}, {tag(0x1, std::nanf(""))}}, "Tag1: the specificity"},
        {"a timeout that is not a number", badTimeout, "SoftFoliage: the timeout"},
        {"collision values without sound files", withAudio({{}, 5, 0, 0, 1, 0, {}}), "never read"},
        {"a changed impulse without sound files", withAudio({{}, 0, 0, 0, 2, 0, {}}), "never read"},
        {"an empty sound file name", withAudio({{"a.wav", ""}, 0, 0, 0, 1, 0, {}}),
         "CollisionSoundFile2 \"\""},
        {"a name past 259 characters", withAudio({{std::string(260, 'n')}, 0, 0, 0, 1, 0, {}}), "1 to 259"},
        {"a quote in a name", withAudio({{"a\"b.wav"}, 0, 0, 0, 1, 0, {}}), "double quote"},
        {"an empty drive-on name", withAudio({{}, 0, 0, 0, 1, 0, CollisionDriveOnSource{}}),
         "DriveOnSoundFile"},
        {"a drive-on value that is not a number",
         withAudio({{}, 0, 0, 0, 1, 0, CollisionDriveOnSource{"a.wav", 0, 0, 0, 0, 0, std::nanf("")}}),
         "drive-on value"},
        {"a collision value that is not a number",
         withAudio({{"a.wav"}, std::numeric_limits<float>::infinity(), 0, 0, 1, 0, {}}), "collision value"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(writeCollisionMaterialFile(c.file, &error), "") << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

const char* const MaterialSource =
    R"(# Materials: 1 rubber, 2 dirt, 5 bushes, 6 grass. Dirt classes: 1 loose, 2 rocky.
solid-foliage material 5 class 1
soft-foliage material 6 class 1 timeout 2

tag female 2 female-class 1,2 male 1 male-class 1 specificity 1
  sound thud1.wav
  sound "Sounds\thud 2.wav"
  collision min-distance 5 max-distance 200 min-impulse 1 max-impulse 20 timeout 0.5
tag female 2,32 female-class 1 male 2 male-class 1
  drive-on rolling.wav min-speed 4 max-speed 60 freq-slope 0.5 min-volume -10000
tag female 5,6 male 1 male-class 1 specificity 2
  sound rustle.wav
)";

TEST(CollisionMaterialSource, MaterialNumbersBecomeMasks) {
    CollisionMaterialFileSource file;
    std::string error;
    ASSERT_TRUE(parseCollisionMaterialSource(MaterialSource, file, &error)) << error;
    ASSERT_TRUE(file.solidFoliage && file.softFoliage);
    EXPECT_EQ(file.solidFoliage->material, 0x10u);
    EXPECT_EQ(file.softFoliage->material, 0x20u);
    EXPECT_EQ(file.softFoliage->timeout, 2.0f);
    ASSERT_EQ(file.tags.size(), 3u);
    const CollisionTagSource& thud = file.tags[0];
    EXPECT_EQ(thud.femaleMaterial, 0x2u);
    EXPECT_EQ(thud.femaleSubclass, 0x3u);
    EXPECT_EQ(thud.maleMaterial, 0x1u);
    EXPECT_EQ(thud.specificity, 1.0f);
    ASSERT_TRUE(thud.audio);
    EXPECT_EQ(thud.audio->soundFiles, (std::vector<std::string>{"thud1.wav", "Sounds\\thud 2.wav"}));
    EXPECT_EQ(thud.audio->maxImpulse, 20.0f);
    EXPECT_EQ(thud.audio->timeout, 0.5f);
    const CollisionTagSource& rolling = file.tags[1];
    EXPECT_EQ(rolling.femaleMaterial, 0x80000002u);
    ASSERT_TRUE(rolling.audio && rolling.audio->driveOn);
    EXPECT_TRUE(rolling.audio->soundFiles.empty());
    EXPECT_EQ(rolling.audio->maxImpulse, 1.0f);
    EXPECT_EQ(rolling.audio->driveOn->soundFile, "rolling.wav");
    EXPECT_EQ(rolling.audio->driveOn->minVolume, -10000);
    EXPECT_EQ(rolling.audio->driveOn->freqSlope, 0.5f);
    EXPECT_FALSE(file.tags[2].audio->driveOn);

    // And the table plays from it.
    const std::string text = writeCollisionMaterialFile(file, &error);
    ASSERT_FALSE(text.empty()) << error;
    CollisionMaterialTable table;
    NamingGroup group;
    readTable(text, table, group, 0x32);
    EXPECT_EQ(group.created, (std::vector<std::string>{"thud1.wav", "Sounds\\thud 2.wav", "rustle.wav"}));
    EXPECT_EQ(table.materialList(2).size(), 2u);
    EXPECT_EQ(table.tag(0).audio->collisionTimeout, 500.0f);
}

TEST(CollisionMaterialSource, MistakesNameTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"sound a.wav\n", "line 1: sound before the first tag"},
        {"tag male 1\n", "line 1: a tag needs its female materials"},
        {"tag female 33\n", "line 1: female is a list of numbers from 1 to 32"},
        {"tag female 1,,2\n", "line 1: female is a list"},
        {"tag female 1 specificity fast\n", "line 1: specificity is a number"},
        {"tag female 1 specificity inf\n", "line 1: specificity is a number"},
        {"tag female 1 colour 3\n", "line 1: unknown option \"colour\""},
        {"tag female 1 male 2 male 3\n", "line 1: option \"male\" given twice"},
        {"tag female 1 male\n", "line 1: option \"male\" has no value"},
        {"solid-foliage material 1 timeout 3\n", "line 1: unknown option \"timeout\""},
        {"soft-foliage\nsoft-foliage\n", "line 2: soft-foliage is given twice"},
        {"tag female 1\n  collision max-impulse 5\ntag female 2\n", "line 2: collision values need"},
        {"tag female 1\n  sound a.wav\n  collision\n  collision\n", "line 4: collision is given twice"},
        {"tag female 1\n  drive-on\n", "line 2: drive-on takes a file name"},
        {"tag female 1\n  drive-on a.wav min-volume 1.5\n", "line 2: min-volume is a whole number"},
        {"tag female 1\n  drive-on a.wav\n  drive-on b.wav\n", "line 3: drive-on is given twice"},
        {"tag female 1\n  sound two words.wav\n", "line 2: sound takes one file name"},
        {"tag female 1\n  sound \"open.wav\n", "line 2: a quote is not closed"},
        {"tag female 1\n  sound \"a\"b\n", "line 2: a quoted word runs on"},
        {"material 1\n", "line 1: unknown statement material"},
    };
    for (const Case& c : cases) {
        CollisionMaterialFileSource file;
        std::string error;
        EXPECT_FALSE(parseCollisionMaterialSource(c.source, file, &error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << ": " << error;
    }
}

} // namespace
} // namespace engine
