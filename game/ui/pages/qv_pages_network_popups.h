// The popups that wait for the network: hosting, closing a hosted game, joining, the quick
// search, the direct connection, the search for a friend's game and logging off. Each shows
// its wait message first and makes its request when a short timer runs out; the answer moves
// on or turns the popup into a message with buttons. An answer that does not come within
// AnswerTimeOut is taken as a failure, so that no wait message holds the player for ever.
#pragma once

#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_port.h"

#include <string>

namespace game {

class QvNetWaitPopup : public QvPagePopup, public net::NetManagerListener {
public:
    static constexpr float StartDelay = 0.5f;
    static constexpr float AnswerTimeOut = 30.0f;

    explicit QvNetWaitPopup(QvUIManager& manager) : QvPagePopup(manager) {}
    ~QvNetWaitPopup() override { stopListening(); }

    void update(float dt) override;
    void onDeactivated() override;
    void onNetEvent(std::int32_t, const void*) override {}

    // The text ids shown (empty for none), for whoever checks what the popup says.
    std::string titleId, messageId;
    std::string buttonIds[2];
    float timer = 0.0f;
    bool listening() const { return listening_; }

protected:
    // The request, once the timer has run out.
    virtual void onExpired() {}
    // No answer within AnswerTimeOut of the request.
    virtual void onTimedOut() {}
    // After the timer, every frame.
    virtual void afterUpdate() {}

    // A wait message: no buttons, no input.
    void wait(const char* title, const char* message);
    // A message with one or two buttons; input on again.
    void ask(const char* title, const char* message, const char* buttonTable, const char* first,
             int firstResult, const char* second, int secondResult, int defaultButton);
    void listen();
    void stopListening();
    // The manager's event 30: the rider-name choice stored and the request made afresh.
    void takeRiderNames(const void* data);
    void leaveFor(const char* page);

    bool listening_ = false;
    float waited_ = 0.0f;
};

class QvPagePopupNetHostGame : public QvNetWaitPopup {
public:
    explicit QvPagePopupNetHostGame(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

protected:
    void onExpired() override;
    void onTimedOut() override { failed(); }
    void failed();
};

class QvPagePopupNetHostCloseSession : public QvNetWaitPopup {
public:
    static constexpr float MinimumShow = 2.0f;
    explicit QvPagePopupNetHostCloseSession(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    bool done = false, stopConfirmed = false;

protected:
    void onExpired() override { done = true; }
    // A host that never confirms is closed all the same.
    void onTimedOut() override { stopConfirmed = true; }
    void afterUpdate() override;
};

class QvPagePopupNetHostDelete : public QvNetWaitPopup {
public:
    explicit QvPagePopupNetHostDelete(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    bool done = false;

protected:
    void onExpired() override;
    void onTimedOut() override { done = true; }
    void afterUpdate() override;
};

// The message of a join's result code.
const char* qvJoinFailureMessage(int code);

class QvPagePopupNetJoinGame : public QvNetWaitPopup {
public:
    // A join that could not be asked or was not answered.
    static constexpr int NoAnswer = -100;
    explicit QvPagePopupNetJoinGame(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

protected:
    void onExpired() override;
    void onTimedOut() override { failed(NoAnswer); }
    void failed(int code);
};

// The quick search; the direct popup asks the one machine typed on the LAN keyboard.
class QvPagePopupNetQuickMatch : public QvNetWaitPopup {
public:
    static constexpr int ResultCreate = 34;
    explicit QvPagePopupNetQuickMatch(QvUIManager& manager, bool direct = false)
        : QvNetWaitPopup(manager), direct_(direct) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

protected:
    void onExpired() override;
    void onTimedOut() override { notFound(); }
    void notFound();
    bool direct_;
};

class QvPagePopupNetDirectIP : public QvPagePopupNetQuickMatch {
public:
    explicit QvPagePopupNetDirectIP(QvUIManager& manager) : QvPagePopupNetQuickMatch(manager, true) {}
    // An address a search may go to: not 0, not a broadcast, not a multicast group, not 0.x.x.x.
    static bool validAddress(std::uint32_t hostIp);
};

class QvPagePopupNetFriendMatch : public QvNetWaitPopup {
public:
    static constexpr int ResultPassword = 28, ResultNotFound = 26;
    explicit QvPagePopupNetFriendMatch(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    bool closeFirst = false;

protected:
    void onExpired() override;
    void onTimedOut() override { notFound(); }
    void notFound();
};

class QvPagePopupNetSignOff : public QvNetWaitPopup {
public:
    static constexpr float ShowLoggingOff = 2.0f;
    explicit QvPagePopupNetSignOff(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    bool loggedOff = false;

protected:
    void onExpired() override;
    bool confirmed_ = true;
};

// Asked before the feedback on the players of the game: Yes waits for the players' records
// (the manager's event 25) and at least half a second, No goes on at once; either way the
// feedback page follows. Records that never come are waited for AnswerTimeOut, then the page
// follows without them rather than holding a screen that takes no input.
class QvPagePopupNetLeaveFeedback : public QvNetWaitPopup {
public:
    static constexpr const char* PageName = "Popup Network Leave Feedback";
    static constexpr const char* FeedbackPage = "Network Leave Feedback";
    static constexpr std::int32_t EventFeedbackReady = 25;
    static constexpr int ResultYes = 27, ResultNo = 0;
    explicit QvPagePopupNetLeaveFeedback(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void onNetEvent(std::int32_t code, const void* data) override;
    bool eventHeard = false, waited = false;

protected:
    void onExpired() override;
    void onTimedOut() override;

private:
    void goOnWhenBoth();
};

} // namespace game
