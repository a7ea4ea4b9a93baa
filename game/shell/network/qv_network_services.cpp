#include "game/shell/network/qv_network_services.h"

namespace game {

QvNetworkServices::QvNetworkServices(engine::GameObject* root)
    : session_(new NetworkSession(true)), clock_(new NetworkGlobalTime(true)), stats_(new QvGameStats(true)),
      manager_(session_), links_(*this, manager_), inTree_(root != nullptr) {
    session_->init(NetworkSession::GameMessageTypes, 1);
    clock_->bind(session_);
    clock_->setLimits(NetworkGlobalTime::NoLimit, NetworkGlobalTime::NoLimit);
    stats_->bind(session_);
    if (root)
        for (engine::GameObject* o :
             {static_cast<engine::GameObject*>(session_), static_cast<engine::GameObject*>(clock_),
              static_cast<engine::GameObject*>(stats_)})
            root->addChild(o, engine::EventTick);
    QvNetManager::setCurrent(&manager_);
}

QvNetworkServices::~QvNetworkServices() {
    if (QvNetManager::current() == &manager_) QvNetManager::setCurrent(nullptr);
    links_.shutdownNetwork(session_);
    for (engine::GameObject* o :
         {static_cast<engine::GameObject*>(stats_), static_cast<engine::GameObject*>(clock_),
          static_cast<engine::GameObject*>(session_)}) {
        if (inTree_) o->detach();
        o->release();
    }
}

} // namespace game
