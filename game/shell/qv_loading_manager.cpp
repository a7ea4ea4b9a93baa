#include "game/shell/qv_loading_manager.h"

#include "engine/core/data/data_access.h"
#include "engine/pc/render_device.h"
#include "engine/pc/xbox_loading_icon.h"
#include "engine/render/render_target.h"
#include "engine/render/texture_map.h"
#include "game/shell/qv_settings.h"
#include "platform/gfx/device.h"

#include <cmath>

namespace game {
namespace {

constexpr const char* Logo = "ld_logo";
constexpr const char* Title = "titlescreen";
constexpr int ShownRacing = 0, ShownFreestyle = 1;

} // namespace

QvLoadingManager::QvLoadingManager(QvSettings* settings) : GameObject(true), settings_(settings) {}

QvLoadingManager::~QvLoadingManager() {
    endScreen();
}

void QvLoadingManager::showScreen(int kind, float seconds) {
    requestedKind_ = kind;
    requestedSeconds_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    if (kind < 1 || kind > 6) return;
    currentKind_ = kind;
    endScreen();
    // The profile's switch marks the first screens of a run as shown already.
    const auto shown = [this](int which) -> std::int32_t* {
        if (!settings_) return nullptr;
        std::int32_t& flag = settings_->loadingScreensShown[static_cast<std::size_t>(which)];
        if (settings_->loadingScreenSwitch) flag = 1;
        return &flag;
    };
    switch (kind) {
    case 1:
        if (firstScreen_) {
            showPicture(kind, Title, std::string("UI\\Res\\") + Title + ".res");
            // The icon draws its background from the title picture once.
            pc::loadingTitlePicture() = true;
            firstScreen_ = false;
        } else {
            showPicture(kind, Logo, std::string("UI\\Res\\") + Logo + ".res");
        }
        beginIcon(Logo);
        break;
    case 2: {
        std::int32_t* flag = shown(ShownRacing);
        showPicture(kind, Logo, {});
        beginIcon(Logo);
        if (flag) *flag = 1;
        break;
    }
    case 3: {
        std::int32_t* flag = shown(ShownFreestyle);
        showPicture(kind, Logo, {});
        beginIcon(flag && *flag ? Logo : "ld_free");
        if (flag) *flag = 1;
        break;
    }
    case 4:
        showPicture(kind, Title, "titlescreen.res");
        beginIcon("ld_boot");
        break;
    case 5:
        beginIcon("ld_gear");
        break;
    case 6:
        beginIcon("ld_gear_02");
        break;
    }
}

void QvLoadingManager::showPicture(int kind, const std::string& picture, const std::string& bundle) {
    screen_ = new Screen(kind, picture);
    addChild(screen_, 0);
    lastPicture_ = picture;
    drawPicture(picture, bundle);
}

void QvLoadingManager::beginIcon(const std::string& name) {
    lastIcon_ = name;
    icon_ = startIcon(name);
}

void QvLoadingManager::endScreen() {
    if (icon_) {
        icon_->stop();
        icon_->release();
        icon_ = nullptr;
    }
    if (screen_) {
        screen_->detach();
        screen_->release();
        screen_ = nullptr;
    }
}

// The manager itself stays active: only its screen ends.
void QvLoadingManager::deactivate() {
    endScreen();
    currentKind_ = 0;
}

void QvLoadingManager::drawPicture(const std::string& name, const std::string& bundle) {
    engine::RenderTarget* target = engine::RenderTarget::current();
    platform::Device* device = pc::renderDevice();
    if (!target || !device) return;
    if (!bundle.empty()) engine::mountBundle(bundle);
    engine::BaseTextureMap* texture = engine::loadTextureFile(("UI\\Tex\\" + name + ".tga").c_str(), 0, 0);
    if (!bundle.empty()) engine::unmountBundle(bundle, false);
    // A picture the content does not have leaves the screen as it is.
    if (!texture) return;
    // One black frame, then the picture over the whole screen.
    target->clear();
    device->present();
    target->drawScreenRect(nullptr, texture, nullptr, 0, 1, 0, 0xFFFFFFFF);
    device->present();
    texture->release();
}

engine::LoadingIcon* QvLoadingManager::startIcon(const std::string& name) {
    if (!engine::RenderTarget::current() || !pc::renderDevice()) return nullptr;
    auto* icon = new pc::XboxLoadingIcon();
    // Without its package there is nothing to draw: no thread for it.
    if (!icon->load(name.c_str())) {
        icon->release();
        return nullptr;
    }
    icon->start();
    return icon;
}

} // namespace game
