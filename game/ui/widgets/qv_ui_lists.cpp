#include "game/ui/widgets/qv_ui_lists.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_param_reading.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/layers/qv_small_layers.h"
#include "game/ui/widgets/qv_ui_layouts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace game {

// List.

int QvUIList::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = engine::UIListContainer::load(name, cfg, layer);
    cfg.selectSection(name);
    loadListener(cfg);
    leftRightSound = qvReadUISound(cfg, "LeftRightSound", "LeftRight");
    upDownSound = qvReadUISound(cfg, "UpDownSound", "UpDown");
    return loaded;
}

void QvUIList::applyLayout(const engine::UIComponentLayout* layout) {
    // The layout places cursors and keeps where it placed them: the list holds it as its own.
    if (auto* list = dynamic_cast<const QvUIListLayout*>(layout)) {
        layout_ = const_cast<QvUIListLayout*>(list);
        cursorLayer_ = nullptr;
    }
    engine::UIListContainer::applyLayout(layout);
}

void QvUIList::setVisible(int on) {
    engine::UIListContainer::setVisible(on);
    showCursor(on);
}

void QvUIList::setVisibleAll(int on, int recurse) {
    engine::UIListContainer::setVisibleAll(on, recurse);
    showCursor(on);
}

void QvUIList::refresh() {
    engine::UIListContainer::refresh();
    if (visible && layout_ && layout_->defaultCursor() && countSelectable() > 0)
        layout_->placeCursor(selectedIndex(), getSelectedComponent());
}

void QvUIList::selectFirstSelectable() {
    for (int i = 0; i < childCount(); ++i)
        if (isSelectableChild(getChild(i))) {
            setSelectedIndex(i);
            return;
        }
}

engine::UIComponent* QvUIList::getSelectableItem(int n) const {
    for (int i = 0; i < childCount(); ++i)
        if (isSelectableChild(getChild(i)) && n-- == 0) return getChild(i);
    return nullptr;
}

int QvUIList::countSelectable() const {
    int n = 0;
    for (int i = 0; i < childCount(); ++i)
        n += isSelectableChild(getChild(i)) ? 1 : 0;
    return n;
}

void QvUIList::setItemVisible(int index, int on) {
    if (engine::UIComponent* c = getChild(index)) c->setVisible(on);
}

void QvUIList::arrange(float spacing, int setVisibility) {
    int k = 0;
    for (int i = 0; i < childCount(); ++i) {
        engine::UIComponent* c = getChild(i);
        const bool rowSelectable = isSelectableChild(c);
        if (setVisibility) c->setVisible(rowSelectable ? 1 : 0);
        if (!rowSelectable) continue;
        float x = 0, y = 0;
        c->getPosition(&x, &y);
        c->setPosition(x, float(k++) * spacing);
    }
}

void QvUIList::showCursor(int on) {
    if (!cursorLayer_ && layout_) cursorLayer_ = layout_->getCursorLayer();
    if (cursorLayer_) cursorLayer_->setVisible(on);
}

// Creatable list.

void QvUIListContainer::setInputLocked(int locked) {
    flags = std::uint8_t(locked ? flags | InputLocked : flags & ~InputLocked);
}

void QvUIListContainer::setSoundSwitches(bool leftRight, bool upDown) {
    flags = std::uint8_t((flags & InputLocked) | (leftRight ? PlayLeftRight : 0) | (upDown ? PlayUpDown : 0));
}

void QvUIListContainer::moveAndSound(engine::UIInputEvent* event) {
    const int before = selectedIndex();
    engine::UIListContainer::onInputPressed(event);
    changed = selectedIndex() != before ? 1 : 0;
    const bool sideways = qvPressed(event, QvCodeLeft) || qvPressed(event, QvCodeRight);
    const bool upDown = qvPressed(event, QvCodeUp) || qvPressed(event, QvCodeDown);
    engine::UILayer* box = qvFindRegisteredLayer("CursorBox");
    const bool boxShown = box && box->isVisible();
    bool sounded = false;
    if (boxShown && sideways && (flags & PlayLeftRight)) {
        qvPlayUISound(leftRightSound);
        sounded = true;
    }
    if (!changed) return;
    if (navigationType == LeftRight || boxShown) {
        if (sideways && (flags & PlayLeftRight) && !sounded) qvPlayUISound(leftRightSound);
    } else if (upDown && (flags & PlayUpDown)) {
        qvPlayUISound(upDownSound);
    }
}

