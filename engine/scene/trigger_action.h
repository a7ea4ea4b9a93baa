// What a trigger does when an object enters or leaves it: the base of every action type,
// with the conditions all of them share (entry counters, a delay, entry or exit events and
// an optional test).
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class CollisionObject;
class ParamFile;
class TriggerObject;

// A condition an action or a trigger can ask before it runs.
class TriggerTest {
public:
    virtual ~TriggerTest() = default;
    virtual int readParameters(const char* name, ParamFile* file) = 0;
    virtual int evaluate(CollisionObject* object, TriggerObject* trigger) = 0;
};

class TriggerAction {
public:
    enum : std::uint8_t {
        ActOnEntry = 0x01,
        ActOnExit = 0x02,
    };

    TriggerAction();
    virtual ~TriggerAction() = default;

    // "TriggerCounterEquals", "TriggerCounterGreaterThan", "TriggerActionDelayTimer",
    // "TriggerActionUponEntry", "TriggerActionUponExit" and "ActionTest" of the selected
    // section; nonzero when an action test was made. Derived types read their own keys first.
    virtual int readParameters(ParamFile* file);
    // Once every toy and trigger of the level exists: look up what the action names.
    virtual void resolveReferences(TriggerObject* /*trigger*/) {}
    // entering is 1 for an entry, 0 for an exit.
    virtual void execute(CollisionObject* /*object*/, TriggerObject* /*trigger*/, std::int32_t /*entering*/) {
    }
    // With the owning trigger's reset.
    virtual void reset() {}

    std::uint32_t kindBit;
    // The object and entering flag of a delayed firing.
    CollisionObject* pendingObject = nullptr;
    // -1: no condition.
    std::int32_t counterEquals = -1;
    std::int32_t counterGreaterThan = -1;
    float delay = 0.0f;
    // Above 0 while a delayed firing waits.
    float remainingDelay = 0.0f;
    std::int32_t pendingEntering = 1;
    std::unique_ptr<TriggerTest> actionTest;
    std::uint8_t eventFlags = 0;
};

} // namespace engine
