// The network menus' flow elements of signing in: starting the network and the game list,
// creating an account or signing in at the online service, signing in to a LAN game, the
// friend list's two small steps and the launch of a network game. The charts set the
// successors; an element that waits lets its chart go on (engine->setCurrent) when its
// callback comes.
//
// The account elements never leave a chart waiting for ever: every server status and every
// presence result has a successor, the general error's when the chart set none of its own.
#pragma once

#include "game/shell/saves/qv_save_elements.h"
#include "net/manager/net_manager.h"
#include "net/modules/network_stack.h"
#include "net/modules/service_modules.h"
#include "net/online/account_outcomes.h"

#include <functional>
#include <map>
#include <string>

namespace online {

// The profile's online account as the elements read it.
struct OnlineAccount {
    static constexpr std::size_t MaxName = 20, MaxPassword = 30;
    std::string name, email, password;
};

// Creates an account (creating) or signs in: the game list's availability check first, then
// the presence. A new account is signed in at once, so that its successor finds the player
// signed in as the sign-in's does.
class AccountElement : public game::TRCFlowElement,
                       private net::NetworkServerListener,
                       private net::NetworkPresenceListener {
public:
    // The presence comes from presence() when the server is available; null reads as a
    // general error.
    AccountElement(bool creating, net::NetworkServer* server, std::function<net::NetworkPresence*()> presence,
                   const OnlineAccount* account);
    ~AccountElement() override;

    engine::FlowElement* run() override;

    // The successors: one per presence outcome, one per server code (the listed ones).
    void setOutcome(AccountOutcome outcome, engine::FlowElement* element) { outcomes_[outcome] = element; }
    void setServerCode(std::int32_t code, engine::FlowElement* element) { serverCodes_[code] = element; }
    engine::FlowElement* successor(AccountOutcome outcome) const;

    bool creating() const { return creating_; }

private:
    void onServerStatus(net::NetworkServer* server, std::int32_t code) override;
    void onConnectResult(const char* nick, const net::AccountRecord* record, std::int32_t status, bool failed,
                         const char* detail) override;
    void onAccountResult(const char* nick, const net::AccountRecord* record, std::int32_t status, bool failed,
                         const char* detail) override;
    void presenceResult(bool failed, std::int32_t code);
    void go(engine::FlowElement* element);
    void leaveServer();
    void leavePresence();

    bool creating_;
    net::NetworkServer* server_;
    std::function<net::NetworkPresence*()> makePresence_;
    const OnlineAccount* account_;
    net::NetworkPresence* presence_ = nullptr;
    bool onServer_ = false, onPresence_ = false, signingInNewAccount_ = false, running_ = false;
    std::map<AccountOutcome, engine::FlowElement*> outcomes_;
    std::map<std::int32_t, engine::FlowElement*> serverCodes_;
};

// A LAN game's sign-in: the entered name becomes the online name, and the game list starts
// without the online check.
class LoginToGameElement : public game::SuccessFailElement {
public:
    LoginToGameElement(net::NetManager* manager, const std::string* entered, std::string* onlineName)
        : manager_(manager), entered_(entered), onlineName_(onlineName) {}
    engine::FlowElement* run() override;

private:
    net::NetManager* manager_;
    const std::string* entered_;
    std::string* onlineName_;
};

// Starts the game's network when it is not running, then the game list with the online
// check. The result step: 7 fails, anything else succeeds.
class NetworkLoginElement : public game::SuccessFailElement, private net::NetworkStack::Callbacks {
public:
    static constexpr std::int32_t Failed = 7;
    struct Hooks {
        std::function<bool()> stackRunning;
        // Starts the stack with the element as its listener; false when it did not start.
        std::function<bool(net::NetworkStack::Callbacks*)> startStack;
        // The failure's text: "STR_SILENT_SIGN_IN_FAILED" of the "NETWORK" table.
        std::function<void()> showStartFailed;
        std::function<void()> silentSignInStopped;
    };
    NetworkLoginElement(net::NetManager* manager, Hooks hooks)
        : manager_(manager), hooks_(std::move(hooks)) {}
    engine::FlowElement* run() override;
    engine::FlowElement* handleEvent(std::int32_t value) override {
        return value == Failed ? failure : success;
    }

private:
    void onLinkStateChanged(std::int32_t, std::int32_t) override {}
    net::NetManager* manager_;
    Hooks hooks_;
};

// Waits for whatever stores its next element; its own callbacks do nothing.
class SilentSignInElement : public game::SuccessFailElement,
                            private net::NetworkServerListener,
                            private net::NetworkPresenceListener {
public:
    engine::FlowElement* run() override { return next; }
    engine::FlowElement* handleEvent(std::int32_t) override { return nullptr; }

private:
    void onServerStatus(net::NetworkServer*, std::int32_t) override {}
};

// The friend list's state: open or closed.
class FriendListIsOpenElement : public game::TRCElement2Option {
public:
    explicit FriendListIsOpenElement(std::function<bool()> open) : open_(std::move(open)) {}
    engine::FlowElement* run() override { return open_ && open_() ? firstOption : secondOption; }

private:
    std::function<bool()> open_;
};

// Asks the friend list to close and waits for the manager's word that it has.
class FriendListCloseElement : public game::TRCFlowElement, private net::NetManagerListener {
public:
    static constexpr std::int32_t ListClosed = 21;
    FriendListCloseElement(net::NetManager* manager, std::function<void()> close)
        : manager_(manager), close_(std::move(close)) {}
    ~FriendListCloseElement() override;
    engine::FlowElement* run() override;

private:
    void onNetEvent(std::int32_t code, const void* data) override;
    net::NetManager* manager_;
    std::function<void()> close_;
    bool listening_ = false;
};

// Leaves the lobby for the race: the network flow off, the latency probes off, the local
// player marked as launching and told, the chat's history cleared, then the game asked for
// the race from the front end or for the next one from a race.
class LaunchGameElement : public game::TRCFlowElement {
public:
    static constexpr std::int32_t Launching = 4;
    struct Hooks {
        std::function<void()> networkFlowOff;
        std::function<void()> latencyOff;
        std::function<bool()> inRace; // false: the front end
        std::function<void(std::int32_t)> requestState;
    };
    LaunchGameElement(net::NetManager* manager, Hooks hooks) : manager_(manager), hooks_(std::move(hooks)) {}
    engine::FlowElement* run() override;
    static constexpr std::int32_t FrontEndLaunchState = 4, RaceLaunchState = 5;

private:
    net::NetManager* manager_;
    Hooks hooks_;
};

} // namespace online
