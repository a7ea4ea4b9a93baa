#include "engine/scene/scene_trigger_actions.h"

#include "engine/scene/matrix_toy.h"
#include "engine/scene/scene_services.h"
#include "engine/scene/tests/trigger_world_support.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::TriggerAction;

struct FakeEmitter : engine::SceneSoundEmitter {
    void enable() override { ++enables, playing = 1; }
    void disable() override { ++disables, playing = 0; }
    void reset() override { ++resets; }
    int state() const override { return playing; }
    int isPlaying() const override { return playing; }
    std::uint32_t emitterFlags() const override { return 0; }
    void activate() override { ++activations; }
    void fadeIn() override { ++fadeIns; }
    void fadeOut(int ms) override { fadeOutMs = ms; }
    int enables = 0, disables = 0, resets = 0, activations = 0, fadeIns = 0, fadeOutMs = -1, playing = 0;
};

struct FakeAnimator : engine::PassAnimatorControl {
    float speed() const override { return speedValue; }
    void setSpeed(float s) override { speedValue = s; }
    void setStopped(int s) override { stopped = s; }
    int restartsOnRewind() const override { return restarts; }
    void setTime(float t) override { time = t; }
    void requestRestart() override { ++restartRequests; }
    void setStartTime(float t) override { startTime = t; }
    float speedValue = 3.0f, time = 7.0f, startTime = -1.0f;
    int stopped = 0, restarts = 0, restartRequests = 0;
};

struct FakeServices : engine::SceneServices {
    engine::SceneSoundEmitter* createTriggerEmitter(const engine::TriggerSoundRequest& r) override {
        requests.push_back(r);
        created.push_back(std::make_unique<FakeEmitter>());
        return created.back().get();
    }
    engine::SceneSoundEmitter* placedSoundEmitter(const char* name) override {
        auto it = placed.find(name);
        return it == placed.end() ? nullptr : &it->second;
    }
    void markSoundScope(int global) override { scopes.push_back(global); }
    int soundsSuspended() const override { return suspended; }
    int reverbOn() const override { return reverb > 0; }
    void setReverbLevel(int level) override { reverb = level; }
    engine::GameObject* findLight(const char* name) override {
        return std::string(name) == "Lamp" ? lampNow : nullptr;
    }
    engine::PassAnimatorControl* findPassAnimator(const char* name) override {
        return std::string(name) == "water" ? &animator : nullptr;
    }
    void startMotionBlur(int viewport, float percent, float seconds) override {
        effects.push_back({1, viewport, percent, seconds});
    }
    void setHdrBloom(int viewport, float seconds, float level) override {
        effects.push_back({2, viewport, level, seconds});
    }
    float currentTime() const override { return 12.5f; }

    struct Effect {
        int kind, viewport;
        float amount, seconds;
    };
    std::vector<engine::TriggerSoundRequest> requests;
    std::vector<std::unique_ptr<FakeEmitter>> created;
    std::map<std::string, FakeEmitter> placed;
    std::vector<int> scopes;
    std::vector<Effect> effects;
    int suspended = 0, reverb = 0;
    engine::GameObject lamp{true};
    engine::GameObject* lampNow = &lamp;
    FakeAnimator animator;
};

struct Actions : trigger_world::World {
    void SetUp() override {
        World::SetUp();
        manager->setServices(&services);
        load(trigger_world::oneTrigger("Position = 4, 5, 6\nRadius = 2\n"));
        trigger = manager->trigger(0);
    }
    std::unique_ptr<TriggerAction> make(const std::string& keys) {
        EXPECT_EQ(file.loadText("[A]\n" + keys), 1);
        file.selectSection("A");
        std::unique_ptr<TriggerAction> a = manager->createTriggerAction(&file);
        if (a) a->resolveReferences(trigger);
        return a;
    }
    template <typename T> T& as(std::unique_ptr<TriggerAction>& a) { return dynamic_cast<T&>(*a); }

    FakeServices services;
    engine::ParamFile file;
    engine::TriggerObject* trigger = nullptr;
};

