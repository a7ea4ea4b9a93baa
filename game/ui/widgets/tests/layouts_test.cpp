#include "game/ui/widgets/qv_ui_layouts.h"

#include "engine/ui/ui_component.h"
#include "game/ui/widgets/tests/widget_fixture.h"

namespace game {
namespace {

using testing::RecordingCursorLayer;

// A row with its own screen place and bounds.
class Row : public engine::UIComponent {
public:
    Row(const char* name, float x, float y, int width) : x_(x), y_(y), width_(width) { setName(name); }
    void getScreenPosition(float* x, float* y) const override {
        *x = x_;
        *y = y_;
    }
    void getBounds(engine::UIRect* r) const override { *r = {0, 0, width_, 10}; }

private:
    float x_, y_;
    int width_;
};

class Layouts : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        plainLayer = loadLayer<RecordingCursorLayer>({root({})}, "Cursor");
        boxLayer = loadLayer<RecordingCursorLayer>({root({})}, "CursorBox");
        layers["Cursor"] = plainLayer.get();
        layers["CursorBox"] = boxLayer.get();
    }
    std::unique_ptr<RecordingCursorLayer> plainLayer, boxLayer;
    RecordingCursorLayer& plain() { return *plainLayer; }
    RecordingCursorLayer& box() { return *boxLayer; }
};

std::vector<engine::UIFileSection> listSections(bool autoSize) {
    engine::UIFileSection list{"List", {}};
    list.add("Type", "QvUIListContainer").add("AutoSizeWidth", autoSize ? "1" : "0");
    list.add("Cursor", "Plain").add("Cursor", "Boxed").add("CursorMap", "Row 2, Boxed");
    engine::UIFileSection plainCursor{"Plain", {}};
    plainCursor.add("Layer", "Cursor").add("Offset", "3, 4").add("HJustification", "Center");
    engine::UIFileSection boxCursor{"Boxed", {}};
    boxCursor.add("Layer", "CursorBox")
        .add("CType", "dynamic box")
        .add("ShowArrows", "1")
        .add("ShowRightArrow", "0");
    return {list, plainCursor, boxCursor};
}

TEST_F(Layouts, AListMapsItsRowsToCursorsAndMovesTheLayers) {
    engine::ParamFile cfg;
    loadParams(cfg, listSections(false), "List");
    QvUIListLayout layout("List");
    layout.load(cfg);
    ASSERT_EQ(layout.cursors.size(), 2u);
    EXPECT_EQ(layout.cursors[0]->horizontalJustification, 1);
    auto* boxed = dynamic_cast<QvUICursorDataBox*>(layout.cursors[1].get());
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->showLeftArrow, 1);
    EXPECT_EQ(boxed->showRightArrow, 0);

    Row r1("Row 1", 10, 20, 50), r2("Row 2", 10, 40, 50), r3("Row 3", 10, 60, 50);
    layout.placeCursor(0, &r1);
    layout.placeCursor(1, &r2);
    layout.placeCursor(2, &r3);
    ASSERT_EQ(plain().placements.size(), 2u);
    ASSERT_EQ(box().placements.size(), 1u);
    EXPECT_EQ(box().placements[0].y, 40);
    EXPECT_TRUE(box().placements[0].showLeftArrow);
    EXPECT_EQ(plain().placements[1].y, 60);
    EXPECT_EQ(plain().placements[1].offsetX, 3);
    EXPECT_EQ(plain().placements[1].horizontalJustification, 1);
    // The box showed for row 2 and hid again when row 3 took the plain cursor.
    EXPECT_EQ(box().isVisible(), 0);
    EXPECT_EQ(plain().isVisible(), 1);
    // An empty list hides the cursor.
    layout.placeCursor(-1, nullptr);
    EXPECT_EQ(plain().isVisible(), 0);
}

