// Instance files read into a master's instance data, damaged ones refused, and the registry
// of masters growing as the scene adds them.
#include "engine/render/instance_master.h"

#include "engine/core/tests/data_test_support.h"
#include "engine/render/instance_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Instances : testing::Test {
    void add(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        PakWriter pak;
        for (const auto& [name, bytes] : entries)
            pak.add("data\\" + name, bytes);
        files.addPak(pak, "instances" + std::to_string(++paks) + ".pak");
    }
    test::FileSystemFixture files;
    int paks = 0;
};

TEST_F(Instances, AMasterKeepsEveryInstanceAsRead) {
    add({{"forest.dgm", writeInstanceFile({{{1, 2, 3}, {10, 20}}, {{}, {}}, {{9}, {0xFFFFFFFFu}}})},
         {"empty.dgm", writeInstanceFile({})}});
    InstanceMaster* forest = InstanceMaster::loadFile("forest");
    ASSERT_NE(forest, nullptr);
    ASSERT_NE(forest->instanceData, nullptr);
    ASSERT_EQ(forest->instanceData->count, 3);
    EXPECT_EQ(forest->instanceData->instances[0]->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(forest->instanceData->instances[0]->words, (std::vector<std::uint32_t>{10, 20}));
    EXPECT_TRUE(forest->instanceData->instances[1]->bytes.empty());
    EXPECT_EQ(forest->instanceData->instances[2]->words, (std::vector<std::uint32_t>{0xFFFFFFFFu}));
    forest->release();
    // No instances: an empty array.
    InstanceMaster* empty = InstanceMaster::loadFile("empty.dgm");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->instanceData->count, 0);
    EXPECT_TRUE(empty->instanceData->instances.empty());
    empty->release();
}

TEST_F(Instances, DamagedFilesLeaveTheMasterWithoutInstanceData) {
    const std::vector<std::uint8_t> good = writeInstanceFile({{{1, 2, 3}, {10, 20}}});
    // Header 0, count 8, byte count 12, bytes 16, word count 19, words 23.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"header", {good.begin(), good.begin() + 6}}, {"count", patched(8, 0x20000000u)},
        {"bytes", patched(12, 0xFFFFFFF0u)},          {"words past the end", patched(19, 12)},
        {"part of a word", patched(19, 7)},           {"cut", {good.begin(), good.end() - 1}},
    };
    for (const auto& c : cases)
        add({{std::string(c.name) + ".dgm", c.bytes}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceMaster master(true);
        EXPECT_EQ(master.load(c.name), nullptr);
        EXPECT_EQ(master.instanceData, nullptr);
    }
    EXPECT_EQ(InstanceMaster::loadFile("missing"), nullptr);
}

TEST(InstanceRegistryTest, GrowsToTwiceItsRowsPlusTwoWhenFull) {
    InstanceRegistry registry;
    EXPECT_EQ(InstanceRegistry::current(), &registry);
    InstanceMaster master(true);
    for (int i = 0; i < 10; ++i)
        registry.add(("master" + std::to_string(i)).c_str(), &master);
    EXPECT_EQ(registry.capacity(), 10);
    registry.add(std::string(300, 'x').c_str(), &master);
    EXPECT_EQ(registry.capacity(), 22);
    EXPECT_EQ(registry.row(10).name.size(), InstanceRegistry::MaxName);
    EXPECT_EQ(registry.row(3).name, "master3");
}

} // namespace
} // namespace engine
