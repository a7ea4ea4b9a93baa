#include "engine/scene/trigger_object.h"

#include "engine/scene/tests/trigger_world_support.h"
#include "engine/scene/trigger_test_expression.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

namespace {

using engine::TriggerObject;
using trigger_world::oneTrigger;
using trigger_world::records;

struct Triggers : trigger_world::World {};

TEST_F(Triggers, SphereFiresOnEntryAndExitOnce) {
    load(oneTrigger("Position = 0, 0, 0\nRadius = 5\n", "TriggerActionUponExit = 1\n"));
    ASSERT_EQ(manager->triggerCount(), 1);
    TriggerObject* t = manager->trigger(0);
    ASSERT_NE(t->shape(), nullptr);
    EXPECT_EQ(t->shape()->shapeKind, engine::ShapeSphere);
    EXPECT_EQ(t->shape()->typeBits, engine::collisionTypeRegistry().getTypeBit("TRIGGER"));
    EXPECT_EQ(t->shape()->registration()->node, zone) << "placed in its zone";

    moveTo(0, 0, 3);
    EXPECT_EQ(fired(1, 1), 1);
    EXPECT_EQ(t->entryCounter, 1);
    EXPECT_EQ(t->lastEntering, vehicle);
    moveTo(0, 0, 2);
    moveTo(1, 0, 0);
    EXPECT_EQ(fired(1, 1), 1) << "no second entry while it stays";
    EXPECT_EQ(fired(1, 0), 0);
    moveTo(0, 0, 20);
    EXPECT_EQ(fired(1, 0), 1) << "leaving runs the exit";
    EXPECT_EQ(t->contactCount(), 0);
    moveTo(0, 0, 3);
    EXPECT_EQ(fired(1, 1), 2) << "a new entry fires again";
    ASSERT_EQ(records().back().object, vehicle);
}

TEST_F(Triggers, TurnedBoxTakesItsOrientation) {
    // A 20 by 2 by 2 box turned 90 degrees about y: long along world z.
    load(oneTrigger("Position = 0, 0, 50\nBox = 10, 1, 1\nYaw = 90\n"));
    ASSERT_EQ(manager->triggerCount(), 1);
    EXPECT_EQ(manager->trigger(0)->shape()->shapeKind, engine::ShapeBox);
    moveTo(8, 0, 50);
    EXPECT_EQ(fired(), 0) << "the long side does not lie along x";
    moveTo(0, 0, 58);
    EXPECT_EQ(fired(), 1);
}

TEST_F(Triggers, ShapelessTriggersAreLeftOutAndTheOthersKeepTheirActions) {
    load("[Triggers]\nNumberOfTriggers = 3\n"
         "[Trigger1]\nName = Nothing\nNumberOfActions = 1\n[Trigger1Action1]\nActionType = Record\nTag = 1\n"
         // Trigger2's section is missing: defaults give no shape either.
         "[Trigger3]\nName = Ball\nRadius = 4\nNumberOfActions = 1\n"
         "[Trigger3Action1]\nActionType = Record\nTag = 3\n");
    ASSERT_EQ(manager->triggerCount(), 1);
    EXPECT_STREQ(manager->trigger(0)->name(), "Ball");
    EXPECT_EQ(manager->findTrigger("ball"), manager->trigger(0));
    EXPECT_EQ(manager->findTrigger("all", nullptr, 1), manager->trigger(0));
    EXPECT_EQ(manager->findTrigger("Nothing"), nullptr);
    moveTo(0, 0, 0);
    EXPECT_EQ(fired(3), 1) << "the third trigger reads its own action";
}

TEST_F(Triggers, RepeatTimeCountersChanceAndOneTime) {
    struct Case {
        const char* what;
        std::string triggerKeys, actionKeys;
        // Entries (each a step in and a step out, 1 s apart), then the expected firings and
        // the entries counted.
        int entries, expected, counted;
    } cases[] = {
        {"every entry", "", "", 4, 4, 4},
        // Exits are firings too: each restarts the 2 s, so no later entry finds it run out.
        {"repeat time spans entries", "MinRepeatTime = 2.0\n", "", 4, 1, 4},
        {"counter equals", "", "TriggerCounterEquals = 3\n", 5, 1, 5},
        {"counter greater than", "", "TriggerCounterGreaterThan = 3\n", 5, 2, 5},
        {"no chance", "RandomTriggerPercent = 0\n", "", 4, 0, 4},
        {"one time only", "OneTimeOnly = 1\n", "", 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager = std::make_unique<engine::ToyManager>();
        engine::registerTriggerActionType<trigger_world::RecordAction>(*manager, "Record");
        records().clear();
        load(oneTrigger("Radius = 5\n" + c.triggerKeys, c.actionKeys));
        for (int i = 0; i < c.entries; ++i) {
            moveTo(0, 0, 0, 0.5f);
            moveTo(0, 0, 50, 0.5f);
        }
        EXPECT_EQ(fired(), c.expected);
        EXPECT_EQ(manager->trigger(0)->entryCounter, c.counted);
    }
}

TEST_F(Triggers, ResetClearsTheCountAndTheFiredMark) {
    load(oneTrigger("Radius = 5\nOneTimeOnly = 1\n"));
    TriggerObject* t = manager->trigger(0);
    moveTo(0, 0, 0);
    moveTo(0, 0, 50);
    moveTo(0, 0, 0);
    EXPECT_EQ(fired(), 1);
    EXPECT_TRUE(t->flags & TriggerObject::FlagFired);
    manager->resetTriggers();
    EXPECT_FALSE(t->flags & TriggerObject::FlagFired);
    EXPECT_EQ(t->entryCounter, 0);
    EXPECT_EQ(t->contactCount(), 0) << "the vehicle inside counts as new";
    EXPECT_EQ(static_cast<trigger_world::RecordAction*>(t->action(0))->resets, 1);
    moveTo(0, 0, 1);
    EXPECT_EQ(fired(), 2);
}

TEST_F(Triggers, DelayedActionRunsOnceAfterTheDelayThatAFiringRestarts) {
    load(oneTrigger("Radius = 5\n", "TriggerActionDelayTimer = 1.5\n"));
    moveTo(0, 0, 0, 0.5f);
    moveTo(0, 0, 50, 0.5f);
    EXPECT_EQ(fired(), 0);
    moveTo(0, 0, 0, 0.0f); // a second firing restarts the delay
    moveTo(0, 0, 0, 1.0f);
    EXPECT_EQ(fired(), 0);
    moveTo(0, 0, 0, 0.6f);
    ASSERT_EQ(fired(), 1);
    EXPECT_EQ(records().back().object, vehicle);
    EXPECT_TRUE(manager->trigger(0)->flags & TriggerObject::FlagFired);
    moveTo(0, 0, 0, 5.0f);
    EXPECT_EQ(fired(), 1) << "once per firing";
}

// An object removed while it stands in a trigger (a vehicle taken out, a level unloading)
// leaves the trigger's contacts, its last entry and its delayed actions, without an exit.
TEST_F(Triggers, AnObjectThatGoesWhileInsideLeavesTheTrigger) {
    load(oneTrigger("Radius = 5\n", "TriggerActionUponExit = 1\nTriggerActionDelayTimer = 1\n"));
    TriggerObject* t = manager->trigger(0);
    auto* rider = new engine::SphereCollisionObject(true);
    rider->createEmptyResult(7);
    rider->setSphere(engine::Vec3{0, 0, 2, 1}, 1.0f, nullptr);
    rider->updateTransform();
    rider->addToSearchNode(zone, engine::SearchDynamic, false);
    rider->detectCollisions(0);
    ASSERT_EQ(t->contactCount(), 1);
    ASSERT_EQ(t->lastEntering, rider);
    ASSERT_EQ(t->action(0)->pendingObject, rider);
    rider->release();
    EXPECT_EQ(t->contactCount(), 0);
    EXPECT_EQ(t->lastEntering, nullptr);
    EXPECT_EQ(t->action(0)->pendingObject, nullptr);
    manager->tick(2.0f);
    ASSERT_EQ(fired(1, 1), 1) << "the delayed entry still runs";
    EXPECT_EQ(records().back().object, nullptr);
    EXPECT_EQ(fired(1, 0), 0) << "no exit for an object that went";
    // The vehicle standing in it as the triggers go first, then the vehicle (at tear-down).
    moveTo(0, 0, 0);
    ASSERT_EQ(t->contactCount(), 1);
    manager.reset();
}

// "Release": lets go of the entering object (Which = 0) or of the trigger (Which = 1), as a
// game's action taking a vehicle out or ending a stage does.
struct ReleaseAction : engine::TriggerAction {
    int readParameters(engine::ParamFile* file) override {
        file->readBool("Which", 0, &which);
        return TriggerAction::readParameters(file);
    }
    void execute(engine::CollisionObject* object, engine::TriggerObject* trigger, std::int32_t) override {
        if (which == 0 && object) object->release();
        if (which == 1 && trigger) trigger->release();
    }
    int which = 0;
};

// An entry action that lets go of the object or the trigger, while the collision search
// runs outside the tree's passes (or the entry is told directly): neither is used after it
// went, and an object that went stands in no trigger.
TEST_F(Triggers, AnEntryActionMayLetGoOfTheObjectOrTheTrigger) {
    for (int which : {0, 1})
        for (bool direct : {false, true}) {
            SCOPED_TRACE(std::string(which == 0 ? "object" : "trigger") + (direct ? ", told directly" : ""));
            manager = std::make_unique<engine::ToyManager>();
            engine::registerTriggerActionType<ReleaseAction>(*manager, "Release");
            engine::registerTriggerActionType<trigger_world::RecordAction>(*manager, "Record");
            load("[Triggers]\nNumberOfTriggers = 1\n[Trigger1]\nName = T\nRadius = 5\nNumberOfActions = 2\n"
                 "[Trigger1Action1]\nActionType = Record\nTag = 1\nTriggerActionDelayTimer = 1\n"
                 "[Trigger1Action2]\nActionType = Release\nWhich = " +
                 std::to_string(which) + "\n");
            auto* rider = new engine::SphereCollisionObject(true);
            rider->createEmptyResult(7);
            rider->setSphere(engine::Vec3{0, 0, 2, 1}, 1.0f, nullptr);
            rider->updateTransform();
            rider->addToSearchNode(zone, engine::SearchDynamic, false);
            TriggerObject* t = manager->trigger(0);
            if (direct)
                t->onObjectEnter(rider);
            else
                rider->detectCollisions(0);
            if (which == 0) {
                EXPECT_EQ(t->contactCount(), 0);
                EXPECT_EQ(t->lastEntering, nullptr);
                EXPECT_EQ(t->action(0)->pendingObject, nullptr);
            } else {
                EXPECT_EQ(manager->findTrigger("T"), nullptr);
                rider->release();
            }
            manager->tick(2.0f);
        }
}

TEST_F(Triggers, WhileCollidingFiresEveryTickInside) {
    load(oneTrigger("Radius = 5\nTriggerWhileColliding = 1\n"));
    for (int i = 0; i < 4; ++i)
        moveTo(0, 0, 0);
    EXPECT_EQ(fired(), 1 + 4) << "the entry, then every tick including the entry's own";
}

TEST_F(Triggers, DeactivatedTriggerIgnoresEntries) {
    load(oneTrigger("Radius = 5\nStartEnabled = 0\n"));
    EXPECT_FALSE(manager->trigger(0)->isActive());
    moveTo(0, 0, 0);
    EXPECT_EQ(fired(), 0);
    manager->trigger(0)->activate();
    moveTo(0, 0, 1);
    EXPECT_EQ(fired(), 1);
}

// Test types for the expressions: "Yes" passes, "No" fails, "Flip" alternates.
struct Fixed : engine::TriggerTest {
    explicit Fixed(int v) : value(v) {}
    int readParameters(const char*, engine::ParamFile*) override { return 1; }
    int evaluate(engine::CollisionObject*, TriggerObject*) override { return value; }
    int value;
};
struct Flip : engine::TriggerTest {
    int readParameters(const char*, engine::ParamFile*) override { return 1; }
    int evaluate(engine::CollisionObject*, TriggerObject*) override { return (++calls % 2) == 0; }
    int calls = 0;
};

struct Expressions : Triggers {
    void SetUp() override {
        Triggers::SetUp();
        manager->registerTriggerTest("Yes",
                                     [] { return std::unique_ptr<engine::TriggerTest>(new Fixed(1)); });
        manager->registerTriggerTest("No", [] { return std::unique_ptr<engine::TriggerTest>(new Fixed(0)); });
        manager->registerTriggerTest("Flip", [] { return std::unique_ptr<engine::TriggerTest>(new Flip); });
    }
    void TearDown() override {
        platform::setTraceSink(previousSink);
        Triggers::TearDown();
    }
    std::unique_ptr<engine::TriggerTest> parse(const std::string& keys) {
        EXPECT_EQ(file.loadText("[S]\na = Yes\nb = No\nc = Yes\nz = No\n" + keys), 1);
        file.selectSection("S");
        return manager->parseTestExpression("Test", &file);
    }
    engine::ParamFile file;
    std::vector<std::string> reports;
    platform::TraceSink previousSink =
        platform::setTraceSink([this](platform::TraceLevel, std::string_view from, std::string_view text) {
            if (from == "Triggers") reports.emplace_back(text);
        });
};

TEST_F(Expressions, AndBindsBeforeOrAndNotBeforeBoth) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"a", 1},
        {"b", 0},
        {"b&a|c", 1}, // (b and a) or c: the chain that never combined gave
                      // 0
        {"a|b&z", 1},
        {"b|a&z", 0},
        {"!b&a", 1},
        {"!(b|z)", 1},
        {"!!b", 0},
        {"(a|b)&(z|c)", 1},
        {"(a|b)&(z|b)", 0},
        {"a&!b&c", 1},
        {"b|b|b|c", 1},
        {"alias", 1},     // a key naming another key
        {"a&missing", 1}, // a term that names nothing passes, as a missing test does
        {"!missing|b", 0},
    };
    for (const Case& c : cases) {
        auto test = parse(std::string("Test = ") + c.text + "\nalias = a\n");
        ASSERT_NE(test, nullptr) << c.text;
        EXPECT_EQ(test->evaluate(nullptr, nullptr), c.value) << c.text;
    }
    auto flags = parse("Test = a&!b|c\n");
    auto* expression = dynamic_cast<engine::TriggerTestExpression*>(flags.get());
    ASSERT_NE(expression, nullptr);
    ASSERT_EQ(expression->termCount(), 3);
    EXPECT_EQ(expression->termFlags(0), 0);
    EXPECT_EQ(expression->termFlags(1),
              engine::TriggerTestExpression::TermAnd | engine::TriggerTestExpression::TermNegate);
    EXPECT_EQ(expression->termFlags(2), engine::TriggerTestExpression::TermOr);
}

