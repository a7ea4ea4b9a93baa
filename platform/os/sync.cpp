#include "platform/os/sync.h"

#include "platform/os/trace.h"

#include <chrono>
#include <pthread.h>
#include <system_error>

namespace platform {

void Event::signal() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool Event::wait(std::uint32_t timeoutMilliseconds) {
    std::unique_lock lock(mutex_);
    if (timeoutMilliseconds == WaitInfinite) {
        changed_.wait(lock, [this] { return signalled_; });
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                                  [this] { return signalled_; })) {
        return false;
    }
    signalled_ = false;
    return true;
}

void EventSet::signal(std::size_t index) {
    if (index >= count_) return;
    {
        std::lock_guard lock(mutex_);
        signalled_ |= 1u << index;
    }
    changed_.notify_one();
}

int EventSet::wait(std::uint32_t timeoutMilliseconds) {
    std::unique_lock lock(mutex_);
    const auto any = [this] { return signalled_ != 0; };
    if (timeoutMilliseconds == WaitInfinite)
        changed_.wait(lock, any);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), any))
        return -1;
    const int index = __builtin_ctz(signalled_);
    signalled_ &= ~(1u << index);
    return index;
}

bool Thread::start(std::string name, std::function<void()> body) {
    if (thread_.joinable()) return false;
    try {
        thread_ = std::thread([name = std::move(name), body = std::move(body)] {
            // Linux keeps at most 15 characters of a thread name.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            body();
        });
    } catch (const std::system_error& error) {
        trace(TraceLevel::Error, "Thread", "cannot start a thread: %s", error.what());
        return false;
    }
    return true;
}

void Thread::join() {
    if (thread_.joinable()) thread_.join();
}

} // namespace platform
