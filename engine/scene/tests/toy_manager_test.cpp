#include "engine/scene/toy_manager.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/math/trig_tables.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/bird_manager_toy.h"
#include "engine/scene/matrix_toy.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_action.h"
#include "engine/scene/trigger_object.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using engine::MatrixToy;
using engine::ParamFile;
using engine::ToyManager;
using engine::ToyObject;
using engine::TriggerAction;

// A manager whose children are toys loaded from a small text.
struct Toys : ::testing::Test {
    void SetUp() override { engine::buildMathTables(); }

    ToyObject* addToy(ToyObject* toy, const char* name) {
        if (name) {
            ParamFile file;
            const std::string text = std::string("[T]\nName = ") + name + "\n";
            EXPECT_EQ(file.loadText(text), 1);
            file.selectSection("T");
            toy->load(&file);
        } else {
            toy->load(nullptr); // joins the list without a name
        }
        manager.addChild(toy, toy->toyEventMask);
        return toy;
    }
    void load(const char* text) {
        ParamFile file;
        ASSERT_EQ(file.loadText(text), 1);
        manager.loadToys(&file);
    }
    MatrixToy* matrixToy(int i) { return static_cast<MatrixToy*>(manager.toy(i)); }

    ToyManager manager;
};

TEST_F(Toys, TheNewestManagerIsCurrentAndTheOneBeforeItComesBack) {
    EXPECT_EQ(ToyManager::current, &manager);
    {
        ToyManager other;
        EXPECT_EQ(ToyManager::current, &other);
    }
    EXPECT_EQ(ToyManager::current, &manager) << "the manager still alive is current again";
    auto* older = new ToyManager(true);
    auto* newer = new ToyManager(true);
    older->release();
    EXPECT_EQ(ToyManager::current, newer);
    newer->release();
    EXPECT_EQ(ToyManager::current, &manager);
}

// A toy belongs to the manager whose list it joined, whichever is current when it goes; a
// manager that goes first leaves its toys and triggers nothing of it to reach.
TEST_F(Toys, AToyLeavesItsOwnManagersListWhicheverIsCurrent) {
    ToyObject* mine = addToy(new ToyObject(true), "Mine");
    auto* other = new ToyManager(true);
    auto* theirs = new ToyObject(true);
    ParamFile file;
    ASSERT_EQ(file.loadText("[Toy]\nName = Theirs\n"), 1);
    file.selectSection("Toy");
    theirs->load(&file);
    other->addChild(theirs, engine::EventAll);
    EXPECT_EQ(theirs->manager(), other);
    EXPECT_EQ(mine->manager(), &manager);
    EXPECT_EQ(manager.findToy("Theirs"), nullptr);
    // Current is the other manager; this one's toy still leaves this one's list.
    const int before = manager.toyCount();
    mine->detach();
    mine->release();
    EXPECT_EQ(manager.toyCount(), before - 1);
    EXPECT_EQ(other->toyCount(), 1);
    // The other manager and its toy go together; this one is current again.
    ASSERT_EQ(file.loadText("[Triggers]\nNumberOfTriggers = 1\n[Trigger1]\nName = Gate\nRadius = 3\n"), 1);
    other->loadTriggers(&file);
    ASSERT_EQ(other->triggerCount(), 1);
    other->release();
    EXPECT_EQ(ToyManager::current, &manager);
    EXPECT_EQ(manager.findToy("Theirs"), nullptr);
}

TEST_F(Toys, ExactLookupsIgnoreCaseAndResumeAfterTheLastMatch) {
    addToy(new ToyObject(true), nullptr);
    ToyObject* first = addToy(new ToyObject(true), "Crate");
    addToy(new ToyObject(true), "Barrel");
    ToyObject* second = addToy(new ToyObject(true), "CRATE");

    for (const char* asked : {"Crate", "crate", "CRATE"}) {
        char name[16];
        std::strcpy(name, asked);
        int at = 0;
        EXPECT_EQ(manager.findToy(name, &at, 0), first) << asked;
        EXPECT_EQ(at, 1);
        ++at;
        EXPECT_EQ(manager.findToy(name, &at, 0), second) << asked;
        EXPECT_EQ(at, 3);
        ++at;
        EXPECT_EQ(manager.findToy(name, &at, 0), nullptr);
        EXPECT_EQ(at, 4) << "a failed search leaves the index alone";
        EXPECT_STREQ(name, asked) << "exact mode leaves the text alone";
    }
    char partial[] = "Crat";
    EXPECT_EQ(manager.findToy(partial, nullptr, 0), nullptr);
    char empty[] = "";
    EXPECT_EQ(manager.findToy(empty, nullptr, 0), nullptr) << "toys without a name never match";
}

