// The reliable-datagram transport every game session runs on: at most two sessions, each a
// UDP port with up to 16 peer connections. It does the connect handshake (cookie and session
// UID), numbers reliable datagrams, acknowledges them cumulatively after a delay, resends
// them until acknowledged or out of budget, and watches every connection with heartbeats.
// A processor thread does all of that every 33 ms, and at once when a datagram arrives, and
// posts events; the owner drains them on its own thread (dispatchEvents), where the
// callbacks run.
//
// Reliable data reaches the owner once and in the order it was sent: a datagram is counted
// as received (and so acknowledged) only once it has been handed to the event queue, and a
// datagram that arrives ahead of a missing one waits for it. When the sender gives up on a
// reliable datagram the stream behind it could never be delivered in order, so the
// connection is closed on both sides.
#pragma once

#include "platform/net/udp_socket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace net {

using platform::SocketAddress;

// The owner's side: one operation per event kind, in the order the events are numbered.
class TransportCallbacks {
public:
    virtual ~TransportCallbacks() = default;
    virtual void onData(void* /*owner*/, int /*connection*/, const std::uint8_t* /*data*/,
                        std::size_t /*length*/) {}
    // accepted: the peer accepted; lastConnectStatus() tells a denial (-1) from silence (0).
    virtual void onConnectResult(void* /*owner*/, int /*connection*/, bool /*accepted*/) {}
    virtual void onConnectionLost(void* /*owner*/, int /*connection*/) {}
    // The owner answers with Transport::accept.
    virtual void onConnectRequest(void* /*owner*/, int /*connection*/, const SocketAddress& /*peer*/,
                                  std::uint16_t /*cookie*/) {}
    virtual void onDeliveryFailed(void* /*owner*/, int /*connection*/) {}
    // Datagrams of the online service's NAT negotiation (they begin FD FC 1E 66 6A B2) and its
    // queries (FE FD), which come from outside any connection.
    virtual void onNatDatagram(void* /*owner*/, const SocketAddress& /*from*/, const std::uint8_t* /*data*/,
                               std::size_t /*length*/) {}
    virtual void onQueryDatagram(void* /*owner*/, const SocketAddress& /*from*/, const std::uint8_t* /*data*/,
                                 std::size_t /*length*/) {}
};

// The datagram header (12 bytes, little-endian).
enum DatagramType : std::uint8_t {
    ConnectRequest = 1,
    ConnectReply = 2,
    Heartbeat = 3,
    HeartbeatReply = 4,
    Disconnect = 5,
    Acknowledgement = 6,
    Data = 9,
};

struct DatagramHeader {
    std::uint8_t type = 0;
    std::uint8_t accepted = 0;
    std::uint16_t value = 0; // the cookie of a request, the replying port of a reply
    std::uint32_t uid = 0;
    std::uint32_t sequenceWord = 0; // bits 2-31 the number, bit 0 reliable, bit 1 group
};

inline constexpr std::size_t HeaderSize = 12;
inline constexpr std::size_t DatagramSize = 1300;
// What fits a datagram behind the header, at both ends.
inline constexpr std::size_t MaxPayload = DatagramSize - HeaderSize;
// Sequence numbers run modulo this.
inline constexpr std::uint32_t SequenceModulus = 0x0FFFFFFF;

void writeHeader(std::uint8_t* out, const DatagramHeader& header);
// False for fewer than 12 bytes.
bool readHeader(const std::uint8_t* data, std::size_t length, DatagramHeader& header);
// a - b in sequence space: positive when a comes after b.
std::int32_t sequenceDistance(std::int32_t a, std::int32_t b);

