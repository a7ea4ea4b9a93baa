#include "engine/core/data/string_helpers.h"

#include "engine/core/data/name_mask_table.h"

#include <cstring>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(StringHelpers, FileExtensions) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"Col\\rock", ".col", "Col\\rock.col"},
        {"Models\\bike.dxg", ".col", "Models\\bike.col"},
        {"a.b\\file", ".x", "a.x"}, // the whole path is searched
        {"", ".txt", ".txt"},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.path);
        setFileExtension(buf, sizeof buf, c.extension);
        EXPECT_STREQ(buf, c.expected) << c.path;
    }
    char small[8] = "abc";
    setFileExtension(small, sizeof small, ".longer");
    EXPECT_STREQ(small, "abc.lon");
    char p[] = "scene.v2.scn";
    removeFileExtension(p);
    EXPECT_STREQ(p, "scene.v2");
}

TEST(StringHelpers, SafeCopyAndSearch) {
    char dest[6];
    std::memset(dest, 'x', sizeof dest);
    safeStrncpy(dest, "longer text", sizeof dest);
    EXPECT_STREQ(dest, "longe");
    safeStrncpy(dest, "ab", sizeof dest);
    EXPECT_EQ(std::memcmp(dest, "ab\0\0\0\0", 6), 0);
    const char* text = "The Big Air";
    EXPECT_EQ(stristr(text, "big"), text + 4);
    EXPECT_EQ(stristr(text, "AIR"), text + 8);
    EXPECT_EQ(stristr(text, "none"), nullptr);
    EXPECT_EQ(stristr(text, ""), nullptr);
}

TEST(StringHelpers, ReplaceAll) {
    char buf[64] = "prev_a prev_b prev_";
    EXPECT_EQ(replaceAll(buf, sizeof buf, "prev_", ""), buf);
    EXPECT_STREQ(buf, "a b ");
    char src[] = "aXbXc";
    char out[6];
    replaceAll(src, sizeof src, "X", "--", out, sizeof out);
    EXPECT_STREQ(out, "a--b-");
    EXPECT_STREQ(src, "aXbXc");
    EXPECT_EQ(replaceAll(nullptr, 4, "a", "b"), nullptr);
    EXPECT_EQ(replaceAll(buf, sizeof buf, nullptr, "b"), nullptr);
}

TEST(StringHelpers, ColorsAndLightTypes) {
    char a[] = "10,20";
    EXPECT_EQ(parseColor(a), (std::array<float, 4>{10, 20, 255, 255}));
    char b[] = "undef";
    EXPECT_EQ(parseColor(b), (std::array<float, 4>{255, 255, 255, 255}));
    char c[] = "1,2,3,4";
    EXPECT_EQ(parseColor(c), (std::array<float, 4>{1, 2, 3, 4}));
    char d[] = "";
    EXPECT_EQ(parseColor(d), (std::array<float, 4>{255, 255, 255, 255}));
    EXPECT_EQ(lightTypeFromName("Ambient"), 4);
    EXPECT_EQ(lightTypeFromName("Directional"), 2);
    EXPECT_EQ(lightTypeFromName("ObjectPoint"), 1);
    EXPECT_EQ(lightTypeFromName("Spotlight"), 3);
    EXPECT_EQ(lightTypeFromName("spotlight"), 0);
}

TEST(NameMaskTable, BitsInOrderOfFirstRequest) {
    NameMaskTable t;
    EXPECT_EQ(t.getMask("ToyAnimated"), 1u);
    EXPECT_EQ(t.getMask("ToyPhysics"), 2u);
    EXPECT_EQ(t.getMask("TOYANIMATED"), 1u);
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(t.getMask(("kind" + std::to_string(i)).c_str()), 1u << i);
    EXPECT_EQ(t.getMask("thirty-third"), 0u);
    for (int i = 0; i < 20; ++i)
        t.getMask(("more" + std::to_string(i)).c_str());
    EXPECT_EQ(t.count(), NameMaskTable::MaxNames);
    EXPECT_EQ(t.getMask(nullptr), 0u);
}

} // namespace
} // namespace engine
