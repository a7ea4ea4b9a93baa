#include "game/ui/qv_game_network.h"

#include "game/shell/qv_frame_states.h"
#include "game/shell/qv_game.h"
#include "game/shell/race_setup.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/qv_pages_network_manager_port.h"
#include "game/ui/pages/qv_pages_online_service.h"
#include "game/ui/qv_lan_race.h"
#include "net/manager/net_manager.h"
#include "net/online/race_reporter.h"
#include "net/online/service_client.h"
#include "net/online/service_network.h"
#include "net/session/global_time.h"
#include "net/session/network_session.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The service the settings name; null without one or when its certificate check cannot be
// made (the reason told).
std::shared_ptr<online::OnlineService> serviceOf(const online::OnlineSettings& settings) {
    if (settings.service.empty()) return nullptr;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    if (!online::parseServiceAddress(settings.service, ip, port)) {
        platform::trace(platform::TraceLevel::Warning, "Net", "the online service's address is not ip:port");
        return nullptr;
    }
    std::string why;
    std::shared_ptr<online::OnlineService> made(online::makeOnlineService(settings, &why));
    if (!why.empty()) {
        platform::trace(platform::TraceLevel::Warning, "Net", "no online play: %s", why.c_str());
        return nullptr;
    }
    platform::trace(platform::TraceLevel::Info, "Net", "online play on the service at %s",
                    settings.service.c_str());
    return made;
}

} // namespace

struct QvGameNetwork::Parts {
    Parts(QvGameNetwork& owner, const online::OnlineSettings& settings, QvGame* game)
        : owner(owner), game(game), online(serviceOf(settings)) {
        session.init(59);
        manager = std::make_unique<net::NetManager>(
            session, clock, online ? std::make_unique<online::ServiceOnlineServices>(online) : nullptr);
        manager->init();
        manager->loadDirtyWords();
        if (online) reporter = std::make_unique<online::RaceReporter>(online);
        manager->launchRace = [this](const net::PreparedRace& r) { launch(r); };
        // The others see the rider's vehicle in the lobby and race against it.
        qvRecordOwnVehicle(*manager, game);
    }
    ~Parts() {
        // The race, the port and the manager listen to the session: they go first.
        if (race) {
            race->leaveGame();
            race->printFigures();
            if (game) {
                game->networkSession = nullptr;
                game->networkFrame = nullptr;
            }
        }
        race.reset();
        signIn.reset();
        port.reset();
        manager.reset();
        if (up || onlineUp) session.close();
        if (up) stack.stop();
    }

    // Online play on any of this machine's addresses: the service tells the others the one
    // it saw. A LAN session already open serves as it is.
    bool startOnline() {
        if (up || onlineUp) return true;
        net::NetworkSession::Settings settings;
        settings.port = 0;
        settings.threaded = false;
        if (!session.open(1, settings)) {
            platform::trace(platform::TraceLevel::Warning, "Net", "the game session's port cannot be bound");
            return false;
        }
        clock.init(&session);
        onlineUp = true;
        return true;
    }

    bool startLan() {
        if (up) return true;
        // The online session listens everywhere: the LAN's is bound to its interface.
        if (onlineUp) {
            session.close();
            onlineUp = false;
        }
        if (!stack.start(&owner.lan)) {
            platform::trace(platform::TraceLevel::Warning, "Net", "no network interface for LAN play");
            return false;
        }
        net::NetworkSession::Settings settings;
        settings.bindIp = stack.lanInterface().ip;
        settings.threaded = false;
        // Another game of this machine may hold the usual port: any free one serves, since
        // a host's description tells its port and a joiner's own port is never looked up.
        bool opened = session.open(1, settings);
        if (!opened) {
            settings.port = 0;
            opened = session.open(1, settings);
            if (opened)
                platform::trace(platform::TraceLevel::Info, "Net",
                                "the game session's port is taken: it plays on %u",
                                unsigned(session.localPort()));
        }
        if (!opened) {
            platform::trace(platform::TraceLevel::Warning, "Net", "the game session's port cannot be bound");
            stack.stop();
            return false;
        }
        clock.init(&session);
        manager->lan = owner.lan;
        manager->broadcastIp = stack.lanInterface().broadcast;
        manager->setLocalAddress(stack.lanInterface().ip);
        if (port) port->discoveryPort = owner.lan.discoveryPort;
        up = true;
        platform::trace(platform::TraceLevel::Info, "Net", "LAN play on %s",
                        stack.lanInterface().name.c_str());
        return true;
    }

