#include "game/ui/layers/qv_ui_layer_bases.h"

#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_ui_manager.h"

#include <algorithm>

namespace game {

QvUILayer::~QvUILayer() {
    if (listenedTo_) listenedTo_->removeInputListener(this);
}

void QvUILayer::enableEvents() {
    UILayer::enableEvents();
    engine::UIManager* manager = engine::UIManager::instance();
    engine::UIUser* user = manager ? manager->getUser(0) : nullptr;
    if (user && !listenedTo_) {
        user->addInputListener(this);
        listenedTo_ = user;
    }
}

void QvUILayer::disableEvents() {
    UILayer::disableEvents();
    if (listenedTo_) listenedTo_->removeInputListener(this);
    listenedTo_ = nullptr;
}

void QvFadingLayer::update(float dt) {
    UILayer::update(dt);
    alpha_ = std::clamp(alpha_ + dt * rate_, 0.0f, 1.0f);
}

void QvFadingLayer::startFade(int direction) {
    rate_ = direction < 0 ? -FadeRate : FadeRate;
}

void QvInGameBaseLayer::onPageActivated() {
    UILayer::onPageActivated();
    auto* manager = dynamic_cast<QvUIManager*>(engine::UIManager::instance());
    player_ = manager ? manager->activeLocalPlayer : -1;
    user_ = manager ? manager->getUser(player_ < manager->userCount() ? player_ : 0) : nullptr;
}

} // namespace game
