// The base of every network service (game session, clock, chat, recorder...): an object of
// the tree attached to a message session.
#pragma once

#include "engine/core/game_object.h"

namespace net {

class NetworkSession;

class NetworkModule : public engine::GameObject {
public:
    NetworkModule() : GameObject(true) {}
    virtual NetworkModule* init(NetworkSession* session) {
        session_ = session;
        return this;
    }
    NetworkSession* session() const { return session_; }

protected:
    NetworkSession* session_ = nullptr;
};

} // namespace net
