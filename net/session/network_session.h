// The game's message session: owns a transport session, packs the game's messages into
// packets (one per kind and frame, a new one when a packet is full), sends them in its
// per-frame flush, unpacks received packets and routes each message to the replicated-object
// type registered under its type number or to the listeners, and measures round trips.
//
// A message is [type][length][payload]: type 1 a game message (its payload begins with a
// little-endian 32-bit id), 2 and above a registered object type; bit 7 is passed through.
// A packet is a count byte (1-254 messages; 255 a raw packet; 0 empty) and the messages.
#pragma once

#include "engine/core/game_object.h"
#include "net/session/network_address.h"
#include "net/transport/transport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace net {

class NetworkSession;
class NetworkObject;

struct Message {
    std::uint8_t type = 0;
    std::uint8_t length = 0;
    const std::uint8_t* payload = nullptr;
    // The id of a game message, or 0 when the payload cannot hold one.
    std::uint32_t gameId() const;
};

// What the session tells its users, in the order of the session's table of operations.
class SessionListener {
public:
    virtual ~SessionListener() = default;
    virtual void onConnectResult(NetworkSession*, int /*connection*/, bool /*accepted*/) {}
    virtual void onConnectionLost(NetworkSession*, int /*connection*/) {}
    // 0 refuses the connection.
    virtual int onConnectRequest(NetworkSession*, const NetworkAddress& /*peer*/, int /*connection*/,
                                 int /*cookie*/) {
        return 1;
    }
    // Nonzero: handled, the others are not asked.
    virtual int onMessage(NetworkSession*, const Message&, int /*connection*/) { return 0; }
    virtual int onRawData(NetworkSession*, const std::uint8_t* /*data*/, std::size_t /*length*/,
                          int /*connection*/) {
        return 0;
    }
    virtual void onDeliveryFailed(NetworkSession*, int /*connection*/) {}
    virtual int onLatency(NetworkSession*, int /*connection*/, float /*milliseconds*/) { return 0; }
    virtual void onPacketReceived(NetworkSession*, int /*connection*/, const std::uint8_t* /*data*/,
                                  std::size_t /*length*/) {}
    virtual void onPacketSent(NetworkSession*, int /*connection*/, const std::uint8_t* /*data*/,
                              std::size_t /*length*/, bool /*reliable*/) {}
};

// A packet under construction.
class PacketBuffer {
public:
    static constexpr std::size_t Capacity = MaxPayload;
    static constexpr std::uint8_t MaxMessages = 254;
    static constexpr std::uint8_t RawMarker = 255;

    // False when the message does not fit (bytes or count); nothing is changed then.
    bool append(std::uint8_t type, const std::uint8_t* payload, std::size_t length);
    void clear() { size_ = 1, bytes_[0] = 0; }
    bool empty() const { return bytes_[0] == 0; }
    std::uint8_t count() const { return bytes_[0]; }
    const std::uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t bytes_[Capacity] = {0};
    std::size_t size_ = 1;
};

// The game message ids of the probes.
inline constexpr std::uint32_t LatencyProbe = 4224;
inline constexpr std::uint32_t LatencyEcho = 4225;
inline constexpr std::size_t LatencyMessageSize = 24;
inline constexpr std::uint8_t GameMessage = 1;

class NetworkSession : public engine::GameObject, private TransportCallbacks {
public:
    // Flags of the queueing and sending operations.
    static constexpr std::uint32_t Reliable = 0x2;
    static constexpr std::uint32_t Raw = 0x8;
    static constexpr std::uint32_t Throttled = 0x10;
    // Options: registered objects flagged 0x11 get their send call in each flush.
    static constexpr std::uint32_t OptionObjectSends = 0x2;
    // Bytes a second that the throttled channel may add, counting all the session moves.
    static constexpr std::size_t ThrottleWindowBytes = 5600;
    static constexpr std::uint32_t ProbeIntervalMs = 5000;
    // Full packets of one kind waiting for the flush; beyond them queueing is refused.
    static constexpr std::size_t MaxWaitingPackets = 256;
    // The network modes of the game.
    static constexpr std::int32_t ModeNone = 0, ModeOnline = 1, ModeLan = 2;

    struct Settings {
        // A port under 1024 needs privileges on this system; see the README.
        std::uint16_t port = 11000;
        std::uint32_t bindIp = 0;
        // The budget of reliable packets. Given up, a packet closes its connection (the
        // transport keeps its stream in order), so it is long enough for a lossy link.
        std::int32_t reliableBudgetMs = 5000;
        // false: the caller turns the transport (tests with a fake clock).
        bool threaded = true;
    };

    // clock: milliseconds for the session and its transport (the system's when empty).
    explicit NetworkSession(Transport::Clock clock = {});
    ~NetworkSession() override;

    void init(int typeTableSize);
    // False when already open or the transport refuses the port.
    bool open(std::int32_t uid, const Settings& settings);
    bool open(std::int32_t uid, std::uint16_t port) {
        Settings s;
        s.port = port;
        return open(uid, s);
    }
    void close();
    bool isOpen() const { return open_; }
    // -1 when closed or the address is this machine's own.
    int connect(const NetworkAddress& peer, int cookie);
    bool disconnect(int connection);
    bool setSessionUID(std::int32_t uid);
    std::int32_t sessionUID() const { return uid_; }

