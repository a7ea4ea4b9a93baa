// The building blocks of the save flows: prompts on the save popup page, branches on what
// the save device holds, a delete held to a minimum time, a delay, a device-state branch,
// a worker that writes a save set while the game keeps running, and the device poll that
// moves a waiting flow when the device changes. Nothing here waits on the main thread:
// what takes time runs on a worker or waits through the flow engine's ticks.
#pragma once

#include "engine/core/flow_chart.h"
#include "engine/core/flow_chart_engine.h"
#include "game/shell/saves/qv_save_engine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace game {

// A text of a prompt: an identifier in a text table section and its row there.
struct TRCTextBinding {
    std::string section;
    std::string identifier;
    std::int32_t row = -1;
};

// The rows of identifiers in the text table sections; -1 when absent.
class TRCTextTables {
public:
    virtual ~TRCTextTables() = default;
    virtual std::int32_t rowOf(std::string_view section, std::string_view identifier) const = 0;
};

// The milliseconds clock the timed elements read; the platform's tick count unless set.
using TRCClock = std::function<std::uint32_t()>;
TRCClock defaultTRCClock();

class TRCFlowElement : public engine::FlowElement {
public:
    TRCFlowElement() { interruptible = 1; }
    engine::FlowElement* run() override { return next; }
    engine::FlowElement* handleEvent(std::int32_t) override { return nullptr; }
    std::int32_t update(float) override { return 0; }

    // A null section drops the binding.
    void setTitle(const char* section, const char* identifier);
    void setMessage(const char* section, const char* identifier);
    const TRCTextBinding* title() const { return title_.get(); }
    const TRCTextBinding* message() const { return message_.get(); }

    // Where setTitle and setMessage look rows up; none: every row is -1.
    static void setTextTables(const TRCTextTables* tables);
    static const TRCTextTables* textTables();

private:
    std::unique_ptr<TRCTextBinding> title_;
    std::unique_ptr<TRCTextBinding> message_;
};

class SuccessFailElement : public TRCFlowElement {
public:
    void setFailure(engine::FlowElement* element) { failure = element; }
    void setSuccess(engine::FlowElement* element) { success = element; }
    engine::FlowElement* failure = nullptr;
    engine::FlowElement* success = nullptr;
};

// What shows a prompt: the popup page.
class TRCElementPromptInterface {
public:
    virtual ~TRCElementPromptInterface() = default;
    virtual void show(std::int32_t kind, const TRCTextBinding* title, const TRCTextBinding* message) = 0;
};

// Moves a waiting element's flow when the save device's state changes: polled every 0.5 s.
class TRCPollCardInterface {
public:
    void poll(float seconds, TRCEngine* saves, engine::FlowChartEngine* flow);
    std::int32_t enabled = 1;
    float clock = 0.0f;
    engine::FlowElement* onState0 = nullptr;
    engine::FlowElement* onState2 = nullptr;
    engine::FlowElement* onState1 = nullptr;
};

class TRCElement2Option : public TRCFlowElement {
public:
    engine::FlowElement* firstOption = nullptr;
    engine::FlowElement* secondOption = nullptr;
};

class TRCElementPrompt : public TRCElement2Option {
public:
    // Event 2 takes the first option, event 3 the second.
    static constexpr std::int32_t EventFirst = 2;
    static constexpr std::int32_t EventSecond = 3;

    TRCElementPrompt(TRCEngine* saves, std::int32_t kind, std::int32_t defaultOption);
    engine::FlowElement* run() override;
    engine::FlowElement* handleEvent(std::int32_t event) override;
    std::int32_t update(float seconds) override;
    virtual void goTo(engine::FlowElement* element);

    std::int32_t kind;
    std::int32_t defaultOption;
    std::int32_t counter = -1;
    std::int32_t autoLimit = 5;
    std::int32_t answered = 0;
    std::int32_t pollEnabled = 0;
    float pollClock = 0.0f;
    engine::FlowElement* onState0 = nullptr;
    engine::FlowElement* onState2 = nullptr;
    engine::FlowElement* onState1 = nullptr;
    TRCElementPromptInterface* page = nullptr;

protected:
    TRCEngine* saves_;
    // Updates before the first run (a flow made current ticks it once first) count nothing.
    bool shown_ = false;
};