void QvUIListContainer::onInputPressed(engine::UIInputEvent* event) {
    if (!event || (flags & InputLocked)) return;
    moveAndSound(event);
    if (engine::UIComponent* row = getSelectedComponent()) row->onInputPressed(event);
}

// Focus graph.

void QvUIStateMachine::load(engine::ParamFile& cfg) {
    nodes_.clear();
    current_ = 0;
    const int count = std::min(engine::readParamInt(cfg, "N", 0), MaxNodes);
    for (int k = 1; k <= count; ++k)
        nodes_.push_back(std::make_unique<QvUIStateNode>());
    for (int k = 1; k <= count; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "N%d", k);
        const std::string value = engine::readUIText(cfg, key, "", 63);
        std::size_t at = 0;
        for (int d = 0; d < 4 && at <= value.size(); ++d) {
            std::size_t end = value.find(',', at);
            if (end == std::string::npos) end = value.size();
            std::string part = value.substr(at, end - at);
            at = end + 1;
            while (!part.empty() && part.front() == ' ')
                part.erase(0, 1);
            if (part.empty() || part.size() > 3 || part == "*") continue;
            char* stop = nullptr;
            const long n = std::strtol(part.c_str(), &stop, 10);
            // A number that names no node counts as none.
            if (*stop == 0 && n >= 1 && n <= count) nodes_[std::size_t(k - 1)]->neighbour[d] = int(n - 1);
        }
    }
}

bool QvUIStateMachine::move(const engine::UIInputEvent* event) {
    int d = -1;
    if (qvPressed(event, QvCodeUp))
        d = QvUIStateNode::Up;
    else if (qvPressed(event, QvCodeDown))
        d = QvUIStateNode::Down;
    else if (qvPressed(event, QvCodeLeft))
        d = QvUIStateNode::Left;
    else if (qvPressed(event, QvCodeRight))
        d = QvUIStateNode::Right;
    QvUIStateNode* from = node(current_);
    if (d < 0 || !from) return false;
    // Every node is passed at most once: a chain that loops without coming back ends too.
    int next = from->neighbour[d];
    for (int steps = 0; next >= 0 && steps < nodeCount(); ++steps) {
        if (next == current_) return false;
        const QvUIStateNode* n = node(next);
        if (n->element && n->element->enabled && n->element->selectable) {
            current_ = next;
            return true;
        }
        next = n->neighbour[d];
    }
    return false;
}

int QvUIListState::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIList::load(name, cfg, layer);
    cfg.selectSection(name);
    QvUIStateMachine::load(cfg);
    for (int k = 1; k <= nodeCount(); ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "E%d", k);
        const std::string element = engine::readUIText(cfg, key, "*NONE*", 79);
        node(k - 1)->element = findComponent(element);
        if (node(k - 1)->element == this) node(k - 1)->element = nullptr;
    }
    if (QvUIStateNode* first = node(current_); first && first->element) selectComponent(first->element);
    return loaded;
}

void QvUIListState::onInputPressed(engine::UIInputEvent* event) {
    if (!event) return;
    changed = move(event) ? 1 : 0;
    if (changed) {
        if (engine::UIComponent* e = node(current_)->element) {
            // The element may sit deeper than a direct child: select it on its own then.
            if (getChildIndex(e->name()) >= 0)
                selectComponent(e);
            else {
                if (engine::UIComponent* old = getSelectedComponent()) old->setSelected(0);
                e->setSelected(1);
            }
        }
        if (qvPressed(event, QvCodeUp) || qvPressed(event, QvCodeDown))
            qvPlayUISound(upDownSound);
        else
            qvPlayUISound(leftRightSound);
    }
    QvUIStateNode* n = node(current_);
    engine::UIComponent* target = n && n->element ? n->element : getSelectedComponent();
    if (target) target->onInputPressed(event);
}

} // namespace game
