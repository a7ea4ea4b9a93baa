// Menus as lists of rows: the game's list with its sounds and its cursor over the selected
// row, the creatable list with its sound switches and input lock, and the list whose focus
// moves along a hand-made graph for rows laid out in two dimensions.
#pragma once

#include "engine/ui/ui_list_container.h"
#include "game/ui/widgets/qv_ui_widget_support.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

class QvCursorLayer;
class QvUIListLayout;

class QvUIList : public engine::UIListContainer, public QvUIInputEventListener {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void applyLayout(const engine::UIComponentLayout* layout) override;
    void setVisible(int on) override;
    void setVisibleAll(int on, int recurse) override;
    void refresh() override;
    int getType() const override { return engine::UITypeList; }
    engine::UIComponent* component() override { return this; }

    virtual void selectFirstSelectable();
    virtual engine::UIComponent* getSelectableItem(int n) const;
    virtual int countSelectable() const;
    virtual void setItemVisible(int index, int visible);
    // The k-th selectable child at (its own x, k * spacing); with setVisibility only the
    // selectable children show.
    virtual void arrange(float spacing, int setVisibility);
    virtual void showCursor(int visible);

    QvUIListLayout* listLayout() const { return layout_; }
    // Whether the last input moved the selection.
    int changed = 0;
    int leftRightSound = 0;
    int upDownSound = 0;

protected:
    static bool isSelectableChild(const engine::UIComponent* c) { return c && c->enabled && c->selectable; }
    QvUIListLayout* layout_ = nullptr;
    QvCursorLayer* cursorLayer_ = nullptr;
};

class QvUIListContainer : public QvUIList {
public:
    enum : std::uint8_t { PlayLeftRight = 1, PlayUpDown = 2, InputLocked = 4 };
    void onInputPressed(engine::UIInputEvent* event) override;
    virtual void setInputLocked(int locked);
    void setSoundSwitches(bool leftRight, bool upDown);
    std::uint8_t flags = PlayUpDown;

protected:
    // The engine list's walk and the sounds; the event then goes to the selected row.
    void moveAndSound(engine::UIInputEvent* event);
};

struct QvUIStateNode {
    enum : int { Up, Down, Left, Right };
    int neighbour[4] = {-1, -1, -1, -1};
    engine::UIComponent* element = nullptr;
};

class QvUIStateMachine {
public:
    virtual ~QvUIStateMachine() = default;
    // "N" nodes, each "N%d" up, down, left, right ("*" or a node number from 1).
    void load(engine::ParamFile& cfg);
    // Along the event's direction to the next node whose element is selectable; true when
    // the current node changed.
    bool move(const engine::UIInputEvent* event);
    int nodeCount() const { return int(nodes_.size()); }
    int current() const { return current_; }
    QvUIStateNode* node(int i) { return i >= 0 && i < nodeCount() ? nodes_[std::size_t(i)].get() : nullptr; }

    static constexpr int MaxNodes = 256;

protected:
    std::vector<std::unique_ptr<QvUIStateNode>> nodes_;
    int current_ = 0;
};

class QvUIListState : public QvUIList, public QvUIStateMachine {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
};

} // namespace game