TEST_F(Toys, SubstringLookupIgnoresCaseAndLeavesTheCallersTextAlone) {
    addToy(new ToyObject(true), "Crate");
    ToyObject* barrel = addToy(new ToyObject(true), "BigBARREL01");
    char name[] = "ARRel";
    int at = 0;
    EXPECT_EQ(manager.findToy(name, &at, 1), barrel);
    EXPECT_EQ(at, 1);
    EXPECT_STREQ(name, "ARRel");
    // A literal is read-only: the lookup must not write into it.
    EXPECT_EQ(manager.findToy("BIG", nullptr, 1), barrel);
    EXPECT_EQ(manager.findToy("rat", nullptr, 1), manager.toy(0));
    EXPECT_EQ(manager.findToy("", nullptr, 1), nullptr) << "an empty text names no toy";
}

TEST_F(Toys, KindMaskSelectsToysAndZeroMeansAny) {
    ToyObject* plain = addToy(new ToyObject(true), "Prop");
    ToyObject* placed = addToy(new MatrixToy(true), "Prop");
    const std::uint32_t matrixBit = engine::toyKindTable().getMask("ToyMatrix");
    EXPECT_NE(plain->kindBits, placed->kindBits);
    EXPECT_EQ(placed->kindBits, matrixBit) << "a matrix toy's kind replaces the plain one";
    char name[] = "prop";
    EXPECT_EQ(manager.findToyOfType(0, name), manager.findToy(name));
    EXPECT_EQ(manager.findToyOfType(0, name), plain);
    EXPECT_EQ(manager.findToyOfType(matrixBit, name), placed);
    const std::uint32_t physicsBit = engine::toyKindTable().getMask("ToyPhysics");
    EXPECT_EQ(manager.findToyOfType(physicsBit, name), nullptr);
}

TEST_F(Toys, DestroyedToyLeavesTheListAndTheLastTakesItsPlace) {
    ToyObject* a = addToy(new ToyObject(true), "A");
    ToyObject* b = addToy(new ToyObject(true), "B");
    ToyObject* c = addToy(new ToyObject(true), "C");
    EXPECT_EQ(c->index, 2);
    a->release();
    ASSERT_EQ(manager.toyCount(), 2);
    EXPECT_EQ(manager.toy(0), c);
    EXPECT_EQ(manager.toy(1), b);
    EXPECT_EQ(c->index, 2) << "the index keeps the place the toy joined at";
    char name[] = "c";
    int at = -1;
    EXPECT_EQ(manager.findToy(name, &at, 0), c);
    EXPECT_EQ(at, 0) << "lookups report the list position";
    manager.removeToy(a); // gone already: nothing happens
    EXPECT_EQ(manager.toyCount(), 2);
}

// Lookups by exact name follow the list through removals: toys of one name in list order,
// from the start position given, of the kinds asked for, whichever toys went.
TEST_F(Toys, NameLookupsFollowTheListThroughRemovals) {
    std::vector<ToyObject*> made;
    for (int i = 0; i < 12; ++i)
        made.push_back(
            addToy(i % 3 == 2 ? new MatrixToy(true) : new ToyObject(true), i % 2 ? "Post" : "Gate"));
    const std::uint32_t matrixBit = engine::toyKindTable().getMask("ToyMatrix");
    for (const int gone : {0, 5, 11, 6, 1})
        made[static_cast<std::size_t>(gone)]->release();
    ASSERT_EQ(manager.toyCount(), 7);
    // What a walk of the list finds, for every name, start, kind and mode.
    const auto walk = [&](const char* name, int start, std::uint32_t kinds,
                          int substring) -> std::pair<ToyObject*, int> {
        for (int i = std::max(start, 0); i < manager.toyCount(); ++i) {
            ToyObject* t = manager.toy(i);
            if (!t->name() || (kinds && (t->kindBits & kinds) == 0)) continue;
            const bool match = substring ? engine::stristr(t->name(), name) != nullptr
                                         : engine::equalsNoCase(t->name(), name);
            if (match) return {t, i};
        }
        return {nullptr, -99};
    };
    for (const char* name : {"gate", "POST", "Post", "nothing"}) {
        for (int start = 0; start <= 8; ++start) {
            for (const std::uint32_t kinds : {0u, matrixBit}) {
                SCOPED_TRACE(std::string(name) + " from " + std::to_string(start));
                int at = start;
                const auto [want, wantAt] = walk(name, start, kinds, 0);
                EXPECT_EQ(manager.findToyOfType(kinds, name, &at), want);
                EXPECT_EQ(at, want ? wantAt : start);
            }
        }
    }
    // A toy taking a gone toy's place is found there.
    ToyObject* added = addToy(new ToyObject(true), "Gate");
    int at = 0;
    for (ToyObject* found; (found = manager.findToy("gate", &at)) != added; ++at)
        ASSERT_NE(found, nullptr);
    EXPECT_EQ(manager.toy(at), added);
}

