// The watch over the game controllers while the menus run: a thread of its own looks at the
// controllers every second and compares each slot's identifier with the one it saw last; a difference raises
// the changed flag, which the main thread takes once a frame and answers by binding the pads again. The input
// manager is shared with the main thread: both use it only under the input lock the game gives.
#pragma once

#include "platform/os/sync.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace platform {
class DirectInputManager;
}

namespace game {

class QvControllerPoll {
public:
    static constexpr int Slots = 10;
    static constexpr std::uint32_t IntervalMs = 1000;
    using Identifiers = std::array<std::string, Slots>;

    // What the watch reads: a fresh count of the controllers, then each slot's identifier.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void rescan() = 0;
        virtual std::string identifier(int slot) = 0;
    };
    // The input manager's controllers as a source: their identifiers as the main thread's
    // count of SDL's device events leaves them.
    class InputSource : public Source {
    public:
        explicit InputSource(platform::DirectInputManager& input) : input_(input) {}
        void rescan() override;
        std::string identifier(int slot) override;

    private:
        platform::DirectInputManager& input_;
    };

    QvControllerPoll(Source& source, std::mutex& inputLock);
    // Stops the thread first.
    ~QvControllerPoll();
    QvControllerPoll(const QvControllerPoll&) = delete;
    QvControllerPoll& operator=(const QvControllerPoll&) = delete;

    // Starts the thread from the identifiers the settings expect; false when it cannot run.
    // A running watch goes on as it is.
    bool start(const Identifiers& expected, std::uint32_t intervalMs = IntervalMs);
    // Ends the thread and waits for it.
    void stop();
    bool running() const { return thread_.running(); }
    // Whether a controller came, went or changed since the last call; clears the flag.
    bool takeChanged();
    // One look at the controllers (the thread's work between its waits).
    void pollOnce();
    // The identifiers seen last, and the looks taken.
    Identifiers saved();
    std::uint32_t polls() const { return polls_.load(); }

private:
    void run(std::uint32_t intervalMs);

    Source& source_;
    std::mutex& inputLock_;
    std::mutex pollLock_; // the changed flag and the saved identifiers
    bool changed_ = false;
    Identifiers saved_;
    std::atomic<std::uint32_t> polls_{0};
    platform::Event end_;
    platform::Thread thread_;
};

} // namespace game
