#include "game/shell/catalogues/qv_credits_file.h"

#include "engine/core/data/param_file.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

bool readText(const std::string& text, QvCreditsFile& out, std::string* error) {
    engine::ParamFile file;
    file.loadText(text);
    return readCredits(file, out, error);
}

TEST(CreditsFile, SectionsBecomeHeadingsWithTheirPeopleAndTildesBecomeQuotes) {
    QvCreditsFile credits;
    std::string error;
    ASSERT_TRUE(readText("[Lead]\nperson = \"Ana ~Dusty~ Vega\"\nPERSON = Tom\nrole = x\n"
                         "[Alone]\n[Last]\nperson = \"Kit\"\n",
                         credits, &error))
        << error;
    ASSERT_EQ(credits.sections.size(), 3u);
    EXPECT_TRUE(credits.sections[1].people.empty()) << "a heading alone";
    EXPECT_EQ(credits.text(), "@@@Lead\nAna \"Dusty\" Vega\nTom\n\n@@@Alone\n\n@@@Last\nKit\n");
    ASSERT_TRUE(readText("", credits, &error));
    EXPECT_EQ(credits.text(), "");
}

TEST(CreditsFile, RefusesDamagedFilesWithTheReason) {
    const std::string longLine(80, 'x');
    const struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"[A]\nperson = " + longLine + "\n", "over-long"},
        {"[" + longLine + "]\nperson = a\n", "over-long"},
        {"[A]\nperson = \"a\tb\"\n", "unreadable"},
        {"[A]\nperson = \"@@@Fake\"\n", "heading"},
    };
    for (const Case& c : cases) {
        QvCreditsFile credits;
        credits.sections.push_back({"Old", {"x"}});
        std::string error;
        EXPECT_FALSE(readText(c.text, credits, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(credits.sections.empty());
    }
    std::string many;
    for (int i = 0; i < 2100; ++i)
        many += "[S" + std::to_string(i) + "x]\n";
    QvCreditsFile credits;
    std::string error;
    EXPECT_FALSE(readText(many, credits, &error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

TEST(CreditsFile, WriterGivesBackTheSameTextAndRefusesWhatTheReaderWouldNot) {
    QvCreditsFile credits;
    credits.sections = {
        {"STR_CREDITS_GAME", {"Ana ~Dusty~ Vega", "Tom"}}, {"Alone", {}}, {"Last words", {"Kit"}}};
    std::string text, error;
    ASSERT_TRUE(writeCredits(credits, text, &error)) << error;
    QvCreditsFile back;
    ASSERT_TRUE(readText(text, back, &error)) << error;
    EXPECT_EQ(back.text(), credits.text());
    const QvCreditsSection refused[] = {
        {"", {}},        {"A]", {}},      {"Team 2", {}},   {"A", {""}},
        {"A", {"x\"y"}}, {"A", {"@@@x"}}, {"A", {" lead"}}, {"A", {std::string(80, 'x')}}};
    for (const QvCreditsSection& section : refused) {
        QvCreditsFile one;
        one.sections = {section};
        EXPECT_FALSE(writeCredits(one, text, &error)) << section.heading;
    }
    QvCreditsFile twice;
    twice.sections = {{"A", {}}, {"a", {}}};
    EXPECT_FALSE(writeCredits(twice, text, &error));
}

} // namespace
} // namespace game
