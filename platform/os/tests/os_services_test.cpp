#include "platform/os/instance_lock.h"
#include "platform/os/path_resolver.h"
#include "platform/os/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class Resolver : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("kestrun_paths_" + std::to_string(getpid()));
        fs::create_directories(root_ / "Tracks" / "MX Park");
        std::ofstream(root_ / "Tracks" / "MX Park" / "Track.PAK") << "x";
        std::ofstream(root_ / "Config.ini") << "x";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(Resolver, MapsMixedCaseBackslashPathsComponentByComponent) {
    const PathResolver resolver(root_);
    const struct {
        const char* path;
        const char* expected; // relative to the root, or null for no match
    } cases[] = {
        {"tracks\\mx park\\track.pak", "Tracks/MX Park/Track.PAK"},
        {"TRACKS/Mx Park\\TRACK.pak", "Tracks/MX Park/Track.PAK"},
        {".\\config.INI", "Config.ini"},
        {"tracks\\\\mx park", "Tracks/MX Park"},
        {"tracks\\missing.pak", nullptr},
        {"config.ini\\below", nullptr},
        {"..\\etc\\passwd", nullptr},
        {"tracks\\..\\config.ini", nullptr},
        {"\\config.ini", nullptr},
        {"c:\\config.ini", nullptr},
    };
    for (const auto& c : cases) {
        const auto resolved = resolver.resolve(c.path);
        if (c.expected) {
            ASSERT_TRUE(resolved) << c.path;
            EXPECT_EQ(*resolved, root_ / c.expected) << c.path;
        } else {
            EXPECT_FALSE(resolved) << c.path;
        }
    }
}

TEST_F(Resolver, ForWritingTheLastNameMayBeNew) {
    const PathResolver resolver(root_);
    EXPECT_EQ(resolver.resolveForWrite("TRACKS\\mx park\\New.sav"), root_ / "Tracks/MX Park/New.sav");
    EXPECT_EQ(resolver.resolveForWrite("tracks\\mx park\\track.pak"), root_ / "Tracks/MX Park/Track.PAK");
    EXPECT_FALSE(resolver.resolveForWrite("nowhere\\New.sav"));
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    const fs::path folder = fs::temp_directory_path() / ("kestrun_instance_" + std::to_string(getpid()));
    fs::remove_all(folder);
    EXPECT_EQ(InstanceLock::lockPath("Kestrun Farrowind", folder), folder / "Kestrun Farrowind.lock");
    {
        InstanceLock first;
        InstanceLock second;
        ASSERT_EQ(first.acquire("Kestrun Farrowind", folder), InstanceLock::Result::Acquired);
        EXPECT_TRUE(fs::exists(folder / "Kestrun Farrowind.lock"));
        EXPECT_EQ(second.acquire("Kestrun Farrowind", folder), InstanceLock::Result::AlreadyHeld);
        EXPECT_EQ(second.acquire("Other Program", folder), InstanceLock::Result::Acquired);
        first.release();
        InstanceLock third;
        EXPECT_EQ(third.acquire("Kestrun Farrowind", folder), InstanceLock::Result::Acquired);
    }
    fs::remove_all(folder);
}

TEST(Sync, AutoResetEventWakesOnceAndTimesOut) {
    Event event;
    EXPECT_FALSE(event.wait(0));
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(1)); // reset by the wait that took it

    Event started(true);
    EXPECT_TRUE(started.wait(WaitInfinite));

    std::atomic<int> woken{0};
    Thread worker;
    ASSERT_TRUE(worker.start("waiter", [&] {
        if (event.wait(WaitInfinite)) ++woken;
    }));
    EXPECT_FALSE(worker.start("again", [] {}));
    event.signal();
    worker.join();
    EXPECT_EQ(woken.load(), 1);
    EXPECT_FALSE(worker.running());
}

TEST(Sync, EventSetTakesTheLowestSignalledEventOnce) {
    EventSet events(3);
    EXPECT_EQ(events.wait(0), -1);
    events.signal(2);
    events.signal(1);
    events.signal(1); // an auto-reset event holds one signal
    events.signal(7); // not in the set
    EXPECT_EQ(events.wait(0), 1);
    EXPECT_EQ(events.wait(0), 2);
    EXPECT_EQ(events.wait(1), -1);

    std::atomic<int> taken{-1};
    Thread worker;
    ASSERT_TRUE(worker.start("waiter", [&] { taken = events.wait(WaitInfinite); }));
    events.signal(0);
    worker.join();
    EXPECT_EQ(taken.load(), 0);
}

TEST(Sync, CriticalSectionIsReentrantForItsOwner) {
    CriticalSection lock;
    lock.enter();
    EXPECT_TRUE(lock.tryEnter());
    bool otherGotIn = true;
    Thread other;
    other.start("other", [&] { otherGotIn = lock.tryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIn);
    lock.leave();
    lock.leave();
    other.start("other", [&] {
        otherGotIn = lock.tryEnter();
        if (otherGotIn) lock.leave();
    });
    other.join();
    EXPECT_TRUE(otherGotIn);
}

} // namespace
} // namespace platform
