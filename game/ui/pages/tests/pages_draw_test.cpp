// Pages of the built-in front end drawn headless through the
// device over a target that shows the whole 640 x 480 interface, a pixel 20 x 15 of its
// units: their titles, labels, rows and figures where their layers put them.
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_profile.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_challenges.h"
#include "game/ui/pages/qv_pages_points_store.h"
#include "game/ui/pages/qv_pages_profile.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/qv_page_pointer.h"
#include "game/ui/qv_save_pages.h"
#include "game/ui/tests/interface_draw_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

class PagesDraw : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        challenges.loadText("[Challenges]\nChallenge = First\n[First]\nTitle = \"Dust devil\"\n"
                            "Desc = \"Beat the dust to win \"\nAssetString = \"a buggy\"\n");
        library.loadCatalogues(nullptr, nullptr, nullptr, &challenges);
        library.challenges().entryAt(0)->setLocked(false);
        ui.setMenuSource(&menu);
        ASSERT_NO_FATAL_FAILURE(loadFrontEnd(QvUIModeFrontEnd));
        loadAndRegister();
    }
    void TearDown() override {
        QvAssetChallenge::clearCurrentChallenge();
        ui.unloadAll();
        InterfaceDraw::TearDown();
    }

    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile challenges;
};

TEST_F(PagesDraw, TheStoreShowsItsTitleAndThePointsLeft) {
    auto* store = dynamic_cast<QvUIStore*>(ui.findPage("Store"));
    ASSERT_NE(store, nullptr);
    QvProfile profile;
    profile.storePoints = 888;
    store->profile = &profile;
    show("Store");
    const std::string shown = grid();
    // The title at the top left (y 36 to 68: pixels 2 to 4); the points' label from x 400
    // (pixel 20) at y 140 (pixel 9) and the figure below it (y 180: pixel 12); the built-in
    // catalogue's first sub-category in rows on the left from y 140, none below the last.
    EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
    EXPECT_GT(brightest(20, 8, 26, 10), 300) << "the points' label" << shown;
    EXPECT_GT(brightest(20, 11, 26, 13), 300) << "the points" << shown;
    EXPECT_GT(brightest(4, 8, 12, 10), 200) << "the first row" << shown;
    EXPECT_GT(brightest(4, 19, 12, 21), 200) << "the fifth row" << shown;
    EXPECT_LT(brightest(3, 23, 12, 29), 100) << "no sixth row" << shown;
}

// The store's figures and rows are the page's own writing: a popup opening over the page
// and closing leaves them as they were, whatever the answer.
TEST_F(PagesDraw, TheStoreKeepsItsFiguresAndRowsAfterItsPopupCloses) {
    auto* store = dynamic_cast<QvUIStore*>(ui.findPage("Store"));
    ASSERT_NE(store, nullptr);
    QvProfile profile;
    profile.storePoints = 888;
    store->profile = &profile;
    engine::UILayer* layer = ui.findLayer("Store");
    ASSERT_NE(layer, nullptr);
    const auto text = [layer](const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(layer->findComponent(name));
        std::vector<char> out(4096);
        if (t) t->getText(out.data());
        return std::string(out.data());
    };
    show("Store");
    ASSERT_GT(store->catalogue().categories.size(), 0u);
    const std::string firstRow = text("Item 1 Value");
    ASSERT_FALSE(firstRow.empty());
    // Every popup the page opens: the refusal of each item shown, answered by its button.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        store->move(false);
        ASSERT_EQ(store->itemRow(), row);
        const std::string cost = text("Item Cost Label");
        store->onAccept(nullptr);
        ASSERT_NO_FATAL_FAILURE(frames(3));
        auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
        ASSERT_NE(popup, nullptr);
        popup->onAccept(nullptr);
        ASSERT_NO_FATAL_FAILURE(frames(3));
        ASSERT_EQ(ui.getTopPage(0), store);
        EXPECT_EQ(text("Total Points Value"), "888");
        EXPECT_EQ(text("Item Cost Label"), cost);
        EXPECT_EQ(text("Item 1 Value"), firstRow);
        const std::string shown = grid();
        EXPECT_GT(brightest(20, 11, 26, 13), 300) << "the points" << shown;
    }
}

