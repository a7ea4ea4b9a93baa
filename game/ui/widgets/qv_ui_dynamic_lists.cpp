#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/qv_ui_layouts.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace game {

void QvUIDynamicListFormatter::onSelectionChanged(engine::UIComponent*, int, int) {}

bool qvInputCodeHeld(int code) {
    engine::UIManager* m = engine::UIManager::instance();
    const engine::UIUser* user = m ? m->getUser(0) : nullptr;
    if (!user) return false;
    for (int t = 0; t < engine::UIUser::Tables; ++t)
        for (int i = 0; i < engine::UIUser::MaxBindings; ++i) {
            const engine::UIUser::Binding& b = user->binding(t, i);
            if (b.code == code && b.down && b.enabled) return true;
        }
    return false;
}

// Dynamic list.

int QvUIDynamicList::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIListContainer::load(name, cfg, layer);
    cfg.selectSection(name);
    wrapByScrolling = allowWrap;
    allowWrap = 0;
    itemCount_ = std::max(engine::readParamInt(cfg, "NumItems", 0), 0);
    visibleRows_ = childCount();
    return loaded;
}

int QvUIDynamicList::dataIndexOfRow(int r) const {
    return r >= 0 && r < visibleRows_ ? offset_ + r : -1;
}

void QvUIDynamicList::formatRows() {
    if (!formatter_) return;
    for (int r = 0; r < childCount(); ++r)
        formatter_->formatRow(getChild(r), r, dataIndexOfRow(r));
}

void QvUIDynamicList::notifySelection() {
    if (!formatter_) return;
    if (itemCount_ < 1)
        formatter_->onSelectionChanged(nullptr, -1, -1);
    else
        formatter_->onSelectionChanged(getSelectedComponent(), selectedIndex(), getSelectedItemIndex());
}

void QvUIDynamicList::applyRowStates() {
    for (int r = 0; r < childCount(); ++r) {
        engine::UIComponent* row = getChild(r);
        const int on = r < visibleRows_ ? 1 : 0;
        row->setSelectable(on);
        row->setVisible(on);
    }
}

void QvUIDynamicList::setItemCount(int count) {
    itemCount_ = std::max(count, 0);
    offset_ = 0;
    visibleRows_ = std::min(itemCount_, childCount());
    applyRowStates();
    if (selectedIndex() >= visibleRows_) setSelectedIndex(0);
    refresh();
    notifySelection();
}

void QvUIDynamicList::updateItemCount(int count) {
    itemCount_ = std::max(count, 0);
    const int rows = childCount();
    if (itemCount_ < rows) {
        offset_ = 0;
        visibleRows_ = itemCount_;
        applyRowStates();
        if (itemCount_ == 0)
            setSelectedIndex(0);
        else if (selectedIndex() >= itemCount_)
            setSelectedIndex(itemCount_ - 1);
    } else {
        const int oldVisible = visibleRows_;
        visibleRows_ = rows;
        if (oldVisible + offset_ > itemCount_) offset_ = std::max(itemCount_ - oldVisible, 0);
        applyRowStates();
        if (offset_ + selectedIndex() >= itemCount_) setSelectedIndex(rows - 1);
    }
    refresh();
    notifySelection();
}

void QvUIDynamicList::selectItem(int dataIndex) {
    if (itemCount_ < 1) return;
    dataIndex = std::clamp(dataIndex, 0, itemCount_ - 1);
    if (dataIndex < offset_ || dataIndex >= offset_ + visibleRows_)
        offset_ = std::max(std::min(dataIndex, itemCount_ - childCount()), 0);
    setSelectedIndex(dataIndex - offset_);
}

void QvUIDynamicList::scrollOneStep(bool up) {
    if (up ? offset_ > 0 : offset_ < itemCount_ - visibleRows_) {
        offset_ += up ? -1 : 1;
        qvPlayUISound(upDownSound);
        refresh();
    }
}

void QvUIDynamicList::onInputPressed(engine::UIInputEvent* event) {
    if (!event || (flags & InputLocked)) return;
    if (!selected && !focused) {
        QvUIListContainer::onInputPressed(event);
        return;
    }
    const int before = getSelectedItemIndex();
    const int row = selectedIndex();
    if (qvPressed(event, QvCodeDown) && visibleRows_ > 0 && row == visibleRows_ - 1) {
        if (offset_ < itemCount_ - visibleRows_) {
            qvPlayUISound(upDownSound);
            ++offset_;
            refresh();
        } else if (wrapByScrolling) {
            allowWrap = 1;
            offset_ = 0;
        }
    } else if (qvPressed(event, QvCodeUp) && visibleRows_ > 0 && row == 0) {
        if (offset_ > 0) {
            qvPlayUISound(upDownSound);
            --offset_;
            refresh();
        } else if (wrapByScrolling) {
            allowWrap = 1;
            offset_ = std::max(itemCount_ - visibleRows_, 0);
        }
    }
    QvUIListContainer::onInputPressed(event);
    allowWrap = 0;
    changed = getSelectedItemIndex() != before ? 1 : 0;
    if (changed) notifySelection();
}

