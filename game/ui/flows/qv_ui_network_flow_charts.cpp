#include "game/ui/flows/qv_ui_network_flow_charts.h"

#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/qv_save_pages.h"

namespace game {
namespace {

constexpr const char* Network = "NETWORK";
constexpr const char* NameEntryPage = "Enter Name And Password";

// Waits for the name and password page: 9 log in, 10 create, anything else cancels.
class QvEnterNameAndPasswordElement : public TRCFlowElement {
public:
    explicit QvEnterNameAndPasswordElement(std::function<void()> show) : show_(std::move(show)) {}
    engine::FlowElement* run() override {
        if (show_) show_();
        return nullptr;
    }
    engine::FlowElement* handleEvent(std::int32_t event) override {
        return event == QvEventLogIn ? logIn : event == QvEventCreateAccount ? create : cancel;
    }
    engine::FlowElement* logIn = nullptr;
    engine::FlowElement* create = nullptr;
    engine::FlowElement* cancel = nullptr;

private:
    std::function<void()> show_;
};

// Starts a login or a creation and waits for its answer; each failure goes to its prompt.
class QvOnlineOperationElement : public TRCFlowElement {
public:
    using Prompt = std::function<engine::FlowElement*(QvOnlineError)>;
    QvOnlineOperationElement(QvOnlineService* online, bool create, Prompt errorPrompt)
        : online_(online), create_(create), errorPrompt_(std::move(errorPrompt)) {}
    engine::FlowElement* run() override {
        if (!online_) return errorPrompt_(qvOnlineErrorOf(create_, {QvOnlineOutcome::ServerUnavailable, 0}));
        create_ ? online_->createAccount() : online_->login();
        return nullptr;
    }
    std::int32_t update(float) override {
        if (!online_ || !engine || engine->current() != this) return 1;
        if (const std::optional<QvOnlineResult> answer = online_->poll())
            engine->setCurrent(answer->outcome == QvOnlineOutcome::Success
                                   ? success
                                   : errorPrompt_(qvOnlineErrorOf(create_, *answer)));
        return 1;
    }
    engine::FlowElement* success = nullptr;

private:
    QvOnlineService* online_;
    bool create_;
    Prompt errorPrompt_;
};

class QvShutDownElement : public SuccessFailElement {
public:
    explicit QvShutDownElement(QvOnlineService* online) : online_(online) {}
    engine::FlowElement* run() override { return !online_ || online_->shutDown() ? success : failure; }

private:
    QvOnlineService* online_;
};

// Waits until the friend list has closed.
class QvFriendListCloseElement : public TRCFlowElement {
public:
    explicit QvFriendListCloseElement(QvOnlineService* online) : online_(online) {}
    engine::FlowElement* run() override {
        if (!online_ || !online_->friendListOpen()) return next;
        online_->closeFriendList();
        return nullptr;
    }
    std::int32_t update(float) override {
        if (engine && engine->current() == this && (!online_ || !online_->friendListOpen()))
            engine->setCurrent(next);
        return 1;
    }

private:
    QvOnlineService* online_;
};

class QvFriendListIsOpenElement : public TRCElement2Option {
public:
    explicit QvFriendListIsOpenElement(QvOnlineService* online) : online_(online) {}
    engine::FlowElement* run() override {
        return online_ && online_->friendListOpen() ? firstOption : secondOption;
    }

private:
    QvOnlineService* online_;
};

class QvCallElement : public TRCFlowElement {
public:
    explicit QvCallElement(std::function<void()> call) : call_(std::move(call)) {}
    engine::FlowElement* run() override {
        if (call_) call_();
        return next;
    }

private:
    std::function<void()> call_;
};

bool ask(const std::function<bool()>& question) {
    return question && question();
}

} // namespace

std::optional<QvOnlineResult> QvOfflineService::poll() {
    if (!answered_) return std::nullopt;
    answered_ = false;
    return QvOnlineResult{QvOnlineOutcome::ServerUnavailable, 0};
}

QvOnlineError qvOnlineErrorOf(bool create, QvOnlineResult result) {
    constexpr std::int32_t Retry = 5;
    switch (result.outcome) {
    case QvOnlineOutcome::NoMemory:
        return {"STR_CLIENT_ERROR_NOMEMORY", Retry};
    case QvOnlineOutcome::InvalidParameters:
        return {"STR_CLIENT_ERROR_INVALIDPARAMETERS", Retry};
    case QvOnlineOutcome::NetworkError:
        return {"STR_CLIENT_ERROR_NETWORK", Retry};
    case QvOnlineOutcome::ServerError:
        return {"STR_CLIENT_ERROR_SERVER", Retry};
    case QvOnlineOutcome::BadPassword:
        return {"STR_QV_INVALID_PASSWORD", Retry};
    case QvOnlineOutcome::UserNotFound:
        return {"STR_QV_INVALID_USER", Retry};
    case QvOnlineOutcome::UserNameInUse:
        return {"STR_QV_USERNAME_ALREADY_IN_USE", Retry};
    case QvOnlineOutcome::AccountNeedsManagement:
        return {"STR_QV_ACCOUNT_REQUIRES_MANAGEMENT", Retry};
    case QvOnlineOutcome::ServerTooBusy:
        return {"STR_QV_SERVER_TOO_BUSY", Retry};
    case QvOnlineOutcome::ServerUnavailable:
        return {"STR_QV_SERVER_UNAVAILABLE", Retry};
    case QvOnlineOutcome::NotAuthorised:
        return {"STR_QV_SERVICE_NOT_AUTHORIZED", Retry};
    case QvOnlineOutcome::TemporarilyUnavailable:
        return {"STR_QV_SERVICE_TEMPORARILY_UNAVAILABLE", Retry};
    case QvOnlineOutcome::UpdateRequired:
        return {"STR_QV_UPDATE_REQUIRED", Retry};
    case QvOnlineOutcome::UserHasMessage:
        return {"STR_QV_USER_HAS_MESSAGE", Retry};
    case QvOnlineOutcome::ConnectionLost:
        return {"STR_QV_CONNECTION_LOST", 3};
    case QvOnlineOutcome::ErrorCode:
        break;
    case QvOnlineOutcome::Success:
    default:
        // An outcome nobody listed: the general error, never a flow left without a step.
        return {"STR_QV_UNKNOWN_ERROR", Retry};
    }
    const std::int32_t code = result.errorCode;
    if (code == 263) return {"STR_QV_CONNECTION_LOST", 3};
    if (code == 264) return {"STR_QV_SERVICE_NOT_AUTHORIZED", Retry};
    if (code == 260 || (create && code == 514)) return {"STR_QV_INVALID_PASSWORD", Retry};
    if (!create) {
        switch (code) {
        case 257:
            return {"STR_GAMESPY_LOGIN_TIMEOUT", Retry};
        case 259:
            return {"STR_GAMESPY_BAD_EMAIL", Retry};
        case 261:
            return {"STR_GAMESPY_BAD_PROFILE", Retry};
        case 262:
            return {"STR_GAMESPY_PROFILE_DELETED", Retry};
        case 258:
        case 265:
            return {"STR_GAMESPY_INVALID_NICK", Retry};
        default:
            break;
        }
    } else {
        if (code == 513 || code == 515) return {"STR_GAMESPY_INVALID_NICK", Retry};
        if (code == 516) return {"STR_GAMESPY_NICK_IN_USE", Retry};
    }
    return {"STR_QV_UNKNOWN_ERROR", Retry};
}

// Login ---------------------------------------------------------------------------------

void QvUINetworkLoginFlowChart::build() {
    result = QvResultDeclined;
    const char* title = "STR_QV_TITLE_LOGIN";
    engine::FlowElement* done = resultStep(QvResultDone);
    engine::FlowElement* failed = resultStep(QvResultFailed);
    engine::FlowElement* cancelled = resultStep(QvResultDeclined);

    auto* entry = own<QvEnterNameAndPasswordElement>(services_.showNameEntry);
    auto errorPrompt = [this, entry, failed, title](QvOnlineError error) -> engine::FlowElement* {
        // Made as the answer comes: the chart owns it until it finishes.
        QvPromptElement* shown = prompt(error.kind, title, error.message, Network);
        shown->firstOption = entry;
        shown->secondOption = failed;
        return shown;
    };
    auto* loggingIn = prompt(0, title, "STR_ACCOUNT_LOGIN", Network);
    auto* creating = prompt(0, title, "STR_QV_CREATING_ACCOUNT", Network);
    auto* login = own<QvOnlineOperationElement>(services_.online, false, errorPrompt);
    auto* create = own<QvOnlineOperationElement>(services_.online, true, errorPrompt);
    auto* loggedIn = prompt(3, title, "STR_QV_LOGIN_SUCCESS", Network);
    auto* created = prompt(3, title, "STR_QV_CREATING_ACCOUNT_SUCCESS", Network);

    entry->logIn = loggingIn;
    entry->create = creating;
    entry->cancel = cancelled;
    loggingIn->firstOption = login;
    creating->firstOption = create;
    login->success = loggedIn;
    create->success = created;
    loggedIn->firstOption = done;
    created->firstOption = done;
    start(entry);
}

void QvUINetworkLoginFlowChart::finish() {
    closePopup();
    if ((result == QvResultFailed || result == QvResultDeclined) && services_.online)
        services_.online->tearDown();
    QvUIFlowChart::finish();
}

// Sign-out ------------------------------------------------------------------------------

void QvUISignOutFlowChart::build() {
    result = QvResultDeclined;
    auto* question = prompt(6, "STR_SIGN_OFF_TITLE", "STR_SIGN_OFF_QUESTION", Network);
    auto* shutDown = own<QvShutDownElement>(services_.online);
    question->firstOption = shutDown;
    question->secondOption = resultStep(QvResultDeclined);
    shutDown->setSuccess(resultStep(QvResultDone));
    shutDown->setFailure(resultStep(QvResultFailed));
    start(question);
}

void QvUISignOutFlowChart::finish() {
    closePopup();
    if (result == QvResultDone) {
        if (services_.online) services_.online->setSignedIn(false);
        if (popOnSignOff && services_.popTopPage) services_.popTopPage();
    }
    QvUIFlowChart::finish();
}

bool QvUIForcedSignOutFlowChart::messageFirst() const {
    QvOnlineService* online = services_.online;
    return !online || online->inLobby() || ask(services_.pauseMenuUp) || online->shutdownDeferred() ||
           !online->signedIn();
}

void QvUIForcedSignOutFlowChart::build() {
    promptShown = false;
    auto* shutDown = own<QvShutDownElement>(services_.online);
    engine::FlowElement* done = doneElement();
    const bool show = messageFirst();
    if (cable_) {
        auto* warning = prompt(3, "STR_WARNING", "STR_XBOX_LIVE_DISCONNECT", Network);
        shutDown->setSuccess(done);
        shutDown->setFailure(done);
        promptShown = show;
        warning->firstOption = shutDown;
        start(show ? static_cast<engine::FlowElement*>(warning) : shutDown);
        return;
    }
    auto* succeeded = own<engine::FlowElementSetResult>(this, QvResultDone);
    auto* failed = own<engine::FlowElementSetResult>(this, QvResultFailed);
    shutDown->setSuccess(succeeded);
    shutDown->setFailure(failed);
    if (show) {
        if (ask(services_.inRace) && !ask(services_.racePaused) && services_.pauseRace) services_.pauseRace();
        promptShown = true;
        // The message comes after the network is already down.
        auto* message = prompt(3, "STR_SIGN_OFF", "STR_QV_FORCED_LOGOUT", Network);
        succeeded->setNext(message);
        failed->setNext(message);
        message->firstOption = done;
    } else {
        succeeded->setNext(done);
        failed->setNext(done);
    }
    start(shutDown);
}

void QvUIForcedSignOutFlowChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
    if (services_.leaveOnline) services_.leaveOnline(!cable_);
}

