// Threads and their synchronisation: auto-reset events with timeouts, sets of them that one
// thread waits on together, re-entrant critical sections and named worker threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

inline constexpr std::uint32_t WaitInfinite = 0xFFFFFFFFu;

// Signalling wakes one waiter (or the next one to wait) and resets the event.
class Event {
public:
    explicit Event(bool signalled = false) : signalled_(signalled) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void signal();
    void reset();
    // True when the event was signalled within the timeout (WaitInfinite: no limit).
    bool wait(std::uint32_t timeoutMilliseconds = WaitInfinite);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

// A fixed number of auto-reset events one thread waits on at once: the wait takes the
// lowest-numbered signalled event, resets it and returns its number.
class EventSet {
public:
    static constexpr std::size_t MaxEvents = 32;

    explicit EventSet(std::size_t count) : count_(count < MaxEvents ? count : MaxEvents) {}
    EventSet(const EventSet&) = delete;
    EventSet& operator=(const EventSet&) = delete;

    std::size_t size() const { return count_; }
    // An index outside the set does nothing.
    void signal(std::size_t index);
    // The event taken, or -1 when none was signalled within the timeout.
    int wait(std::uint32_t timeoutMilliseconds = WaitInfinite);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t signalled_ = 0;
    std::size_t count_;
};

// A lock the owning thread may enter again; each enter needs its leave.
class CriticalSection {
public:
    void enter() { mutex_.lock(); }
    bool tryEnter() { return mutex_.try_lock(); }
    void leave() { mutex_.unlock(); }
    // For std::lock_guard and friends.
    void lock() { enter(); }
    void unlock() { leave(); }

private:
    std::recursive_mutex mutex_;
};

// A worker thread with a name for debuggers; joined on destruction.
class Thread {
public:
    Thread() = default;
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Returns false when a thread is already running here or it cannot start.
    bool start(std::string name, std::function<void()> body);
    void join();
    bool running() const { return thread_.joinable(); }

private:
    std::thread thread_;
};

} // namespace platform
