// The "Store" page on a layer of its item list and texts: the focus between the categories
// and the items, the cost and points shown, a purchase asked and bought to the last point,
// refusals that change nothing, and a damaged catalogue traced and left empty.
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_profile.h"
#include "game/ui/core/qv_ui_factories.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_points_store.h"
#include "game/ui/widgets/tests/widget_fixture.h"
#include "platform/os/trace.h"

namespace game {
namespace {

constexpr const char* Gear = R"([Helmets]
helmet = K2R,1,2
)";

constexpr const char* StoreDat = R"([Categories]
cat = Gear
cat = Empty
[Gear]
SubCat = Helmets
[Helmets]
Item = Helmet1
Item = Helmet2
[Helmet1]
AssetName = K2R_helmet_01
StoreText = "Red helmet with a very long name indeed"
Price = 100
Type = Helmet
[Helmet2]
AssetName = K2R_helmet_02
StoreText = "Blue helmet"
Price = 250
Type = Helmet
[Empty]
)";

class StorePage : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        gear.loadText(Gear);
        library.loadCatalogues(nullptr, &gear, nullptr, nullptr);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile pages;
        pages.loadText("[Store]\n[Popup]\n");
        ui.loadPages(pages);
        store = dynamic_cast<QvUIStore*>(ui.findPage("Store"));
        ASSERT_NE(store, nullptr);
        engine::UIFileSection items{"Items", {{"Type", "QvUIDynamicList"}}};
        std::vector<engine::UIFileSection> sections{
            root({"Items", "Total Points Value", "Item Cost Label", "Item Cost Value", "Locked Icon"})};
        std::vector<engine::UIFileSection> rows;
        for (int r = 1; r <= 3; ++r) {
            const std::string row = "Item " + std::to_string(r) + " Value";
            items.add("component", row);
            rows.push_back({row, {{"Type", "UITextComponent"}}});
        }
        sections.push_back(items);
        sections.insert(sections.end(), rows.begin(), rows.end());
        for (const char* t : {"Total Points Value", "Item Cost Label", "Item Cost Value", "Locked Icon"})
            sections.push_back({t, {{"Type", "UITextComponent"}}});
        layer = loadLayer(sections);
        store->bindLayer(layer.get());
        engine::ParamFile file;
        file.loadText(StoreDat);
        ASSERT_TRUE(store->loadCatalogue(file));
        store->profile = &profile;
        profile.storePoints = 100;
        ui.pushPage("Store", 0);
        ui.tick(0);
    }
    std::string text(const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(layer->findComponent(name));
        if (!t) return "<missing>";
        std::vector<char> out(4096);
        t->getText(out.data());
        return out.data();
    }
    QvPagePopup* popup() { return dynamic_cast<QvPagePopup*>(ui.getTopPage(0)); }
    QvAssetEntry* entry(const char* name) { return library.findEntry(name); }

    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile gear;
    QvProfile profile;
    QvUIStore* store = nullptr;
    std::unique_ptr<engine::UILayer> layer;
};

TEST_F(StorePage, TheFactoryBuildsTheStore) {
    const QvPageRow* row = findPageRow(QvUIModeFrontEnd, "Store", "");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->make, nullptr);
    EXPECT_EQ(store->getType(), 20);
    for (int type : {14, 20, 21, 22})
        EXPECT_TRUE(store->isType(type)) << type;
    EXPECT_FALSE(store->isType(23));
}

TEST_F(StorePage, ItemsShowTheirCostAndThePointsLeft) {
    EXPECT_TRUE(store->categoryMode());
    EXPECT_EQ(store->currentItem(), nullptr);
    EXPECT_EQ(store->openBundle(), "UI\\Res\\Store_Gear_Helmets.res");
    EXPECT_EQ(text("Item 1 Value"), "RED HELMET WITH A VERY LONG NA");
    EXPECT_EQ(text("Item 2 Value"), "BLUE HELMET");
    EXPECT_EQ(text("Item 3 Value"), "");
    EXPECT_EQ(text("Item Cost Value"), "");
    EXPECT_EQ(text("Total Points Value"), "100");
    store->move(false);
    ASSERT_NE(store->currentItem(), nullptr);
    EXPECT_EQ(store->currentItem()->price, 100);
    EXPECT_EQ(text("Item Cost Value"), "100");
    EXPECT_EQ(layer->findComponent("Locked Icon")->visible, 1);
    // Down from the last row wraps to the first; up from the first goes back to the categories.
    store->move(false);
    EXPECT_EQ(store->itemRow(), 1);
    EXPECT_EQ(text("Item Cost Value"), "250");
    store->move(false);
    EXPECT_EQ(store->itemRow(), 0);
    store->move(true);
    EXPECT_TRUE(store->categoryMode());
    EXPECT_EQ(store->currentItem(), nullptr);
}

