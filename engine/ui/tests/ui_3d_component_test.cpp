// The interface's 3D scene and its components, without a device: the camera and the search
// node that init makes, the 3D components made by the factory from a layer file (a missing
// model leaves an empty component and the page loads), their turning by themselves and by
// the analog sticks, their registration while active, the hidden bit, and the animated
// component's motion times, blends and directions.
#include "engine/anim/character.h"
#include "engine/anim/motion.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/pc/xbox_camera.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/renderable_object.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_user.h"
#include "engine/world/search_node.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float Step = 1.0f / 30.0f;
constexpr float Pi = 3.14159265f;

class UI3D : public ::testing::Test {
protected:
    void SetUp() override {
        buildMathTables();
        files.add("UI\\S.pag",
                  {{"Layers", {{"layer", "Stand, Stand"}}}, {"Main", {{"layer", "Stand, Stand"}}}});
        files.add("UI\\S.lod", {{"All", {{"layer", "Stand"}}}});
        files.add("UI\\Stand.lyr",
                  {{"Root",
                    {{"Type", "UIContainer"},
                     {"component", "Bike"},
                     {"component", "Later"},
                     {"component", "Rider"},
                     {"component", "Outside"}}},
                   {"Bike",
                    {{"Type", "UIStatic3DComponent"},
                     {"SLT", "NoSuchModel"},
                     {"GeometryContentDirectory", "Geo"},
                     {"Position", "2, 0, 9"},
                     {"Look", "1, 0, 0"}}},
                   {"Later", {{"Type", "uistatic3dcomponent"}, {"DynamicLoad", "1"}, {"SLT", "NoSuchModel"}}},
                   {"Rider", {{"Type", "UIAnimated3DComponent"}, {"MCF", "NoSuchRider.mcf"}}},
                   {"Outside", {{"Type", "UIStatic3DComponent"}, {"AddToHeirarchy", "0"}}}});
        files.mount();
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadUI("S"), 1);
        ui.loadResourceGroup("All", 0, 0, 0);
        ASSERT_EQ(ui.pushPage("Main", 0), 1);
        ui.tick(0);
    }
    void TearDown() override {
        for (auto& [component, model] : given) {
            component->renderable->setObject(nullptr);
            model->release();
        }
    }

    template <class T> T* component(const char* name) {
        UILayer* layer = ui.findLayer("Stand");
        return layer ? dynamic_cast<T*>(layer->findComponent(name)) : nullptr;
    }
    // A plain model handed to the component, as a loaded one would be.
    RenderableObject* giveModel(UI3DComponent* c) {
        auto* model = new RenderableObject(true);
        c->renderable->setObject(model);
        given.emplace_back(c, model);
        return model;
    }
    // Whether the object is an entry of the node's lists.
    static bool registeredIn(VelmiranObject* object, SearchNode* node) {
        return object->registration() && object->registration()->node == node;
    }
    void turn(UI3DComponent* c, float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += Step)
            c->update(Step);
    }

    test::UIFiles files;
    test::FakeUIManager ui;
    std::vector<std::pair<UI3DComponent*, RenderableObject*>> given;
};