void QvUIDynamicList::updateScrollBar(int offset, int rows, int count, float fraction) {
    if (auto* scrolling = dynamic_cast<QvUIScrollingListContainerLayout*>(layout_))
        scrolling->updateScrollBar(offset, rows, count, fraction);
}

void QvUIDynamicList::refresh() {
    formatRows();
    if (!visible) return;
    QvUIList::refresh();
    if (layout_ && layout_->defaultCursor() && itemCount_ < 1) layout_->placeCursor(-1, nullptr);
    updateScrollBar(offset_, childCount(), itemCount_, 0);
}

void QvUIDynamicList::setItemVisible(int index, int on) {
    QvUIList::setItemVisible(index, index < visibleRows_ ? on : 0);
}

void QvUIDynamicList::setVisibleAll(int on, int recurse) {
    QvUIList::setVisibleAll(on, recurse);
    if (on)
        for (int r = visibleRows_; r < childCount(); ++r)
            getChild(r)->setVisible(0);
}

// Scrolling list.

int QvUIDynamicScrollingList::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIDynamicList::load(name, cfg, layer);
    cfg.selectSection(name);
    offset_ = -1;
    if (childCount() > 1) setSelectedIndex(1);
    restAlphas();
    scrollImmediately = engine::readParamInt(cfg, "ScrollImmediatly", 0);
    buttonSize = engine::readParamFloat(cfg, "ButtonSize", 25);
    scrollSpeed = std::max(engine::readParamFloat(cfg, "ScrollSpeed", 5), 0.0f);
    fadeMultiplier = engine::readParamFloat(cfg, "FadeMultiplier", 2);
    return loaded;
}

int QvUIDynamicScrollingList::dataIndexOfRow(int r) const {
    const long long i = (long long)offset_ + r;
    return r >= 0 && r < visibleRows_ && i >= 0 && i < itemCount_ ? int(i) : -1;
}

void QvUIDynamicScrollingList::restAlphas() {
    for (int r = 0; r < childCount(); ++r)
        getChild(r)->setAlpha(r == 0 || r == childCount() - 1 ? 0 : RestAlpha);
}

void QvUIDynamicScrollingList::setItemCount(int count) {
    offset_ = -1;
    itemCount_ = std::max(count, 0);
    visibleRows_ = childCount();
    if (childCount() > 1) setSelectedIndex(1);
    restAlphas();
    notifySelection();
}

void QvUIDynamicScrollingList::beginScroll(bool down) {
    setSelectedIndex(down ? childCount() - 1 : 0);
    progress_ = 1;
    scrollingUp_ = !down;
}

int QvUIDynamicScrollingList::startScroll(bool down) {
    if (progress_ != 0 || childCount() < 3) return 0;
    if (scrollImmediately) setSelectedIndex(down ? lastDataRow() : 1);
    if (down) {
        if (selectedIndex() != lastDataRow() ||
            (long long)offset_ >= (long long)itemCount_ - visibleRows_ + 1)
            return 0;
    } else if (selectedIndex() != 1 || offset_ <= -1) {
        return 0;
    }
    beginScroll(down);
    return 1;
}

void QvUIDynamicScrollingList::onInputPressed(engine::UIInputEvent* event) {
    if (!event || (flags & InputLocked)) return;
    if (!arrowInput || (!selected && !focused)) {
        QvUIListContainer::onInputPressed(event);
        return;
    }
    const bool down = qvPressed(event, downCode);
    if (!down && !qvPressed(event, upCode)) return;
    startScroll(down);
    const int edge = down ? lastDataRow() : 1;
    if (progress_ == 0 && !scrollImmediately && selectedIndex() != edge) {
        const int before = getSelectedItemIndex();
        QvUIListContainer::onInputPressed(event);
        changed = getSelectedItemIndex() != before ? 1 : 0;
        if (changed) notifySelection();
    }
}

void QvUIDynamicScrollingList::positionRows() {
    float x = 0, y = 0;
    getPosition(&x, &y);
    float shift = 0;
    if (progress_ > 0)
        shift = std::clamp(scrollingUp_ ? 1 - progress_ : progress_ - 1, -1.0f, 1.0f) * buttonSize;
    setPosition(x, baseY_ + shift);
}

