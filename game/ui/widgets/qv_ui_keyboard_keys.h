// The keys of an on-screen keyboard drawn one text a key ("Key <row> <column>", from 1) on its
// page's layer: each labelled from the keyboard's rows, the key under the cursor lit, and the
// key under the mouse chosen and, when pressed, typed. The keyboard pages of the front end and
// of the race share it.
#pragma once

#include <vector>

namespace engine {
class UIComponent;
class UILayer;
class UIUser;
} // namespace engine

namespace game {

class QvUIVisualKeyboard;

class QvKeyboardKeys {
public:
    enum class Press { None, Chosen, Typed, Done };
    // The layer's key texts, found once; the count found is traced.
    void find(engine::UILayer* layer, const QvUIVisualKeyboard& keyboard);
    // Labels every key from the keyboard's current mode and lights the one under its cursor.
    // A popup's texts make the styles read the tables again, which empties the keys' own
    // characters: the page calls this each frame it is up.
    void show(engine::UILayer* layer, const QvUIVisualKeyboard& keyboard);
    // The mouse over a key (interface pixels; button -1 moved, 1 pressed, 0 let go): the key
    // under it is chosen, a press types it; Done is left to the page. Non-finite points and
    // empty keys do nothing.
    Press pointer(QvUIVisualKeyboard& keyboard, float x, float y, int button, engine::UIUser* user);
    int found() const;

private:
    std::vector<std::vector<engine::UIComponent*>> keys_;
};

} // namespace game