QvSilentSignInFlowChart::QvSilentSignInFlowChart(QvFlowServices services)
    : QvUIFlowChart(QvChartSilentSignIn, std::move(services)) {
    // Its own engine: a silent sign-in never holds the UI's flows up.
    engine_ = new engine::FlowChartEngine();
    chartEngine = engine_;
}

QvSilentSignInFlowChart::~QvSilentSignInFlowChart() {
    delete engine_;
}

void QvSilentSignInFlowChart::finish() {
    if (result == QvResultDone && services_.online) services_.online->setSignedIn(true);
    QvUIFlowChart::finish();
}

void QvFlowChartLaunchGame::build() {
    auto* open = own<QvFriendListIsOpenElement>(services_.online);
    auto* wait = prompt(0, nullptr, "STR_PLEASE_WAIT", Network);
    auto* close = own<QvFriendListCloseElement>(services_.online);
    QvOnlineService* online = services_.online;
    auto* launch = own<QvCallElement>([online] {
        if (online) online->launchGame();
    });
    open->firstOption = wait;
    open->secondOption = launch;
    wait->firstOption = close;
    close->next = launch;
    launch->next = doneElement();
    start(open);
}

// Disconnects ---------------------------------------------------------------------------

void QvFlowChartHostDisconnect::build() {
    if (ask(services_.inRace) && services_.pauseRace) services_.pauseRace();
    auto* open = own<QvFriendListIsOpenElement>(services_.online);
    auto* wait = prompt(0, nullptr, "STR_PLEASE_WAIT", Network);
    auto* close = own<QvFriendListCloseElement>(services_.online);
    auto* message = prompt(3, nullptr, banned_ ? "STR_PLAYER_BANNED" : "STR_HOST_DISCONNECTED", Network);
    open->firstOption = wait;
    open->secondOption = message;
    wait->firstOption = close;
    close->next = message;
    message->firstOption = doneElement();
    start(open);
}

