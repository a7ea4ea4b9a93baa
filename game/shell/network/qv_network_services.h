// The game's network services, made once at start-up: the session (with the game's message
// table) and its shared clock under the root, the statistics bound to the session, the
// network manager and the game's link events. The race world finds the session and the clock
// through their process-wide pointers.
#pragma once

#include "game/shell/network/qv_link_events.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/qv_game_ui.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace game {

class QvNetworkServices : private QvLinkEvents::Host {
public:
    // The services under root (none: outside the tree, released with this).
    explicit QvNetworkServices(engine::GameObject* root);
    ~QvNetworkServices() override;
    QvNetworkServices(const QvNetworkServices&) = delete;
    QvNetworkServices& operator=(const QvNetworkServices&) = delete;

    NetworkSession& session() const { return *session_; }
    NetworkGlobalTime& globalTime() const { return *clock_; }
    QvGameStats& stats() const { return *stats_; }
    QvNetManager& manager() { return manager_; }
    QvLinkEvents& links() { return links_; }

    // What the link events read of the game: unset, or with no UI, they read as between
    // frames and ready, with no page on the stack and no texts.
    std::function<bool()> isFrameDone;
    std::function<QvGameUI*()> ui;
    std::function<bool()> isHosting;

private:
    QvGameUI* currentUI() const { return ui ? ui() : nullptr; }
    bool frameDone() const override { return !isFrameDone || isFrameDone(); }
    bool uiReady() const override {
        const QvGameUI* u = currentUI();
        return !u || u->ready;
    }
    bool pageOnStack(const char* page) const override {
        const QvGameUI* u = currentUI();
        return u && u->pageOnStack(page);
    }
    bool hosting() const override { return isHosting && isHosting(); }
    std::string text(const char* table, const char* id) const override {
        const QvGameUI* u = currentUI();
        return u ? u->text(table, id) : std::string();
    }
    void setDynamicText(const char* table, const char* id, const std::string& value) override {
        if (QvGameUI* u = currentUI()) u->setText(table, id, value);
    }

    NetworkSession* session_;
    NetworkGlobalTime* clock_;
    QvGameStats* stats_;
    QvNetManager manager_;
    QvLinkEvents links_;
    bool inTree_;
};

} // namespace game