// Pointing at a row chooses its item, as the keys would: the cost shown is that item's and a
// click asks about that item, from the categories or from another row.
TEST_F(PagesDraw, TheStorePointerChoosesTheItemUnderIt) {
    auto* store = dynamic_cast<QvUIStore*>(ui.findPage("Store"));
    ASSERT_NE(store, nullptr);
    QvProfile profile;
    profile.storePoints = 888;
    store->profile = &profile;
    show("Store");
    ASSERT_GT(store->catalogue().categories.size(), 0u);
    const QvStoreSubCategory& shown = store->catalogue().categories[0].subCategories.at(0);
    ASSERT_GE(shown.items.size(), 3u);
    // The rows stand 40 apart from y 140, their texts from x 80.
    const auto rowAt = [](int i) { return 140.0f + 40.0f * float(i); };
    for (const int row : {2, 0, 1, 1}) {
        SCOPED_TRACE(row);
        qvPagePointer(*store, 100, rowAt(row), -1);
        EXPECT_FALSE(store->categoryMode());
        ASSERT_NE(store->currentItem(), nullptr);
        EXPECT_EQ(store->currentItem()->section, shown.items[std::size_t(row)].section);
        EXPECT_EQ(store->menuList()->selectedIndex(), row);
    }
    // Back to the categories, then a click straight on the third row.
    store->setCategoryMode(true);
    ASSERT_TRUE(store->categoryMode());
    qvPagePointer(*store, 100, rowAt(2) + 5, 1);
    ASSERT_NE(store->currentItem(), nullptr);
    EXPECT_EQ(store->currentItem()->section, shown.items[2].section);
    ASSERT_NO_FATAL_FAILURE(frames(3));
    ASSERT_NE(dynamic_cast<QvPagePopup*>(ui.getTopPage(0)), nullptr) << "the click asked";
    EXPECT_EQ(std::string(ui.findTextTable("FRONTEND")->getText("STR_DYN_ITEM_TO_BUY")), shown.items[2].text);
    // Beside the rows nothing changes.
    dynamic_cast<QvPagePopup*>(ui.getTopPage(0))->onAccept(nullptr);
    ASSERT_NO_FATAL_FAILURE(frames(3));
    ASSERT_EQ(ui.getTopPage(0), store);
    qvPagePointer(*store, 600, rowAt(0), -1);
    EXPECT_EQ(store->currentItem()->section, shown.items[2].section);
}

// The cheats, the credits and the statistics: each its title at the top left and its own
// lines where its layer puts them.
TEST_F(PagesDraw, TheCheatsCreditsAndStatisticsShowTheirTitlesAndFirstLines) {
    const struct {
        const char* page;
        const char* what;
        int x0, y0, x1, y1;
    } cases[] = {
        {"Cheat Codes", "the prompt at y 120", 4, 8, 12, 10},
        {"Cheat Codes", "the keys' first row at y 240", 4, 16, 12, 18},
        {"Credits", "the lines of the list from y 162", 6, 10, 16, 12},
        {"Game Statistics", "the title alone: no record here, so no rows", 1, 2, 9, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        show(c.page);
        const std::string shown = grid();
        EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
        EXPECT_GT(brightest(c.x0, c.y0, c.x1, c.y1), 200) << c.what << shown;
        ui.popAllPages(0, 0);
        for (int i = 0; i < 10; ++i)
            ui.tick(1.0f / 30);
    }
}

TEST_F(PagesDraw, TheChallengesShowTheirListAndTheChosenOne) {
    show("Challenge List");
    auto* page = dynamic_cast<QvPageChallenges*>(ui.findPage("Challenge List"));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->challenges().count(), 1);
    page->onAnimOnDone();
    ui.tick(1.0f / 30);
    ASSERT_EQ(target->beginScene(), 1);
    ui.render3D();
    ASSERT_EQ(target->renderQueue(), 1);
    const std::string shown = grid();
    // The title; the chosen challenge's title from x 360 (pixel 18) at y 140 (pixel 9) and its
    // description below it (y 180: pixel 12); the rest of the right half stays dark down to
    // the bar of hints at the foot (y 414, pixel 27: Back and Select from x 615 leftwards).
    EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
    EXPECT_GT(brightest(18, 8, 26, 10), 150) << "the challenge's title" << shown;
    EXPECT_GT(brightest(18, 11, 31, 13), 450) << "its description" << shown;
    EXPECT_LT(brightest(14, 16, 31, 26), 100) << "nothing below" << shown;
    EXPECT_GT(brightest(20, 28, 31, 29), 200) << "the bar of hints" << shown;
}

