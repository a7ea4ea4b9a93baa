#include "game/ui/widgets/qv_ui_layouts.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "game/ui/layers/qv_small_layers.h"
#include "game/ui/widgets/qv_ui_widget_support.h"

#include <algorithm>
#include <cstdio>

namespace game {
namespace {

constexpr std::size_t NameCapacity = 24;

std::string sectionName(engine::ParamFile& cfg) {
    return cfg.section().sectionName();
}

void readPair(engine::ParamFile& cfg, std::string_view key, float* out) {
    cfg.readFloats(key, out, 2);
}

QvCursorLayer* cursorLayerNamed(const std::string& name) {
    return dynamic_cast<QvCursorLayer*>(qvFindRegisteredLayer(name));
}

} // namespace

// Cursor definitions.

void QvUICursorData::load(engine::ParamFile& cfg) {
    layer = engine::readUIText(cfg, "Layer", "", 79);
    cursorType = engine::readUIText(cfg, "CType", "", NameCapacity);
    readPair(cfg, "Offset", offset);
    readPair(cfg, "Size", size);
    horizontalJustification =
        engine::horizontalJustification(engine::readUIText(cfg, "HJustification", "Left", 24));
    verticalJustification =
        engine::verticalJustification(engine::readUIText(cfg, "VJustification", "Top", 24));
}

void QvUICursorData::fillPlacement(QvCursorPlacement& out) const {
    out.x = position[0];
    out.y = position[1];
    out.offsetX = offset[0];
    out.offsetY = offset[1];
    out.width = size[0];
    out.height = size[1];
    out.horizontalJustification = horizontalJustification;
    out.verticalJustification = verticalJustification;
}

void QvUICursorDataBox::load(engine::ParamFile& cfg) {
    QvUICursorData::load(cfg);
    const int both = engine::readParamInt(cfg, "ShowArrows", 0);
    showLeftArrow = engine::readParamInt(cfg, "ShowLeftArrow", both);
    showRightArrow = engine::readParamInt(cfg, "ShowRightArrow", both);
}

void QvUICursorDataBox::fillPlacement(QvCursorPlacement& out) const {
    QvUICursorData::fillPlacement(out);
    out.showLeftArrow = showLeftArrow != 0;
    out.showRightArrow = showRightArrow != 0;
}

std::vector<std::unique_ptr<QvUICursorData>> loadCursors(engine::ParamFile& cfg,
                                                         const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<QvUICursorData>> cursors;
    for (const std::string& name : names) {
        const bool present = cfg.selectSection(name) != 0;
        const std::string type = present ? engine::readUIText(cfg, "CType", "", NameCapacity) : std::string();
        std::unique_ptr<QvUICursorData> cursor;
        if (engine::sameUIName(type, "dynamic box"))
            cursor = std::make_unique<QvUICursorDataBox>();
        else
            cursor = std::make_unique<QvUICursorData>();
        cursor->name = name.substr(0, NameCapacity);
        if (present) cursor->load(cfg);
        cursors.push_back(std::move(cursor));
    }
    return cursors;
}

QvCursorLayer* moveCursor(QvCursorLayer* previous, const QvUICursorData& cursor) {
    if (previous) previous->setVisible(0);
    QvCursorLayer* layer = cursorLayerNamed(cursor.layer);
    if (layer) {
        QvCursorPlacement placement;
        cursor.fillPlacement(placement);
        layer->moveTo(placement);
    }
    return layer;
}

// List layouts.

void QvUIListLayout::loadOwnKeys(engine::ParamFile& cfg) {
    engine::UIContainerLayout::load(cfg);
    autoSizeWidth = engine::readParamInt(cfg, "AutoSizeWidth", 0);
}

int QvUIListLayout::load(engine::ParamFile& cfg) {
    const std::string own = sectionName(cfg);
    loadOwnKeys(cfg);
    const std::vector<std::string> cursorNames = engine::readRepeatedValues(cfg, own, "Cursor", NameCapacity);
    cursorMap.clear();
    for (const std::string& entry : engine::readRepeatedValues(cfg, own, "CursorMap", 2 * NameCapacity + 2)) {
        auto [component, cursor] = engine::splitUIPair(entry);
        cursorMap.emplace_back(component.substr(0, NameCapacity), cursor.substr(0, NameCapacity));
    }
    cursors = loadCursors(cfg, cursorNames);
    cfg.selectSection(own);
    return 1;
}

QvUICursorData* QvUIListLayout::findCursor(std::string_view name) const {
    for (const auto& c : cursors)
        if (engine::sameUIName(c->name, name)) return c.get();
    return nullptr;
}

QvUICursorData* QvUIListLayout::cursorForComponent(std::string_view componentName) const {
    for (const auto& [component, cursor] : cursorMap)
        if (engine::sameUIName(component, componentName))
            if (QvUICursorData* c = findCursor(cursor)) return c;
    return defaultCursor();
}

QvCursorLayer* QvUIListLayout::getCursorLayer() {
    if (!currentCursorLayer)
        if (const QvUICursorData* d = defaultCursor()) currentCursorLayer = cursorLayerNamed(d->layer);
    return currentCursorLayer;
}

void QvUIListLayout::placeCursor(int, engine::UIComponent* component) {
    if (!component) {
        if (QvCursorLayer* layer = getCursorLayer()) layer->setVisible(0);
        return;
    }
    QvUICursorData* cursor = cursorForComponent(component->name());
    if (!cursor) return;
    float x = 0, y = 0;
    component->getScreenPosition(&x, &y);
    if (autoSizeWidth) {
        engine::UIRect bounds;
        component->getBounds(&bounds);
        const float width = float(bounds.right - bounds.left);
        cursor->size[0] = width;
        cursor->size[1] = 0;
        x -= width / 2.0f;
    }
    cursor->position[0] = x;
    cursor->position[1] = y;
    currentCursorLayer = moveCursor(currentCursorLayer, *cursor);
}

void QvUIScrollingListContainerLayout::loadOwnKeys(engine::ParamFile& cfg) {
    QvUIListLayout::loadOwnKeys(cfg);
    height = engine::readParamFloat(cfg, "Height", 10.0f);
    readPair(cfg, "ScrollBarPosition", scrollBarPosition);
}

void QvUIScrollingListContainerLayout::scrollBar(int offset, int rows, int count, float fraction, float* top,
                                                 float* length) const {
    float t = 0, l = 0;
    if (count > 0 && rows < count) {
        const float perItem = height / float(count);
        l = perItem * float(std::max(rows, 0));
        t = perItem * (float(offset) + fraction);
        t = std::min(t, height - l);
        t = std::max(t, 0.0f);
    }
    if (top) *top = t;
    if (length) *length = l;
}

void QvUIScrollingListContainerLayout::updateScrollBar(int offset, int rows, int count,
                                                       float fraction) const {
    auto* slider = dynamic_cast<QvSliderLayer*>(qvFindRegisteredLayer("WinSlider"));
    if (!slider) return;
    float top = 0, length = 0;
    scrollBar(offset, rows, count, fraction, &top, &length);
    if (length > 0)
        slider->place(scrollBarPosition[0], scrollBarPosition[1] + top, length);
    else
        slider->place(0, 0, 0);
}

// Grids.

void QvUIGridData::load(engine::ParamFile& cfg) {
    int pos[2] = {1, 1};
    cfg.readInts("Position", pos, 2);
    row = engine::indexFromNumber(pos[0]);
    column = engine::indexFromNumber(pos[1]);
    readPair(cfg, "Spacing", spacing);
    cursor = engine::readUIText(cfg, "Cursor", "", NameCapacity);
}

void QvUIKeyboardGridData::load(engine::ParamFile& cfg) {
    QvUIGridData::load(cfg);
    readPair(cfg, "KeyTextOffset", keyTextOffset);
    keyMode = engine::readParamInt(cfg, "KeyMode", 0);
}

std::unique_ptr<QvUIGridData> QvUICursorGridLayout::createElement(std::string_view) {
    return std::make_unique<QvUIGridData>();
}

std::unique_ptr<QvUIGridData> QvUIVisualKeyboardLayout::createElement(std::string_view) {
    return std::make_unique<QvUIKeyboardGridData>();
}

int QvUICursorGridLayout::load(engine::ParamFile& cfg) {
    const std::string own = sectionName(cfg);
    engine::UIComponentLayout::load(cfg);
    x = engine::readParamFloat(cfg, "X", 0);
    y = engine::readParamFloat(cfg, "Y", 0);
    // A grid has at least one row; the rows' tables are bounded by what a keyboard holds.
    numRows = std::clamp(engine::readParamInt(cfg, "NumRows", 0), 0, 64);
    defaultRowX = engine::readParamFloat(cfg, "DefaultRowX", 0);
    defaultRowSize = std::max(engine::readParamInt(cfg, "DefaultRowSize", 0), 0);
    horizontalMargin = engine::readParamFloat(cfg, "HorizontalMargin", 5);
    verticalMargin = engine::readParamFloat(cfg, "VerticalMargin", 5);
    if (engine::hasUIKey(cfg, "Back")) back = engine::readUIText(cfg, "Back", "", NameCapacity);
    if (engine::hasUIKey(cfg, "Space")) space = engine::readUIText(cfg, "Space", "", NameCapacity);
    if (engine::hasUIKey(cfg, "Done")) done = engine::readUIText(cfg, "Done", "", NameCapacity);
    rowSizes.assign(std::size_t(numRows), defaultRowSize);
    rowOffsets.assign(std::size_t(numRows), {defaultRowX, 0.0f});
    std::vector<bool> offsetGiven(std::size_t(numRows), false);
    for (int r = 0; r < numRows; ++r) {
        char key[24];
        std::snprintf(key, sizeof key, "Row%dX", r + 1);
        float pair[2] = {defaultRowX, 0};
        if (cfg.readFloats(key, pair, 2)) {
            rowOffsets[std::size_t(r)] = {pair[0], pair[1]};
            offsetGiven[std::size_t(r)] = true;
        }
    }
    const auto cursorNames = engine::readRepeatedValues(cfg, own, "Cursor", NameCapacity);
    const auto elementNames = engine::readRepeatedValues(cfg, own, "Element", NameCapacity);
    for (const std::string& entry : engine::readRepeatedValues(cfg, own, "RowSize", 40)) {
        const auto [rowText, sizeText] = engine::splitUIPair(entry);
        const int r = engine::indexFromNumber(std::atoi(rowText.c_str()));
        if (r >= 0 && r < numRows) rowSizes[std::size_t(r)] = std::max(std::atoi(sizeText.c_str()), 0);
    }
    cursors = loadCursors(cfg, cursorNames);
    elements.clear();
    for (const std::string& name : elementNames) {
        std::unique_ptr<QvUIGridData> element = createElement(name);
        element->name = name;
        if (cfg.selectSection(name)) element->load(cfg);
        elements.push_back(std::move(element));
    }
    const float cellHeight = defaultElement() ? defaultElement()->spacing[1] : 0.0f;
    for (int r = 0; r < numRows; ++r)
        if (!offsetGiven[std::size_t(r)]) rowOffsets[std::size_t(r)].second = float(r) * cellHeight;
    cfg.selectSection(own);
    return 1;
}

QvUICursorData* QvUICursorGridLayout::findCursor(std::string_view name) const {
    for (const auto& c : cursors)
        if (engine::sameUIName(c->name, name)) return c.get();
    return nullptr;
}

QvUIGridData* QvUICursorGridLayout::findElement(std::string_view name) const {
    for (std::size_t i = 1; i < elements.size(); ++i)
        if (engine::sameUIName(elements[i]->name, name)) return elements[i].get();
    return nullptr;
}

QvUIGridData* QvUICursorGridLayout::elementAt(int row, int column) const {
    for (std::size_t i = 1; i < elements.size(); ++i)
        if (elements[i]->row == row && elements[i]->column == column) return elements[i].get();
    return nullptr;
}

bool QvUICursorGridLayout::elementCell(const std::string& name, int* row, int* column) const {
    const QvUIGridData* e = name.empty() ? nullptr : findElement(name);
    if (!e) return false;
    *row = e->row;
    *column = e->column;
    return true;
}

int QvUICursorGridLayout::rowSize(int row) const {
    return row >= 0 && row < int(rowSizes.size()) ? rowSizes[std::size_t(row)] : 0;
}

void QvUICursorGridLayout::cellPosition(int row, int column, float* outX, float* outY) const {
    const QvUIGridData* d = defaultElement();
    const float w = d ? d->spacing[0] : 0.0f, h = d ? d->spacing[1] : 0.0f;
    const float rowX =
        row >= 0 && row < int(rowOffsets.size()) ? rowOffsets[std::size_t(row)].first : defaultRowX;
    float cx = (w + horizontalMargin) * float(column) + rowX + x;
    if (const QvUIGridData* before = elementAt(row, column - 1)) cx += before->spacing[0] - w;
    if (outX) *outX = cx;
    if (outY) *outY = (h + verticalMargin) * float(row) + y;
}

void QvUICursorGridLayout::cellSize(int row, int column, float* w, float* h) const {
    const QvUIGridData* d = defaultElement();
    const QvUIGridData* e = elementAt(row, column);
    if (w) *w = e ? e->spacing[0] : d ? d->spacing[0] : 0.0f;
    if (h) *h = d ? d->spacing[1] : 0.0f;
}

void QvUICursorGridLayout::placeCursor(int row, int column) {
    const QvUIGridData* d = defaultElement();
    if (!d) return;
    const QvUIGridData* e = elementAt(row, column);
    QvUICursorData* cursor = findCursor((e ? e : d)->cursor);
    if (!cursor) cursor = findCursor(d->cursor);
    if (!cursor) return;
    cellPosition(row, column, &cursor->position[0], &cursor->position[1]);
    currentCursorLayer = moveCursor(currentCursorLayer, *cursor);
}

QvUIKeyboardGridData* QvUIVisualKeyboardLayout::keyEntryAt(int row, int column, int mode) const {
    for (std::size_t i = 1; i < elements.size(); ++i) {
        auto* k = static_cast<QvUIKeyboardGridData*>(elements[i].get());
        if (k->row == row && k->column == column && k->keyMode == mode) return k;
    }
    return static_cast<QvUIKeyboardGridData*>(defaultElement());
}

} // namespace game
