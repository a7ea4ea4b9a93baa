// The base of every object that sends its state to the other machines (vehicles, riders):
// timed send entries say how often each kind of state is due, and its messages go out under
// the type number the session gave its type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

class NetworkSession;

class NetworkObject {
public:
    // Flags.
    static constexpr std::uint32_t SendDue = 0x1;
    static constexpr std::uint32_t SendHeld = 0x2;
    static constexpr std::uint32_t SendEachFlush = 0x10;
    static constexpr std::uint32_t ReceivesMessages = 0x20;
    static constexpr std::uint32_t DueKeys = 0xFF00;

    struct TimedEntry {
        std::int32_t key = 0; // bits set in the flags when due
        float interval = 0.0f;
        float nextDue = 0.0f;
        std::int32_t value = 0;
    };

    virtual ~NetworkObject() = default;

    // False when an entry with the key exists.
    virtual bool addTimedEntry(std::int32_t key, float interval, std::int32_t value);
    virtual bool removeTimedEntry(std::int32_t key);
    virtual TimedEntry* findTimedEntry(std::int32_t key);
    // The bits, with the current held, each-flush and receive bits kept.
    virtual void setFlags(std::uint32_t bits);
    virtual void setOwner(void* owner) { owner_ = owner; }
    // Advances the clock and marks what is due; sends when something is and sending is not held.
    virtual void update(float dt);
    virtual void send(std::int32_t /*value*/) {}
    // Nonzero when handled.
    virtual int receive(NetworkSession*, const std::uint8_t* /*payload*/, std::size_t /*length*/,
                        bool /*highBit*/) {
        return 0;
    }
    // Queues a message of this object's type; useFlags false sends with the default flags.
    virtual bool sendMessage(NetworkSession* session, const void* payload, std::size_t length, bool useFlags,
                             std::uint32_t flags);

    std::int32_t typeNumber = 1; // 1: the session gives one at registration
    std::uint32_t defaultSendFlags = 0;
    std::uint32_t flags = SendEachFlush | ReceivesMessages;
    float clock = 0.0f;
    // Handed to send.
    std::int32_t sendValue = 0;
    void* owner() const { return owner_; }
    const std::vector<TimedEntry>& timedEntries() const { return entries_; }

private:
    void* owner_ = nullptr;
    std::vector<TimedEntry> entries_;
};

} // namespace net