TEST_F(Actions, RegistryHoldsTheTwentyFourKindsInOrder) {
    engine::ToyManager fresh;
    const char* kinds[] = {"EnableTrigger",
                           "Event",
                           "Sound",
                           "FadeSound",
                           "EnableZRLight",
                           "EnableSoundEmitter",
                           "Reverb",
                           "EnableToyObject",
                           "HideStaticModel",
                           "AnimatedTexMap",
                           "MotionBlur",
                           "HDR",
                           "QueueMotion",
                           "PlayMotion",
                           "PlayMorph",
                           "EnableAnimation",
                           "EnablePhysicsToy",
                           "Particles",
                           "ScareBirds",
                           "Weather",
                           "Gap",
                           "StartZone",
                           "Warp",
                           "CarCrush"};
    ASSERT_EQ(fresh.triggerActionTypeCount(), 24);
    EXPECT_EQ(fresh.triggerActionTypeCapacity(), 30);
    for (int i = 0; i < 24; ++i)
        EXPECT_STREQ(fresh.triggerActionType(i).name, kinds[i]);

    // The kinds whose classes sit above the scene make nothing until their layer installs them.
    EXPECT_EQ(make("ActionType = Gap\n"), nullptr);
    ASSERT_EQ(engine::installTriggerActionMaker("gap", [] { return std::make_unique<TriggerAction>(); }), 1);
    EXPECT_NE(make("ActionType = GAP\nTriggerCounterEquals = 2\n"), nullptr);
    EXPECT_EQ(make("ActionType = Gap\nTriggerCounterEquals = 2\n")->counterEquals, 2);
    engine::installTriggerActionMaker("Gap", nullptr);
    EXPECT_EQ(engine::installTriggerActionMaker("NotAKind", nullptr), 0);
}

TEST_F(Actions, EnableTriggerSwitchesTheNamedTrigger) {
    auto off = make("ActionType = EnableTrigger\nTriggerNameRef = t\nEnable = 0\n");
    auto on = make("ActionType = EnableTrigger\nTriggerNameRef = T\n");
    auto none = make("ActionType = EnableTrigger\nTriggerNameRef = Elsewhere\nEnable = 0\n");
    off->execute(nullptr, trigger, 1);
    EXPECT_FALSE(trigger->isActive());
    on->execute(nullptr, trigger, 1);
    EXPECT_TRUE(trigger->isActive());
    none->execute(nullptr, trigger, 1);
    EXPECT_TRUE(trigger->isActive()) << "no such trigger: nothing happens";
}

TEST_F(Actions, EventKeepsItsTextsAndDoesNothing) {
    auto a = make("ActionType = Event\nSender = Gate\nEvent1 = Opened\n");
    auto& e = as<engine::EventTriggerAction>(a);
    EXPECT_EQ(e.sender, "Gate");
    EXPECT_EQ(e.event1, "Opened");
    EXPECT_EQ(e.event2, "");
    a->execute(nullptr, trigger, 1);
}

