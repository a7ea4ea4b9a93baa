#include "engine/core/containers/hash_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace engine {
namespace {

void* tag(std::intptr_t v) {
    return reinterpret_cast<void*>(v);
}

class TextTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(table.init(7, 4, hashStringSum, equalStrings), 1); }
    HashTable table;
};

TEST(HashFunctions, DocumentedRules) {
    EXPECT_EQ(hashStringSum("abc"), 'a' + 'b' + 'c');
    EXPECT_EQ(hashStringSum("\xff"), -1); // signed bytes
    EXPECT_NE(hashStringSum("ABC"), hashStringSum("abc"));
    EXPECT_TRUE(equalStrings("name", "name"));
    EXPECT_FALSE(equalStrings("name", "names"));
    // "12": h = '1'; h = '2' ^ ('1' * 2).
    EXPECT_EQ(hashIntText(keyFromValue(12)), '2' ^ ('1' * 2));
    EXPECT_EQ(hashIntText(keyFromValue(-3)), '3' ^ ('-' * 2));
    EXPECT_TRUE(equalValues(keyFromValue(5), keyFromValue(5)));
    EXPECT_FALSE(equalValues(keyFromValue(5), keyFromValue(6)));
}

TEST_F(TextTable, AnagramsShareABucketAndAreToldApart) {
    ASSERT_EQ(table.insert("listen", tag(1)), 1);
    ASSERT_EQ(table.insert("silent", tag(2)), 1);
    void* v = nullptr;
    ASSERT_EQ(table.find("listen", &v), 1);
    EXPECT_EQ(v, tag(1));
    ASSERT_EQ(table.find("silent", &v), 1);
    EXPECT_EQ(v, tag(2));
    v = tag(99);
    EXPECT_EQ(table.find("tinsel", &v), 0); // same sum, never inserted
    EXPECT_EQ(v, tag(99));
}

TEST_F(TextTable, DuplicateKeysStackNewestFirst) {
    table.insert("wheel", tag(1));
    table.insert("wheel", tag(2));
    const void* key = nullptr;
    void* v = nullptr;
    ASSERT_EQ(table.remove("wheel", &key, &v), 1);
    EXPECT_EQ(v, tag(2));
    EXPECT_STREQ(static_cast<const char*>(key), "wheel");
    ASSERT_EQ(table.find("wheel", &v), 1);
    EXPECT_EQ(v, tag(1));
    ASSERT_EQ(table.remove("wheel", nullptr, nullptr), 1);
    key = nullptr;
    EXPECT_EQ(table.remove("wheel", &key, &v), 0);
    EXPECT_EQ(key, nullptr);
}

TEST_F(TextTable, IterationVisitsEveryNodeOnceAndSurvivesRemoval) {
    const char* keys[] = {"a", "b", "h", "o", "ab", "ba", "zz", "tire", "axle", "hub"};
    for (int i = 0; i < 10; ++i)
        table.insert(keys[i], tag(i + 1));
    std::map<std::string, std::intptr_t> seen;
    HashTable::Node* cursor = nullptr;
    const void* key;
    void* value;
    while (table.next(cursor, &key, &value)) {
        seen[static_cast<const char*>(key)] = reinterpret_cast<std::intptr_t>(value);
    }
    EXPECT_EQ(cursor, nullptr);
    ASSERT_EQ(seen.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[keys[i]], i + 1);

    int visited = 0;
    EXPECT_EQ(table.forEach([](HashTable::Node*, void* user) { ++*static_cast<int*>(user); }, &visited), 7);
    EXPECT_EQ(visited, 10);

    // Remove everything while iterating, fetching the next node first.
    cursor = nullptr;
    int more = table.next(cursor, &key, &value);
    while (more) {
        const void* doomed = key;
        more = table.next(cursor, &key, &value);
        ASSERT_EQ(table.remove(doomed, nullptr, nullptr), 1);
    }
    cursor = nullptr;
    EXPECT_EQ(table.next(cursor, &key, &value), 0);
    // Freed nodes are reused.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(table.insert(keys[i], tag(i)), 1);
}

TEST(HashTable, IntegerKeysWithTheTextHash) {
    HashTable table;
    ASSERT_EQ(table.init(16, 8, hashIntText, equalValues), 1);
    for (int k = -50; k <= 50; ++k)
        ASSERT_EQ(table.insert(keyFromValue(k * 1000), tag(k + 100)), 1);
    for (int k = -50; k <= 50; ++k) {
        void* v = nullptr;
        ASSERT_EQ(table.find(keyFromValue(k * 1000), &v), 1);
        EXPECT_EQ(v, tag(k + 100));
    }
    EXPECT_EQ(table.find(keyFromValue(7), nullptr), 0);
}

TEST(HashTable, UninitialisedOrRefusedTablesAnswerNothing) {
    HashTable table;
    EXPECT_EQ(table.insert("x", nullptr), 0);
    EXPECT_EQ(table.find("x", nullptr), 0);
    EXPECT_EQ(table.init(0, 8, hashStringSum, equalStrings), 0);
    HashTable::Node* cursor = nullptr;
    EXPECT_EQ(table.next(cursor, nullptr, nullptr), 0);
    HashTable extreme;
    ASSERT_EQ(extreme.init(
                  3, 2, [](const void*) { return std::int32_t{INT32_MIN}; }, equalStrings),
              1);
    EXPECT_EQ(extreme.insert("k", tag(1)), 1); // |INT32_MIN| mod 3 stays in range
    EXPECT_EQ(extreme.find("k", nullptr), 1);
}

} // namespace
} // namespace engine