    // The lobby's start: the game's race becomes the start record's, on this session, and the
    // front end goes to it.
    void launch(const net::PreparedRace& prepared) {
        if (!game) return;
        auto next = std::make_unique<QvLanRace>(session, clock);
        std::string error;
        if (!next->prepare(prepared, manager->hosting, *game, error)) {
            platform::trace(platform::TraceLevel::Warning, "Net", "the lobby's race: %s", error.c_str());
            return;
        }
        if (race) race->leaveGame();
        race = std::move(next);
        game->reseedRaces(game->seed);
        game->networkFrame = [this](float seconds) { turnAll(seconds); };
        // One race, whose results lead back to the menus.
        game->race.races = 1;
        game->race.envFolder = RaceSetup::StockFolder;
        platform::trace(platform::TraceLevel::Info, "UI", "race started from the lobby");
        game->requestState(QvFrameStates::StateFrontEndToRace);
    }
    // The presence the friends see, said again before the service takes it as stale.
    static constexpr float PresenceRefreshSeconds = 120.0f;
    void setPresence(std::int32_t status, const std::string& text) {
        presenceStatus = status;
        presenceText = text;
        sincePresence = 0.0f;
        if (online) online->setPresence(status, text, [](online::Status) {});
    }
    void turnAll(float seconds) {
        if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
        if (online) {
            online->update();
            reporter->tick(seconds);
            if (presenceStatus && (sincePresence += seconds) >= PresenceRefreshSeconds)
                setPresence(presenceStatus, presenceText);
        }
        if (!up && !onlineUp) return;
        for (int k = 0; k < 3; ++k)
            session.transport().turn();
        session.flush();
        clock.tick(pace.seconds(game, seconds));
        if (up) stack.tick(seconds);
        if (race) race->turn(seconds);
        manager->update(seconds);
    }

    QvGameNetwork& owner;
    QvGame* game = nullptr;
    std::unique_ptr<QvLanRace> race;
    std::shared_ptr<online::OnlineService> online;
    std::unique_ptr<online::RaceReporter> reporter;
    net::NetworkSession session;
    net::NetworkGlobalTime clock;
    QvSharedClockPace pace;
    net::LanNetworkStack stack;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<QvNetManagerPagePort> port;
    std::unique_ptr<QvPortOnlineService> signIn;
    bool up = false, onlineUp = false;
    std::int32_t presenceStatus = 0;
    std::string presenceText;
    float sincePresence = 0.0f;
};

namespace {

// The manager's port with the stack this object brings up on demand.
class GamePort : public QvNetManagerPagePort {
public:
    explicit GamePort(QvGameNetwork::Parts& parts) : QvNetManagerPagePort(*parts.manager), parts_(parts) {
        offeredVehicles = qvOfferedVehicles();
    }
    void startNetworkStack(int linkKind) override {
        if (linkKind == 1) parts_.startLan();
        if (linkKind == 2 && parts_.online) parts_.startOnline();
    }
    bool networkReady() const override { return parts_.up; }
    bool onlineAvailable() const override { return parts_.online != nullptr; }
    bool requestLeaderboard(const std::string& trackId, int count, ScoreRowsDone done) override {
        if (!parts_.online || !parts_.signIn || !parts_.signIn->signedIn()) return false;
        parts_.online->leaderboard(
            trackId, count,
            [done = std::move(done)](online::Status status, const std::vector<online::LeaderboardRow>& rows) {
                if (status != online::Status::Ok)
                    platform::trace(platform::TraceLevel::Warning, "Net",
                                    "the online service refused the scoreboard's query (status %d)",
                                    int(status));
                std::vector<QvScoreRow> shown;
                for (const online::LeaderboardRow& row : rows)
                    shown.push_back({row.rank, row.name, row.bestMs});
                if (done) done(status == online::Status::Ok, std::move(shown));
            });
        return true;
    }

