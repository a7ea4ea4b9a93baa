#include "game/shell/tests/save_fixture.h"

#include <filesystem>
#include <future>
#include <thread>

namespace game::test {
namespace {

namespace fs = std::filesystem;

class RecordingPopup : public TRCElementPromptInterface {
public:
    void show(std::int32_t kind, const TRCTextBinding* title, const TRCTextBinding* message) override {
        kinds.push_back(kind);
        titles.push_back(title ? title->identifier : "");
        messages.push_back(message ? message->identifier : "");
    }
    std::vector<std::int32_t> kinds;
    std::vector<std::string> titles, messages;
};

// A device whose state the test sets.
class SwitchedEngine : public XboxTRCEngine {
public:
    int getDeviceState() override { return state; }
    int state = 1;
};

TEST_F(SaveTest, NoticesAnswerThemselvesOnTheThirdOrFourthUpdate) {
    struct Case {
        std::int32_t kind;
        std::int32_t defaultOption;
        int updates; // until event 2 is sent; 0: never by itself
    };
    const Case cases[] = {{0, 0, 3}, {1, 0, 3}, {0, 1, 4}, {1, 1, 4}, {2, 0, 0}, {5, 1, 0}};
    for (const Case& c : cases) {
        Stop first, second;
        TRCElementPrompt prompt(&saves, c.kind, c.defaultOption);
        prompt.firstOption = &first;
        prompt.secondOption = &second;
        RecordingPopup popup;
        prompt.page = &popup;
        flow->setCurrent(&prompt);
        flow->tick(0.0f); // runs the prompt
        ASSERT_EQ(popup.kinds, std::vector<std::int32_t>{c.kind});
        int sent = 0;
        for (int update = 1; update <= 8 && !sent; ++update) {
            flow->tick(1.0f / 60.0f);
            if (flow->current() == &first) sent = update;
        }
        EXPECT_EQ(sent, c.updates) << c.kind << " " << c.defaultOption;
        flow->clearCurrent();
    }
}

TEST_F(SaveTest, PromptsTakeTheOptionOfTheirEvent) {
    Stop first, second;
    TRCElementPrompt prompt(&saves, 2, 1);
    prompt.firstOption = &first;
    prompt.secondOption = &second;
    EXPECT_EQ(prompt.handleEvent(2), &first);
    EXPECT_EQ(prompt.handleEvent(3), &second);
    for (std::int32_t event : {0, 1, 4, -1})
        EXPECT_EQ(prompt.handleEvent(event), nullptr) << event;
    prompt.secondOption = nullptr;
    prompt.answered = 1;
    EXPECT_EQ(prompt.handleEvent(3), nullptr);
    EXPECT_EQ(prompt.answered, 1) << "only a chosen successor clears the answer";
}

TEST_F(SaveTest, AWaitingPromptFollowsTheDeviceWithinHalfASecond) {
    SwitchedEngine device;
    Stop gone;
    TRCElementPrompt prompt(&device, 2, 1);
    prompt.pollEnabled = 1;
    flow->setCurrent(&prompt);
    flow->tick(0.0f);
    device.state = 0;
    // Without a successor for the state nothing happens.
    for (int i = 0; i < 60; ++i)
        flow->tick(0.1f);
    EXPECT_EQ(flow->current(), &prompt);
    prompt.onState0 = &gone;
    int ticks = 0;
    while (flow->current() == &prompt && ticks < 100) {
        flow->tick(0.1f);
        ++ticks;
    }
    EXPECT_EQ(flow->current(), &gone);
    EXPECT_LE(ticks, 6);
    // A clock that is no number, or huge, does not stall or spin the poll.
    TRCPollCardInterface poll;
    poll.onState0 = &gone;
    for (float step :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        flow->setCurrent(&prompt);
        poll.clock = 0.0f;
        poll.poll(step, &device, flow);
        poll.poll(0.6f, &device, flow);
        EXPECT_EQ(flow->current(), &gone) << step;
    }
}

TEST_F(SaveTest, DeleteHoldsTheFlowNotTheThreadForItsMinimumTime) {
    std::uint32_t now = 5000;
    Stop ok, failed;
    TRCSaveSet set;
    set.setName("GHOST NONE");
    set.deleteWholeFolder = 1;
    TRCDeleteTreeElement remove(&saves, &set, [&] { return now; });
    remove.setSuccess(&ok);
    remove.setFailure(&failed);
    flow->setCurrent(&remove);
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &remove) << "the run returned at once and waits";
    for (std::uint32_t step : {600u, 599u}) {
        now += step;
        flow->tick(0.0f);
        EXPECT_EQ(flow->current(), &remove);
    }
    now += 1;
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &ok) << "a set without a folder is deleted";
}