    // False for a payload over 255 bytes, a type 0, or when the packets waiting are too many.
    bool queueMessage(std::uint8_t type, const void* payload, std::size_t length, std::uint32_t flags);
    bool queueGameMessage(const void* payload, std::size_t length, std::uint32_t flags) {
        return queueMessage(GameMessage, payload, length, flags);
    }
    // A game message in a packet of its own to one connection at once (Reliable: reliably);
    // with Raw the bytes go as they are, reliably. False when the transport refused it.
    bool sendToConnection(int connection, const void* payload, std::size_t length, std::uint32_t flags);
    bool flushToConnection(int connection, std::uint8_t type, const void* payload, std::size_t length,
                           std::uint32_t flags = 0);
    // Only with Raw: byte 255 and the data to every connection.
    bool sendRawBroadcast(const void* data, std::size_t length, std::uint32_t flags);

    void addCallbacks(SessionListener* listener);
    void removeCallbacks(SessionListener* listener);
    std::size_t listenerCount() const { return listeners_.size(); }

    // Gives a type number (2, 3, ...) to an object whose number is 1. False when the table is
    // full or the number is taken by another object.
    bool registerObjectType(NetworkObject* object);
    void unregisterObjectType(NetworkObject* object);
    NetworkObject* objectOfType(int type) const;
    // The connection whose message an object is receiving (-1 outside a receive): objects
    // check their sender with it.
    int receivingConnection() const { return receiving_; }

    // The per-frame send, then the transport's events.
    void flush();
    // Flushes in a loop of its own while the game loads; the next tick (or stop) ends it and
    // waits for it, so two flushes never overlap.
    bool startServiceThread();
    void stopServiceThread();
    bool serviceThreadRunning() const { return service_.joinable(); }
    int tick(float seconds) override;

    // Unpacks a received packet and routes its messages.
    virtual void parsePacket(int connection, const std::uint8_t* data, std::size_t length);

    Transport& transport() { return transport_; }
    int transportSession() const { return transportSession_; }
    std::uint16_t localPort() const;
    int connectionCount() const;
    bool connected(int connection) const;
    NetworkAddress peerAddress(int connection) const;

    bool latencyEnabled = false;
    std::uint32_t options = 0;
    std::int32_t networkMode = ModeNone;
    NetworkAddress publicAddress;
    NetworkAddress localAddress;
    // The online service's datagrams, for its modules. natOwner names the module that set
    // natHandler, so that only it clears it.
    std::function<void(const std::uint8_t*, std::size_t, const NetworkAddress&)> natHandler;
    const void* natOwner = nullptr;
    // A NAT-negotiation datagram from the session's socket; false when closed or refused.
    bool sendNatDatagram(const NetworkAddress& to, const std::uint8_t* data, std::size_t length);
    // The game list's query datagrams (FE FD first) for the module that set queryHandler and
    // names itself in queryOwner; and its own reports to the service from the session's socket.
    std::function<void(const std::uint8_t*, std::size_t, const NetworkAddress&)> queryHandler;
    const void* queryOwner = nullptr;
    bool sendQueryDatagram(const NetworkAddress& to, const std::uint8_t* data, std::size_t length);

    // What the session moved, for tests and benchmarks.
    std::uint64_t packetsSent = 0;
    std::uint64_t packetsReceived = 0;
    std::uint64_t malformedPackets = 0;

private:
    struct Channel {
        PacketBuffer current;
        std::deque<PacketBuffer> waiting;
        std::size_t packets() const { return waiting.size() + (current.empty() ? 0 : 1); }
    };
    std::uint32_t now() const;
    bool append(Channel& channel, std::uint8_t type, const void* payload, std::size_t length);
    // Hands the channel's packets to every connection; false when the transport refused one
    // (it and those behind it wait for the next flush).
    bool sendChannel(Channel& channel, bool reliable);
    void sendThrottled();
    void latency(int connection, const Message& message);

    void onData(void* owner, int connection, const std::uint8_t* data, std::size_t length) override;
    void onConnectResult(void* owner, int connection, bool accepted) override;
    void onConnectionLost(void* owner, int connection) override;
    void onConnectRequest(void* owner, int connection, const SocketAddress& peer,
                          std::uint16_t cookie) override;
    void onDeliveryFailed(void* owner, int connection) override;
    void onNatDatagram(void* owner, const SocketAddress& from, const std::uint8_t* data,
                       std::size_t length) override;
    void onQueryDatagram(void* owner, const SocketAddress& from, const std::uint8_t* data,
                         std::size_t length) override;

    Transport::Clock clock_;
    Transport transport_;
    Settings settings_;
    std::int32_t uid_ = 1;
    int transportSession_ = -1;
    bool open_ = false;
    int typeTableSize_ = 0;
    int nextTypeNumber_ = 2;
    int receiving_ = -1;
    std::vector<SessionListener*> listeners_;
    std::vector<NetworkObject*> registered_;
    std::unordered_map<int, NetworkObject*> types_;
    Channel unreliable_, reliable_, throttled_;
    std::vector<std::uint8_t> messageBuffer_;
    bool timersStarted_ = false;
    std::uint32_t windowStart_ = 0;
    std::uint32_t lastProbe_ = 0;
    std::size_t windowBytes_ = 0;
    std::size_t throttledBytes_ = 0;
    std::thread service_;
    std::atomic<bool> serviceRunning_{false};
};

} // namespace net
