#include "game/ui/qv_ui.h"

#include "game/shell/qv_game.h"
#include "game/ui/qv_ui_manager.h"
#include "platform/os/trace.h"

namespace game {

QvUI::QvUI(engine::GameObject* parent) : parent_(parent) {}

QvUI::~QvUI() {
    unloadUI();
}

std::unique_ptr<QvGameUI> QvUI::make(QvGame& game) {
    return std::make_unique<QvUI>(game.root());
}

bool QvUI::loadUI(int mode, const std::string& firstPage, const std::string& secondPage,
                  const std::string& group) {
    unloadUI();
    if (mode != 1) return false;
    // Deleted, not released: the manager lets its page stacks go itself.
    manager_ = std::make_unique<QvUIManager>();
    manager_->init(1);
    // An interface without a page is not there: the content does not have it.
    if (!manager_->loadUI(firstPage) || manager_->getPageCount() == 0) {
        platform::trace(platform::TraceLevel::Info, "UI", "no interface %s to load", firstPage.c_str());
        manager_.reset();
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
    manager_.reset();
}

void QvUI::showLoadingScreen(int kind) {
    if (kind <= 0) return;
    loadingKind_ = kind;
    ++loadingShown_;
}

void QvUI::hideLoadingScreen() {
    loadingKind_ = 0;
}

} // namespace game
