// Lists that show a window of rows onto a longer run of data items, asking the page's
// formatter to fill each row for its data index: in whole steps, sliding and fading while
// they scroll, or formatting their own rows from a text that scrolls for ever.
#pragma once

#include "game/ui/widgets/qv_ui_lists.h"

#include <string>
#include <vector>

namespace game {

class QvUIDynamicListFormatter {
public:
    virtual ~QvUIDynamicListFormatter() = default;
    // Fills row (the list's child rowIndex) for dataIndex; -1 for a row that shows no item.
    virtual void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) = 0;
    // The selected row now shows dataIndex; (null, -1, -1) when the list holds no items.
    virtual void onSelectionChanged(engine::UIComponent* row, int rowIndex, int dataIndex);
};

class QvUIDynamicList : public QvUIListContainer {
public:
    static constexpr int Type = 17;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void refresh() override;
    void setVisibleAll(int on, int recurse) override;
    void setItemVisible(int index, int visible) override;
    int getType() const override { return Type; }

    void setFormatter(QvUIDynamicListFormatter* formatter) { formatter_ = formatter; }
    virtual void setItemCount(int count);
    // The same data set, grown or shrunk: the window and the selection stay on the data.
    void updateItemCount(int count);
    int getSelectedItemIndex() const { return offset_ + selectedIndex(); }
    void selectItem(int dataIndex);
    void scrollOneStep(bool up);
    void formatRows();
    void notifySelection();

    int scrollOffset() const { return offset_; }
    int itemCount() const { return itemCount_; }
    int visibleRows() const { return visibleRows_; }
    int wrapByScrolling = 1;

protected:
    // Rows within the visible rows shown and selectable, the others hidden and not.
    void applyRowStates();
    // The data index row r shows, or -1.
    virtual int dataIndexOfRow(int r) const;
    void updateScrollBar(int offset, int rows, int count, float fraction);

    QvUIDynamicListFormatter* formatter_ = nullptr;
    int offset_ = 0;
    int itemCount_ = 0;
    int visibleRows_ = 0;
};

// The first and last rows are extras that show only while the rows slide; the data rows
// are 1 .. rows - 2, row 1 showing item 0 at rest.
class QvUIDynamicScrollingList : public QvUIDynamicList {
public:
    static constexpr int RestAlpha = 210;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void refresh() override;
    void update(float dt) override;

    virtual int startScroll(bool down);
    virtual void animate(float dt, int autoScroll);
    virtual void positionRows();
    void setItemCount(int count) override;
    virtual void setItemCountOnly(int count) { itemCount_ = count; }

    float progress() const { return progress_; }
    bool scrollingUp() const { return scrollingUp_; }
    int lastDataRow() const { return childCount() - 2; }

    int scrollImmediately = 0;
    float buttonSize = 25;
    float scrollSpeed = 5;
    float fadeMultiplier = 2;
    int arrowInput = 1;
    int upCode = 54, downCode = 55;

protected:
    int dataIndexOfRow(int r) const override;
    // The scroll itself, without the conditions of a requested one.
    void beginScroll(bool down);
    void restAlphas();

    float progress_ = 0;
    float baseY_ = 0;
    bool baseYSet_ = false;
    bool scrollingUp_ = false;
};

class QvUIScrollingTextBox : public QvUIDynamicScrollingList, public QvUIDynamicListFormatter {
public:
    static constexpr int Type = 12;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void update(float dt) override;
    int getType() const override { return Type; }
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    virtual void setText(const char* text);
    virtual void restart();
    int lineCount() const { return lineCount_; }
    const std::vector<std::string>& lines() const { return lines_; }

    std::string componentNamePrefix;

private:
    void setRowText(int rowIndex, const char* text);
    std::vector<std::string> lines_;
    int lineCount_ = 0;
};

// Whether the first UI user holds a binding of that input code down.
bool qvInputCodeHeld(int code);

} // namespace game
