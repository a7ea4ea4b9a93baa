#include "game/shell/network/qv_link_events.h"

namespace game {

QvLinkEvents::QvLinkEvents(Host& host, QvNetManager& manager) : host_(host), manager_(manager) {}

QvLinkEvents::~QvLinkEvents() {
    if (stack_) {
        stack_->setCallbacks(nullptr);
        stack_->stop();
        if (XboxNetworkStack::current() == stack_.get()) XboxNetworkStack::setCurrent(nullptr);
    }
}

void QvLinkEvents::signInFailedText() {
    host_.setDynamicText(NetworkTable, UserNameText, host_.text(NetworkTable, SignInFailedText));
}

void QvLinkEvents::onNetworkEvent(std::int32_t code, const void*) {
    if (code == CableUnplugged) manager_.linkLost = true;
    // A pulled cable takes the network game down from its first page, even during a load.
    if (code == CableUnplugged && host_.pageOnStack(MultiplayerTypePage)) {
        linkUp = 0;
        signInFailedText();
        if (host_.hosting()) {
            manager_.stopHosting();
            manager_.destroyHost();
        } else {
            manager_.destroyClient();
        }
        manager_.statsLogout();
        manager_.destroyFriends();
        if (manager_.onlineServer) manager_.resetServer();
        manager_.destroyServer();
        manager_.closeAfterLinkLost();
    }
    if (!host_.frameDone() || !host_.uiReady()) return;
    switch (code) {
    case LinkUp:
        if (linkUp == 0) linkUp = 1;
        break;
    case StackIdle:
        // Released at the end of the frame, not under the stack's own call.
        releaseRequested_ = true;
        break;
    case CableUnplugged:
        if (linkUp == 1 && !cableChartRunning) {
            linkUp = 0;
            manager_.linkFlags[0] = manager_.linkFlags[1] = false;
            if (manager_.signedIn) signInFailedText();
        }
        break;
    default:
        break;
    }
}

void QvLinkEvents::flowChartDone() {
    cableChartRunning = 0;
    manager_.shutDownOnline();
}

std::int32_t QvLinkEvents::startNetworkStack(const NetworkConfig& config) {
    if (stack_) {
        stack_->setCallbacks(nullptr);
        stack_->stop();
    }
    stack_ = makeStack ? makeStack() : std::make_unique<XboxNetworkStack>();
    std::int32_t started = 0;
    if (stack_ && stack_->initialize()) {
        XboxNetworkStack::setCurrent(stack_.get());
        stack_->setCallbacks(this);
        started = stack_->start(config);
    }
    if (started) {
        if (!config_) config_ = std::make_unique<NetworkConfig>();
        *config_ = config;
        return started;
    }
    if (stack_) stack_->setCallbacks(nullptr);
    if (XboxNetworkStack::current() == stack_.get()) XboxNetworkStack::setCurrent(nullptr);
    stack_.reset();
    config_.reset();
    return 0;
}

std::int32_t QvLinkEvents::shutdownNetwork(NetworkSession* session) {
    if (session) session->close();
    if (stack_) stack_->stop();
    return 1;
}

void QvLinkEvents::endOfFrame() {
    if (!releaseRequested_) return;
    releaseRequested_ = false;
    if (stack_) {
        stack_->setCallbacks(nullptr);
        stack_->stop();
    }
    if (XboxNetworkStack::current() == stack_.get()) XboxNetworkStack::setCurrent(nullptr);
    stack_.reset();
}

} // namespace game
