// The credits page on the built-in content: its text from FrontEnd.pak's credits file, the
// rows it formats, the presses that end it and when, and the fade of the other layers.
#include "game/ui/pages/qv_pages_media.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class CreditsPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[Credits]\nlayer = x\n");
        ASSERT_EQ(ui.loadPages(cfg), 1);
        page = dynamic_cast<QvCredits*>(ui.findPage(QvCredits::PageName));
        ASSERT_NE(page, nullptr) << "the factory builds the credits page";
    }
    std::string top() {
        ui.tick(0.0f);
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? p->name() : "";
    }
    void show() {
        ui.pushPage("Main", 0);
        ui.pushPage(QvCredits::PageName, 0);
        ASSERT_EQ(top(), QvCredits::PageName);
    }
    void press(int code) {
        engine::UIInputEvent e;
        e.addCode(code, 1);
        page->onInputPressed(&e);
    }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i)
            ui.tick(0.1f);
    }
    std::string text(const char* id) { return ui.findTextTable("FRONTEND")->getText(id); }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
    QvCredits* page = nullptr;
};

TEST_F(CreditsPage, TheBuiltInCreditsShowTheirHeadingsByTheTablesTexts) {
    ASSERT_GT(page->lineCount(), 4);
    bool heading = false;
    EXPECT_EQ(page->shownLine(0, &heading), text("STR_CREDITS_GAME"));
    EXPECT_TRUE(heading);
    EXPECT_EQ(page->shownLine(1, &heading), text("STR_CREDITS_DEVELOPERS"));
    EXPECT_FALSE(heading);
    EXPECT_EQ(page->shownLine(2, &heading), "") << "an empty line between sections";
    EXPECT_EQ(page->shownLine(page->lineCount(), &heading), " ") << "past the end a space";
    EXPECT_EQ(page->shownLine(-1), " ");
    for (int i = 0; i < page->lineCount(); ++i)
        EXPECT_EQ(page->shownLine(i).find("STR_"), std::string::npos) << "no id shown raw: line " << i;
}

TEST_F(CreditsPage, HeadingsAloneTildesAndTheRowsColours) {
    engine::ParamFile file;
    file.loadText("[Crew]\nperson = \"Ana ~Dusty~ Vega\"\n[Alone]\n");
    ASSERT_TRUE(page->loadCredits(file));
    EXPECT_EQ(page->text(), "@@@Crew\nAna \"Dusty\" Vega\n\n@@@Alone\n");
    engine::UITextComponent row;
    row.setAlpha(120);
    page->formatRow(&row, 1, 0);
    char out[128] = {};
    row.getText(out);
    EXPECT_STREQ(out, "Crew");
    EXPECT_EQ(row.getAlpha(), 120) << "the row keeps its alpha";
    page->formatRow(&row, 2, 1);
    row.getText(out);
    EXPECT_STREQ(out, "Ana \"Dusty\" Vega");
    page->formatRow(&row, 3, 3);
    row.getText(out);
    EXPECT_STREQ(out, "Alone");
    page->formatRow(&row, 4, 4);
    row.getText(out);
    EXPECT_STREQ(out, " ");
}

TEST_F(CreditsPage, ADamagedFileTracesWhyAndLeavesTheCreditsEmpty) {
    std::vector<std::string> lines;
    platform::setTraceSink(
        [&](platform::TraceLevel, std::string_view, std::string_view line) { lines.emplace_back(line); });
    engine::ParamFile file;
    file.loadText("[Crew]\nperson = \"@@@Forged\"\n");
    EXPECT_FALSE(page->loadCredits(file));
    platform::setTraceSink(nullptr);
    EXPECT_EQ(page->lineCount(), 0);
    EXPECT_EQ(page->shownLine(0), " ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Credits.txt"), std::string::npos) << lines[0];
}

TEST_F(CreditsPage, AnInputInTheFirstTwoSecondsEndsThemAtTheTwoSecondMarkAndOnce) {
    show();
    EXPECT_EQ(page->fadeState(), QvCredits::FadingOut);
    press(QvCodeUp);
    press(QvCodeLeft);
    run(0.5f);
    EXPECT_FALSE(page->endRequested()) << "the directions scroll, they do not end";
    EXPECT_LT(page->fade(), 1.0f);
    run(0.5f);
    EXPECT_EQ(page->fade(), 0.0f) << "the other layers faded out";
    EXPECT_EQ(page->fadeState(), QvCredits::Idle);
    press(QvCodeAccept);
    EXPECT_TRUE(page->endRequested());
    run(0.8f);
    EXPECT_FALSE(page->ending()) << "not before two seconds";
    EXPECT_EQ(top(), QvCredits::PageName);
    run(0.4f);
    EXPECT_TRUE(page->ending());
    EXPECT_TRUE(page->musicStarted());
    // The back step leaves at once without an off-movie; the fade does not go back again.
    EXPECT_EQ(top(), "Main");
    run(1.0f);
    EXPECT_EQ(top(), "Main");
    EXPECT_TRUE(ui.isPageOnStack("Main", 0));
}

TEST_F(CreditsPage, WithoutInputTheCreditsStay) {
    show();
    run(30.0f);
    EXPECT_EQ(top(), QvCredits::PageName);
    EXPECT_FALSE(page->ending());
    // Every visit starts again.
    press(QvCodeBack);
    run(2.1f);
    EXPECT_EQ(top(), "Main");
    show();
    EXPECT_FALSE(page->endRequested());
    EXPECT_FALSE(page->ending());
    EXPECT_EQ(page->fade(), 1.0f);
}

} // namespace
} // namespace game