// Numbers counted from 1 in the files (zones, nodes) become indexes from 0; the lowest
// integer stays the lowest instead of wrapping to the highest.
TEST_F(Toys, TheLowestNumbersInAFileStayOutOfRange) {
    for (const auto& [number, index] : {std::pair{1, 0},
                                        {0, -1},
                                        {-5, -6},
                                        {INT_MIN + 1, INT_MIN},
                                        {INT_MIN, INT_MIN},
                                        {INT_MAX, INT_MAX - 1}})
        EXPECT_EQ(engine::indexFromNumber(number), index) << number;
    ParamFile file;
    ASSERT_EQ(file.loadText("[T]\nName = Deep\nZone = -2147483648\nFromNode = -2147483648\n"), 1);
    file.selectSection("T");
    auto* toy = new MatrixToy(true);
    toy->load(&file);
    manager.addChild(toy, toy->toyEventMask);
    EXPECT_EQ(toy->zone, INT_MIN);
    auto* path = new engine::BirdSpline;
    file.selectSection("T");
    path->load(&file);
    manager.addChild(path, 0);
    EXPECT_EQ(path->fromNode, INT_MIN);
    ASSERT_EQ(file.loadText("[Triggers]\nNumberOfTriggers = 1\n[Trigger1]\nRadius = 2\nZone = -2147483648\n"),
              1);
    manager.loadTriggers(&file);
    ASSERT_EQ(manager.triggerCount(), 1);
    EXPECT_EQ(manager.trigger(0)->zone, INT_MIN);
    // A bird's starting node: the first node, never a wrap to the last.
    ASSERT_EQ(
        file.loadText("[BirdManagers]\nNumberOfBirdManagers = 1\n[BirdManager1]\n[BirdSplines]\n"
                      "NumberOfBirdSplines = 1\n[BirdSpline1]\nName = Loop\n[Birds]\nNumberOfBirds = 1\n"
                      "[Bird1]\nIsFlying = 1\nStartingSplineNode = -2147483648\n"),
        1);
    ASSERT_EQ(engine::loadBirdManagers(&file), 1);
    ASSERT_NE(engine::BirdManagerToy::current, nullptr);
    ASSERT_EQ(engine::BirdManagerToy::current->birdCount(), 1);
    EXPECT_EQ(engine::BirdManagerToy::current->birds[0]->startNode, 0);
}

// A bird path's rate is a rate like the physics' ones: one that is no number, below 0 or
// beyond the bound is the default's.
TEST_F(Toys, ABirdPathsRateOutsideItsBoundIsTheDefault) {
    for (const char* fps : {"nan", "inf", "-inf", "-1", "1e9", "3e38", "0", "30", "1000"}) {
        SCOPED_TRACE(fps);
        ParamFile file;
        ASSERT_EQ(file.loadText(std::string("[T]\nFPS = ") + fps + "\n"), 1);
        file.selectSection("T");
        auto* path = new engine::BirdSpline;
        path->load(&file);
        const float given = std::strtof(fps, nullptr);
        EXPECT_EQ(path->fps, given >= 0.0f && given <= engine::BirdSpline::MaxFps ? given : 60.0f);
        manager.addChild(path, 0);
    }
}

TEST_F(Toys, ListsGrowByTen) {
    const int builtIn = manager.triggerActionTypeCount();
    EXPECT_EQ(manager.triggerActionTypeCapacity(), (builtIn + 9) / 10 * 10);
    auto factory = []() -> std::unique_ptr<TriggerAction> { return std::make_unique<TriggerAction>(); };
    while (manager.triggerActionTypeCount() < manager.triggerActionTypeCapacity())
        manager.registerTriggerAction("Filler", factory);
    const int full = manager.triggerActionTypeCapacity();
    manager.registerTriggerAction("One more", factory);
    EXPECT_EQ(manager.triggerActionTypeCapacity(), full + 10);

    EXPECT_EQ(manager.toyCapacity(), 0);
    for (int i = 0; i < 11; ++i)
        addToy(new ToyObject(true), "T");
    EXPECT_EQ(manager.toyCapacity(), 20);
}

