#include "game/shell/saves/qv_save_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// Every way a typed name could leave the save folder, hide a set or name a device.
TEST(SaveNames, EveryHostileCharacterIsLeftOut) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"Ghost 1", "Ghost 1"},
                                                                    {"/", ""},
                                                                    {"..", ""},
                                                                    {"../..", ""},
                                                                    {"a/b", "ab"},
                                                                    {"..\\x", "x"},
                                                                    {":", ""},
                                                                    {"c:\\", "c"},
                                                                    {"%2F", "2F"},
                                                                    {"\x01\x1f\x7f", ""},
                                                                    {"*?<>|\"", ""},
                                                                    {".hidden", "hidden"},
                                                                    {"~$", ""},
                                                                    {"a\nb", "ab"},
                                                                    {std::string("a\0b", 3), "ab"},
                                                                    {"\xc3\xa9t\xc3\xa9", "t"},
                                                                    {"Go-Go_1!", "Go-Go_1"}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(saveNameOf(typed), kept) << typed;
}

} // namespace
} // namespace game