TEST_F(Expressions, CirclesMalformedTextsAndEmptyNamesGiveNoTest) {
    for (const char* keys :
         {"Test = loop\nloop = back\nback = loop\n", "Test = Test\n", "Test = a&(b|loop)\nloop = Test\n",
          "Test = a&\n", "Test = (a|b\n", "Test = a|()\n", "Test = a)b\n", "Test = &a\n", "Test = missing\n",
          "Test = missing|gone\n", "Other = a\n"}) {
        EXPECT_EQ(parse(keys), nullptr) << keys;
    }
}

// Keys naming keys, and parentheses, nest at most 64 deep together: a chain of 10,000 keys
// is refused with a reason instead of being followed down the stack.
TEST_F(Expressions, ChainsOfKeysAndParenthesesNestAtMost64Deep) {
    const auto chain = [](int keys, const std::string& last) {
        std::string text = "Test = k1\n";
        for (int i = 1; i < keys; ++i)
            text += "k" + std::to_string(i) + " = k" + std::to_string(i + 1) + "\n";
        return text + "k" + std::to_string(keys) + " = " + last + "\n";
    };
    auto shallow = parse(chain(60, "Yes"));
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(shallow->evaluate(nullptr, nullptr), 1);
    const struct {
        const char* what;
        std::string keys;
    } refused[] = {
        {"10,000 keys", chain(10000, "Yes")},
        {"65 keys", chain(65, "Yes")},
        {"parentheses", "Test = " + std::string(70, '(') + "a" + std::string(70, ')') + "\n"},
        {"keys then parentheses", chain(40, std::string(30, '(') + "a" + std::string(30, ')'))},
    };
    for (const auto& c : refused) {
        reports.clear();
        EXPECT_EQ(parse(c.keys), nullptr) << c.what;
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_NE(reports[0].find("64 deep"), std::string::npos) << c.what << ": " << reports[0];
    }
}

TEST_F(Expressions, EnterTestIsAskedAgainAtTheNextOverlap) {
    load(oneTrigger("Radius = 5\nEnterTest = Flip\n"));
    TriggerObject* t = manager->trigger(0);
    ASSERT_NE(t->enterTest(), nullptr);
    moveTo(0, 0, 0);
    EXPECT_EQ(fired(), 0) << "the first answer is no";
    EXPECT_EQ(t->contactCount(), 0);
    moveTo(0, 0, 1);
    EXPECT_EQ(fired(), 1) << "asked again while still overlapping";
    EXPECT_EQ(t->entryCounter, 2) << "every attempt counts";
}

} // namespace