struct CountingAction : TriggerAction {
    explicit CountingAction(int tagIn) : tag(tagIn) {}
    int readParameters(ParamFile* file) override {
        ++reads;
        return TriggerAction::readParameters(file);
    }
    int tag;
    int reads = 0;
};

TEST_F(Toys, ActionsAreCreatedByTheFirstRowOfTheirName) {
    const std::string longName(80, 'x');
    manager.registerTriggerAction("Blink",
                                  [] { return std::unique_ptr<TriggerAction>(new CountingAction(1)); });
    manager.registerTriggerAction("BLINK",
                                  [] { return std::unique_ptr<TriggerAction>(new CountingAction(2)); });
    manager.registerTriggerAction(longName.c_str(), [] { return std::make_unique<TriggerAction>(); });
    const auto& row = manager.triggerActionType(manager.triggerActionTypeCount() - 1);
    EXPECT_EQ(std::strlen(row.name), 63u);

    ParamFile file;
    ASSERT_EQ(file.loadText("[A1]\nActionType = blink\nTriggerCounterEquals = 3\n"
                            "[A2]\nActionType = NoSuchAction\n[A3]\n"),
              1);
    file.selectSection("A1");
    std::unique_ptr<TriggerAction> action = manager.createTriggerAction(&file);
    ASSERT_NE(action, nullptr);
    auto& blink = static_cast<CountingAction&>(*action);
    EXPECT_EQ(blink.tag, 1);
    EXPECT_EQ(blink.reads, 1);
    EXPECT_EQ(blink.counterEquals, 3);
    for (const char* section : {"A2", "A3"}) {
        file.selectSection(section);
        EXPECT_EQ(manager.createTriggerAction(&file), nullptr) << section;
    }
}

