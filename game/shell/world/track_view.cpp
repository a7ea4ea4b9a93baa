#include "game/shell/world/track_view.h"
#include "game/shell/world/qv_mud_animator.h"

#include "engine/audio/game/qv_crowd_audio.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/frame_parts.h"
#include "engine/core/game_object.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_particle_manager.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/sun_flare.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/terrain.h"
#include "engine/scene/toy_loader.h"
#include "engine/scene/toy_manager.h"
#include "game/shell/world/qv_scene.h"
#include "game/shell/world/qv_toy_loader.h"
#include "game/shell/world/step_bundle.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <cmath>

namespace game {
namespace {

// Where the camera stands at the start: behind it and above, as a rider waiting at the gate
// would see the track.
constexpr float CameraBack = 45.0f, CameraHeight = 16.0f, CameraDrop = 0.18f;

// A level's particles: the pool and the GPU simulation's pages and particles per page.
constexpr int ParticleCapacity = 1300, GpuParticlePages = 460, GpuParticlesPerPage = 1000;

// The bundles every track draws with: the pass templates and the shaders, and the archive
// the content build puts them in (what the player is told is missing).
struct CommonBundle {
    const char* bundle;
    const char* archive;
};
constexpr CommonBundle CommonBundles[] = {{"startup.res", "Common.pak"}, {"WorldShaders.res", "Common.pak"}};

bool validTrackName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

} // namespace

TrackView::TrackView() = default;

engine::BasicScene* TrackView::scene() const {
    return scene_;
}

TrackView::~TrackView() {
    // The camera leaves the scene's zone before the scene goes, and the scene before the
    // tables and lights it draws with (members, gone after this).
    if (camera_) camera_->release();
    // The particles go with the world.
    if (scene_) scene_->particleManager = nullptr;
    for (engine::GameObject* object : {world_, static_cast<engine::GameObject*>(scene_)})
        if (object) {
            object->detach();
            object->release();
        }
}

bool TrackView::load(const std::string& track, engine::GameObject* parent, pc::XboxRenderTarget* target,
                     platform::Device* device, std::string& error, engine::PhysicsManager* physics,
                     const std::string& envFolder) {
    // A name is one folder of the data: nothing that walks elsewhere.
    if (!validTrackName(track)) {
        error = "\"" + track + "\" is not a track name (letters, digits, '_' and '-' only).";
        return false;
    }
    engine::DataAccess* data = engine::DataAccess::current();
    if (!data || !parent) {
        error = "The game has no data to load a track from.";
        return false;
    }
    pcTables_ = std::make_unique<pc::PcRenderTables>();
    tables_ = std::make_unique<engine::RenderStringTables>();
    // The race's materials may show the racers' mud.
    QvMudAnimator::registerKind(tables_->animatorKinds);
    passes_ = std::make_unique<pc::XboxSurfaceShaderList>();
    lights_ = std::make_unique<engine::LightManager>();
    target_ = target;
    parent_ = parent;
    engine::geometryFolderPrefix() = "Geo";
    engine::materialFolderPrefix() = "Tex\\";

    for (const CommonBundle& common : CommonBundles)
        if (!data->mount(common.bundle)) {
            error = std::string("The game's data is incomplete: ") + common.archive +
                    " is missing or damaged (" + common.bundle +
                    " is not in the data folder; build the content again).";
            return false;
        }
    pc::loadShaderPassTemplates();

    const bool stock = envFolder == "Env\\";
    if (!stock && envFolder != "UserTracks\\") {
        error = "\"" + envFolder + "\" is not a folder of tracks.";
        return false;
    }
    const std::string folder = envFolder + track + "\\", path = folder + track;

    // Each group of the track is read inside its own bundle, mounted for its step alone.
    // The track's material script names every material it draws with, in the table before
    // the scene asks for them.
    step("material table");
    if (engine::PakFile* probe = engine::openDataFile(path + ".res"))
        engine::closeDataFile(probe);
    else {
        error = "There is no track " + track + " in the data folder.";
        return false;
    }
    {
        const StepBundle names(path + "_mst.res");
        const std::string script = stock ? "MST\\Env\\" + track + ".mst" : path + ".mst";
        if (!names.mounted() || tables_->materials.load(script.c_str()) == 0) {
            error = "The track " + track + " is damaged: its material list (" + names.path() +
                    ") is missing or damaged.";
            return false;
        }
    }

    step("track");
    StepBundle level(path + ".res");
    if (!level.mounted()) {
        error = "The track " + track + " is damaged: its bundle " + level.path() + " does not mount.";
        return false;
    }
    scene_ = new QvScene(true);
    parent->addChild(scene_, engine::EventAll);
    if (!scene_->load(path.c_str())) {
        error = "The track " + track + " is damaged: its scene (" + level.path() + ") does not load.";
        return false;
    }
    if (!scene_->terrain || scene_->zoneCount() == 0) {
        error = "The track " + track + " is damaged: it has no ground.";
        return false;
    }
    if (keepCrowdSections) {
        // The stadium's crowd sits in the scene file's sections: kept for the race's sounds,
        // which come after the track's bundle is gone.
        auto file = std::make_unique<engine::ParamFile>();
        for (const char* form : {".scb", ".scn"})
            if (file->load(path + form)) {
                if (file->selectSection(engine::QvCrowdAudio::Section)) crowdSections_ = std::move(file);
                break;
            }
    }
    scene_->views = this;
    world_ = new engine::GameObject(true);
    parent->addChild(world_, engine::EventAll);
    // The particle set before the toys whose emitters fill it.
    const engine::EnvironmentInfo* environment = scene_->environment();
    if (target && environment && environment->particleTextureMapName != "none") {
        const std::string& set = environment->particleTextureMapName;
        auto* particles = new pc::XboxParticleManager(true);
        particles->litTemplate = 0;
        particles->wind = scene_->wind();
        world_->addChild(particles, engine::EventAll);
        if (particles->init(set.c_str(), set.c_str(), ParticleCapacity, 1, GpuParticlePages,
                            GpuParticlesPerPage)) {
            scene_->particleManager = particles;
            // The particle set is the scene's: its materials and their textures come from its
            // bundle, with it, before any other material is loaded.
            for (const std::string& name : {"Part\\" + set, "Part\\" + set + "_gpu"})
                tables_->materials.loadMaterial(tables_->materials.find(name.c_str()));
            tables_->textures.loadReferencedTextures();
        } else {
            platform::trace(platform::TraceLevel::Warning, "Track", "%s runs without particles",
                            track.c_str());
            particles->detach();
            particles->release();
        }
    }
    QvToyLoader toys(scene_, physics, &zones_);
    if (!toys.load(scene_, path.c_str(), world_))
        platform::trace(platform::TraceLevel::Warning, "Track", "%s has no toys", track.c_str());
    // Sun flares are made inactive: the world that shows them switches them on.
    for (engine::SunFlare* flare : scene_->sunFlares())
        flare->activate();
    // The world's start: the triggers placed, the toys attached, then reset as at a race's start
    // (the emitters that start enabled switch on).
    if (engine::ToyManager* manager = toys.manager()) {
        manager->placeTriggers(scene_);
        manager->startToys();
        manager->resetToys();
        manager->resetTriggers();
    }

    level.unmount();

    // The ground's and the sprites' materials and their textures; unseen, nothing is drawn
    // and only the bundle is read.
    step("track materials");
    {
        const StepBundle look(path + "_mat.res");
        if (!look.mounted()) {
            error = "The track " + track + " is damaged: its terrain materials (" + look.path() +
                    ") are missing or damaged.";
            return false;
        }
        if (target) {
            tables_->materials.loadReferencedMaterials();
            tables_->textures.loadReferencedTextures();
        }
    }

    // Without a target the track is raced unseen: no camera, nothing on the device.
    if (!target) return true;
    camera_ = new pc::XboxCamera(true);
    const pc::DisplayState& display = pc::displayState();
    if (!camera_->init(float(display.activeWidth) / float(display.activeHeight), display.activeWidth,
                       display.activeHeight)) {
        camera_ = nullptr;
        error = "The camera cannot be set up for the display.";
        return false;
    }
    placeCamera();
    camera_->setSearchNode(scene_->getRenderSearchNode(scene_->playerStart().zone), engine::SearchDynamic);

    loadReferenced(device);
    platform::trace(platform::TraceLevel::Info, "Track", "%s: %zu models", track.c_str(),
                    scene_->models().size());
    return true;
}

void TrackView::step(const char* name) {
    if (onStep) onStep(name);
}

void TrackView::loadMaterials() {
    // A material is loaded once, found or not: one whose file is not readable now waits for
    // the step whose bundle holds it.
    engine::DataAccess* data = engine::DataAccess::current();
    engine::MaterialStringTable& materials = tables_->materials;
    for (int row = 0; row < materials.rowCount(); ++row) {
        if (materials.useCount(row) <= 0 || materials.material(row)) continue;
        std::string file = materials.name(row);
        engine::setFileExtension(file, ".dxm");
        if (data && data->exists(file)) materials.loadMaterial(row);
    }
}

void TrackView::loadTextures() {
    tables_->textures.loadReferencedTextures();
}

void TrackView::loadReferenced(platform::Device* device) {
    tables_->materials.loadReferencedMaterials();
    tables_->textures.loadReferencedTextures();
    pcTables_->vertexShaders.loadReferencedShaders(device);
    pcTables_->pixelShaders.loadReferencedShaders();
    tables_->materials.rebuildShaderPasses();
    // The frame is drawn and waited for, never presented: the next one clears it.
    if (target_ && parent_ && viewCamera()) {
        drawFrame(parent_);
        if (device) device->finish();
    }
}

void TrackView::placeCamera() {
    const engine::PlayerStart& start = scene_->playerStart();
    float dx = start.direction.x, dz = start.direction.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 0) {
        dx /= length;
        dz /= length;
    } else {
        dx = 0;
        dz = 1;
    }
    engine::Vec3 eye{start.position.x - dx * CameraBack, start.position.y + CameraHeight,
                     start.position.z - dz * CameraBack, 1};
    // Never below the ground behind the start.
    engine::Vec3 ground = eye;
    scene_->terrain->getHeight(ground, nullptr, 0, nullptr);
    if (eye.y < ground.y + CameraHeight) eye.y = ground.y + CameraHeight;
    const engine::Vec3 forward{dx, -CameraDrop, dz, 1}, up{0, 1, 0, 1};
    camera_->setClipPlanes(1.0f, 4000.0f);
    camera_->setPose(&eye, &forward, &up, nullptr, nullptr);
    camera_->updateMatrices();
}

void TrackView::drawFrame(engine::GameObject* root) {
    pc::XboxCamera* view = viewCamera();
    if (!target_ || !view) return;
    {
        const engine::FramePart part("begin scene and clear");
        target_->beginScene();
    }
    {
        const engine::FramePart part("prepare geometry");
        root->prepareGeometry();
    }
    {
        const engine::FramePart part("gather visible");
        view->updateMatrices();
        view->gatherVisible();
    }
    {
        const engine::FramePart part("draw visible");
        view->drawVisible();
    }
    {
        const engine::FramePart part("render 3D");
        root->render3D();
    }
    const engine::FramePart part("render queue");
    target_->renderQueue();
}

bool TrackView::cameraPose(int number, engine::SceneCameraPose* out) const {
    const pc::XboxCamera* view = number == 1 ? viewCamera() : number == 2 ? second_ : nullptr;
    if (!view || !out) return false;
    out->position = view->position;
    out->forward = view->forward;
    out->up = view->up;
    out->zone = scene_ ? scene_->playerStart().zone : 0;
    return true;
}

} // namespace game