TEST_F(UI3D, InitMakesTheCameraAndTheSearchNodeWithTwoLists) {
    UI3DScene* scene = ui.scene3D();
    ASSERT_NE(scene, nullptr);
    SearchNode* node = scene->searchNode();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->staticMethod(), nullptr);
    EXPECT_NE(node->dynamicMethod(), nullptr);
    EXPECT_NE(node->staticMethod(), node->dynamicMethod());
    EXPECT_EQ(node->parent(), &ui);
    EXPECT_EQ(node->eventMask(), std::uint32_t(EventTick));
    pc::XboxCamera* camera = scene->camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->parent(), &ui);
    EXPECT_EQ(camera->searchNode, node);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 35.0f);
    EXPECT_FLOAT_EQ(camera->position.x, 0.0f);
    EXPECT_FLOAT_EQ(camera->position.z, 0.0f);
    EXPECT_FLOAT_EQ(camera->forward.z, 1.0f);
    EXPECT_FLOAT_EQ(camera->up.y, 1.0f);
    EXPECT_EQ(scene->modelSearchNode(), node);
    ASSERT_NE(scene->sun(), nullptr);
    EXPECT_EQ(scene->sun()->type, LightEmitter::TypeDirectional);
    ASSERT_NE(scene->ambient(), nullptr);
    EXPECT_EQ(scene->ambient()->type, LightEmitter::TypeAmbient);
    // The frame's lights are current only while a frame draws.
    EXPECT_EQ(LightManager::current(), nullptr);
    scene->queueVisible();
    ASSERT_NE(LightManager::current(), nullptr);
    EXPECT_EQ(LightManager::current()->findLight(LightEmitter::TypeDirectional, 0), scene->sun());
    scene->endFrame();
    EXPECT_EQ(LightManager::current(), nullptr);
    // Another manager's lights are left to it.
    {
        LightManager game;
        scene->queueVisible();
        EXPECT_EQ(LightManager::current(), &game);
        EXPECT_EQ(game.findLight(LightEmitter::TypeDirectional, 0), nullptr);
        scene->endFrame();
        EXPECT_EQ(LightManager::current(), &game);
    }
    EXPECT_EQ(LightManager::current(), nullptr);
}

TEST_F(UI3D, UnloadWithoutASceneAndAMissingSceneLeaveTheCameraInTheInterfacesNode) {
    UI3DScene* scene = ui.scene3D();
    ui.unloadScene();
    EXPECT_EQ(scene->scene(), nullptr);
    EXPECT_EQ(ui.setUIScene("Env\\Nowhere\\Nowhere", 0, 0), 0);
    EXPECT_EQ(scene->scene(), nullptr);
    EXPECT_EQ(scene->sceneRoot(), nullptr);
    EXPECT_EQ(scene->camera()->searchNode, scene->searchNode());
    EXPECT_EQ(scene->camera()->parent(), &ui);
    ui.unloadScene();
    EXPECT_EQ(scene->camera()->parent(), &ui);
}

TEST_F(UI3D, TheFactoryMakesBothKindsAndAMissingModelLeavesThemEmpty) {
    auto* bike = component<UIStatic3DComponent>("Bike");
    auto* later = component<UIStatic3DComponent>("Later");
    auto* rider = component<UIAnimated3DComponent>("Rider");
    auto* outside = component<UIStatic3DComponent>("Outside");
    ASSERT_NE(bike, nullptr);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(outside, nullptr);
    for (UI3DComponent* c : {static_cast<UI3DComponent*>(bike), static_cast<UI3DComponent*>(later),
                             static_cast<UI3DComponent*>(rider)}) {
        EXPECT_EQ(c->object(), nullptr) << c->name().c_str();
        ASSERT_NE(c->renderable, nullptr);
        EXPECT_EQ(c->addToHierarchy, 1);
    }
    EXPECT_EQ(bike->isLoaded(), 0);
    EXPECT_EQ(bike->modelName, "NoSuchModel");
    EXPECT_EQ(bike->hasGeometryDirectory, 1);
    EXPECT_EQ(bike->geometryDirectory, "Geo");
    EXPECT_EQ(bike->hasTextureDirectory, 0);
    EXPECT_EQ(bike->textureDirectory, "none");
    EXPECT_FLOAT_EQ(bike->look.x, 1.0f);
    EXPECT_FLOAT_EQ(bike->position.x, 2.0f);
    EXPECT_FLOAT_EQ(bike->position.z, 9.0f);
    EXPECT_EQ(later->dynamicLoad, 1);
    EXPECT_EQ(later->isLoaded(), 0);
    EXPECT_EQ(rider->modelName, "NoSuchRider.mcf");
    EXPECT_EQ(rider->isLoaded(), 0);
    EXPECT_EQ(rider->getAnimation(), nullptr);
    EXPECT_EQ(outside->addToHierarchy, 0);
    // A model asked for again that is still missing: still empty, no crash.
    later->setModel("NoSuchModel");
    EXPECT_EQ(later->isLoaded(), 0);
    later->setModel(nullptr);
    rider->setModel("Other.mcf");
    EXPECT_EQ(rider->isLoaded(), 0);
    ui.tick(Step);
}

