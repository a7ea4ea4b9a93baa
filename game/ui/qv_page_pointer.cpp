#include "game/ui/qv_page_pointer.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_media.h"
#include "game/ui/widgets/qv_ui_lists.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The band around a row's text: rows stand 30 or more pixels apart, their texts 18 high.
constexpr float BandAbove = 6.0f, BandLeft = 10.0f, LeastWidth = 240.0f;

struct Key {
    const char* component;
    int code;
};
// A page's own keys along the bottom for the pad's X (its defaults, the jukebox's play) and Y
// (the standings' sort); Back and Accept are the bar of hints'.
constexpr Key Keys[] = {{"Page X", QvCodeButtonX}, {"Page Y", QvCodeButtonY}};

// A component's bounds where it is drawn: its own, moved by its parents' placing (a popup
// moves its button list under its message).
engine::UIRect drawnBounds(const engine::UIComponent& component) {
    engine::UIRect r;
    component.getBounds(&r);
    if (const engine::UIContainer* parent = component.parent()) {
        engine::Matrix4 world;
        parent->getWorldTransform(&world);
        const float dx = world.m[3][0], dy = world.m[3][1];
        if (std::isfinite(dx) && std::isfinite(dy) && std::fabs(dx) < 1e6f && std::fabs(dy) < 1e6f) {
            const auto x = std::int32_t(std::lround(dx)), y = std::int32_t(std::lround(dy));
            r.left += x;
            r.right += x;
            r.top += y;
            r.bottom += y;
        }
    }
    return r;
}

bool inside(const engine::UIRect& r, float x, float y, float left, float right, float above) {
    return x >= float(r.left) - left && x <= float(r.right) + right && y >= float(r.top) - above &&
           y <= float(r.bottom) + above;
}

engine::UIListContainer* listOf(const QvPage& page) {
    const auto* menu = dynamic_cast<const QvBasicMenuPage*>(&page);
    return menu ? menu->menuList() : nullptr;
}

void send(QvPage& page, int code) {
    engine::UIInputEvent event;
    event.addCode(code, engine::UIInputPressed);
    event.user = page.ui().getUser(0);
    page.onInputPressed(&event);
}

// The engine's plain list walks silently, and the page plays the move in its place; the
// game's lists play the sound of their own keys' move when they would play it for a key.
void soundMove(QvBasicMenuPage& menu) {
    if (menu.plainMenuRow() >= 0) {
        menu.playSound(menu.ui().audio().findSound(QvPage::MoveSound));
        return;
    }
    auto* list = dynamic_cast<QvUIListContainer*>(menu.menuList());
    if (!list) return;
    if (list->navigationType == engine::UIListContainer::LeftRight) {
        if (list->flags & QvUIListContainer::PlayLeftRight) qvPlayUISound(list->leftRightSound);
    } else if (list->flags & QvUIListContainer::PlayUpDown) {
        qvPlayUISound(list->upDownSound);
    }
}

} // namespace

int qvMenuRowAt(const QvPage& page, float x, float y) {
    engine::UIListContainer* list = listOf(page);
    if (!list || !list->isVisibleInTree() || !std::isfinite(x) || !std::isfinite(y)) return -1;
    float right = 0;
    for (int i = 0; i < list->childCount(); ++i)
        if (const engine::UIComponent* row = list->getChild(i)) {
            const engine::UIRect r = drawnBounds(*row);
            right = std::max({right, float(r.right), float(r.left) + LeastWidth});
        }
    for (int i = 0; i < list->childCount(); ++i) {
        const engine::UIComponent* row = list->getChild(i);
        if (!row || !row->selectable || !row->isVisibleInTree()) continue;
        const engine::UIRect r = drawnBounds(*row);
        if (inside(r, x, y, BandLeft, std::max(0.0f, right - float(r.right)), BandAbove)) return i;
    }
    return -1;
}

int qvPageKeyAt(const QvPage& page, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    for (int i = 0; i < page.layerCount(); ++i) {
        engine::UILayer* layer = page.getLayer(i);
        for (const Key& key : Keys) {
            const engine::UIComponent* shown = layer ? layer->findComponent(key.component) : nullptr;
            if (!shown || !shown->isVisibleInTree()) continue;
            const engine::UIRect r = drawnBounds(*shown);
            if (inside(r, x, y, BandLeft, BandLeft, BandAbove)) return key.code;
        }
    }
    return -1;
}

void qvPagePointer(QvPage& page, float x, float y, int button) {
    if (!page.topState || !page.inputEnabled) return;
    if (button == 1)
        if (const int code = qvPageKeyAt(page, x, y); code >= 0) {
            send(page, code);
            return;
        }
    // The credits end on any press but a direction and tell no key in the bar: a click is
    // such a press, or the mouse could never leave them.
    if (button == 1 && dynamic_cast<QvCredits*>(&page)) {
        send(page, QvCodeAccept);
        return;
    }
    const int row = qvMenuRowAt(page, x, y);
    auto* menu = dynamic_cast<QvBasicMenuPage*>(&page);
    if (row < 0 || !menu || !menu->menuList()) return;
    // The page moves its own choice with the row, as a key would, and is heard as a key is.
    const int before = menu->menuList()->selectedIndex();
    menu->pointAtMenuRow(row);
    if (menu->menuList()->selectedIndex() != before) soundMove(*menu);
    if (button == 1) send(page, dynamic_cast<QvOptionPage*>(&page) ? QvCodeRight : QvCodeAccept);
}

} // namespace game