struct HeardResults : QvPopupListener {
    void onPopupResult(QvPagePopup* popup, int result) override {
        results.push_back(result);
        popup->removeListener(this);
        popup->ui().popPage(0, 0, nullptr);
    }
    std::vector<int> results;
};

// A click on a popup's button where it is drawn (under the message, not where its layer put
// it) answers with that button, as its keys would; a click beside the buttons answers nothing.
// Either button of a question, the second being the one selected at first.
TEST_F(PagesDraw, AClickOnAPopupsButtonAnswersWithIt) {
    const struct {
        int clicked, heard;
    } cases[] = {{0, QvPagePopup::ResultFirst}, {1, QvPagePopup::ResultSecond}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        show("Profile");
        ASSERT_NO_FATAL_FAILURE(frames(30));
        HeardResults heard;
        showPopupQuestion(ui, "STR_EXIT_CONFIRM_TITLE", "STR_EXIT_CONFIRM_MSG", &heard, "STR_YES", "STR_NO",
                          "TQ");
        ASSERT_NO_FATAL_FAILURE(frames(3));
        auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
        ASSERT_NE(popup, nullptr);
        // Where the buttons are drawn, found on the picture: the last text bands in the middle
        // column (pixels 13 to 18, a band 15 units high), below the title.
        // (Brighter than the panel, which is lit too.)
        std::vector<int> bands;
        for (int py = 10, last = -2; py < 30; ++py)
            if (brightest(13, py, 18, py) > 85) {
                if (last != py - 1) bands.push_back(py);
                last = py;
            }
        const std::string shown = grid();
        ASSERT_GE(bands.size(), 2u) << shown;
        const int band = bands[bands.size() - 2 + std::size_t(c.clicked)];
        const float x = 320.0f, y = 15.0f * float(band) + 10.0f;
        qvPagePointer(*popup, 40, y, 1);
        qvPagePointer(*popup, 40, y, 0);
        qvPagePointer(*popup, x, y - 90.0f, 1);
        qvPagePointer(*popup, x, y - 90.0f, 0);
        ASSERT_NO_FATAL_FAILURE(frames(2));
        EXPECT_TRUE(heard.results.empty()) << "beside the buttons";
        qvPagePointer(*popup, x, y, -1);
        qvPagePointer(*popup, x, y, 1);
        qvPagePointer(*popup, x, y, 0);
        ASSERT_NO_FATAL_FAILURE(frames(2));
        EXPECT_EQ(heard.results, std::vector<int>{c.heard});
        EXPECT_EQ(ui.getTopPage(0)->name(), std::string("Profile"));
        ui.popAllPages(0, 0);
        ASSERT_NO_FATAL_FAILURE(frames(2));
    }
}