TEST_F(UI3D, ActiveComponentsRegisterTheirModelsAndHiddenOnesKeepTheirPlace) {
    auto* bike = component<UIStatic3DComponent>("Bike");
    auto* outside = component<UIStatic3DComponent>("Outside");
    ASSERT_NE(bike, nullptr);
    RenderableObject* model = giveModel(bike);
    RenderableObject* other = giveModel(outside);
    SearchNode* node = ui.scene3D()->searchNode();
    bike->onActivate();
    outside->onActivate();
    EXPECT_TRUE(registeredIn(model, node));
    EXPECT_EQ(other->registration(), nullptr) << "AddToHeirarchy 0 keeps it out";
    bike->setVisible(0);
    EXPECT_TRUE(registeredIn(model, node));
    EXPECT_NE(model->searchFlags & SearchFlagHidden, 0);
    bike->setVisible(1);
    EXPECT_EQ(model->searchFlags & SearchFlagHidden, 0);
    bike->onDeactivate();
    EXPECT_EQ(model->registration(), nullptr);
    EXPECT_EQ(bike->renderable->searchNode(), nullptr);
}

TEST_F(UI3D, AlphaAndColourReachTheModelAndWithoutOneTheColourIsWhite) {
    auto* bike = component<UIStatic3DComponent>("Bike");
    Vec3 c{};
    bike->getColorVector(&c);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    bike->setAlpha(100); // no model: nothing happens
    RenderableObject* model = giveModel(bike);
    bike->setAlpha(128);
    EXPECT_FLOAT_EQ(model->opacity, 128.0f / 255.0f);
    const Vec3 red{1, 0, 0, 0.5f};
    bike->setColorVector(&red);
    bike->getColorVector(&c);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    EXPECT_FLOAT_EQ(c.w, 0.5f);
    bike->setAlpha(999);
    EXPECT_FLOAT_EQ(model->opacity, 1.0f);
}

// The turn in one second for each way of turning: 120 degrees a second by itself, and the
// analog stick of controller 0 (its user active) on top of it or alone. Without the game's
// pads the controls are fed as a pad would feed them.
TEST_F(UI3D, ModelsTurnByThemselvesAndByTheStick) {
    ui.getUser(0)->active = 1;
    ui.getUser(0)->addControllerMask(1u);
    const float w = 120.0f * Pi / 180.0f, m = 2.5f;
    const struct {
        const char* name;
        int autoRotate, listen;
        float stick, expected;
    } cases[] = {
        {"by itself", 1, 0, 0.0f, w},
        {"a centred stick turns it back", 1, 1, 0.0f, -w},
        // Past the dead zone the stick's travel is stretched over the whole range.
        {"stick half right", 1, 1, 0.5f, 0.375f * m + w},
        {"stick half left", 1, 1, -0.5f, -0.375f * m - w},
        {"stick in the dead zone", 0, 1, 0.15f, 0.0f},
        {"stick alone, full right", 0, 1, 1.0f, m},
        {"stick past full (clamped)", 0, 1, 7.0f, m},
        {"stick not finite", 0, 1, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"still", 0, 0, 1.0f, 0.0f},
    };
    auto* bike = component<UIStatic3DComponent>("Bike");
    giveModel(bike);
    EXPECT_EQ(bike->analogControl(0), nullptr) << "made when a layout listens";
    bike->setAnalogValue(0, 1.0f);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        UI3DComponentLayout layout("Bike");
        layout.autoRotate = k.autoRotate;
        layout.listenToAnalogStick = k.listen;
        layout.angularVelocity = w;
        bike->applyLayout(&layout);
        bike->setAnalogValue(0, k.stick);
        EXPECT_FLOAT_EQ(bike->getAngle(), 0.0f);
        turn(bike, 1.0f);
        EXPECT_NEAR(bike->getAngle(), std::fmod(k.expected, 2.0f * Pi), 0.01f);
        bike->setAnalogValue(0, 0.0f);
    }
    // A stick of a controller no active user owns turns nothing.
    UI3DComponentLayout layout("Bike");
    layout.listenToAnalogStick = 1;
    bike->applyLayout(&layout);
    bike->setAnalogValue(2, 1.0f);
    turn(bike, 1.0f);
    EXPECT_FLOAT_EQ(bike->getAngle(), 0.0f);
}