TEST_F(StorePage, AnExactPriceIsAskedAndBoughtLeavingZero) {
    store->move(false);
    store->onAccept(nullptr);
    ui.tick(0);
    QvPagePopup* question = popup();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->buttonCount(), 2);
    EXPECT_FALSE(store->ready());
    // A press while the question is open buys nothing twice.
    store->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(profile.storePoints, 100);
    store->onPopupResult(question, QvUIStore::Yes);
    ui.tick(0);
    EXPECT_TRUE(store->ready());
    EXPECT_EQ(ui.getTopPage(0), store);
    EXPECT_EQ(profile.storePoints, 0);
    EXPECT_FALSE(entry("K2R_helmet_01")->isLocked());
    EXPECT_EQ(text("Total Points Value"), "0");
    EXPECT_EQ(text("Item Cost Value"), "");
    EXPECT_EQ(layer->findComponent("Locked Icon")->visible, 0);
}

TEST_F(StorePage, RefusalsAndNoChangeNothing) {
    store->move(false);
    // No.
    store->onAccept(nullptr);
    ui.tick(0);
    ASSERT_NE(popup(), nullptr);
    store->onPopupResult(popup(), QvPagePopup::ResultSecond);
    ui.tick(0);
    EXPECT_EQ(profile.storePoints, 100);
    EXPECT_TRUE(entry("K2R_helmet_01")->isLocked());
    // Too few points for the second helmet: one button, nothing bought even on "yes".
    store->move(false);
    store->onAccept(nullptr);
    ui.tick(0);
    QvPagePopup* refusal = popup();
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->buttonCount(), 1);
    store->onPopupResult(refusal, QvUIStore::Yes);
    ui.tick(0);
    EXPECT_EQ(profile.storePoints, 100);
    EXPECT_TRUE(entry("K2R_helmet_02")->isLocked());
    EXPECT_EQ(ui.getTopPage(0), store);
}

TEST_F(StorePage, ADamagedCatalogueIsTracedAndLeavesTheStoreEmpty) {
    std::vector<std::string> lines;
    const platform::TraceSink previous =
        platform::setTraceSink([&lines](platform::TraceLevel, std::string_view, std::string_view text) {
            lines.emplace_back(text);
        });
    engine::ParamFile file;
    file.loadText("[Categories]\ncat = Nowhere\n");
    EXPECT_FALSE(store->loadCatalogue(file));
    platform::setTraceSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Store.dat"), std::string::npos);
    EXPECT_TRUE(store->catalogue().categories.empty());
    store->beginShow();
    store->move(false);
    EXPECT_EQ(store->currentItem(), nullptr);
    store->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(ui.getTopPage(0), store);
    store->onLeftRight(nullptr, 1);
}

TEST_F(StorePage, LeftAndRightChangeTheCategory) {
    store->move(false);
    store->onLeftRight(nullptr, 0);
    EXPECT_EQ(store->category(), 1);
    EXPECT_TRUE(store->categoryMode());
    EXPECT_EQ(store->openBundle(), "");
    EXPECT_EQ(text("Item 1 Value"), "");
    // An empty category keeps the focus on the categories.
    store->move(false);
    EXPECT_TRUE(store->categoryMode());
    store->onLeftRight(nullptr, 1);
    EXPECT_EQ(store->category(), 0);
    EXPECT_EQ(store->openBundle(), "UI\\Res\\Store_Gear_Helmets.res");
}

} // namespace
} // namespace game
