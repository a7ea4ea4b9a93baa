#include "engine/ui/ui_3d_scene.h"

#include "engine/core/game_object.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_particle_manager.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_target.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/toy_loader.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "platform/os/trace.h"

#include <string>

namespace engine {

namespace {

// The default light of the menus' models: a sun from above and in front, and a soft fill.
const Vec3 DefaultSunDirection{-0.35f, -0.75f, 0.55f, 0};
const Vec3 DefaultSun{0.75f, 0.72f, 0.66f, 0};
const Vec3 DefaultAmbient{0.38f, 0.40f, 0.45f, 0};

void unlinkAndRelease(GameObject*& object) {
    if (!object) return;
    object->detach();
    object->release();
    object = nullptr;
}

} // namespace

UI3DScene::UI3DScene(GameObject& owner) : owner_(owner) {}

UI3DScene::~UI3DScene() {
    unloadScene();
    if (camera_) {
        camera_->removeFromSearch();
        GameObject* camera = camera_;
        unlinkAndRelease(camera);
        camera_ = nullptr;
    }
    if (searchNode_) {
        GameObject* node = searchNode_;
        unlinkAndRelease(node);
        searchNode_ = nullptr;
    }
    if (staticList_) staticList_->release();
    if (dynamicList_) dynamicList_->release();
    releaseLights();
}

void UI3DScene::createSearchLists() {
    if (searchNode_) return;
    staticList_ = new SearchList(SearchListSize);
    dynamicList_ = new SearchList(SearchListSize);
    searchNode_ = new SearchNode(owner_.isActive());
    owner_.addChild(searchNode_, EventTick);
    searchNode_->setStaticSearchMethod(staticList_);
    searchNode_->setDynamicSearchMethod(dynamicList_);
}

void UI3DScene::createCamera() {
    if (camera_) return;
    RenderTarget* target = RenderTarget::current();
    Camera* previous = target ? target->camera : nullptr;
    auto* camera = new pc::XboxCamera(true);
    if (!camera->initialize()) return; // released by the failed init
    camera_ = camera;
    // The race's camera keeps the target: the interface's draws only while it draws.
    if (target) target->setCamera(previous);
    if (searchNode_) camera_->setSearchNode(searchNode_, SearchDynamic);
    const Vec3 position{0, 0, 0, 1}, forward{0, 0, 1, 0}, up{0, 1, 0, 0};
    const float fov = FieldOfView;
    // The menus' models stand a few feet to a few hundred feet away; a backdrop reaches
    // as far as a track's view.
    camera_->setClipPlanes(NearPlane, FarPlane);
    camera_->setPose(&position, &forward, &up, nullptr, &fov);
    camera_->setViewport(0, 0, camera_->maxWidth, camera_->maxHeight);
    owner_.addChild(camera_, EventAll);
    setLighting(DefaultSunDirection, DefaultSun, DefaultAmbient);
}

int UI3DScene::loadScene(std::string_view name) {
    auto* scene = new BasicScene(true);
    const std::string path(name);
    // The scene reads its information, static models, sounds, skies, terrain and vegetation.
    if (path.empty() || !scene->loadScene(path.c_str())) {
        platform::trace(platform::TraceLevel::Warning, "UI", "the interface's scene %s does not load",
                        path.c_str());
        scene->release();
        return 0;
    }
    // Its particles, when it names a particle set and there is a picture to draw them in;
    // before the toys, whose emitters fill them. They go with the scene.
    const EnvironmentInfo* environment = scene->environment();
    if (RenderTarget::current() && environment && environment->particleTextureMapName != "none") {
        const std::string& set = environment->particleTextureMapName;
        auto* particles = new pc::XboxParticleManager(true);
        particles->litTemplate = 0;
        particles->wind = scene->wind();
        scene->addChild(particles, EventAll);
        if (particles->init(set.c_str(), set.c_str(), ParticleCapacity, 1, GpuParticlePages,
                            GpuParticlesPerPage)) {
            scene->particleManager = particles;
        } else {
            platform::trace(platform::TraceLevel::Warning, "UI",
                            "the interface's scene %s runs without particles", path.c_str());
            particles->detach();
            particles->release();
        }
    }
    // Its toys and triggers, under the scene so that they go with it; a backdrop without a
    // toy file has none.
    {
        ToyLoader toys;
        if (!toys.load(scene, path.c_str(), scene))
            platform::trace(platform::TraceLevel::Info, "UI", "the interface's scene %s has no toys",
                            path.c_str());
    }
    scene_ = scene;
    return 1;
}

void UI3DScene::attachSceneObjects() {
    if (!scene_ || !camera_) return;
    SearchNode* zone = scene_->zoneCount() > 0 ? scene_->getRenderSearchNode(0) : nullptr;
    if (!zone) return;
    camera_->removeFromSearch();
    camera_->detach();
    camera_->setSearchNode(zone, SearchDynamic);
    scene_->addChild(camera_, EventAll);
}

void UI3DScene::adoptLoadedScene() {
    if (!scene_ || scene_->parent()) return;
    attachSceneObjects();
    if (!sceneRoot_) {
        sceneRoot_ = new GameObject(true);
        owner_.addChild(sceneRoot_, EventAll);
    }
    sceneRoot_->addChild(scene_, EventAll);
}

int UI3DScene::setUIScene(std::string_view name) {
    unloadScene();
    const int loaded = loadScene(name);
    if (loaded) adoptLoadedScene();
    return loaded;
}

void UI3DScene::unloadScene() {
    if (!sceneRoot_ && !scene_) return;
    if (camera_ && scene_ && camera_->parent() == scene_) {
        camera_->removeFromSearch();
        camera_->detach();
        if (searchNode_) camera_->setSearchNode(searchNode_, SearchDynamic);
        owner_.addChild(camera_, EventAll);
    }
    // The scene goes with its root (or alone, when it was never attached).
    if (sceneRoot_) {
        unlinkAndRelease(sceneRoot_);
    } else {
        GameObject* scene = scene_;
        unlinkAndRelease(scene);
    }
    scene_ = nullptr;
}

void UI3DScene::setLighting(const Vec3& sunDirection, const Vec3& sunColour, const Vec3& ambientColour) {
    releaseLights();
    sun_ = new LightEmitter(true);
    sun_->setup(LightEmitter::TypeDirectional, sunColour.x * 255.0f, sunColour.y * 255.0f,
                sunColour.z * 255.0f, 255.0f, nullptr, &sunDirection, nullptr, 0.0f);
    ambient_ = new LightEmitter(true);
    ambient_->setup(LightEmitter::TypeAmbient, ambientColour.x * 255.0f, ambientColour.y * 255.0f,
                    ambientColour.z * 255.0f, 255.0f, nullptr, nullptr, nullptr, 0.0f);
}

void UI3DScene::releaseLights() {
    frameLights_.reset();
    for (LightEmitter** light : {&sun_, &ambient_})
        if (*light) {
            (*light)->release();
            *light = nullptr;
        }
}

void UI3DScene::queueVisible() {
    if (!camera_) return;
    if (RenderTarget* target = RenderTarget::current()) {
        if (target->camera != camera_) previousCamera_ = target->camera;
        target->setCamera(camera_);
    }
    // A manager of the frame's own, current from here to endFrame, which the models'
    // drawing reads; made only when nobody else's is current, so that the stack of current
    // managers never loses one.
    if (!frameLights_ && !LightManager::current()) {
        frameLights_.emplace();
        frameLights_->addLight(sun_, 0);
        frameLights_->addLight(ambient_, 0);
    }
    camera_->updateMatrices();
    camera_->gatherVisible();
    camera_->drawVisible();
    // The models stay in the interface's node while the camera stands in a backdrop's zone.
    if (searchNode_ && camera_->searchNode != searchNode_) {
        searchGlobals().visibilitySearchStamp = advanceSearchStamp();
        searchNode_->computeVisibility(searchNode_, camera_->searchCamera());
        searchNode_->renderVisible(searchNode_);
    }
}

void UI3DScene::endFrame() {
    RenderTarget* target = RenderTarget::current();
    if (target && target->camera == camera_) target->setCamera(previousCamera_);
    previousCamera_ = nullptr;
    frameLights_.reset();
}

} // namespace engine