TEST_F(UI3D, TheTurnIsAboutTheAxisAndTheModelStaysAtItsPosition) {
    auto* bike = component<UIStatic3DComponent>("Bike");
    RenderableObject* model = giveModel(bike);
    UI3DComponentLayout layout("Bike");
    layout.position = Vec3{3, -1, 12, 1};
    layout.look = Vec3{1, 0, 0, 0};
    layout.autoRotate = 1;
    layout.angularVelocity = Pi / 2; // a quarter turn a second
    bike->applyLayout(&layout);
    turn(bike, 1.0f);
    Matrix4 local;
    model->getLocalMatrix(local);
    EXPECT_NEAR(local.m[3][0], 3.0f, 1e-4f);
    EXPECT_NEAR(local.m[3][1], -1.0f, 1e-4f);
    EXPECT_NEAR(local.m[3][2], 12.0f, 1e-4f);
    // The model's look (its z row), which was +x, now points along z (or -z).
    EXPECT_NEAR(std::fabs(local.m[2][2]), 1.0f, 0.01f);
    EXPECT_NEAR(local.m[2][1], 0.0f, 1e-4f);
    EXPECT_NEAR(local.m[1][1], 1.0f, 1e-4f) << "up stays up";
    // Non-finite placement keeps a usable frame.
    layout.position = Vec3{std::numeric_limits<float>::infinity(), 0, 0, 1};
    layout.look = Vec3{0, 0, 0, 0};
    layout.angularVelocity = std::numeric_limits<float>::quiet_NaN();
    bike->applyLayout(&layout);
    turn(bike, 1.0f);
    model->getLocalMatrix(local);
    for (auto& row : local.m)
        for (float v : row)
            EXPECT_TRUE(std::isfinite(v));
}

class Motions : public UI3D {
protected:
    void SetUp() override {
        UI3D::SetUp();
        rider = component<UIAnimated3DComponent>("Rider");
        ASSERT_NE(rider, nullptr);
        motion.name = "Spin";
        motion.duration = 1.0f;
    }
    Motion motion;
    MotionInstance instance{&motion};
    UIAnimated3DComponent* rider = nullptr;
};

TEST_F(Motions, AForwardMotionReachesItsEndInItsDurationAndTheBlendInAQuarterOfIt) {
    rider->playAnimation(&instance, 1);
    EXPECT_FLOAT_EQ(rider->time, 0.0f);
    EXPECT_FLOAT_EQ(rider->blendWeight, 1.0f);
    EXPECT_EQ(rider->isAnimationFinished(), 0);
    for (int i = 0; i < 3; ++i)
        rider->update(0.25f / 3.0f);
    EXPECT_NEAR(rider->blendWeight, 0.0f, 1e-5f);
    EXPECT_NEAR(rider->time, 0.25f, 1e-5f);
    for (int i = 0; i < 10; ++i)
        rider->update(0.25f / 3.0f);
    EXPECT_FLOAT_EQ(rider->time, 1.0f);
    EXPECT_EQ(rider->isAnimationFinished(), 1);
    // Finished, it stays at its end.
    rider->update(0.5f);
    EXPECT_FLOAT_EQ(rider->time, 1.0f);
}

