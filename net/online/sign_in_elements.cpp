#include "net/online/sign_in_elements.h"

#include "engine/core/flow_chart_engine.h"

namespace online {

AccountElement::AccountElement(bool creating, net::NetworkServer* server,
                               std::function<net::NetworkPresence*()> presence, const OnlineAccount* account)
    : creating_(creating), server_(server), makePresence_(std::move(presence)), account_(account) {}

AccountElement::~AccountElement() {
    leaveServer();
    leavePresence();
}

void AccountElement::leaveServer() {
    if (onServer_ && server_) server_->removeListener(this);
    onServer_ = false;
}

void AccountElement::leavePresence() {
    if (onPresence_ && presence_) presence_->removeListener(this);
    onPresence_ = false;
}

engine::FlowElement* AccountElement::successor(AccountOutcome outcome) const {
    auto it = outcomes_.find(outcome);
    if (it != outcomes_.end() && it->second) return it->second;
    auto general = outcomes_.find(AccountOutcome::GeneralError);
    return general != outcomes_.end() ? general->second : nullptr;
}

void AccountElement::go(engine::FlowElement* element) {
    next = element;
    // Inside run the element's answer is its return value.
    if (!running_ && engine && engine->current() == this) engine->setCurrent(element);
}

engine::FlowElement* AccountElement::run() {
    next = nullptr;
    signingInNewAccount_ = false;
    leavePresence();
    if (!server_) {
        std::int32_t code = 0;
        serverStatusOutcome(creating_, 17, code);
        auto it = serverCodes_.find(code);
        return it != serverCodes_.end() && it->second ? it->second : successor(AccountOutcome::GeneralError);
    }
    if (!onServer_) server_->addListener(this);
    onServer_ = true;
    // The availability check runs on every attempt: the service may have come back.
    running_ = true;
    server_->init(1);
    server_->start();
    // A list that needs no check is ready at once and tells nobody.
    if (onServer_ && server_->isReady() && next == nullptr) onServerStatus(server_, 0);
    running_ = false;
    return next;
}

void AccountElement::onServerStatus(net::NetworkServer*, std::int32_t code) {
    leaveServer();
    std::int32_t successorCode = 0;
    const AccountOutcome outcome = serverStatusOutcome(creating_, code, successorCode);
    if (outcome == AccountOutcome::ServerStatus) {
        auto it = serverCodes_.find(successorCode);
        go(it != serverCodes_.end() && it->second ? it->second : successor(AccountOutcome::GeneralError));
        return;
    }
    if (outcome != AccountOutcome::Wait) {
        go(successor(outcome));
        return;
    }
    presence_ = makePresence_ ? makePresence_() : nullptr;
    if (!presence_ || !account_) {
        go(successor(AccountOutcome::GeneralError));
        return;
    }
    presence_->addListener(this);
    onPresence_ = true;
    const std::string name = account_->name.substr(0, OnlineAccount::MaxName);
    const std::string password = account_->password.substr(0, OnlineAccount::MaxPassword);
    if (creating_)
        presence_->createAccount(name.c_str(), account_->email.c_str(), password.c_str());
    else
        presence_->login(name.c_str(), account_->email.c_str(), password.c_str());
}

void AccountElement::onConnectResult(const char*, const net::AccountRecord*, std::int32_t status, bool failed,
                                     const char*) {
    presenceResult(failed, status);
}

void AccountElement::onAccountResult(const char*, const net::AccountRecord*, std::int32_t status, bool failed,
                                     const char*) {
    if (!failed && creating_ && presence_ && account_ && !signingInNewAccount_) {
        // Made: now signed in with it, the sign-in's answer ending the element.
        signingInNewAccount_ = true;
        const std::string name = account_->name.substr(0, OnlineAccount::MaxName);
        const std::string password = account_->password.substr(0, OnlineAccount::MaxPassword);
        presence_->login(name.c_str(), account_->email.c_str(), password.c_str());
        return;
    }
    presenceResult(failed, status);
}

void AccountElement::presenceResult(bool failed, std::int32_t code) {
    if (!onPresence_) return;
    leavePresence();
    // The new account's sign-in failing is read as a sign-in's failure.
    go(successor(presenceOutcome(creating_ && !signingInNewAccount_, failed, code)));
}

engine::FlowElement* LoginToGameElement::run() {
    if (onlineName_ && entered_) *onlineName_ = entered_->substr(0, OnlineAccount::MaxName);
    if (manager_) manager_->createServer(0);
    return success;
}

engine::FlowElement* NetworkLoginElement::run() {
    next = nullptr;
    if (hooks_.stackRunning && hooks_.stackRunning()) {
        if (manager_) manager_->createServer(1);
    } else if (hooks_.startStack && hooks_.startStack(this)) {
        if (manager_) manager_->createServer(1);
    } else {
        if (hooks_.showStartFailed) hooks_.showStartFailed();
        if (hooks_.silentSignInStopped) hooks_.silentSignInStopped();
    }
    return next;
}

FriendListCloseElement::~FriendListCloseElement() {
    if (listening_ && manager_) manager_->removeListener(this);
}

engine::FlowElement* FriendListCloseElement::run() {
    if (!manager_) return next;
    if (!listening_) manager_->addListener(this);
    listening_ = true;
    if (close_) close_();
    return nullptr;
}

void FriendListCloseElement::onNetEvent(std::int32_t code, const void*) {
    if (code != ListClosed || !listening_) return;
    manager_->removeListener(this);
    listening_ = false;
    if (engine && engine->current() == this) engine->setCurrent(next);
}

engine::FlowElement* LaunchGameElement::run() {
    if (hooks_.networkFlowOff) hooks_.networkFlowOff();
    if (hooks_.latencyOff) hooks_.latencyOff();
    if (manager_) {
        manager_->setLocalPlayerValue(Launching);
        manager_->sendLocalPlayerInfo();
        if (net::Chat* chat = manager_->chat(); chat && chat->hasHistory()) chat->clearHistory();
    }
    if (hooks_.requestState)
        hooks_.requestState(hooks_.inRace && hooks_.inRace() ? RaceLaunchState : FrontEndLaunchState);
    return next;
}

} // namespace online
