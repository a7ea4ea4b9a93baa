#include "game/shell/controls/qv_controller_poll.h"

#include "platform/input/direct_input_manager.h"

namespace game {

// SDL counts the controllers on the main thread, from its device events, and a full count
// closes and opens every pad: the watch only reads what the main thread's count left.
void QvControllerPoll::InputSource::rescan() {}

std::string QvControllerPoll::InputSource::identifier(int slot) {
    return input_.joystickGuidString(slot);
}

QvControllerPoll::QvControllerPoll(Source& source, std::mutex& inputLock)
    : source_(source), inputLock_(inputLock) {}

QvControllerPoll::~QvControllerPoll() {
    stop();
}

bool QvControllerPoll::start(const Identifiers& expected, std::uint32_t intervalMs) {
    if (running()) return true;
    {
        std::lock_guard lock(pollLock_);
        saved_ = expected;
        changed_ = false;
    }
    end_.reset();
    return thread_.start("ControllerPoll", [this, intervalMs] { run(intervalMs); });
}

void QvControllerPoll::stop() {
    if (!running()) return;
    end_.signal();
    thread_.join();
}

void QvControllerPoll::run(std::uint32_t intervalMs) {
    // Only the end event ends the watch.
    while (!end_.wait(intervalMs))
        pollOnce();
}

void QvControllerPoll::pollOnce() {
    Identifiers now;
    {
        std::lock_guard input(inputLock_);
        source_.rescan();
        for (int i = 0; i < Slots; ++i)
            now[static_cast<std::size_t>(i)] = source_.identifier(i);
    }
    ++polls_;
    std::lock_guard lock(pollLock_);
    if (now != saved_) {
        changed_ = true;
        saved_ = now;
    }
}

bool QvControllerPoll::takeChanged() {
    std::lock_guard lock(pollLock_);
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

QvControllerPoll::Identifiers QvControllerPoll::saved() {
    std::lock_guard lock(pollLock_);
    return saved_;
}

} // namespace game