// The front end's popup cannot be left by Back (its section says nothing of it): the question
// stays with its listener, which hears the answer given later, and a listener of a question
// gone hears nothing of the next popup's.
TEST_F(PagesDraw, BackLeavesNoPopupAndItsListenerHearsOnlyItsOwnAnswer) {
    show("Profile");
    ASSERT_NO_FATAL_FAILURE(frames(30));
    HeardResults first, second;
    showPopupQuestion(ui, "STR_EXIT_CONFIRM_TITLE", "STR_EXIT_CONFIRM_MSG", &first, "STR_YES", "STR_NO",
                      "TQ");
    ASSERT_NO_FATAL_FAILURE(frames(3));
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    for (const int button : {1, 0}) {
        SCOPED_TRACE(button);
        if (button == 1) {
            popup->onBack(nullptr);
        } else {
            qvPagePointer(*popup, 80, 457, 1);
            qvPagePointer(*popup, 80, 457, 0);
        }
        ASSERT_NO_FATAL_FAILURE(frames(3));
        EXPECT_EQ(ui.getTopPage(0), popup) << "still asking";
        EXPECT_TRUE(first.results.empty());
    }
    popup->onAccept(nullptr);
    ASSERT_NO_FATAL_FAILURE(frames(3));
    EXPECT_EQ(first.results, std::vector<int>{QvPagePopup::ResultSecond});
    showPopupMessage(ui, "STR_EXIT_CONFIRM_TITLE", "STR_EXIT_CONFIRM_MSG", &second, "STR_YES", "TQ");
    ASSERT_NO_FATAL_FAILURE(frames(3));
    ASSERT_EQ(ui.getTopPage(0), popup);
    popup->onAccept(nullptr);
    ASSERT_NO_FATAL_FAILURE(frames(3));
    EXPECT_EQ(second.results, std::vector<int>{QvPagePopup::ResultMessage});
    EXPECT_EQ(first.results.size(), 1u) << "the first listener heard the second popup";
    EXPECT_EQ(ui.getTopPage(0)->name(), std::string("Profile"));
}

// The front end draws layer by layer: a popup over the profile page hides the page's texts
// under its panel (they once showed through it, every text drawn after every panel), while
// the page stays drawn around the panel.
TEST_F(PagesDraw, APopupHidesThePageUnderItsPanelOnly) {
    show("Profile");
    ASSERT_NO_FATAL_FAILURE(frames(30));
    // The page's title at the top left, above the panel; the labels of its last figures at
    // x 260, y 326 and 354 (pixels 13 to 17, 21 to 23), inside the panel but below its texts.
    const std::string alone = grid();
    const int labels = brightest(13, 21, 17, 23);
    ASSERT_GT(labels, 100) << alone;
    ASSERT_GT(brightest(1, 2, 9, 4), 300) << alone;
    showPopupQuestion(ui, "STR_EXIT_CONFIRM_TITLE", "STR_EXIT_CONFIRM_MSG", nullptr, "STR_YES", "STR_NO",
                      "TQ");
    ASSERT_NO_FATAL_FAILURE(frames(3));
    ASSERT_NE(dynamic_cast<QvPagePopup*>(ui.getTopPage(0)), nullptr);
    const std::string covered = grid();
    EXPECT_LT(brightest(13, 21, 17, 23), 100) << "the labels under the panel" << covered;
    EXPECT_GT(brightest(1, 2, 9, 4), 300) << "the page's title around it" << covered;
    EXPECT_GT(brightest(14, 14, 17, 18), 60) << "the popup's buttons" << covered;
}

// The list a load shows: the flow's heading as its title from the text table, a row a saved
// profile from y 136, 36 apart, the rows past them dark; the rows follow the list shown again.
TEST_F(PagesDraw, TheListOfSavedProfilesShowsItsTitleAndARowEach) {
    auto* page = dynamic_cast<QvPageLoadProfile*>(ui.findPage("Load Profile"));
    ASSERT_NE(page, nullptr);
    for (const int count : {3, 1}) {
        SCOPED_TRACE(count);
        QvProfileHeaderList list;
        for (int i = 0; i < count; ++i) {
            list.push_back(std::make_unique<QvProfileListEntry>());
            // Wide letters, ink enough for the coarse picture.
            list.back()->name = "WMWMWM" + std::to_string(i);
        }
        if (ui.getTopPage(0) != page) show("Load Profile");
        page->showProfiles(list, "LOAD PROFILE");
        ASSERT_NO_FATAL_FAILURE(frames(3));
        EXPECT_EQ(std::string(ui.findTextTable("FRONTEND")->getText("STR_DYN_LIST_TITLE")), "Load a profile");
        const std::string shown = grid();
        EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
        // Rows at y 136, 172, 208, 244: about pixels 9, 11, 14 and 16.
        const int rowPixels[] = {9, 11, 14, 16};
        for (int row = 0; row < 4; ++row) {
            const int lit = brightest(4, rowPixels[row] - 1, 9, rowPixels[row] + 1);
            if (row < count)
                EXPECT_GT(lit, 60) << row << shown;
            else
                EXPECT_LT(lit, 30) << row << shown;
        }
    }
}