TEST_F(Actions, SoundEmitterIsMadeWhereTheKeysSay) {
    auto* toy = new engine::MatrixToy(true);
    engine::ParamFile toyFile;
    ASSERT_EQ(toyFile.loadText("[T]\nName = Horn\n"), 1);
    toyFile.selectSection("T");
    toy->load(&toyFile);
    manager->addChild(toy, toy->toyEventMask);

    auto atTrigger =
        make("ActionType = Sound\nFileName = bell.wav\nPositional = 1\nMaxDistance = 80\nIsLooping = 1\n");
    auto placed = make("ActionType = Sound\nFileName = horn.wav\nPositional = 1\nPosition = 1, 2, 3\n"
                       "OneShotTriggerDistance = 9\nIsStream = 1\nIsGlobalSound = 1\nToyNameRef = horn\n");
    auto plain = make("ActionType = Sound\nFileName = music.wav\n");
    ASSERT_EQ(services.requests.size(), 3u);
    const auto& r0 = services.requests[0];
    EXPECT_STREQ(r0.fileName, "bell.wav");
    EXPECT_EQ(r0.position.x, 4.0f) << "no position: the trigger's";
    EXPECT_EQ(r0.oneShotDistance, 80.0f) << "no one-shot distance: the maximum distance";
    EXPECT_EQ(r0.minDistance, 10.0f);
    EXPECT_EQ(r0.flags, 0x81u | 0x04u);
    const auto& r1 = services.requests[1];
    EXPECT_EQ(r1.position.y, 2.0f);
    EXPECT_EQ(r1.oneShotDistance, 9.0f);
    EXPECT_EQ(r1.flags, 0x81u | 0x10u);
    EXPECT_EQ(r1.attachTo, nullptr) << "a matrix toy has no world object to attach to";
    const auto& r2 = services.requests[2];
    EXPECT_EQ(r2.oneShotDistance, 0.0f);
    EXPECT_EQ(r2.position.x, 0.0f);
    EXPECT_EQ(services.scopes, (std::vector<int>{0, 1, 0}));

    FakeEmitter& bell = *services.created[0];
    atTrigger->execute(nullptr, trigger, 0);
    EXPECT_EQ(bell.enables, 0) << "exits play nothing";
    services.suspended = 1;
    atTrigger->execute(nullptr, trigger, 1);
    EXPECT_EQ(bell.enables, 0) << "suspended sounds do not start";
    services.suspended = 0;
    atTrigger->execute(nullptr, trigger, 1);
    EXPECT_EQ(bell.enables, 1);
    EXPECT_EQ(bell.resets, 1);
    atTrigger->reset();
    EXPECT_EQ(bell.disables, 1);
    EXPECT_EQ(bell.resets, 2);
}

TEST_F(Actions, FadeAndEnableSoundEmitterDrivePlacedSounds) {
    FakeEmitter& river = services.placed["River"];
    auto fadeIn = make("ActionType = FadeSound\nSoundName = River\nEnable = 1\n");
    auto fadeOut = make("ActionType = FadeSound\nSoundName = River\nMsFadeTime = 750\n");
    auto stop = make("ActionType = EnableSoundEmitter\nSoundName = River\n");
    auto start = make("ActionType = EnableSoundEmitter\nSoundName = River\nEnable = 1\n");
    auto missing = make("ActionType = FadeSound\nSoundName = Sea\nEnable = 1\n");
    fadeIn->execute(nullptr, trigger, 1);
    EXPECT_EQ(river.activations, 1);
    EXPECT_EQ(river.fadeIns, 1);
    fadeOut->execute(nullptr, trigger, 1);
    EXPECT_EQ(river.fadeOutMs, 750);
    start->execute(nullptr, trigger, 1);
    stop->execute(nullptr, trigger, 1);
    EXPECT_EQ(river.enables, 1);
    EXPECT_EQ(river.disables, 1);
    missing->execute(nullptr, trigger, 1);
}

TEST_F(Actions, ReverbTurnsOnOffAndToggles) {
    struct Case {
        const char* keys;
        int before, after;
    } cases[] = {
        {"TurnOn = 1\nReverbVolume = 60\n", 0, 60},
        {"TurnOff = 1\n", 60, 0},
        {"TurnOn = 1\nTurnOff = 1\n", 0, 100},
        {"TurnOn = 1\nTurnOff = 1\n", 100, 0},
        {"ReverbVolume = 5\n", 42, 42},
    };
    for (const Case& c : cases) {
        auto a = make(std::string("ActionType = Reverb\n") + c.keys);
        services.reverb = c.before;
        a->execute(nullptr, trigger, 1);
        EXPECT_EQ(services.reverb, c.after) << c.keys << " from " << c.before;
        a->reset();
        EXPECT_EQ(services.reverb, 0);
    }
}

