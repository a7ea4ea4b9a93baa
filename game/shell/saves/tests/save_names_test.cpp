#include "game/shell/saves/qv_save_names.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(SaveNames, OnlyHarmlessCharactersReachAPath) {
    for (int c = -1; c < 300; ++c) {
        const bool expected = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                              c == ' ' || c == '-' || c == '_';
        EXPECT_EQ(isSaveNameCharacter(c), expected) << c;
    }
    for (const char c : std::string("/\\:*?\"<>|.%\t\n"))
        EXPECT_FALSE(isSaveNameCharacter(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(saveNameOf("../..\\C:*Rider?<1>|"), "CRider1");
    EXPECT_EQ(saveNameOf(std::string("A\0B\xE9", 4)), "AB");
    EXPECT_EQ(saveNameOf("Kit Lane_2-b"), "Kit Lane_2-b");
}

} // namespace
} // namespace game