void QvFlowChartHostDisconnect::finish() {
    // The host's popup is the listener's to close; the banned one closes itself.
    if (banned_) closePopup();
    QvUIFlowChart::finish();
}

void QvUIControllerUnpluggedFlowChart::build() {
    if (services_.setControllerCheck) services_.setControllerCheck(false);
    panelWasShowing_ = ask(services_.signInPanelShowing);
    const int controller = services_.activeController ? services_.activeController() : 0;
    if (services_.activePlayer) savedActivePlayer_ = *services_.activePlayer;
    // The number of the pad to plug in again.
    if (auto* page = dynamic_cast<QvPagePopupController*>(services_.controllerPopup))
        page->controller = controller;
    // The prompt listens to the active user only.
    savedListenToUser1_ = qvUIInputLatches().listenToUser1;
    qvUIInputLatches().listenToUser1 = controller == 0 ? 1 : 0;
    auto* test = own<QvControllerUnpluggedElement>(services_.controllerConnected, controller, &missing_);
    auto* missing = own<engine::FlowElementSetResult>(this, 0);
    auto* plugged = own<engine::FlowElementSetResult>(this, 1);
    auto* message = own<QvPromptElement>(
        services_.saves, services_.controllerPopup ? services_.controllerPopup : services_.popup, "TRC",
        nullptr, "STR_CONTROLLER_UNPLUGGED", 3);
    message->setTitle(nullptr, nullptr);
    test->setFailure(missing);
    test->setSuccess(plugged);
    missing->setNext(message);
    plugged->setNext(doneElement());
    message->firstOption = doneElement();
    start(test);
}

