#include "game/ui/widgets/qv_ui_keyboard_keys.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "platform/os/trace.h"

#include <cmath>
#include <cstdio>

namespace game {

void QvKeyboardKeys::find(engine::UILayer* layer, const QvUIVisualKeyboard& k) {
    keys_.clear();
    if (!layer) return;
    for (int r = 0; r < k.rowCount; ++r) {
        std::vector<engine::UIComponent*>& row = keys_.emplace_back();
        for (int c = 0; c < k.rowLength(r); ++c) {
            char name[32];
            std::snprintf(name, sizeof name, "Key %d %d", r + 1, c + 1);
            row.push_back(layer->findComponent(name));
        }
    }
    platform::trace(platform::TraceLevel::Info, "UI", "the name keyboard draws %d keys in %d rows", found(),
                    int(keys_.size()));
}

int QvKeyboardKeys::found() const {
    int n = 0;
    for (const auto& row : keys_)
        for (const engine::UIComponent* key : row)
            n += key ? 1 : 0;
    return n;
}

void QvKeyboardKeys::show(engine::UILayer* layer, const QvUIVisualKeyboard& k) {
    if (keys_.empty()) find(layer, k);
    for (std::size_t r = 0; r < keys_.size(); ++r)
        for (std::size_t c = 0; c < keys_[r].size(); ++c) {
            engine::UIComponent* component = keys_[r][c];
            if (!component) continue;
            component->setSelected(int(r) == k.row && int(c) == k.column ? 1 : 0);
            auto* text = dynamic_cast<engine::UITextComponent*>(component);
            if (!text) continue;
            const QvUIVisualKeyboard::Key key = k.keyAt(k.keyMode(), int(r), int(c));
            if (key.kind == QvUIVisualKeyboard::Erase)
                text->setTextId("STR_KEY_ERASE");
            else if (key.kind == QvUIVisualKeyboard::Done)
                text->setTextId("STR_KEY_DONE");
            else if (key.kind == QvUIVisualKeyboard::Normal && key.character == ' ')
                text->setTextId("STR_KEY_SPACE");
            else {
                // A key's own character.
                const char one[2] = {key.kind == QvUIVisualKeyboard::Normal ? key.character : '\0', 0};
                text->setTextRaw(one);
            }
        }
}

QvKeyboardKeys::Press QvKeyboardKeys::pointer(QvUIVisualKeyboard& k, float x, float y, int button,
                                              engine::UIUser* user) {
    if (!std::isfinite(x) || !std::isfinite(y)) return Press::None;
    // The band around a key's text: keys stand 36 apart, their texts 18 high.
    constexpr float Band = 8.0f;
    for (std::size_t r = 0; r < keys_.size(); ++r)
        for (std::size_t c = 0; c < keys_[r].size(); ++c) {
            const engine::UIComponent* key = keys_[r][c];
            if (!key || !key->isVisibleInTree()) continue;
            engine::UIRect b;
            key->getBounds(&b);
            if (x < float(b.left) - Band || x > float(b.right) + Band || y < float(b.top) - Band ||
                y > float(b.bottom) + Band)
                continue;
            if (k.keyAt(k.keyMode(), int(r), int(c)).kind == QvUIVisualKeyboard::Empty) return Press::None;
            k.row = int(r);
            k.column = int(c);
            k.refresh();
            if (button != 1) return Press::Chosen;
            if (k.keyUnderCursor().kind == QvUIVisualKeyboard::Done) return Press::Done;
            engine::UIInputEvent press;
            press.addCode(QvCodeAccept, engine::UIInputPressed);
            press.user = user;
            k.onOtherInput(&press);
            return Press::Typed;
        }
    return Press::None;
}

} // namespace game