TEST_F(Actions, LightsToysAndStaticModels) {
    auto lampOff = make("ActionType = EnableZRLight\nLightRefName = Lamp\nEnableLight = 0\n");
    make("ActionType = EnableZRLight\nLightRefName = Nothing\n")->execute(nullptr, trigger, 1);
    lampOff->execute(nullptr, trigger, 1);
    EXPECT_FALSE(services.lamp.isActive());

    auto* toy = new engine::ToyObject(true);
    engine::ParamFile toyFile;
    ASSERT_EQ(toyFile.loadText("[T]\nName = Flag\n"), 1);
    toyFile.selectSection("T");
    toy->load(&toyFile);
    manager->addChild(toy, toy->toyEventMask);
    make("ActionType = EnableToyObject\nToyObjectName = FLAG\nEnableToy = 0\n")->execute(nullptr, trigger, 1);
    EXPECT_EQ(toy->enabled, 0);
    // The toy goes before the trigger fires: the action does nothing.
    auto enableFlag = make("ActionType = EnableToyObject\nToyObjectName = Flag\n");
    ASSERT_EQ(as<engine::EnableToyTriggerAction>(enableFlag).toy.get(), toy);
    toy->release();
    EXPECT_EQ(as<engine::EnableToyTriggerAction>(enableFlag).toy.get(), nullptr);
    enableFlag->execute(nullptr, trigger, 1);

    auto* hut = new engine::VelmiranObject(true);
    hut->setName("HutModel");
    auto* shed = new engine::VelmiranObject(true);
    shed->setName("ShedModel");
    scene.staticModels.push_back({hut, "Hut01", 0});
    scene.staticModels.push_back({shed, "Shed01", 0});
    make("ActionType = HideStaticModel\nModelName = hutmodel\n")->execute(nullptr, trigger, 1);
    EXPECT_TRUE(hut->searchFlags & engine::SearchFlagHidden);
    // With both names the reference name alone counts.
    make("ActionType = HideStaticModel\nModelName = HutModel\nRefName = shed01\n")
        ->execute(nullptr, trigger, 1);
    EXPECT_TRUE(shed->searchFlags & engine::SearchFlagHidden);
    make("ActionType = HideStaticModel\nModelName = HutModel\nHideModel = 0\n")->execute(nullptr, trigger, 1);
    EXPECT_FALSE(hut->searchFlags & engine::SearchFlagHidden);
    scene.staticModels.clear();
    hut->release();
    shed->release();
}

// The trigger, light or model an action names may go, and another of the name come, between
// the level's start and the firing: the action works on what is there as it runs and never
// on what went (which the address sanitizer would see read after its release).
TEST_F(Actions, TargetsAreTheOnesThereAsTheActionRuns) {
    auto disableT = make("ActionType = EnableTrigger\nTriggerNameRef = t\nEnable = 0\n");
    trigger->release();
    disableT->execute(nullptr, nullptr, 1);
    load(trigger_world::oneTrigger("Radius = 2\n"));
    engine::TriggerObject* again = manager->findTrigger("T");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->isActive());
    trigger = again;
    disableT->execute(nullptr, nullptr, 1);
    EXPECT_FALSE(again->isActive());

    auto lampOff = make("ActionType = EnableZRLight\nLightRefName = Lamp\nEnableLight = 0\n");
    engine::GameObject newLamp{true};
    services.lampNow = &newLamp;
    lampOff->execute(nullptr, nullptr, 1);
    EXPECT_FALSE(newLamp.isActive());
    EXPECT_TRUE(services.lamp.isActive());
    services.lampNow = nullptr;
    lampOff->execute(nullptr, nullptr, 1);

    for (const char* keys : {"ModelName = HutModel\n", "RefName = Hut01\n"}) {
        SCOPED_TRACE(keys);
        auto* hut = new engine::VelmiranObject(true);
        hut->setName("HutModel");
        scene.staticModels.push_back({hut, "Hut01", 0});
        auto hide = make(std::string("ActionType = HideStaticModel\n") + keys);
        scene.staticModels.clear();
        hut->release();
        hide->execute(nullptr, nullptr, 1);
        auto* rebuilt = new engine::VelmiranObject(true);
        rebuilt->setName("HutModel");
        scene.staticModels.push_back({rebuilt, "Hut01", 0});
        hide->execute(nullptr, nullptr, 1);
        EXPECT_TRUE(rebuilt->searchFlags & engine::SearchFlagHidden);
        scene.staticModels.clear();
        rebuilt->release();
    }
}