// A character of one bone that the motion turns a quarter turn about y: played from its rest
// pose, the bone blends into the motion over a quarter of the motion's length.
TEST_F(Motions, PlayingBlendsFromTheRestPoseIntoTheMotion) {
    auto* character = new Character(true);
    auto* root = new VelmiranObject(true);
    auto* bone = new VelmiranObject(true);
    root->setName("Root");
    bone->setName("Bone");
    root->addChild(bone);
    character->addChild(root, EventAll);
    character->bindModel(root);
    MotionTrack track;
    track.node = "Bone";
    const float h = std::sqrt(0.5f);
    track.rotationTimes = {0.0f, 1.0f};
    track.rotations = {Quaternion{0, h, 0, h}, Quaternion{0, h, 0, h}};
    motion.tracks = {track};
    rider->adoptCharacter(character);
    MotionInstance* spin = character->findMotionInstance(&motion);
    ASSERT_NE(spin, nullptr);
    // The turn of the bone: the cosine of its angle about y.
    auto boneCosine = [&] {
        Matrix4 m;
        bone->getLocalMatrix(m);
        return m.m[0][0];
    };
    rider->playAnimation(spin, 1);
    EXPECT_NEAR(boneCosine(), 1.0f, 1e-4f) << "at rest";
    rider->update(0.125f);
    EXPECT_NEAR(rider->blendWeight, 0.5f, 1e-4f);
    EXPECT_NEAR(boneCosine(), std::cos(Pi / 4), 0.01f) << "half way into the quarter turn";
    rider->update(0.125f);
    rider->update(0.1f);
    EXPECT_NEAR(boneCosine(), 0.0f, 0.01f) << "the motion's own pose";
    // Set without the blend, it takes the motion's pose at once.
    rider->reverseAnimation(1);
    character->writeRestPose();
    rider->setAnimation(spin, 1);
    rider->update(Step);
    EXPECT_NEAR(boneCosine(), 0.0f, 0.01f);
}

TEST_F(Motions, ABackwardMotionEndsAtZeroWithoutWaitingForTheBlend) {
    rider->blendSpeedRatio = 0.1f;
    rider->setAnimationState(&instance, 0.5f, 1.0f, 0);
    rider->update(0.25f);
    EXPECT_NEAR(rider->time, 0.25f, 1e-5f);
    // The blend would take ten seconds at this ratio.
    rider->update(0.3f);
    EXPECT_FLOAT_EQ(rider->time, 0.0f);
    EXPECT_EQ(rider->isAnimationFinished(), 1);
}

TEST_F(Motions, DelaysWaitAndAHeldMotionStays) {
    rider->setAnimation(&instance, 1);
    rider->delay = 0.5f;
    rider->update(0.3f);
    EXPECT_FLOAT_EQ(rider->time, 0.0f);
    rider->update(0.3f);
    EXPECT_FLOAT_EQ(rider->delay, 0.0f);
    EXPECT_FLOAT_EQ(rider->time, 0.0f);
    rider->update(0.1f);
    EXPECT_NEAR(rider->time, 0.1f, 1e-5f);
    rider->delay = UIAnimated3DComponent::HoldDelay;
    rider->update(0.5f);
    EXPECT_NEAR(rider->time, 0.1f, 1e-5f);
}

TEST_F(Motions, RestartAndReverseGoToTheEndsOfTheDirection) {
    rider->setAnimationState(&instance, 0.4f, 0.7f, 1);
    rider->restartAnimation();
    EXPECT_FLOAT_EQ(rider->time, 1.0f);
    EXPECT_FLOAT_EQ(rider->blendWeight, 0.0f);
    EXPECT_EQ(rider->isAnimationFinished(), 1);
    rider->reverseAnimation(0);
    EXPECT_EQ(rider->forward, 0);
    EXPECT_FLOAT_EQ(rider->time, 1.0f);
    EXPECT_EQ(rider->isAnimationFinished(), 0);
    rider->reverseAnimation(1);
    EXPECT_FLOAT_EQ(rider->time, 0.0f);
    // No motion, a motion of no length, a step that is not finite: finished or unchanged.
    rider->setAnimation(nullptr, 1);
    EXPECT_EQ(rider->isAnimationFinished(), 1);
    motion.duration = 0.0f;
    rider->setAnimation(&instance, 1);
    rider->update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(rider->time, 0.0f);
    rider->update(Step);
    EXPECT_EQ(rider->isAnimationFinished(), 1);
    EXPECT_EQ(rider->setAnimationByName("Spin", 1), 0) << "no character";
}

} // namespace
} // namespace engine