TEST_F(Layouts, AutoSizeWidthCentresTheCursorOnTheRow) {
    engine::ParamFile cfg;
    loadParams(cfg, listSections(true), "List");
    QvUIListLayout layout("List");
    layout.load(cfg);
    Row row("Row 1", 200, 30, 100);
    layout.placeCursor(0, &row);
    ASSERT_EQ(plain().placements.size(), 1u);
    EXPECT_EQ(plain().placements[0].x, 150);
    EXPECT_EQ(plain().placements[0].width, 100);
    EXPECT_EQ(plain().placements[0].height, 0);
}

TEST_F(Layouts, AListWithoutItsCursorLayersPlacesNothing) {
    layers.clear();
    engine::ParamFile cfg;
    loadParams(cfg, listSections(false), "List");
    QvUIListLayout layout("List");
    layout.load(cfg);
    Row row("Row 1", 0, 0, 10);
    layout.placeCursor(0, &row);
    layout.placeCursor(-1, nullptr);
    EXPECT_EQ(layout.getCursorLayer(), nullptr);
    // No cursors at all.
    QvUIListLayout bare("Bare");
    bare.placeCursor(0, &row);
    bare.placeCursor(0, nullptr);
}

TEST(ScrollBar, LengthAndTopFollowTheWindowOnTheItems) {
    QvUIScrollingListContainerLayout layout("List");
    layout.height = 100;
    struct Case {
        int offset, rows, count;
        float fraction, top, length;
    } cases[] = {
        {15, 5, 20, 0.0f, 75, 25}, // the last window
        {0, 5, 20, 0.0f, 0, 25},   {2, 5, 20, 0.5f, 12.5f, 25},
        {18, 5, 20, 0.0f, 75, 25}, // beyond the end: never past the bottom
        {-3, 5, 20, 0.0f, 0, 25},  // never above the top
        {0, 5, 5, 0.0f, 0, 0},     // every item shows: hidden
        {0, 5, 0, 0.0f, 0, 0},     {0, 9, 4, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        float top = -1, length = -1;
        layout.scrollBar(c.offset, c.rows, c.count, c.fraction, &top, &length);
        EXPECT_FLOAT_EQ(top, c.top) << c.offset << " " << c.rows << " " << c.count;
        EXPECT_FLOAT_EQ(length, c.length) << c.offset << " " << c.rows << " " << c.count;
    }
}

TEST_F(Layouts, TheScrollBarMovesTheSlider) {
    engine::UIFileSection list{"List", {}};
    list.add("Height", "100").add("ScrollBarPosition", "500, 40");
    engine::ParamFile cfg;
    loadParams(cfg, {list}, "List");
    QvUIScrollingListContainerLayout layout("List");
    layout.load(cfg);
    EXPECT_EQ(layout.scrollBarPosition[1], 40);
    // Without the slider layer the update does nothing.
    layout.updateScrollBar(15, 5, 20, 0);
    auto slider = loadLayer<QvSliderLayer>(
        {root({"Slider"}), engine::UIFileSection{"Slider", {{"Type", "UIIconComponent"}}}});
    ASSERT_NE(slider->slider(), nullptr);
    layers["WinSlider"] = slider.get();
    float x = 0, y = 0, w = 0, h = 0;
    layout.updateScrollBar(15, 5, 20, 0);
    slider->slider()->getPosition(&x, &y);
    slider->slider()->getSize(&w, &h);
    EXPECT_FLOAT_EQ(x, 500);
    EXPECT_FLOAT_EQ(y, 115);
    EXPECT_FLOAT_EQ(h, 25);
    layout.updateScrollBar(0, 5, 5, 0);
    slider->slider()->getSize(&w, &h);
    EXPECT_FLOAT_EQ(h, 0);
}

std::vector<engine::UIFileSection> gridSections() {
    engine::UIFileSection grid{"Keys", {}};
    grid.add("X", "100").add("Y", "50").add("NumRows", "2").add("DefaultRowSize", "3");
    grid.add("HorizontalMargin", "2").add("VerticalMargin", "4").add("Row2X", "7");
    grid.add("RowSize", "2, 4").add("Space", "Space").add("Back", "Missing");
    grid.add("Cursor", "Key").add("Cursor", "Wide");
    grid.add("Element", "Default").add("Element", "Space").add("Element", "Shifted");
    engine::UIFileSection d{"Default", {}};
    d.add("Spacing", "20, 10").add("Cursor", "Key");
    engine::UIFileSection space{"Space", {}};
    space.add("Position", "2, 2").add("Spacing", "40, 10").add("Cursor", "Wide");
    engine::UIFileSection shifted{"Shifted", {}};
    shifted.add("Position", "1, 1").add("KeyMode", "1").add("KeyTextOffset", "1, 2");
    engine::UIFileSection key{"Key", {}};
    key.add("Layer", "Cursor");
    engine::UIFileSection wide{"Wide", {}};
    wide.add("Layer", "CursorBox");
    return {grid, d, space, shifted, key, wide};
}

TEST_F(Layouts, AGridPlacesCellsAndAWideKeyPushesTheNext) {
    engine::ParamFile cfg;
    loadParams(cfg, gridSections(), "Keys");
    QvUIVisualKeyboardLayout grid("Keys");
    grid.load(cfg);
    ASSERT_EQ(grid.elements.size(), 3u);
    EXPECT_EQ(grid.rowSize(0), 3);
    EXPECT_EQ(grid.rowSize(1), 4);
    EXPECT_EQ(grid.rowSize(5), 0);
    EXPECT_EQ(grid.space, "Space");
    EXPECT_TRUE(grid.done.empty());
    int row = -1, column = -1;
    EXPECT_TRUE(grid.elementCell(grid.space, &row, &column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(grid.elementCell(grid.back, &row, &column));

    float x = 0, y = 0;
    grid.cellPosition(0, 2, &x, &y);
    EXPECT_FLOAT_EQ(x, 100 + 2 * 22);
    EXPECT_FLOAT_EQ(y, 50);
    grid.cellPosition(1, 1, &x, &y);
    EXPECT_FLOAT_EQ(x, 100 + 22 + 7);
    EXPECT_FLOAT_EQ(y, 50 + 14);
    // The key after the double-width space moves right by one default width.
    grid.cellPosition(1, 2, &x, &y);
    EXPECT_FLOAT_EQ(x, 100 + 2 * 22 + 7 + 20);
    float w = 0, h = 0;
    grid.cellSize(1, 1, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 10);
    grid.cellSize(0, 1, &w, &h);
    EXPECT_EQ(w, 20);

    EXPECT_EQ(grid.keyEntryAt(0, 0, 1)->name, "Shifted");
    EXPECT_EQ(grid.keyEntryAt(0, 0, 0)->name, "Default");
    EXPECT_EQ(grid.keyEntryAt(0, 0, 1)->keyTextOffset[1], 2);
    EXPECT_EQ(grid.findElement("Default"), nullptr);

    grid.placeCursor(1, 1);
    ASSERT_EQ(box().placements.size(), 1u);
    EXPECT_FLOAT_EQ(box().placements[0].x, 129);
    grid.placeCursor(0, 2);
    EXPECT_EQ(grid.getCurrentCursorLayer(), plainLayer.get());
    EXPECT_EQ(box().isVisible(), 0);
}

TEST_F(Layouts, AGridWithoutElementsOrRowsPlacesNothing) {
    engine::UIFileSection grid{"Keys", {}};
    grid.add("NumRows", "-4");
    engine::ParamFile cfg;
    loadParams(cfg, {grid}, "Keys");
    QvUICursorGridLayout layout("Keys");
    layout.load(cfg);
    EXPECT_EQ(layout.numRows, 0);
    layout.placeCursor(0, 0);
    float x = -1, y = -1;
    layout.cellPosition(3, 3, &x, &y);
    EXPECT_EQ(layout.getCurrentCursorLayer(), nullptr);
}

} // namespace
} // namespace game
