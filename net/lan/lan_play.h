// LAN play: the stack that finds this machine's address on the local network, the discovery
// socket a host answers searches on and a client collects game descriptions with, and the
// LAN forms of the game list, the host and the client. Once a client found a host it joins
// over the message session exactly as online, without NAT traversal.
#pragma once

#include "net/lan/lan_datagrams.h"
#include "net/modules/network_game.h"
#include "net/modules/network_stack.h"
#include "net/modules/service_modules.h"

#include "platform/net/udp_socket.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace net {

struct LanSettings {
    std::uint16_t discoveryPort = DefaultDiscoveryPort;
    // An interface name or a dotted IPv4 address; empty: the first interface that has one.
    std::string address;
};

// An IPv4 interface of this machine, in host order.
struct LanInterface {
    std::string name;
    std::uint32_t ip = 0;
    std::uint32_t broadcast = 0;
};

// The interfaces that are up, not the loopback one, and have a broadcast address, in the
// system's order.
std::vector<LanInterface> lanInterfaces();
// The one the settings name (by name or address), else the first; false when there is none.
bool chooseLanInterface(const std::string& wanted, LanInterface& out);

// The network stack of LAN play. It comes up when it finds an interface, and hands its
// address to whoever set onLocalAddress (the network manager).
class LanNetworkStack : public NetworkStack {
public:
    LanNetworkStack() { setLinkState(Ready, 0); }
    // config: a LanSettings, or null for the defaults. False when started already or when
    // no interface fits.
    bool start(const void* config) override;
    void stop() override;
    int tick(float seconds) override;

    bool started() const { return started_; }
    bool linkUp() const { return linkUp_; }
    const LanInterface& lanInterface() const { return interface_; }
    const LanSettings& settings() const { return settings_; }
    std::function<void(std::uint32_t)> onLocalAddress;

private:
    bool started_ = false;
    bool linkUp_ = false;
    float sinceLinkCheck_ = 0.0f;
    LanInterface interface_;
    LanSettings settings_;
};

// The UDP socket of discovery. A host answers searches, to the asker's own address only; a
// client keeps the descriptions that answer its last search.
class LanDiscovery {
public:
    // Searches a host answers a second at most: a flood of requests makes no flood of answers.
    static constexpr int AnswersPerSecond = 32;
    // Datagrams taken in one poll.
    static constexpr int DatagramsPerPoll = 16;

    struct Found {
        GameDescription description;
        platform::SocketAddress from;
    };

    // bindIp 0: every local address. False, with the socket closed, when it cannot be bound.
    bool open(std::uint16_t port, std::uint32_t bindIp = 0);
    void close() { socket_.close(); }
    bool isOpen() const { return socket_.isOpen(); }
    std::uint16_t port() const { return socket_.localPort(); }

    // A new search to one address, or broadcast when to.ip is 0 (to broadcastIp).
    bool sendSearch(const platform::SocketAddress& to, std::uint16_t sessionPort, std::uint32_t ownIp);
    void poll(float seconds);

    // Set by a host: searches are answered with this, descriptions ignored.
    bool answering = false;
    GameDescription advertised;
    std::uint64_t hostSecret = 0;
    std::uint32_t broadcastIp = 0xFFFFFFFFu;
    // Set by a client: when nonzero, only a host at this address is listed.
    std::uint32_t directIp = 0;
    std::function<void(const Found&)> onGameFound;

    // What discovery refused or answered, for tests and benchmarks.
    std::uint64_t answered = 0, ignored = 0, refused = 0;

private:
    platform::UdpSocket socket_;
    std::array<std::uint8_t, SearchIdentitySize> identity_{};
    bool searched_ = false;
    float answerWindow_ = 0.0f;
    int answersInWindow_ = 0;
};

// The LAN game list: it stands in for the online sign-in.
class LanNetworkServer : public NetworkServer {
public:
    explicit LanNetworkServer(const LanNetworkStack* stack = nullptr) : stack_(stack) {}
    // With both a and b nonzero the listeners hear 1; otherwise it resets and they hear 0.
    void start(std::int32_t ignored, std::int32_t a, std::int32_t b);
    void start() override { start(0, 0, 0); }
    void setKeyNames(const char* const* names, int count) override;
    const std::vector<std::string>& keyNames() const { return keyNames_; }
    int tick(float seconds) override;

private:
    const LanNetworkStack* stack_;
    std::vector<std::string> keyNames_;
};

// A join's password answer, sent before the join request on the same reliable stream.
inline constexpr std::uint32_t JoinAnswerId = 4181;
inline constexpr std::size_t JoinAnswerSize = 12;
inline constexpr std::int32_t JoinWrongPassword = -6;

class LanNetworkHost : public NetworkHost {
public:
    bool attachWithDiscovery(NetworkSession* session, NetworkServer* server, const LanSettings& settings,
                             std::uint32_t broadcastIp);
    // password empty: a game anyone may join.
    bool startHosting(const char* name, const std::string& password = {});
    void stopHosting();
    // The description later searches see, from the game list's attributes.
    void updateAttributes();
    int tick(float seconds) override;
    LanDiscovery& discovery() { return discovery_; }
    std::uint64_t wrongPasswords = 0;

protected:
    int onMessage(NetworkSession*, const Message& message, int connection) override;
    void onConnectionLost(NetworkSession*, int connection) override;

private:
    void refuse(int connection, std::int32_t result);
    LanDiscovery discovery_;
    NetworkServer* server_ = nullptr;
    std::string password_;
    // A connection's password answer, until its join request.
    std::vector<std::pair<int, std::uint64_t>> answers_;
};

class LanSearchListener {
public:
    virtual ~LanSearchListener() = default;
    virtual void onGameFound(int /*index*/) {}
    virtual void onSearchComplete() {}
};

class LanNetworkClient : public NetworkClient {
public:
    static constexpr float SearchTime = 4.0f;
    // Descriptions kept from one search.
    static constexpr std::size_t MaxFound = 64;

    bool attach(NetworkSession* session, NetworkServer* server, const LanSettings& settings,
                std::uint32_t broadcastIp);
    using NetworkClient::attach;
    // to.ip 0: broadcast. The list of found games is emptied; it is told after SearchTime.
    bool search(const platform::SocketAddress& to);
    void stopSearch() { searching_ = false; }
    bool searching() const { return searching_; }
    const std::vector<LanDiscovery::Found>& found() const { return found_; }
    // The found game's attributes, under the game list's key names.
    void fillGameAttributes(int index, NetworkGameAttributeList& out) const;
    // Joins the found game (or the direct address, when one is set, at the default session
    // port). False for an index that names no found game.
    bool join(int index, const char* name, const std::string& password = {});
    void setDirectAddress(std::uint32_t ip) { discovery_.directIp = ip; }

    void addSearchListener(LanSearchListener* l) { searchListeners_.push_back(l); }
    void removeSearchListener(LanSearchListener* l);
    int tick(float seconds) override;
    LanDiscovery& discovery() { return discovery_; }

protected:
    void onConnectResult(NetworkSession*, int connection, bool accepted) override;

private:
    LanDiscovery discovery_;
    NetworkServer* server_ = nullptr;
    std::uint16_t defaultSessionPort_ = 0;
    std::uint16_t discoveryPort_ = DefaultDiscoveryPort;
    std::vector<LanDiscovery::Found> found_;
    std::vector<LanSearchListener*> searchListeners_;
    bool searching_ = false;
    float searchTimer_ = 0.0f;
    bool sendAnswer_ = false;
    std::uint64_t answer_ = 0;
};

} // namespace net