TEST_F(SaveTest, DelayMovesOnAtTheFirstUpdatePastItsTime) {
    std::uint32_t now = 0xFFFFFF00u; // the tick count wraps meanwhile
    Stop after;
    TRCDelayElement delay(1000, [&] { return now; });
    delay.next = &after;
    flow->setCurrent(&delay);
    flow->tick(0.0f);
    now += 1000;
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &delay);
    now += 1;
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &after);
}

TEST_F(SaveTest, BranchesFollowTheDeviceAndWhatItHolds) {
    SwitchedEngine device;
    device.init(0);
    Stop a, b, c;
    TRCXboxInitPortAndSlotElement init(&device);
    init.onState0 = &a;
    init.onState2 = &b;
    init.onOther = &c;
    const std::pair<int, engine::FlowElement*> states[] = {{0, &a}, {2, &b}, {1, &c}, {-1, &c}};
    for (const auto& [state, to] : states) {
        device.state = state;
        EXPECT_EQ(init.run(), to) << state;
    }
    TRCAnyGameDataPresentElement any(&saves);
    any.firstOption = &a;
    any.secondOption = &b;
    EXPECT_EQ(any.run(), &b);
    TRCSaveSet set;
    set.setName("PROFILE BO");
    set.addFile(0)->setName("Save.dat");
    ASSERT_EQ(saves.writeSet(set), 1);
    EXPECT_EQ(any.run(), &a);
    TRCAnyFilesAlreadyExistElement exists(&saves, &set);
    exists.firstOption = &a;
    exists.secondOption = &b;
    EXPECT_EQ(exists.run(), &a);
    set.getFile(0)->setName("Other.dat");
    EXPECT_EQ(exists.run(), &b);
    TRCXboxLaunchDashElement dash;
    EXPECT_EQ(dash.run(), nullptr);
    EXPECT_EQ(dash.handleEvent(2), nullptr);
}

// The write runs on the worker; the main thread keeps ticking and only polls.
TEST_F(SaveTest, SaveWorkerWritesWhileTheFlowTicks) {
    std::vector<std::uint8_t> bytes(250000, 3);
    TRCSaveSet set;
    set.setName("GHOST RUN");
    TRCSaveFile* file = set.addFile(0);
    file->setName("Save.dat");
    file->data = bytes.data();
    file->dataSize = static_cast<std::uint32_t>(bytes.size());
    Stop ok, failed;
    std::vector<bool> paused;
    TRCWriteFilesElement write(&saves, &set);
    write.setSuccess(&ok);
    write.setFailure(&failed);
    write.pauseSounds = [&](bool on) { paused.push_back(on); };
    int ticks = 0;
    flow->setCurrent(&write);
    while (flow->current() != &ok && flow->current() != &failed && ticks < 20000) {
        frame();
        // The device poll beside the worker.
        EXPECT_EQ(saves.getDeviceState(), 1);
        ++ticks;
    }
    EXPECT_EQ(flow->current(), &ok);
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
    EXPECT_EQ(fs::file_size(root() + "GHOST RUN/Save.dat"), 250000u);

    // Again, on a set the device refuses: the failure successor.
    set.setName("..");
    flow->setCurrent(&write);
    tickWhile(&write);
    EXPECT_EQ(flow->current(), &failed);
}

// The poll beside a worker that holds the device: an answer at once, never a wait.
TEST_F(SaveTest, TheDevicePollNeverWaitsForAWorker) {
    struct Held : XboxTRCEngine {
        using XboxTRCEngine::deviceLock;
    } busy;
    busy.init(0);
    ASSERT_EQ(busy.getDeviceState(), 1);
    std::promise<void> holding, release;
    std::thread worker([&] {
        std::lock_guard guard(busy.deviceLock());
        holding.set_value();
        release.get_future().wait();
    });
    holding.get_future().wait();
    EXPECT_EQ(busy.getDeviceState(), 1);
    busy.tick(0.5f);
    release.set_value();
    worker.join();
}

TEST_F(SaveTest, SaveWorkerLeftRunningIsJoinedWhenItsElementGoes) {
    std::vector<std::uint8_t> bytes(64000, 1);
    TRCSaveSet set;
    set.setName("PROFILE GONE");
    TRCSaveFile* file = set.addFile(0);
    file->setName("Save.dat");
    file->data = bytes.data();
    file->dataSize = 64000;
    {
        TRCWriteFilesElement write(&saves, &set);
        flow->setCurrent(&write);
        flow->tick(0.0f);
    }
    flow->clearCurrent();
    EXPECT_EQ(fs::file_size(root() + "PROFILE GONE/Save.dat"), 64000u);
}

} // namespace
} // namespace game::test