    // The friend list, from the service once signed in; without an answer the pages' wait
    // times out and says so.
    bool friendsExist() const override { return friendsMade_; }
    void createFriends() override { friendsMade_ = parts_.online != nullptr; }
    void destroyFriends() override {
        friendsMade_ = listOpen_ = false;
        friends_.clear();
        locations_.clear();
        pendingBits_ = 0;
    }
    bool friendListOpen() const override { return listOpen_; }
    void requestFriendList() override {
        if (!friendsMade_ || !parts_.signIn || !parts_.signIn->signedIn()) return;
        parts_.online->friends(
            [this, alive = alive_](online::Status status, const std::vector<online::FriendEntry>& rows) {
                if (!*alive) return;
                if (status != online::Status::Ok) {
                    platform::trace(platform::TraceLevel::Warning, "Net",
                                    "the online service refused the friend list (status %d)", int(status));
                    return;
                }
                friends_.clear();
                locations_.clear();
                for (const online::FriendEntry& row : rows)
                    if (friends_.size() < QvPortOnlineService::MaxFriends) {
                        friends_.push_back(QvPortOnlineService::friendOf(row));
                        locations_.push_back(row.text);
                    }
                requestInvitations(true);
            });
    }
    // Invitations to and from the player, asked with the list and every few seconds while
    // signed in: each marks its friend's row (an inviter not on the list is added for it, its
    // game located by the invitation), and one to the player lights the hub's mark.
    static constexpr float InvitationPollSeconds = 10.0f;
    void tick(float seconds) {
        if (!friendsMade_ || !signedIn() || !std::isfinite(seconds) || seconds <= 0) return;
        if ((sinceInvitations_ += seconds) < InvitationPollSeconds) return;
        sinceInvitations_ = 0;
        requestInvitations(false);
    }
    std::uint32_t pendingInvitationBits() const override { return pendingBits_; }
    void requestInvitations(bool withList) {
        parts_.online->invitations([this, withList, alive = alive_](
                                       online::Status status, const std::vector<online::Invitation>& list) {
            if (!*alive) return;
            if (status == online::Status::Ok)
                markInvitations(list);
            else
                platform::trace(platform::TraceLevel::Warning, "Net",
                                "the online service refused the invitations (status %d)", int(status));
            if (!withList) return;
            listOpen_ = true;
            platform::trace(platform::TraceLevel::Info, "Net", "the friend list: %zu friends",
                            friends_.size());
            tell(QvNetEventFriendListReceived, nullptr);
        });
    }
    void markInvitations(const std::vector<online::Invitation>& list) {
        for (QvFriend& f : friends_)
            f.flags &= ~std::uint32_t(QvFriendInvitingUs | QvFriendInvitedByUs);
        std::uint32_t bits = 0;
        for (const online::Invitation& i : list) {
            std::size_t at = 0;
            while (at < friends_.size() && friends_[at].name != i.name)
                ++at;
            if (at == friends_.size()) {
                if (i.sent || friends_.size() >= QvPortOnlineService::MaxFriends) continue;
                friends_.push_back(QvFriend{i.name, 0, {}});
                locations_.push_back(i.text);
            }
            friends_[at].flags |=
                i.sent ? std::uint32_t(QvFriendInvitedByUs) : std::uint32_t(QvFriendInvitingUs);
            if (!i.sent) {
                locations_[at] = i.text;
                bits |= 0x100u;
            }
        }
        if (bits == pendingBits_) return;
        pendingBits_ = bits;
        platform::trace(platform::TraceLevel::Info, "Net", "invitations to the player: %s",
                        bits ? "one or more" : "none");
        tell(QvNetEventInvitations, nullptr);
    }
    std::vector<QvFriend> friendList() const override { return friends_; }
    // Our service keeps friends one way, by name: a friend is added or taken off, with no
    // request to answer. A friend is invited to the game the player is in; an invitation is
    // accepted, declined or cancelled alike: it goes from the service.
    bool friendAction(QvFriendAction action, const std::string& name) override {
        if (!signedIn() || name.empty()) return false;
        if (action == QvFriendAction::Invite) {
            const std::string location =
                std::string(net::NetManager::GameName) + ":" + parts_.manager->hostName;
            parts_.online->invite(name, location, [this, name, alive = alive_](online::Status status) {
                if (!*alive) return;
                platform::trace(platform::TraceLevel::Info, "Net", "the invitation to %s: %s", name.c_str(),
                                status == online::Status::Ok ? "sent" : "refused");
                if (status == online::Status::Ok) requestInvitations(false);
            });
            return true;
        }
        if (action == QvFriendAction::CancelInvite || action == QvFriendAction::AcceptInvite ||
            action == QvFriendAction::DeclineInvite) {
            parts_.online->answerInvitation(name, [this, name, alive = alive_](online::Status status) {
                if (!*alive) return;
                platform::trace(platform::TraceLevel::Info, "Net", "the invitation of %s answered: %s",
                                name.c_str(), status == online::Status::Ok ? "done" : "refused");
                if (status == online::Status::Ok) requestInvitations(false);
            });
            return true;
        }
        if (action != QvFriendAction::Remove && action != QvFriendAction::CancelRequest) return false;
        for (std::size_t i = friends_.size(); i-- > 0;)
            if (friends_[i].name == name) {
                friends_.erase(friends_.begin() + std::ptrdiff_t(i));
                locations_.erase(locations_.begin() + std::ptrdiff_t(i));
            }
        parts_.online->removeFriend(name, [name, alive = alive_](online::Status status) {
            if (!*alive) return;
            platform::trace(platform::TraceLevel::Info, "Net", "the friend %s taken off the list: %s",
                            name.c_str(), status == online::Status::Ok ? "done" : "refused");
        });
        return true;
    }
    bool requestFriend(const std::string& name) override {
        if (!signedIn() || name.empty()) return false;
        parts_.online->addFriend(name, [this, name, alive = alive_](online::Status status) {
            if (!*alive) return;
            platform::trace(platform::TraceLevel::Info, "Net", "the friend request to %s: %s", name.c_str(),
                            status == online::Status::Ok ? "done" : "refused");
            if (status == online::Status::Ok) requestFriendList();
        });
        return true;
    }
    void closeFriendList() override {
        listOpen_ = false;
        tell(QvNetEventFriendListClosed, nullptr);
    }
    // Hosting online tells the friends where: their list offers to join the game.
    bool startHosting() override {
        const bool hosted = QvNetManagerPagePort::startHosting();
        if (hosted && networkMode == QvNetOnline && signedIn())
            parts_.setPresence(QvPortOnlineService::PresenceHosting,
                               std::string(net::NetManager::GameName) + ":" + parts_.manager->hostName);
        return hosted;
    }
    void stopHosting() override {
        QvNetManagerPagePort::stopHosting();
        if (networkMode == QvNetOnline && signedIn())
            parts_.setPresence(QvPortOnlineService::PresenceOnline, "");
    }
    // The selected friend's game, by the host name its presence gives; false for a friend
    // that hosts no game of this game's.
    bool searchFriendGame() override {
        if (!signedIn() || selectedFriend < 0 || selectedFriend >= int(locations_.size())) return false;
        const std::string& location = locations_[std::size_t(selectedFriend)];
        std::string filter;
        if (!online::friendGameFilter(location, net::NetManager::GameName, filter)) return false;
        return parts_.manager->searchOnline({{"hostname", location.substr(location.find(':') + 1)}});
    }
    ~GamePort() override { *alive_ = false; }

private:
    bool signedIn() const { return parts_.online && parts_.signIn && parts_.signIn->signedIn(); }
    QvGameNetwork::Parts& parts_;
    std::vector<QvFriend> friends_;
    // Each friend's presence text, "<game id>:<host name>" while it hosts.
    std::vector<std::string> locations_;
    bool friendsMade_ = false, listOpen_ = false;
    std::uint32_t pendingBits_ = 0;
    float sinceInvitations_ = 0.0f;
    // Cleared when the port goes: an answer after it is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

QvGameNetwork::QvGameNetwork(const online::OnlineSettings& settings, QvGame* game)
    : parts_(std::make_unique<Parts>(*this, settings, game)) {
    parts_->port = std::make_unique<GamePort>(*parts_);
    if (parts_->online)
        parts_->signIn = std::make_unique<QvPortOnlineService>(*parts_->online, parts_->port.get());
    setQvNetPagePort(parts_->port.get());
}

QvGameNetwork::~QvGameNetwork() = default;

QvNetPagePort& QvGameNetwork::port() const {
    return *parts_->port;
}

bool QvGameNetwork::lanUp() const {
    return parts_->up;
}

online::OnlineService* QvGameNetwork::online() const {
    return parts_->online.get();
}

QvOnlineService* QvGameNetwork::signIn() const {
    return parts_->signIn.get();
}

bool QvGameNetwork::reportRace(const std::string& trackId, std::int64_t timeMs, int position, bool holeShot) {
    if (!parts_->reporter || !parts_->signIn || !parts_->signIn->signedIn()) return false;
    if (trackId.empty() || timeMs <= 0 || position < 1) return false;
    online::RaceReport report;
    report.reportId = online::RaceReporter::newReportId();
    report.trackId = trackId;
    report.timeMs = timeMs;
    report.position = position;
    report.holeShot = holeShot;
    parts_->reporter->submit(report);
    platform::trace(platform::TraceLevel::Info, "Net", "the race on %s reported to the online service",
                    trackId.c_str());
    return true;
}

bool QvGameNetwork::racing() const {
    return parts_->race && parts_->game && parts_->game->networkFrame && parts_->game->world();
}

void QvGameNetwork::turn(float seconds) {
    if (racing()) return;
    parts_->turnAll(seconds);
    static_cast<GamePort&>(*parts_->port).tick(seconds);
}

} // namespace game