void QvUIControllerUnpluggedFlowChart::finish() {
    if (result == 0) closePopup();
    qvUIInputLatches().listenToUser1 = savedListenToUser1_;
    if (services_.activePlayer) *services_.activePlayer = savedActivePlayer_;
    QvUIFlowChart::finish();
    if (services_.setControllerCheck) services_.setControllerCheck(true);
    if (panelWasShowing_ && services_.showSignInPanel) services_.showSignInPanel();
}

QvFlowServices qvGameFlowServices(QvUIManager& ui, TRCEngine* saves, QvSavePages* pages,
                                  QvProfileSaveAccess* profile, QvGhostSaveAccess* ghost) {
    static QvOfflineService offline;
    QvFlowServices services;
    services.saves = saves;
    services.popup = dynamic_cast<QvPagePopupTRC*>(ui.findPage(QvPagePopupTRC::PageName));
    services.controllerPopup = dynamic_cast<QvPagePopupTRC*>(ui.findPage(QvPagePopupController::PageName));
    services.pages = pages;
    services.profile = profile;
    services.ghost = ghost;
    services.online = &offline;
    QvUIManager* manager = &ui;
    // Only the popup: a chart that ends after its popup closed must not pop the page below.
    services.closePopup = [manager] {
        engine::UIPage* top = manager->getTopPage(0);
        if (top && (engine::sameUIName(top->name(), QvPagePopupTRC::PageName) ||
                    engine::sameUIName(top->name(), QvPagePopupController::PageName)))
            manager->popPage(0, 0, nullptr);
    };
    services.popTopPage = [manager] { manager->popPage(0, 0, nullptr); };
    services.showNameEntry = [manager] {
        engine::UIPage* top = manager->getTopPage(0);
        if (top && engine::sameUIName(top->name(), NameEntryPage)) manager->popPage(0, 0, nullptr);
        manager->pushPage(NameEntryPage, 0);
    };
    // The active player is the manager's; its controller is any its user answers.
    services.activePlayer = &manager->activeLocalPlayer;
    services.activeController = [manager] { return manager->activeLocalPlayer; };
    services.controllerConnected = [manager](int player) {
        const engine::UIUser* user =
            player >= 0 && player < manager->userCount() ? manager->getUser(player) : nullptr;
        return !user || user->isAnyControllerConnected();
    };
    services.inRace = [manager] { return manager->race() != nullptr; };
    services.racePaused = [manager] { return manager->race() && manager->paused(); };
    services.pauseRace = [manager] {
        manager->activeLocalPlayer = 0;
        if (QvUIRace* race = manager->race()) race->pauseWorld(true);
    };
    services.quit = [] {
        if (QvPagePopup::quitProgram()) QvPagePopup::quitProgram()();
    };
    return services;
}

} // namespace game