class Transport {
public:
    static constexpr int MaxSessions = 2;
    static constexpr int MaxConnections = 16;
    // Data events waiting for the owner; connection events are never dropped.
    static constexpr std::size_t QueueSize = 16;
    // Datagrams that came ahead of a missing one, per connection.
    static constexpr std::size_t MaxHeld = 64;
    static constexpr std::uint32_t TurnMs = 33;
    static constexpr std::int32_t HeartbeatMs = 5000;
    static constexpr std::int32_t MaxHeartbeats = 4;
    static constexpr std::uint32_t AckDelayMs = 1000;
    static constexpr std::uint32_t ResendMs = 200;
    static constexpr std::int32_t ControlBudgetMs = 1000;
    static constexpr int MaxReceivesPerTurn = 30;
    // Flags of send.
    static constexpr std::uint32_t SendReliable = 1;
    static constexpr std::uint32_t SendOrdered = 2;
    static constexpr std::uint32_t SendGroup = 4;

    // Milliseconds; the system's tick count unless a test gives its own.
    using Clock = std::function<std::uint32_t()>;
    // A test's loss: false drops the datagram about to be sent.
    using SendFilter =
        std::function<bool(int session, const SocketAddress& to, const std::uint8_t*, std::size_t)>;

    explicit Transport(Clock clock = {});
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // threaded false: no processor thread, the caller runs turn() (tests with a fake clock).
    // 1, or -1 when already started or the thread cannot start.
    int startup(TransportCallbacks* callbacks, bool threaded = true);
    // Closes both sessions, stops the thread and waits for it. 1.
    int shutdown();
    bool started() const { return started_; }

    // The session index, or -1 (no owner, the port in use by a session, none free, the
    // socket cannot be bound). bindIp 0 binds every local address.
    int open(std::uint16_t port, void* owner, std::int32_t uid, std::uint32_t bindIp = 0);
    // 1, or -1 for a bad or closed session.
    int close(int session);
    int setUID(int session, std::int32_t uid);
    // The connection index or -1.
    int connect(int session, const SocketAddress& peer, std::uint16_t cookie);
    // Answers a pending request. 1, or -1 for no pending connection there.
    int accept(int session, int connection, bool accept);
    // 1, or -1 for bad indices or a connection not in use.
    int disconnect(int session, int connection);
    // connection -1: every connected one, the sum of the results. For one: 1 sent, 0 the
    // socket refused it, -1 refused (bad indices, closed, not connected, too long, group data).
    int send(int session, int connection, const void* data, std::size_t length, std::uint32_t flags,
             std::int32_t budgetMs);
    // A NAT-negotiation datagram (it begins with the magic and is not 12 bytes long) from the
    // session's own socket to an address outside any connection, so that the routers on the
    // way learn the socket's mapping. The bytes sent, or -1 (bad session, not such a datagram).
    long sendNat(int session, const SocketAddress& to, const std::uint8_t* data, std::size_t length);
    // A datagram of the game list's reporting from the session's socket: FE first, and never
    // the size of a header, so that no session reads it as its own.
    long sendQuery(int session, const SocketAddress& to, const std::uint8_t* data, std::size_t length);
    // Runs the callbacks of the waiting events, in the order they were posted. 1.
    int dispatchEvents();
    // The value of the connect result being delivered: 1 accepted, -1 denied, 0 no reply.
    int lastConnectStatus() const { return lastConnectStatus_; }

    // One turn of the processor: receive, resend, acknowledge, heartbeats.
    void turn();
    // Handles the bytes as if the session's socket had received them from the address.
    void inject(int session, const std::uint8_t* data, std::size_t length, const SocketAddress& from);

    // Inspection.
    std::uint16_t localPort(int session) const;
    int socketDescriptor(int session) const;
    int connectionCount(int session) const;
    bool inUse(int session, int connection) const;
    bool connected(int session, int connection) const;
    SocketAddress peer(int session, int connection) const;
    std::size_t resendCount(int session, int connection) const;
    std::size_t pendingEvents() const;
    // What the socket was asked to send, for the tests' count of datagrams by type.
    std::uint64_t sentOfType(std::uint8_t type) const;
    // The bytes of every datagram the socket was asked to send, headers and all.
    std::uint64_t sentBytes() const;

