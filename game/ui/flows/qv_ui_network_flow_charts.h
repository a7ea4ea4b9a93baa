// The online flows (login with account creation, sign-out, forced sign-out, the cable
// pulled, the silent sign-in, the launch of a network game) and the disconnect flows (host
// gone, client banned, controller unplugged). They meet the network manager and the online
// service through QvOnlineService; QvOfflineService stands for them while there is none.
#pragma once

#include "game/ui/flows/qv_ui_front_end_flow_charts.h"

#include <memory>
#include <optional>

namespace engine {
class FlowChartEngine;
}

namespace game {

// How a login or an account creation ended.
enum class QvOnlineOutcome : std::int32_t {
    Success,
    NoMemory,
    InvalidParameters,
    NetworkError,
    ServerError,
    BadPassword,
    UserNotFound,
    UserNameInUse,
    AccountNeedsManagement,
    ServerTooBusy,
    ServerUnavailable,
    NotAuthorised,
    TemporarilyUnavailable,
    UpdateRequired,
    UserHasMessage,
    ConnectionLost,
    // The online service's error code says which.
    ErrorCode,
};

struct QvOnlineResult {
    QvOnlineOutcome outcome = QvOnlineOutcome::Success;
    std::int32_t errorCode = 0;
};

class QvOnlineService {
public:
    virtual ~QvOnlineService() = default;
    // With the name and password the entry page took; the answer comes through poll.
    virtual void login() = 0;
    virtual void createAccount() = 0;
    // The answer of the operation started last, once there is one.
    virtual std::optional<QvOnlineResult> poll() = 0;
    // Shuts the network down; false when it failed.
    virtual bool shutDown() = 0;
    virtual bool cableConnected() const = 0;
    virtual bool signedIn() const = 0;
    virtual void setSignedIn(bool on) = 0;
    virtual bool inLobby() const = 0;
    virtual bool shutdownDeferred() const = 0;
    virtual bool friendListOpen() const = 0;
    // Asks the friend list to close; friendListOpen turns false once it has.
    virtual void closeFriendList() = 0;
    // Tears the online objects down after a failed or cancelled login: friends, statistics,
    // server list, presence, then the game's network.
    virtual void tearDown() = 0;
    // Enters the network race.
    virtual void launchGame() = 0;
};

// No network: every login finds the service unavailable; signing out succeeds.
class QvOfflineService : public QvOnlineService {
public:
    void login() override { answered_ = true; }
    void createAccount() override { answered_ = true; }
    std::optional<QvOnlineResult> poll() override;
    bool shutDown() override { return true; }
    bool cableConnected() const override { return false; }
    bool signedIn() const override { return false; }
    void setSignedIn(bool) override {}
    bool inLobby() const override { return false; }
    bool shutdownDeferred() const override { return false; }
    bool friendListOpen() const override { return false; }
    void closeFriendList() override {}
    void tearDown() override {}
    void launchGame() override {}

private:
    bool answered_ = false;
};

// The message and prompt kind a failed login (create false) or creation shows; an outcome or
// code no row lists shows the general error.
struct QvOnlineError {
    const char* message;
    std::int32_t kind;
};
QvOnlineError qvOnlineErrorOf(bool create, QvOnlineResult result);

// The flow events of the name and password page.
inline constexpr std::int32_t QvEventLogIn = 9;
inline constexpr std::int32_t QvEventCreateAccount = 10;

class QvUINetworkLoginFlowChart : public QvUIFlowChart {
public:
    explicit QvUINetworkLoginFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartLogin, std::move(services)) {}
    void build() override;
    void finish() override;
};

class QvUISignOutFlowChart : public QvUIFlowChart {
public:
    explicit QvUISignOutFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartSignOut, std::move(services)) {}
    void build() override;
    void finish() override;
    bool popOnSignOff = true;
};

// Shuts the network down, then (when the player would miss it otherwise) says so; handed to
// the engine as pending so that it waits for an interruptible moment.
class QvUIForcedSignOutFlowChart : public QvUIFlowChart {
public:
    explicit QvUIForcedSignOutFlowChart(QvFlowServices services, bool cable = false)
        : QvUIFlowChart(cable ? QvChartCableNotConnected : QvChartForcedSignOut, std::move(services)),
          cable_(cable) {}
    void build() override;
    void finish() override;
    bool promptShown = false;

private:
    bool messageFirst() const;
    bool cable_;
};

class QvSilentSignInFlowChart : public QvUIFlowChart {
public:
    explicit QvSilentSignInFlowChart(QvFlowServices services);
    ~QvSilentSignInFlowChart() override;
    void build() override { result = 0; }
    void finish() override;
    engine::FlowChartEngine* ownEngine() const { return engine_; }

private:
    engine::FlowChartEngine* engine_ = nullptr;
};

class QvFlowChartLaunchGame : public QvUIFlowChart {
public:
    explicit QvFlowChartLaunchGame(QvFlowServices services)
        : QvUIFlowChart(QvChartLaunchGame, std::move(services)) {}
    void build() override;
};

// The host went away (banned: this client was put out of the game).
class QvFlowChartHostDisconnect : public QvUIFlowChart {
public:
    explicit QvFlowChartHostDisconnect(QvFlowServices services, bool banned = false)
        : QvUIFlowChart(banned ? QvChartClientBanned : QvChartHostDisconnect, std::move(services)),
          banned_(banned) {}
    void build() override;
    void finish() override;

private:
    bool banned_;
};

class QvUIControllerUnpluggedFlowChart : public QvUIFlowChart {
public:
    explicit QvUIControllerUnpluggedFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartControllerUnplugged, std::move(services)) {}
    void build() override;
    void finish() override;

private:
    std::int32_t missing_ = 0;
    int savedActivePlayer_ = 0;
    bool panelWasShowing_ = false;
    int savedListenToUser1_ = 1;
};

} // namespace game

namespace game {

class QvUIManager;

// The charts' services in the game: the save engine given (getTRCEngine), the popups of the UI manager's
// pages, its first user's stack, the game's quit, and the offline service until a network manager gives its
// own. The pages and the profile and ghost are the caller's.
QvFlowServices qvGameFlowServices(QvUIManager& ui, TRCEngine* saves, QvSavePages* pages,
                                  QvProfileSaveAccess* profile, QvGhostSaveAccess* ghost);

} // namespace game