TEST(TriggerAction, ReadsTheSharedConditions) {
    struct Case {
        const char* text;
        std::int32_t equals, greater;
        float delay;
        std::uint8_t events;
    } cases[] = {
        {"", -1, -1, 0.0f, TriggerAction::ActOnEntry},
        {"TriggerCounterEquals = 3\nTriggerCounterGreaterThan = 4\nTriggerActionDelayTimer = 1.5\n", 3, 4,
         1.5f, TriggerAction::ActOnEntry},
        {"TriggerActionUponEntry = 0\nTriggerActionUponExit = 1\n", -1, -1, 0.0f, TriggerAction::ActOnExit},
        {"TriggerActionUponEntry = Y\nTriggerActionUponExit = T\n", -1, -1, 0.0f,
         TriggerAction::ActOnEntry | TriggerAction::ActOnExit},
        // Only the value 1 turns an event on.
        {"TriggerActionUponEntry = 2\n", -1, -1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        ParamFile file;
        ASSERT_EQ(file.loadText(std::string("[A]\n") + c.text), 1);
        file.selectSection("A");
        TriggerAction action;
        EXPECT_EQ(action.readParameters(&file), 0) << "no test types exist, so no test is made";
        EXPECT_EQ(action.counterEquals, c.equals) << c.text;
        EXPECT_EQ(action.counterGreaterThan, c.greater) << c.text;
        EXPECT_FLOAT_EQ(action.delay, c.delay) << c.text;
        EXPECT_EQ(action.eventFlags, c.events) << c.text;
        EXPECT_EQ(action.remainingDelay, 0.0f);
        EXPECT_EQ(action.pendingEntering, 1);
        EXPECT_EQ(action.actionTest, nullptr);
    }
}

TEST_F(Toys, MatrixToysReadPlacementAndOrientation) {
    load("[MatrixToys]\nNumberOfMatrixToys = 4\n"
         // Yaw wins over the vectors; pitch and roll default to 0.
         "[MatrixToy1]\nName = Turned\nYaw = 90\nLookVector = 0, 1, 0\nUpVector = 1, 0, 0\n"
         "Position = 1, 2, 3\nZone = 3\nStartEnabled = 0\n"
         "[MatrixToy2]\nName = Aimed\nLookVector = -1, 0, 0\n"
         "[MatrixToy3]\nName = Rolled\nYaw = 0\nRoll = 90\n"
         // No section 4: the toy is made from the defaults.
         "[MatrixToy9]\nName = Never\n");
    ASSERT_EQ(manager.toyCount(), 4);
    struct Case {
        const char* name;
        engine::Vec3 forward, up, position;
        int zone, startEnabled;
    } cases[] = {
        {"Turned", {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 2, 3, 1}, 2, 0},
        {"Aimed", {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, 0, 1},
        {"Rolled", {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, 0, 1},
        {"", {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, 0, 1},
    };
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        MatrixToy* toy = matrixToy(i);
        ASSERT_NE(toy->name(), nullptr);
        EXPECT_STREQ(toy->name(), c.name);
        const auto& m = toy->placement.m;
        EXPECT_NEAR(m[2][0], c.forward.x, 1e-3f) << c.name;
        EXPECT_NEAR(m[2][1], c.forward.y, 1e-3f) << c.name;
        EXPECT_NEAR(m[2][2], c.forward.z, 1e-3f) << c.name;
        EXPECT_NEAR(std::fabs(m[1][0]), std::fabs(c.up.x), 1e-3f) << c.name;
        EXPECT_NEAR(m[1][1], c.up.y, 1e-3f) << c.name;
        EXPECT_NEAR(m[1][2], c.up.z, 1e-3f) << c.name;
        EXPECT_EQ(toy->getPosition().x, c.position.x);
        EXPECT_EQ(toy->getPosition().y, c.position.y);
        EXPECT_EQ(toy->getPosition().z, c.position.z);
        EXPECT_EQ(toy->zone, c.zone) << c.name;
        EXPECT_EQ(toy->startEnabled, c.startEnabled);
        EXPECT_EQ(toy->enabled, c.startEnabled);
        EXPECT_EQ(toy->parent(), &manager);
        EXPECT_EQ(toy->eventMask(), engine::EventAll);
    }
}

TEST_F(Toys, ToySectionCountsOfZeroOrLessLoadNothing) {
    for (const char* count : {"0", "-2"}) {
        load((std::string("[MatrixToys]\nNumberOfMatrixToys = ") + count + "\n[MatrixToy1]\nName = A\n")
                 .c_str());
        EXPECT_EQ(manager.toyCount(), 0) << count;
    }
    load("[MatrixToy1]\nName = A\n");
    EXPECT_EQ(manager.toyCount(), 0) << "no MatrixToys section";
}

TEST_F(Toys, ResetRestoresTheStartState) {
    struct Recording : ToyObject {
        void setEnabled(std::int32_t flag) override {
            ToyObject::setEnabled(flag);
            ++calls;
        }
        int calls = 0;
    };
    auto* toy = static_cast<Recording*>(addToy(new Recording, "R"));
    toy->startEnabled = 0;
    toy->setEnabled(1);
    manager.resetToys();
    EXPECT_EQ(toy->enabled, 0);
    EXPECT_EQ(toy->calls, 2);
}

TEST_F(Toys, AttachmentsFindSceneModelsAndTheirNodes) {
    engine::BasicScene scene;
    auto* gate = new engine::VelmiranObject(true);
    gate->setName("GateModel");
    auto* arm = new engine::VelmiranObject(true);
    arm->setName("Arm");
    gate->addChild(arm);
    scene.staticModels.push_back({gate, "Gate01", 0});

    load("[MatrixToys]\nNumberOfMatrixToys = 5\n"
         "[MatrixToy1]\nAttachToSceneRef = gate01\n"
         "[MatrixToy2]\nAttachToSceneRef = Gate01\nAttachToSubObject = arm\n"
         "[MatrixToy3]\nAttachToObject = gatemod\n"
         "[MatrixToy4]\nAttachToSceneRef = Nothing\nAttachToObject = GateModel\n"
         "[MatrixToy5]\nAttachToToy = NoSuchToy\nAttachToObject = GateModel\n");
    struct Case {
        engine::VelmiranObject* attachment;
        std::uint8_t flags;
    } cases[] = {{gate, 0}, {arm, MatrixToy::AttachedToSubObject}, {gate, 0}, {nullptr, 0}, {nullptr, 0}};
    ASSERT_EQ(manager.toyCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(matrixToy(i)->attachment, cases[i].attachment) << "toy " << i + 1;
        EXPECT_EQ(matrixToy(i)->attachFlags, cases[i].flags) << "toy " << i + 1;
    }
    gate->release();
}

} // namespace