    void setSendFilter(SendFilter filter);

private:
    struct ResendEntry {
        bool isConnectRequest = false;
        bool isControl = false;
        std::int32_t seq = 0;
        std::vector<std::uint8_t> datagram;
        std::int32_t timeLeftMs = 0;
        std::uint32_t lastSent = 0;
        bool acked = false;
        bool ordered = false;
    };
    struct Connection {
        bool inUse = false;
        SocketAddress peer;
        std::uint16_t cookie = 0;
        std::int32_t silenceMs = 0;
        std::int32_t heartbeatsSent = 0;
        std::uint32_t lastTick = 0;
        std::int32_t nextSendSeq = 0;
        // The next number to hand to the owner; everything before it was delivered.
        std::int32_t nextDeliverSeq = 0;
        bool ackDue = false;
        bool connected = false;
        bool outgoing = false;
        std::vector<std::uint8_t> reply; // the accepting reply, sent again to a repeated request
        std::list<ResendEntry> resend;
        std::map<std::int32_t, std::vector<std::uint8_t>> held;
    };
    struct Session {
        bool inUse = false;
        std::int32_t uid = 0;
        platform::UdpSocket socket;
        int connectionCount = 0;
        std::array<Connection, MaxConnections> connections;
        void* owner = nullptr;
    };
    enum EventKind : int {
        EventDeliveryFailed = 1,
        EventConnectResult = 2,
        EventLost = 3,
        EventRequest = 4,
        EventData = 5,
        EventNat = 6,
        EventQuery = 7,
    };
    struct Event {
        int kind = 0;
        void* owner = nullptr;
        int connection = 0;
        int value = 0;
        SocketAddress address;
        std::vector<std::uint8_t> data;
    };

    std::uint32_t now() const;
    bool validSession(int s) const { return s >= 0 && s < MaxSessions && sessions_[s].inUse; }
    int findConnection(const Session& s, const SocketAddress& a) const;
    void freeConnection(Session& s, Connection& c);
    long rawSend(int session, const SocketAddress& to, const std::uint8_t* data, std::size_t length);
    void sendControl(int session, const SocketAddress& to, std::uint8_t type, std::uint32_t word);
    // Data events beyond the queue's size are refused (false); connection events never are.
    bool post(Event event);
    int disconnectLocked(int session, int connection, bool tellOwner);
    int sendOne(int session, int connection, const void* data, std::size_t length, std::uint32_t flags,
                std::int32_t budgetMs);
    void receive(int session);
    void handle(int session, const std::uint8_t* data, std::size_t length, const SocketAddress& from);
    void receiveData(int session, int index, const DatagramHeader& h, const std::uint8_t* payload,
                     std::size_t length);
    void deliverHeld(int session, int index);
    void resendPass(std::uint32_t t);
    void ackPass(std::uint32_t t);
    void heartbeatPass(std::uint32_t t);
    void threadBody();

    Clock clock_;
    TransportCallbacks* callbacks_ = nullptr;
    bool started_ = false;
    bool stop_ = false;
    // Guards the sessions, their connections and the send filter; taken before queueMutex_.
    mutable std::recursive_mutex sessionMutex_;
    mutable std::mutex queueMutex_;
    // Wakes the processor thread from its wait at shutdown.
    int wakeFd_ = -1;
    std::deque<Event> queue_;
    std::size_t dataEvents_ = 0;
    std::size_t outsideEvents_ = 0;
    std::array<Session, MaxSessions> sessions_;
    std::uint32_t lastAckPass_ = 0;
    bool ackPassStarted_ = false;
    int lastConnectStatus_ = 1;
    std::array<std::uint64_t, 16> sentByType_{};
    std::uint64_t sentBytes_ = 0;
    SendFilter sendFilter_;
    std::thread thread_;
};

} // namespace net
