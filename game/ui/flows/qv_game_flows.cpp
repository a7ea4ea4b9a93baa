#include "game/ui/flows/qv_game_flows.h"

#include "engine/core/data/localization.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_ui_manager.h"

#include <exception>

namespace game {

// Ticked with the tree: the flows' watch of the controllers.
class QvControllerWatch : public engine::GameObject {
public:
    explicit QvControllerWatch(QvGameFlows& flows) : flows_(&flows) {}
    int tick(float) override {
        if (flows_) flows_->watchControllers();
        return 1;
    }
    QvGameFlows* flows_;
};

namespace {

// The message each kind of prompt shows in the test hook, with its table and title.
struct QvTestPrompt {
    std::int32_t kind;
    const char* section;
    const char* title;
    const char* message;
};
constexpr QvTestPrompt TestPrompts[] = {
    {0, "TRC", "STR_TITLE_SAVE", "STR_QV_PROFILE_SAVING"},
    {1, "TRC", "STR_TITLE_ACCESS", "STR_ACCESSING_MEM_CARD"},
    {2, "TRC", "STR_TITLE_SAVE", "STR_QV_PROFILE_SAVE_QUESTION"},
    {3, "TRC", "STR_TITLE_SAVE", "STR_QV_PROFILE_SAVE_SUCCESS"},
    {4, "TRC", "STR_TITLE_LOAD_FAILED", "STR_QV_PROFILE_LOAD_FAILURE"},
    {5, "TRC", nullptr, "STR_DELETE_FAILURE"},
    {6, "TRC", "STR_TITLE_SAVE", "STR_QV_PROFILE_SAVE_OVERWRITE_SURE"},
    {7, "TRC", "STR_TITLE_SAVE", "STR_QV_INITIAL_CHECK_NO_SPACE"},
    {8, "NETWORK", nullptr, "STR_HOST_DISCONNECTED"},
    {9, "NETWORK", nullptr, "STR_PLAYER_BANNED"},
    {11, "NETWORK", nullptr, "STR_PLEASE_WAIT"},
};

bool controllerThere(const QvUIManager& ui, int player) {
    const engine::UIUser* user = player >= 0 && player < ui.userCount() ? ui.getUser(player) : nullptr;
    return user && user->isAnyControllerConnected();
}

} // namespace

QvGameFlows::QvGameFlows(QvUIManager& ui, TRCEngine* saves, QvProfileSaveAccess* profile)
    : ui_(ui), saves_(saves), profile_(profile), pages_(ui) {
    ownEngine_ = engine::FlowChartEngine::instance() == nullptr;
    engine_ = engine::createFlowChartEngine();
    refresh();
    controller_ = std::make_unique<QvUIControllerUnpluggedFlowChart>(services_);
    controller_->addDoneListener(this);
    watch_ = new QvControllerWatch(*this);
}

QvGameFlows::~QvGameFlows() {
    detach();
    controller_->clearDoneListeners();
    controller_.reset();
    watch_->release();
    if (ownEngine_) engine_->release();
}

void QvGameFlows::attach(engine::GameObject* parent) {
    if (!parent || attached_) return;
    // The tree holds a reference of its own: a tree let go of first cuts them loose alive.
    for (engine::GameObject* node : treeNodes()) {
        parent->addChild(node, engine::EventAll);
        node->addRef();
    }
    attached_ = true;
}

void QvGameFlows::detach() {
    if (!attached_) return;
    // Still linked, the tree's reference is given back; cut loose, the tree gave it already.
    for (engine::GameObject* node : treeNodes())
        if (node->parent()) {
            node->detach();
            node->release();
        }
    attached_ = false;
}

std::vector<engine::GameObject*> QvGameFlows::treeNodes() const {
    std::vector<engine::GameObject*> nodes{watch_};
    if (ownEngine_) nodes.push_back(engine_);
    return nodes;
}

const QvFlowServices& QvGameFlows::refresh() {
    services_ = qvGameFlowServices(ui_, saves_, &pages_, profile_, ghost_);
    if (online_) services_.online = online_;
    return services_;
}

void QvGameFlows::start(engine::FlowChart& chart) {
    if (auto* ours = dynamic_cast<QvUIFlowChart*>(&chart)) ours->setServices(services_);
    // The start-up check tells the blocks missing in the save prompts' field.
    if (auto* startup = dynamic_cast<QvInitialStartupFlowChart*>(&chart); startup && !startup->writeMoreSpace)
        startup->writeMoreSpace = [this](const std::string& text) {
            engine::Localization* table = ui_.findTextTable(QvSavePromptTexts::Section);
            const int row = table ? table->indexOf("STR_MORE_SPACE") : -1;
            if (row >= 0 && table->setText(row, text.c_str())) ui_.refreshStyles(QvSavePromptTexts::Section);
        };
    chart.build();
}

void QvGameFlows::tickWhilePaused(float seconds) {
    if (engine_) engine_->tick(seconds);
}

void QvGameFlows::watchControllers() {
    const int player = ui_.activeLocalPlayer;
    const bool there = controllerThere(ui_, player);
    // Only a controller that was there and went: a game played without one is left alone.
    if (!there && controllerWasThere_ && !controllerRunning_ && ui_.controllerUnpluggedAllowed && engine_) {
        controllerRunning_ = true;
        ui_.unpluggedPlayer = player;
        if (QvUIRace* race = ui_.race(); race && !race->networkGame()) race->pauseWorld(true);
        controller_->setServices(services_);
        engine_->pushPending(controller_.get());
    }
    controllerWasThere_ = there;
}

bool QvGameFlows::showPopupForTest(const std::string& entry) {
    if (entry == QvPagePopup::PageName) {
        showPopupQuestion(ui_, "STR_LOAD", "STR_LOAD_PROFILE_QUESTION", nullptr, "STR_YES", "STR_NO",
                          "FRONTEND");
        return true;
    }
    const bool controller = entry == QvPagePopupController::PageName;
    std::int32_t kind = 3;
    const std::string trc = std::string(QvPagePopupTRC::PageName) + " ";
    if (!controller) {
        if (entry.compare(0, trc.size(), trc) != 0) return false;
        try {
            kind = std::stoi(entry.substr(trc.size()));
        } catch (const std::exception&) {
            return false;
        }
    }
    const QvTestPrompt* shown = nullptr;
    for (const QvTestPrompt& prompt : TestPrompts)
        if (prompt.kind == kind) shown = &prompt;
    if (!shown || !engine_) return false;
    TRCElementPromptInterface* popup = controller ? services_.controllerPopup : services_.popup;
    if (!popup) return false;
    engine_->clearCurrent();
    testPrompt_ = controller ? std::make_unique<QvPromptElement>(saves_, popup, "TRC", nullptr,
                                                                 "STR_CONTROLLER_UNPLUGGED", 3)
                             : std::make_unique<QvPromptElement>(saves_, popup, shown->section, shown->title,
                                                                 shown->message, kind);
    if (controller || !shown->title) testPrompt_->setTitle(nullptr, nullptr);
    testPrompt_->engine = engine_;
    engine_->setCurrent(testPrompt_.get());
    return true;
}

void QvGameFlows::onFlowChartDone(engine::FlowChart* chart) {
    if (chart != controller_.get()) return;
    controllerRunning_ = false;
    ui_.onControllerFlowChartDone();
}

} // namespace game
