// The game's side of the network stack: its link events, the end of the cable-not-connected
// flow, the start of a stack with its configuration and the network's shutdown. A stack that
// went idle is released only at the end of a whole frame, never from its own event.
#pragma once

#include "game/shell/network/qv_network.h"

#include <functional>
#include <memory>
#include <string>

namespace game {

class QvLinkEvents : public NetworkStackCallbacks {
public:
    // The page whose stack a pulled cable tears the network game down from.
    static constexpr const char* MultiplayerTypePage = "Multiplayer Type";
    static constexpr const char* NetworkTable = "NETWORK";
    static constexpr const char* UserNameText = "STR_DYN_USERNAME";
    static constexpr const char* SignInFailedText = "STR_SILENT_SIGN_IN_FAILED";

    // What the events read of the game and its interface.
    class Host {
    public:
        virtual ~Host() = default;
        // Between whole frames (not inside a load or an unload).
        virtual bool frameDone() const = 0;
        virtual bool uiReady() const = 0;
        virtual bool pageOnStack(const char* page) const = 0;
        // This machine hosts the network game.
        virtual bool hosting() const = 0;
        // The text of an entry of a table, and a table's dynamic text set.
        virtual std::string text(const char* table, const char* id) const = 0;
        virtual void setDynamicText(const char* table, const char* id, const std::string& text) = 0;
    };
    // Makes the stack a start brings up.
    using StackMaker = std::function<std::unique_ptr<XboxNetworkStack>()>;

    QvLinkEvents(Host& host, QvNetManager& manager);
    ~QvLinkEvents() override;
    QvLinkEvents(const QvLinkEvents&) = delete;
    QvLinkEvents& operator=(const QvLinkEvents&) = delete;

    void onNetworkEvent(std::int32_t code, const void* data) override;
    // The cable flow ended: the online objects go and the game leaves online mode.
    void flowChartDone();
    // A new stack, started with the configuration: nonzero on success, which keeps a copy of
    // it; on failure no stack and no configuration is kept.
    std::int32_t startNetworkStack(const NetworkConfig& config);
    // The session is closed and the stack stopped. 1.
    std::int32_t shutdownNetwork(NetworkSession* session);
    // The end of a frame: a stack asked to go is released.
    void endOfFrame();

    std::int32_t linkUp = 1;
    std::int32_t cableChartRunning = 0;
    bool releaseRequested() const { return releaseRequested_; }
    XboxNetworkStack* stack() const { return stack_.get(); }
    const NetworkConfig* config() const { return config_.get(); }
    StackMaker makeStack;

private:
    void signInFailedText();

    Host& host_;
    QvNetManager& manager_;
    std::unique_ptr<XboxNetworkStack> stack_;
    std::unique_ptr<NetworkConfig> config_;
    bool releaseRequested_ = false;
};

} // namespace game
