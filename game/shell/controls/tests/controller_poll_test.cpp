// The watch over the pads: a slot whose identifier changes raises the flag once, which the
// main thread takes; the watch ends when told, at once; the main thread changing the pads
// under the input lock while the watch runs (run under ThreadSanitizer, the lock is what
// keeps the two apart).
#include "game/shell/controls/qv_controller_poll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace game {
namespace {

class FakePads : public QvControllerPoll::Source {
public:
    void rescan() override { ++rescans; }
    std::string identifier(int slot) override { return ids[static_cast<std::size_t>(slot)]; }
    QvControllerPoll::Identifiers ids;
    int rescans = 0;
};

constexpr const char* PadA = "030000005E0400008E02000010010000";
constexpr const char* PadB = "03000000C82D00000161000000010000";

TEST(ControllerPoll, ASlotThatChangesRaisesTheFlagOnce) {
    std::mutex lock;
    FakePads pads;
    QvControllerPoll poll(pads, lock);
    poll.pollOnce();
    EXPECT_FALSE(poll.takeChanged()) << "nothing attached, nothing changed";
    struct Case {
        int slot;
        const char* id;
    };
    // Plugged in, another pad in its place, pulled, and a pad in the last slot.
    for (const Case c : {Case{0, PadA}, Case{0, PadB}, Case{0, ""}, Case{9, PadA}}) {
        SCOPED_TRACE(c.slot);
        pads.ids[static_cast<std::size_t>(c.slot)] = c.id;
        poll.pollOnce();
        EXPECT_TRUE(poll.takeChanged());
        EXPECT_FALSE(poll.takeChanged()) << "taken once";
        poll.pollOnce();
        EXPECT_FALSE(poll.takeChanged()) << "the same pads again";
        EXPECT_EQ(poll.saved()[static_cast<std::size_t>(c.slot)], c.id);
    }
    EXPECT_EQ(pads.rescans, 9);
}

TEST(ControllerPoll, TheWatchStartsFromTheExpectedPadsAndEndsWhenTold) {
    std::mutex lock;
    FakePads pads;
    pads.ids[0] = PadA;
    QvControllerPoll poll(pads, lock);
    QvControllerPoll::Identifiers expected;
    expected[0] = PadA;
    ASSERT_TRUE(poll.start(expected, 1));
    EXPECT_TRUE(poll.running());
    while (poll.polls() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(poll.takeChanged()) << "the pad the settings expect is there";
    // Its one-second wait does not hold the stop up.
    QvControllerPoll slow(pads, lock);
    ASSERT_TRUE(slow.start(expected));
    const auto before = std::chrono::steady_clock::now();
    slow.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(slow.running());
    poll.stop();
    poll.stop();
}

TEST(ControllerPoll, TheMainThreadChangesThePadsUnderTheLockWhileTheWatchRuns) {
    std::mutex lock;
    FakePads pads;
    QvControllerPoll poll(pads, lock);
    ASSERT_TRUE(poll.start({}, 0));
    int seen = 0;
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard input(lock);
            pads.ids[static_cast<std::size_t>(i % QvControllerPoll::Slots)] = i % 2 ? PadA : PadB;
        }
        seen += poll.takeChanged() ? 1 : 0;
        std::this_thread::yield();
    }
    poll.stop();
    poll.pollOnce();
    seen += poll.takeChanged() ? 1 : 0;
    EXPECT_GT(seen, 0);
    EXPECT_EQ(poll.saved(), pads.ids) << "the last look saw the pads as they stand";
}

} // namespace
} // namespace game
