// The game's own network for the front end's pages: the message session, its clock, the LAN
// stack and the network manager, with the pages' port over them. Nothing is opened until a
// page asks for the LAN (Multiplayer Type's LAN row): then the stack looks for this machine's
// interface and the session binds to it. Online play goes to the service the online settings
// name (none: the pages say why it cannot be played): the network manager's online services,
// the sign-in charts' service and the race reports all talk to that one service. The lobby's
// start launches the race on every machine of it: the game's race becomes the start record's,
// run on this session.
#pragma once

#include "net/lan/lan_play.h"
#include "net/online/online_service.h"
#include "net/online/online_settings.h"

#include <memory>

namespace game {

class QvGame;
class QvNetPagePort;
class QvOnlineService;

class QvGameNetwork {
public:
    // Without a service in the settings there is no online play; a game to launch the lobby's
    // races in (null: the lobby's start launches nothing).
    explicit QvGameNetwork(const online::OnlineSettings& settings = {}, QvGame* game = nullptr);
    ~QvGameNetwork();
    QvGameNetwork(const QvGameNetwork&) = delete;
    QvGameNetwork& operator=(const QvGameNetwork&) = delete;

    // The pages' port; the process's port (qvNetPagePort) while this object lives.
    QvNetPagePort& port() const;
    // One turn of the session, its clock and the manager (nothing until the LAN is up), from
    // the front end's frames; while a launched race runs, its steps turn the network instead.
    void turn(float seconds);
    // Whether the lobby launched a race that the game runs (or is loading).
    bool racing() const;
    // Whether the LAN stack found an interface and the session is bound to it.
    bool lanUp() const;
    // The online service the settings named (null without one), and the sign-in charts'
    // service over it and the pages' port (null without one).
    online::OnlineService* online() const;
    QvOnlineService* signIn() const;
    // A finished race, reported to the service when the player is signed in (sent again
    // until the service has it); false when nothing was sent.
    bool reportRace(const std::string& trackId, std::int64_t timeMs, int position, bool holeShot);
    // Where the LAN is looked for, read when the LAN is first asked for.
    net::LanSettings lan;

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

} // namespace game