// The two name pages share one keyboard: each its own title, the profile's name offered, the
// keys drawn in their four rows from y 250, 36 apart; the mouse chooses the key under it, a
// click types it or erases, and Done on a name of blanks is refused with the page's message.
TEST_F(PagesDraw, TheProfileNamePagesDrawTheirKeysAndTheMouseTypesOnThem) {
    const struct {
        const char* page;
        const char* title;
    } cases[] = {{"Save Profile", "Save under a new name"}, {"Create Profile", "Create a profile"}};
    QvProfile profile;
    std::strcpy(profile.name, "Player");
    QvProfile* const kept = qvPagesServices().profile;
    qvPagesServices().profile = &profile;
    const auto key = [](int row, int column) {
        return std::pair<float, float>{158.0f + 36.0f * float(column), 250.0f + 36.0f * float(row)};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto* page = dynamic_cast<QvProfileNameEntry*>(ui.findPage(c.page));
        ASSERT_NE(page, nullptr);
        show(c.page);
        ASSERT_NO_FATAL_FAILURE(frames(30));
        EXPECT_EQ(std::string(ui.findTextTable("FRONTEND")->getText("STR_DYN_PAGE_TITLE")), c.title);
        EXPECT_STREQ(page->typed(), "Player");
        const std::string shown = grid();
        EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
        EXPECT_GT(brightest(13, 10, 18, 12), 300) << "the name" << shown;
        // Key rows at y 250, 286, 322, 358: pixels 16, 19, 21 and 23.
        for (const int py : {16, 19, 21, 23})
            EXPECT_GT(brightest(7, py, 24, py + 1), 100) << py << shown;
        // Back (the last row's eighth key) seven times erases the name; "R" types.
        const auto [backX, backY] = std::pair<float, float>{475.0f, 358.0f};
        for (int i = 0; i < 7; ++i) {
            page->onPointer(backX, backY, 1);
            page->onPointer(backX, backY, 0);
        }
        EXPECT_STREQ(page->typed(), "");
        const auto [rX, rY] = key(1, 7);
        page->onPointer(rX, rY, 1);
        page->onPointer(rX, rY, 0);
        EXPECT_STREQ(page->typed(), "R");
        // Moving over a key or beside the keys types nothing; nor does a point that is no number.
        page->onPointer(key(0, 0).first, key(0, 0).second, -1);
        page->onPointer(40, 60, 1);
        page->onPointer(std::nanf(""), rY, 1);
        page->onPointer(rX, std::numeric_limits<float>::infinity(), 1);
        EXPECT_STREQ(page->typed(), "R");
        // A name of blanks: Back, Space, Done refused with the invalid-name message.
        for (const float x : {475.0f, 400.0f, 550.0f}) {
            page->onPointer(x, 358.0f, 1);
            page->onPointer(x, 358.0f, 0);
        }
        ASSERT_NO_FATAL_FAILURE(frames(3));
        auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->userValue, std::string(c.page) == "Save Profile" ? 0 : 1);
        EXPECT_STREQ(page->typed(), " ");
        ui.popAllPages(0, 0);
        ASSERT_NO_FATAL_FAILURE(frames(2));
    }
    qvPagesServices().profile = kept;
}

} // namespace
} // namespace game
