// The "Challenge List" page on a layer of its list and texts: the rows, the current
// challenge following the selection, the title and description shown, and what starting
// leaves behind.
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_ui_factories.h"
#include "game/ui/pages/qv_pages_challenges.h"
#include "game/ui/widgets/tests/widget_fixture.h"

namespace game {
namespace {

constexpr const char* Challenges = R"([Challenges]
Challenge = First
Challenge = Hidden
Challenge = Third
[First]
Title = "Dust devil"
Desc = "Beat the dust to win "
AssetString = "a buggy"
[Hidden]
Title = Hidden
[Third]
Title = "Night run"
Desc = "Win "
AssetString = "the night"
)";

class ChallengesPage : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        challenges.loadText(Challenges);
        library.loadCatalogues(nullptr, nullptr, nullptr, &challenges);
        QvAssetList& all = library.challenges();
        for (int i = 0; i < all.count(); ++i)
            all.entryAt(i)->setLocked(i == 1);
        engine::UIFileSection menu{"Menu", {{"Type", "QvUIDynamicList"}}};
        std::vector<engine::UIFileSection> sections{
            root({"Menu", "Challenge Title", "Challenge Description"})};
        std::vector<engine::UIFileSection> rows;
        for (int r = 1; r <= rowCount; ++r) {
            const std::string row = "Row " + std::to_string(r);
            menu.add("component", row);
            engine::UIFileSection s{row, {{"Type", "UIContainer"}}};
            s.add("component", row + " Name");
            s.add("component", row + " Glyph");
            rows.push_back(s);
            rows.push_back({row + " Name", {{"Type", "UITextComponent"}}});
            rows.push_back({row + " Glyph", {{"Type", "UITextComponent"}}});
        }
        sections.push_back(menu);
        sections.insert(sections.end(), rows.begin(), rows.end());
        sections.push_back({"Challenge Title", {{"Type", "UITextComponent"}}});
        sections.push_back({"Challenge Description", {{"Type", "UITextComponent"}}});
        layer = loadLayer(sections);
        page.bindLayer(layer.get());
    }
    void TearDown() override {
        QvAssetChallenge::clearCurrentChallenge();
        WidgetTest::TearDown();
    }
    std::string text(const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(layer->findComponent(name));
        if (!t) return "<missing>";
        std::vector<char> out(4096);
        t->getText(out.data());
        return out.data();
    }

    static constexpr int rowCount = 3;
    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile challenges;
    std::unique_ptr<engine::UILayer> layer;
    QvPageChallenges page{ui};
};

TEST_F(ChallengesPage, TheFactoryBuildsThePage) {
    const QvPageRow* row = findPageRow(QvUIModeFrontEnd, "Challenge List", "");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->make, nullptr);
    auto made = row->make(ui, 0);
    EXPECT_NE(dynamic_cast<QvPageChallenges*>(made.get()), nullptr);
}

TEST_F(ChallengesPage, RowsShowTheAvailableChallengesAndTheSelectionIsCurrent) {
    page.beginShow();
    ASSERT_EQ(page.challenges().count(), 2);
    EXPECT_EQ(text("Row 1 Name"), "Dust devil");
    EXPECT_EQ(text("Row 1 Glyph"), "4");
    EXPECT_EQ(text("Row 2 Name"), "Night run");
    // The third row has no challenge.
    EXPECT_EQ(text("Row 3 Name"), "");
    EXPECT_EQ(text("Row 3 Glyph"), "");
    EXPECT_EQ(QvAssetChallenge::current(), page.challenges().at(0));
    page.refresh();
    EXPECT_EQ(text("Challenge Title"), "DUST DEVIL");
    EXPECT_EQ(text("Challenge Description"), "Beat the dust to win a buggy.\n");

    auto* list = dynamic_cast<QvUIDynamicList*>(layer->findComponent("Menu"));
    ASSERT_NE(list, nullptr);
    press(*list, QvCodeDown);
    page.onUpDown(nullptr, 0);
    EXPECT_EQ(QvAssetChallenge::current(), page.challenges().at(1));
    EXPECT_EQ(text("Challenge Title"), "NIGHT RUN");

    // Starting clears the current championship and keeps the challenge shown.
    QvChampionship season;
    QvChampionship::setCurrentChampionship(&season);
    page.saveSettings();
    EXPECT_EQ(QvChampionship::current(), nullptr);
    EXPECT_EQ(QvAssetChallenge::current(), page.challenges().at(1));
}

TEST_F(ChallengesPage, ACompletedChallengeShowsItsGlyph) {
    page.beginShow();
    page.challenges().at(0)->completed = 1;
    if (auto* list = dynamic_cast<QvUIDynamicList*>(layer->findComponent("Menu"))) list->formatRows();
    EXPECT_EQ(text("Row 1 Glyph"), "6");
    EXPECT_EQ(text("Row 2 Glyph"), "4");
}

TEST_F(ChallengesPage, NoAvailableChallengeKeepsTheTextsHidden) {
    QvAssetList& all = library.challenges();
    for (int i = 0; i < all.count(); ++i)
        all.entryAt(i)->setLocked(true);
    page.beginShow();
    page.onAnimOnDone();
    EXPECT_EQ(page.challenges().count(), 0);
    EXPECT_EQ(QvAssetChallenge::current(), nullptr);
    EXPECT_FALSE(layer->findComponent("Challenge Title")->visible != 0);
    EXPECT_EQ(text("Row 1 Name"), "");
}

} // namespace
} // namespace game
