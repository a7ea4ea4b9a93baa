// The bases of the game's layers: a layer that listens to the first user's input while its
// page shows it, the interface of layers that build their resources ahead of time, a layer
// that fades as a whole, and the base of the in-race layers bound to one player.
#pragma once

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_layer.h"

namespace engine {
class UIManager;
class UIUser;
} // namespace engine

namespace game {

class QvUILayer : public engine::UILayer, public engine::UIInputEventListener {
public:
    ~QvUILayer() override;
    void enableEvents() override;
    void disableEvents() override;
    void onInputPressed(engine::UIInputEvent*) override {}
    void onInputReleased(engine::UIInputEvent*) override {}
    virtual void onLayerNotify(int, int) {}

private:
    engine::UIUser* listenedTo_ = nullptr;
};

class QvUIResourceBuilder {
public:
    virtual ~QvUIResourceBuilder() = default;
    virtual void buildResources() = 0;
    bool pending() const { return pending_; }
    void clearPending() { pending_ = false; }

private:
    bool pending_ = true;
};

class QvFadingLayer : public engine::UILayer {
public:
    static constexpr float FadeRate = 3.0f;
    void update(float dt) override;
    virtual void applyAlpha(float alpha) = 0;
    // Negative fades out, anything else in; a whole fade takes a third of a second.
    virtual void startFade(int direction);
    float alpha() const { return alpha_; }
    float fadeRate() const { return rate_; }
    void setAlpha(float alpha) { alpha_ = alpha; }

protected:
    float alpha_ = 1.0f;
    float rate_ = 0.0f;
};

class QvInGameBaseLayer : public engine::UILayer {
public:
    // The manager's active player and that player's input user, bound when the page shows.
    void onPageActivated() override;
    int player() const { return player_; }
    engine::UIUser* user() const { return user_; }

private:
    int player_ = -1;
    engine::UIUser* user_ = nullptr;
};

} // namespace game
