#include "game/ui/qv_ui.h"

#include "game/shell/qv_game.h"
#include "game/ui/qv_ui_manager.h"
#include "platform/os/trace.h"

namespace game {

QvUI::QvUI(engine::GameObject* parent, std::unique_ptr<QvLoadingManager> loading)
    : parent_(parent), loading_(loading ? std::move(loading) : std::make_unique<QvLoadingManager>()) {}

QvUI::~QvUI() {
    hideLoadingScreen();
    unloadUI();
}

std::unique_ptr<QvGameUI> QvUI::make(QvGame& game) {
    return std::make_unique<QvUI>(game.root());
}

bool QvUI::loadUI(int mode, const std::string& firstPage, const std::string& secondPage,
                  const std::string& group) {
    unloadUI();
    if (mode != 1) return false;
    manager_ = std::make_unique<QvUIManager>();
    manager_->init(1);
    // An interface without a page is not there: the content does not have it.
    if (!manager_->loadUI(firstPage) || manager_->getPageCount() == 0) {
        platform::trace(platform::TraceLevel::Info, "UI", "no interface %s to load", firstPage.c_str());
        manager_.release()->release();
        return false;
    }
    if (!group.empty() && !manager_->loadGroup(group))
        platform::trace(platform::TraceLevel::Warning, "UI", "the resource group %s did not load",
                        group.c_str());
    if (!secondPage.empty()) manager_->pushPage(secondPage, 0);
    if (parent_) parent_->addChild(manager_.get(), engine::EventAll);
    return true;
}

void QvUI::unloadUI() {
    if (!manager_) return;
    manager_->unloadAll();
    manager_->detach();
    // Released rather than deleted: a pass under way may still be walking it.
    manager_.release()->release();
}

int QvUI::loadingKind(int uiKind) {
    switch (uiKind) {
    case 0:
        return 4;
    case 1:
        return 1;
    case 3:
        return 5;
    case 4:
        return 6;
    default:
        return 2;
    }
}

void QvUI::showLoadingScreen(int kind) {
    if (loadingKind_ || kind < 0) return;
    loadingKind_ = kind;
    ++loadingShown_;
    loading_->showScreen(loadingKind(kind));
}

void QvUI::hideLoadingScreen() {
    if (!loadingKind_) return;
    loadingKind_ = 0;
    loading_->deactivate();
}

} // namespace game
