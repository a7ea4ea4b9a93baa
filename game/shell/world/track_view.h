// One track shown from its start: the level loaded from the data folder's archives with its
// ground, models, toys, lights, fog and sky, and every frame drawn through the render queue
// from a camera standing at the start (the fog reaches the view through the render target).
// The race world takes its place once it exists.
#pragma once

#include "engine/scene/scene_views.h"
#include "game/shell/world/qv_toy_loader.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class BasicScene;
class ParamFile;
class GameObject;
class LightManager;
class PhysicsManager;
class RenderStringTables;
} // namespace engine
namespace platform {
class Device;
}
namespace pc {
class PcRenderTables;
class XboxCamera;
class XboxRenderTarget;
class XboxSurfaceShaderList;
} // namespace pc

namespace game {

class QvScene;

class TrackView : public engine::SceneViews {
public:
    // The track the game starts on when none is named.
    static constexpr const char* DefaultTrack = "Valley";

    TrackView();
    ~TrackView() override;
    TrackView(const TrackView&) = delete;
    TrackView& operator=(const TrackView&) = delete;

    // Loads the track "<envFolder><track>\<track>" ("Env\" a stock track, "UserTracks\" a
    // user track) under parent and readies its drawing into the target (without one,
    // nothing is drawn); false with a message for the player when the track is missing or
    // damaged. The toys' bodies step in physics when given.
    bool load(const std::string& track, engine::GameObject* parent, pc::XboxRenderTarget* target,
              platform::Device* device, std::string& error, engine::PhysicsManager* physics = nullptr,
              const std::string& envFolder = "Env\\");
    // Hears the name of each step of load as it begins: the material table, the track (its
    // scene and toys) and the track's materials, each read inside its own bundle.
    std::function<void(const char*)> onStep;
    // Keep the scene file's crowd sections, read in the track's step (set before load).
    bool keepCrowdSections = false;
    // The scene file with its crowd section selected; null without a crowd or unless kept.
    engine::ParamFile* crowdSections() const { return crowdSections_.get(); }
    // Loads the materials that what came after the track (the vehicles, their drivers) uses
    // and that the file system holds now; then the textures they use.
    void loadMaterials();
    void loadTextures();
    // Readies the tables for what was loaded after the track (the vehicles' models), and
    // draws one unseen frame of the parent's tree so that the driver builds the programs of
    // what the start shows while the track loads, not in the race's first frames.
    void loadReferenced(platform::Device* device);
    // One frame into the target's back buffer: the tree's geometry prepared, what the view
    // camera sees queued with the rest of the tree's drawing, and the queue drawn.
    void drawFrame(engine::GameObject* root);

    engine::BasicScene* scene() const;
    // The same scene with the game's activity models.
    QvScene* raceScene() const { return scene_; }
    // The track's terrain zones, as its toy file gives them.
    const QvTerrainZones& terrainZones() const { return zones_; }
    // The camera standing at the start, which draws until another is given.
    pc::XboxCamera* camera() const { return camera_; }
    // The camera the frames are drawn from (none: the start's); not owned.
    void setViewCamera(pc::XboxCamera* view) { view_ = view; }
    pc::XboxCamera* viewCamera() const { return view_ ? view_ : camera_; }
    // A split screen's second player's camera (none: no second player); not owned. Its pose
    // is the track's camera 2, which that player's HUD stands before.
    void setSecondCamera(pc::XboxCamera* view) { second_ = view; }

    // One view drawn, whose camera stands in zone 0; camera 1 its camera, camera 2 the second
    // player's when there is one.
    int currentView() const override { return 0; }
    bool cameraPose(int number, engine::SceneCameraPose* out) const override;
    float frameTime() const override { return 1.0f / 30.0f; }

private:
    void placeCamera();
    void step(const char* name);

    std::unique_ptr<pc::PcRenderTables> pcTables_;
    std::unique_ptr<engine::RenderStringTables> tables_;
    std::unique_ptr<pc::XboxSurfaceShaderList> passes_;
    std::unique_ptr<engine::LightManager> lights_;
    pc::XboxRenderTarget* target_ = nullptr;
    engine::GameObject* parent_ = nullptr; // the tree drawn by the unseen frame
    QvTerrainZones zones_;
    std::unique_ptr<engine::ParamFile> crowdSections_;
    QvScene* scene_ = nullptr;            // a child of the parent given to load
    engine::GameObject* world_ = nullptr; // the toys' world, a child of the parent
    pc::XboxCamera* camera_ = nullptr;
    pc::XboxCamera* view_ = nullptr;
    pc::XboxCamera* second_ = nullptr;
};

} // namespace game