TEST_F(Actions, AnimatedTextureStates) {
    EXPECT_EQ(engine::AnimatedTexMapTriggerAction::stateFromName("PLAY"),
              engine::AnimatedTexMapTriggerAction::Play);
    EXPECT_EQ(engine::AnimatedTexMapTriggerAction::stateFromName("Pause"),
              engine::AnimatedTexMapTriggerAction::Pause);
    EXPECT_EQ(engine::AnimatedTexMapTriggerAction::stateFromName("RewindPlay"),
              engine::AnimatedTexMapTriggerAction::RewindPlay);
    EXPECT_EQ(engine::AnimatedTexMapTriggerAction::stateFromName("go"),
              engine::AnimatedTexMapTriggerAction::Stop);

    FakeAnimator& water = services.animator;
    auto a =
        make("ActionType = AnimatedTexMap\nShaderPassAnimatorName = water\nInitialAnimationState = stop\n"
             "TriggeredAnimationState = Play\n");
    EXPECT_EQ(water.stopped, 1) << "the initial state applies once the references resolve";
    EXPECT_EQ(water.speedValue, 0.0f);
    EXPECT_EQ(water.time, 0.0f);
    EXPECT_EQ(water.startTime, 12.5f);
    a->execute(nullptr, trigger, 1);
    EXPECT_EQ(water.stopped, 0);
    EXPECT_EQ(water.speedValue, 3.0f) << "the speed saved at first use comes back";
    water.restarts = 1;
    water.time = 5.0f;
    a->reset();
    EXPECT_EQ(water.restartRequests, 1) << "an animator that restarts rewinds by request";
    EXPECT_EQ(water.time, 5.0f);
    make("ActionType = AnimatedTexMap\nShaderPassAnimatorName = lava\n")->execute(nullptr, trigger, 1);
}

TEST_F(Actions, MotionBlurAndBloomPerViewport) {
    make("ActionType = MotionBlur\nEnable = 1\nPercent = 40\nTimeFrame = 2\n")->execute(nullptr, trigger, 1);
    make("ActionType = MotionBlur\nPercent = 40\nTimeFrame = 2\nViewport = 2\n")
        ->execute(nullptr, trigger, 1);
    make("ActionType = HDR\nEnable = 1\nTimeFrame = 3\nViewport = 1\n")->execute(nullptr, trigger, 1);
    make("ActionType = HDR\nTimeFrame = 3\n")->execute(nullptr, trigger, 1);
    ASSERT_EQ(services.effects.size(), 4u);
    const struct {
        int kind, viewport;
        float amount, seconds;
    } expected[] = {{1, 0, 40, 2}, {1, 2, 0, 0}, {2, 1, 0.1f, 3}, {2, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(services.effects[i].kind, expected[i].kind) << i;
        EXPECT_EQ(services.effects[i].viewport, expected[i].viewport) << i;
        EXPECT_FLOAT_EQ(services.effects[i].amount, expected[i].amount) << i;
        EXPECT_FLOAT_EQ(services.effects[i].seconds, expected[i].seconds) << i;
    }
}

TEST_F(Actions, WithoutServicesTheActionsDoNothing) {
    manager->setServices(nullptr);
    for (const char* keys :
         {"ActionType = Sound\nFileName = a.wav\n", "ActionType = FadeSound\nSoundName = a\n",
          "ActionType = Reverb\nTurnOn = 1\n", "ActionType = MotionBlur\nEnable = 1\n",
          "ActionType = AnimatedTexMap\nShaderPassAnimatorName = water\n"}) {
        auto a = make(keys);
        ASSERT_NE(a, nullptr) << keys;
        a->execute(nullptr, trigger, 1);
        a->reset();
    }
    EXPECT_TRUE(services.requests.empty());
    EXPECT_EQ(services.reverb, 0);
}

} // namespace