void QvUIDynamicScrollingList::animate(float dt, int autoScroll) {
    if (progress_ == 0 || childCount() < 3) return;
    if (!baseYSet_) {
        float x = 0;
        getPosition(&x, &baseY_);
        baseYSet_ = true;
    }
    progress_ -= dt * scrollSpeed;
    if (progress_ <= 0) {
        offset_ += scrollingUp_ ? -1 : 1;
        changed = 1;
        const float overshoot = progress_;
        const bool wasUp = scrollingUp_;
        progress_ = 0;
        positionRows();
        setSelectedIndex(wasUp ? 1 : lastDataRow());
        notifySelection();
        restAlphas();
        int started = 0;
        if (arrowInput) {
            if (qvInputCodeHeld(downCode))
                started = startScroll(true);
            else if (qvInputCodeHeld(upCode))
                started = startScroll(false);
        } else if (autoScroll) {
            beginScroll(true);
            started = 1;
        }
        // The next row goes on from where this one overshot: no pause between items.
        if (started) progress_ = std::max(progress_ + overshoot, 1e-6f);
    }
    if (progress_ > 0) {
        positionRows();
        const float p = progress_, f = fadeMultiplier;
        const int outgoing = int((1 - (1 - p) * f) * RestAlpha);
        const int incoming = int((1 - p * f) * RestAlpha);
        const int last = childCount() - 1;
        if (scrollingUp_) {
            getChild(0)->setAlpha(incoming);
            getChild(lastDataRow())->setAlpha(outgoing);
            getChild(last)->setAlpha(0);
        } else {
            getChild(0)->setAlpha(0);
            getChild(1)->setAlpha(outgoing);
            getChild(last)->setAlpha(incoming);
        }
    }
    refresh();
}

void QvUIDynamicScrollingList::update(float dt) {
    QvUIDynamicList::update(dt);
    animate(dt, 0);
}

void QvUIDynamicScrollingList::refresh() {
    formatRows();
    if (!visible) return;
    QvUIList::refresh();
    float fraction = 0;
    if (progress_ > 0) fraction = scrollingUp_ ? progress_ - 1 : 1 - progress_;
    const int count = itemCount_ > INT_MAX - 2 ? INT_MAX : itemCount_ + 2;
    updateScrollBar(offset_ + 1, visibleRows_, count, fraction);
}

// Text box.

int QvUIScrollingTextBox::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIDynamicScrollingList::load(name, cfg, layer);
    cfg.selectSection(name);
    arrowInput = 0;
    componentNamePrefix = engine::readUIText(cfg, "ComponentNamePrefix", "", 79);
    const std::string written =
        engine::readUIText(cfg, "NewLinedText", "You\\nneed\\nto\\ndefine\\nsome\\ntext", 79);
    // The file writes each line break as "\n".
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\\' && i + 1 < written.size() && written[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += written[i];
        }
    }
    setFormatter(this);
    setText(text.c_str());
    return loaded;
}

void QvUIScrollingTextBox::setText(const char* text) {
    restart();
    lines_.clear();
    std::string line;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (c[0] == '\r' && c[1] == '\n') continue;
        if (*c == '\n') {
            lines_.push_back(line);
            line.clear();
        } else {
            line += *c;
        }
    }
    lines_.push_back(line);
    lineCount_ = int(lines_.size()) + std::max(childCount() - 2, 0);
}

void QvUIScrollingTextBox::setRowText(int rowIndex, const char* text) {
    char name[100];
    std::snprintf(name, sizeof name, "%s %d", componentNamePrefix.c_str(), rowIndex + 1);
    if (auto* t = dynamic_cast<engine::UITextComponent*>(findComponent(name))) t->setText(text);
}

void QvUIScrollingTextBox::restart() {
    offset_ = -1;
    if (childCount() > 1) setSelectedIndex(1);
    progress_ = 0;
    itemCount_ = INT_MAX;
    visibleRows_ = childCount();
    for (int r = 1; r + 1 < childCount(); ++r)
        setRowText(r, " ");
    if (childCount() >= 3) beginScroll(true);
}

void QvUIScrollingTextBox::formatRow(engine::UIComponent*, int rowIndex, int dataIndex) {
    if (lineCount_ < 1) return;
    int i = dataIndex % lineCount_;
    if (i < 0) i += lineCount_;
    const int blanks = childCount() - 2;
    setRowText(rowIndex, i >= blanks ? lines_[std::size_t(i - blanks)].c_str() : " ");
}

void QvUIScrollingTextBox::update(float dt) {
    QvUIDynamicList::update(dt);
    animate(dt, 1);
    // The text never ends: the window stays within one round of it.
    if (lineCount_ > 0 && offset_ >= lineCount_) offset_ -= lineCount_;
}

} // namespace game