// Runs work() on a worker and waits; the main thread only polls the done flag, and moves
// on with event 1 once it is set.
class ThreadedElement : public TRCFlowElement {
public:
    ThreadedElement() = default;
    // Waits for a worker still running. Each class with a work of its own, or with what its
    // work reads, joins in its own destructor too: the work must not outlive its object.
    ~ThreadedElement() override;
    engine::FlowElement* run() override;
    engine::FlowElement* handleEvent(std::int32_t event) override;
    std::int32_t update(float seconds) override;
    virtual engine::FlowElement* work() = 0;
    bool working() const { return started_ && !done.load(std::memory_order_acquire); }

    // Written by the worker after next; read by the main thread before it reads next.
    std::atomic<std::int32_t> done{0};

protected:
    // Joins a finished worker; called before another run and by the destructor.
    void joinWorker();
    // Called on the main thread before the worker starts and after it is seen done.
    virtual void beforeWork() {}
    virtual void afterWork() {}

private:
    std::thread worker_;
    bool started_ = false;
};

class TRCAnyFilesAlreadyExistElement : public TRCElementPrompt {
public:
    TRCAnyFilesAlreadyExistElement(TRCEngine* saves, TRCSaveSet* set)
        : TRCElementPrompt(saves, 2, 1), set_(set) {}
    engine::FlowElement* run() override;

private:
    TRCSaveSet* set_;
};

class TRCAnyGameDataPresentElement : public TRCElementPrompt {
public:
    explicit TRCAnyGameDataPresentElement(TRCEngine* saves) : TRCElementPrompt(saves, 2, 1) {}
    engine::FlowElement* run() override;
};

// Deletes at once and then holds the flow (not the thread) until the minimum time has
// passed, so that the player can read the notice.
class TRCDeleteTreeElement : public SuccessFailElement {
public:
    static constexpr std::uint32_t MinimumMilliseconds = 1200;
    TRCDeleteTreeElement(TRCEngine* saves, TRCSaveSet* set, TRCClock clock = defaultTRCClock());
    engine::FlowElement* run() override;
    std::int32_t update(float seconds) override;

private:
    TRCEngine* saves_;
    TRCSaveSet* set_;
    TRCClock clock_;
    std::uint32_t start_ = 0;
    bool running_ = false;
    engine::FlowElement* outcome_ = nullptr;
};

class TRCDelayElement : public TRCFlowElement {
public:
    explicit TRCDelayElement(std::int32_t milliseconds, TRCClock clock = defaultTRCClock());
    engine::FlowElement* run() override;
    std::int32_t update(float seconds) override;
    std::int32_t delay;

private:
    TRCClock clock_;
    std::uint32_t start_ = 0;
    bool running_ = false;
};

class TRCXboxInitPortAndSlotElement : public TRCFlowElement {
public:
    explicit TRCXboxInitPortAndSlotElement(TRCEngine* saves) : saves_(saves) {}
    engine::FlowElement* run() override;
    engine::FlowElement* onState0 = nullptr;
    engine::FlowElement* onState2 = nullptr;
    engine::FlowElement* onOther = nullptr;

private:
    TRCEngine* saves_;
};

// Never moves on by itself.
class TRCXboxLaunchDashElement : public TRCFlowElement {
public:
    engine::FlowElement* run() override { return nullptr; }
};

// Writes its set on the worker. The set and the bytes its files point at must stay
// untouched until the element is done.
class TRCWriteFilesElement : public ThreadedElement {
public:
    TRCWriteFilesElement(TRCEngine* saves, TRCSaveSet* set) : saves_(saves), set_(set) {}
    ~TRCWriteFilesElement() override { joinWorker(); }
    engine::FlowElement* work() override;
    void setFailure(engine::FlowElement* element) { failure = element; }
    void setSuccess(engine::FlowElement* element) { success = element; }
    // Pause and resume the game's sound groups around the write.
    virtual void beforeWrite();
    virtual void afterWrite();
    std::function<void(bool paused)> pauseSounds;

    engine::FlowElement* failure = nullptr;
    engine::FlowElement* success = nullptr;

protected:
    void beforeWork() override { beforeWrite(); }
    void afterWork() override { afterWrite(); }
    TRCEngine* saves_;
    TRCSaveSet* set_;
};

} // namespace game
