// The interface's own 3D world: the camera the menus' models are seen through, the search
// node whose two lists hold the 3D components' models, the light that shows them, and the
// engine scene a front end may load as its backdrop.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/render/light_manager.h"

#include <memory>
#include <optional>
#include <string_view>

namespace pc {
class XboxCamera;
}

namespace engine {

class BasicScene;
class Camera;
class GameObject;
class LightEmitter;
class SearchList;
class SearchNode;

class UI3DScene {
public:
    static constexpr int SearchListSize = 1024;
    static constexpr float FieldOfView = 35.0f;
    static constexpr float NearPlane = 1.0f, FarPlane = 4000.0f;
    // A backdrop's particles: the pool, and the graphics card's pages and particles a page.
    static constexpr int ParticleCapacity = 1000, GpuParticlePages = 100, GpuParticlesPerPage = 100;

    // The camera and the search node go under owner (the UI manager).
    explicit UI3DScene(GameObject& owner);
    ~UI3DScene();
    UI3DScene(const UI3DScene&) = delete;
    UI3DScene& operator=(const UI3DScene&) = delete;

    void createSearchLists();
    void createCamera();
    // A new scene read from its scene file; 0 (and no scene) when it does not load.
    int loadScene(std::string_view name);
    void attachSceneObjects();
    // After a loadScene that made a scene: its objects attached, the scene under the root.
    void adoptLoadedScene();
    // Replaces the backdrop; 0 when the new scene does not load (the interface then has
    // none). The manager's setUIScene reads the materials and shaders again when asked.
    int setUIScene(std::string_view name);
    void unloadScene();

    SearchNode* searchNode() const { return searchNode_; }
    // The node the 3D components register their models in: the interface's own, which
    // outlives every backdrop (each frame draws it after the backdrop's zones).
    SearchNode* modelSearchNode() const { return searchNode_; }
    pc::XboxCamera* camera() const { return camera_; }
    BasicScene* scene() const { return scene_; }
    GameObject* sceneRoot() const { return sceneRoot_; }

    // The menus' light: a sun shining along the direction given and an ambient light. They
    // light the frames that find no light manager current (a backdrop's or a race's
    // lights are the current manager's).
    void setLighting(const Vec3& sunDirection, const Vec3& sunColour, const Vec3& ambientColour);
    LightEmitter* sun() const { return sun_; }
    LightEmitter* ambient() const { return ambient_; }

    // What the camera sees of the scene and the registered models, into the render
    // target's queue: the camera is the target's for the frame (the caller begins the scene
    // and draws the queue) and endFrame, after the queue is drawn, hands the target its
    // previous camera back.
    void queueVisible();
    void endFrame();

private:
    void releaseLights();

    GameObject& owner_;
    SearchList* staticList_ = nullptr;
    SearchList* dynamicList_ = nullptr;
    SearchNode* searchNode_ = nullptr;
    pc::XboxCamera* camera_ = nullptr;
    BasicScene* scene_ = nullptr;
    GameObject* sceneRoot_ = nullptr;
    // The light manager of a frame that found none; it lives until endFrame.
    std::optional<LightManager> frameLights_;
    LightEmitter* sun_ = nullptr;
    LightEmitter* ambient_ = nullptr;
    Camera* previousCamera_ = nullptr;
};

} // namespace engine
