// The game's component layouts for its lists and grids. Beyond placement their job is the
// cursor: a named cursor definition says which cursor layer draws the highlight and how; a
// list layout maps rows to cursors and places one over the selected row (and a scrolling
// list drives the slider); a grid layout knows the geometry of a key grid.
#pragma once

#include "engine/ui/ui_layout.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class UIComponent;
class UILayer;
} // namespace engine

namespace game {

class QvCursorLayer;
struct QvCursorPlacement;

class QvUICursorData {
public:
    virtual ~QvUICursorData() = default;
    // Reads the keys of the selected section.
    virtual void load(engine::ParamFile& cfg);
    // The definition as its layer takes it, at its current position.
    virtual void fillPlacement(QvCursorPlacement& out) const;

    std::string name;  // at most 24 characters
    std::string layer; // at most 79
    std::string cursorType;
    float offset[2] = {0, 0};
    float size[2] = {0, 0};
    int horizontalJustification = 0, verticalJustification = 0;
    float position[2] = {0, 0};
};

class QvUICursorDataBox : public QvUICursorData {
public:
    void load(engine::ParamFile& cfg) override;
    void fillPlacement(QvCursorPlacement& out) const override;
    int showLeftArrow = 0, showRightArrow = 0;
};

// Reads the "Cursor" entries of the selected section: each names a section whose "CType"
// decides the kind. The selected section afterwards is unspecified.
std::vector<std::unique_ptr<QvUICursorData>> loadCursors(engine::ParamFile& cfg,
                                                         const std::vector<std::string>& names);

// Hides the previous layer, shows the cursor's and hands it the placement.
QvCursorLayer* moveCursor(QvCursorLayer* previous, const QvUICursorData& cursor);

class QvUIListLayout : public engine::UIContainerLayout {
public:
    using engine::UIContainerLayout::UIContainerLayout;
    int load(engine::ParamFile& cfg) override;
    const char* getTypeName() const override { return "QvUIListLayout"; }
    // Places the cursor over the component (the selected row); without one the cursor hides.
    virtual void placeCursor(int index, engine::UIComponent* component);

    QvCursorLayer* getCursorLayer();
    QvUICursorData* findCursor(std::string_view name) const;
    QvUICursorData* cursorForComponent(std::string_view componentName) const;
    QvUICursorData* defaultCursor() const { return cursors.empty() ? nullptr : cursors.front().get(); }

    int autoSizeWidth = 0;
    std::vector<std::unique_ptr<QvUICursorData>> cursors;
    std::vector<std::pair<std::string, std::string>> cursorMap;
    QvCursorLayer* currentCursorLayer = nullptr;

protected:
    // The keys of the own section, read before the cursor sections move the selection.
    virtual void loadOwnKeys(engine::ParamFile& cfg);
};

class QvUIScrollingListContainerLayout : public QvUIListLayout {
public:
    using QvUIListLayout::QvUIListLayout;
    // The slider ("WinSlider") over offset .. offset + rows of count items, moved on by a
    // fraction of an item while the list scrolls; hidden (length 0) when all items show.
    void updateScrollBar(int offset, int rows, int count, float fraction) const;
    // The slider's top and length for those values; (0, 0) when it hides.
    void scrollBar(int offset, int rows, int count, float fraction, float* top, float* length) const;

    float height = 10;
    float scrollBarPosition[2] = {0, 0};

protected:
    void loadOwnKeys(engine::ParamFile& cfg) override;
};

class QvUIGridData {
public:
    virtual ~QvUIGridData() = default;
    virtual void load(engine::ParamFile& cfg);
    std::string name;
    int row = 0, column = 0; // 0-based
    float spacing[2] = {0, 0};
    std::string cursor;
};

class QvUIKeyboardGridData : public QvUIGridData {
public:
    void load(engine::ParamFile& cfg) override;
    float keyTextOffset[2] = {0, 0};
    int keyMode = 0;
};

class QvUICursorGridLayout : public engine::UIComponentLayout {
public:
    using engine::UIComponentLayout::UIComponentLayout;
    int load(engine::ParamFile& cfg) override;
    const char* getTypeName() const override { return "QvUICursorGridLayout"; }
    virtual std::unique_ptr<QvUIGridData> createElement(std::string_view name);

    QvCursorLayer* getCurrentCursorLayer() const { return currentCursorLayer; }
    QvUICursorData* findCursor(std::string_view name) const;
    void cellPosition(int row, int column, float* x, float* y) const;
    void cellSize(int row, int column, float* w, float* h) const;
    void placeCursor(int row, int column);
    // The element of that name, never the default one.
    QvUIGridData* findElement(std::string_view name) const;
    // The element at the cell, never the default one; null for none.
    QvUIGridData* elementAt(int row, int column) const;
    QvUIGridData* defaultElement() const { return elements.empty() ? nullptr : elements.front().get(); }
    int rowSize(int row) const;
    // The cell of the element of that name; false when there is none.
    bool elementCell(const std::string& name, int* row, int* column) const;

    float x = 0, y = 0;
    int numRows = 0;
    float defaultRowX = 0;
    int defaultRowSize = 0;
    float horizontalMargin = 5, verticalMargin = 5;
    std::string back, space, done;
    std::vector<std::unique_ptr<QvUICursorData>> cursors;
    std::vector<std::unique_ptr<QvUIGridData>> elements;
    std::vector<int> rowSizes;
    std::vector<std::pair<float, float>> rowOffsets;
    QvCursorLayer* currentCursorLayer = nullptr;
};

class QvUIVisualKeyboardLayout : public QvUICursorGridLayout {
public:
    using QvUICursorGridLayout::QvUICursorGridLayout;
    const char* getTypeName() const override { return "QvUIVisualKeyboardLayout"; }
    std::unique_ptr<QvUIGridData> createElement(std::string_view name) override;
    // The keyboard element at the cell with that key mode, else the default element.
    QvUIKeyboardGridData* keyEntryAt(int row, int column, int mode) const;
};

} // namespace game
