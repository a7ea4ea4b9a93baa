#include "game/shell/saves/qv_save_elements.h"

#include "platform/os/clock.h"

namespace game {
namespace {

const TRCTextTables* boundTables = nullptr;

void bind(std::unique_ptr<TRCTextBinding>& binding, const char* section, const char* identifier) {
    if (!section) {
        binding.reset();
        return;
    }
    if (!binding) binding = std::make_unique<TRCTextBinding>();
    binding->section = section;
    binding->identifier = identifier ? identifier : "";
    binding->row = boundTables ? boundTables->rowOf(binding->section, binding->identifier) : -1;
}

engine::FlowElement* forState(int state, engine::FlowElement* on0, engine::FlowElement* on2,
                              engine::FlowElement* on1) {
    switch (state) {
    case 0:
        return on0;
    case 2:
        return on2;
    default:
        return on1;
    }
}

} // namespace

TRCClock defaultTRCClock() {
    return [] { return platform::tickCount(); };
}

void TRCFlowElement::setTextTables(const TRCTextTables* tables) {
    boundTables = tables;
}

const TRCTextTables* TRCFlowElement::textTables() {
    return boundTables;
}

void TRCFlowElement::setTitle(const char* section, const char* identifier) {
    bind(title_, section, identifier);
}

void TRCFlowElement::setMessage(const char* section, const char* identifier) {
    bind(message_, section, identifier);
}

void TRCPollCardInterface::poll(float seconds, TRCEngine* saves, engine::FlowChartEngine* flow) {
    if (!enabled || !saves) return;
    clock += seconds;
    if (!(clock > 0.5f)) {
        // A clock that is no number would never fire again.
        if (clock != clock) clock = 0.0f;
        return;
    }
    clock -= 0.5f;
    if (clock > 0.5f) clock = 0.0f;
    engine::FlowElement* to = forState(saves->getDeviceState(), onState0, onState2, onState1);
    if (to && flow) flow->setCurrent(to);
}

TRCElementPrompt::TRCElementPrompt(TRCEngine* saves, std::int32_t promptKind, std::int32_t defaultChoice)
    : kind(promptKind), defaultOption(defaultChoice), saves_(saves) {}

engine::FlowElement* TRCElementPrompt::run() {
    if (defaultOption == 0) counter = 0;
    if (saves_) saves_->formatPromptFields();
    if (page) page->show(kind, title(), message());
    shown_ = true;
    answered = 0;
    pollClock = 0.0f;
    return nullptr;
}

engine::FlowElement* TRCElementPrompt::handleEvent(std::int32_t event) {
    engine::FlowElement* chosen = event == EventFirst    ? firstOption
                                  : event == EventSecond ? secondOption
                                                         : nullptr;
    if (chosen) answered = 0;
    return chosen;
}

std::int32_t TRCElementPrompt::update(float seconds) {
    if (!shown_) return 1;
    counter += 1;
    if ((kind == 0 || kind == 1) && answered == 0) {
        if (counter >= 0) {
            counter += 1;
            if (counter > autoLimit) {
                counter = -1;
                answered = 1;
                if (engine) engine->sendEvent(EventFirst);
            }
        }
    } else if (pollEnabled && saves_) {
        pollClock += seconds;
        if (pollClock != pollClock) pollClock = 0.0f;
        while (pollClock > 0.5f) {
            pollClock -= 0.5f;
            goTo(forState(saves_->getDeviceState(), onState0, onState2, onState1));
            if (pollClock > 0.5f) pollClock = 0.0f;
        }
    }
    return 1;
}

void TRCElementPrompt::goTo(engine::FlowElement* element) {
    if (!element) return;
    answered = 0;
    if (engine) engine->setCurrent(element);
}

ThreadedElement::~ThreadedElement() {
    joinWorker();
}

void ThreadedElement::joinWorker() {
    if (worker_.joinable()) worker_.join();
}

engine::FlowElement* ThreadedElement::run() {
    joinWorker();
    done.store(0, std::memory_order_relaxed);
    beforeWork();
    started_ = true;
    worker_ = std::thread([this] {
        next = work();
        done.store(1, std::memory_order_release);
    });
    return nullptr;
}

engine::FlowElement* ThreadedElement::handleEvent(std::int32_t) {
    return done.load(std::memory_order_acquire) ? next : nullptr;
}

std::int32_t ThreadedElement::update(float) {
    if (started_ && done.load(std::memory_order_acquire)) {
        joinWorker();
        started_ = false;
        afterWork();
        // Still current (a poll may have moved the flow meanwhile): move on.
        if (engine && engine->current() == this) engine->sendEvent(1);
    }
    return 1;
}

engine::FlowElement* TRCAnyFilesAlreadyExistElement::run() {
    return saves_ && set_ && saves_->anyFileExists(*set_) ? firstOption : secondOption;
}

engine::FlowElement* TRCAnyGameDataPresentElement::run() {
    return saves_ && saves_->anySetExists() ? firstOption : secondOption;
}

TRCDeleteTreeElement::TRCDeleteTreeElement(TRCEngine* saves, TRCSaveSet* set, TRCClock clock)
    : saves_(saves), set_(set), clock_(std::move(clock)) {}

engine::FlowElement* TRCDeleteTreeElement::run() {
    start_ = clock_();
    running_ = true;
    outcome_ = saves_ && set_ && saves_->deleteMatching(*set_) ? success : failure;
    return nullptr;
}

std::int32_t TRCDeleteTreeElement::update(float) {
    if (running_ && clock_() - start_ >= MinimumMilliseconds && engine && engine->current() == this) {
        running_ = false;
        engine->setCurrent(outcome_);
    }
    return 1;
}

TRCDelayElement::TRCDelayElement(std::int32_t milliseconds, TRCClock clock)
    : delay(milliseconds), clock_(std::move(clock)) {}

engine::FlowElement* TRCDelayElement::run() {
    start_ = clock_();
    running_ = true;
    return nullptr;
}

std::int32_t TRCDelayElement::update(float) {
    const std::int64_t passed = static_cast<std::int64_t>(clock_() - start_);
    if (running_ && passed > delay && engine && engine->current() == this) {
        running_ = false;
        engine->setCurrent(next);
    }
    return 1;
}

engine::FlowElement* TRCXboxInitPortAndSlotElement::run() {
    const int state = saves_ ? saves_->getDeviceState() : 0;
    return state == 0 ? onState0 : state == 2 ? onState2 : onOther;
}

engine::FlowElement* TRCWriteFilesElement::work() {
    return saves_ && set_ && saves_->writeSet(*set_) ? success : failure;
}

void TRCWriteFilesElement::beforeWrite() {
    if (pauseSounds) pauseSounds(true);
}

void TRCWriteFilesElement::afterWrite() {
    if (pauseSounds) pauseSounds(false);
}

} // namespace game
