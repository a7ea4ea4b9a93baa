// The game's record of its network link, with the listeners told of every change, and the
// named attributes that describe a hosted game.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace net {

enum LinkState : std::int32_t {
    LoadingDrivers = 1,
    LoadingEthernet,
    LoadingModem,
    LoadingAPI,
    ConfiguringIP,
    ConfiguringModem,
    DialingModem,
    ModemConnected,
    Authenticating,
    SigningIn,
    Ready,
    Running,
    DisconnectingModem,
    UnloadingAPI,
    UnloadingHardware,
    UnloadingDrivers,
    ShuttingDown,
    Idle,
    NoWarning,
    EthernetCableUnplugged,
    ModemLinkError,
    ModemNumberBusy,
    ModemNoCarrier,
    ModemNoAnswer,
    ModemNoDialtone,
};

class NetworkStack : public engine::GameObject {
public:
    class Callbacks {
    public:
        virtual ~Callbacks() = default;
        virtual void onLinkStateChanged(std::int32_t value, std::int32_t detail) = 0;
        virtual void onUnused() {}
    };

    NetworkStack() : GameObject(true) {}
    // A warning (above Idle) is kept as the warning; a link state first clears the warning
    // (told as NoWarning) and then becomes the state. Every listener hears every call.
    void setLinkState(std::int32_t value, std::int32_t detail);
    void addListener(Callbacks* listener);
    void removeListener(Callbacks* listener);
    virtual bool start(const void* /*config*/) { return true; }
    virtual void stop() {}

    std::int32_t linkState() const { return linkState_; }
    std::int32_t warning() const { return warning_; }

private:
    std::int32_t linkState_ = Ready;
    std::int32_t warning_ = NoWarning;
    std::vector<Callbacks*> listeners_;
};

struct NetworkGameAttribute {
    static constexpr std::size_t TextSize = 20; // 19 characters and the terminator
    char name[TextSize] = {};
    char value[TextSize] = {};
    std::int32_t kind = 0;
    void setName(const char* text);
    void setValue(const char* text);
};

class NetworkGameAttributeList {
public:
    // Attributes arrive from the wire: a host cannot make a client keep more than this.
    static constexpr std::size_t MaxAttributes = 128;

    // Compared without regard to case; null when absent.
    NetworkGameAttribute* find(const char* name) const;
    // Change an existing attribute; false when there is none of that name.
    bool setString(const char* name, const char* text);
    bool setInt(const char* name, std::int32_t value);
    // False when the list is full.
    bool addString(const char* name, const char* text, std::int32_t kind);
    bool addInt(const char* name, std::int32_t value, std::int32_t kind);
    void copyFrom(const NetworkGameAttributeList& other);
    void clear() { items_.clear(); }
    std::size_t count() const { return items_.size(); }
    const NetworkGameAttribute& at(std::size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<NetworkGameAttribute>> items_;
};

} // namespace net
