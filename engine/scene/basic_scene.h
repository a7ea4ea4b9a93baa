// The loaded level: reads the scene file and its companions, builds the zones with their
// drawing and collision search nodes, the portals between them, the lights, fog, distance
// fade, static models and collision objects, the sky list, the shadow set-up, the sounds
// and the terrain, and answers the rest of the game's questions about the level (a zone's
// search node, named models and collision objects, the world edge). One scene at a time
// is the current one; it is the parent of the objects that live as long as the level.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/scalar_filter.h"
#include "engine/physics/physics_level.h"
#include "engine/render/render_scene.h"
#include "engine/scene/scene_records.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class CollisionObject;
class CollisionObjectModel;
class DistanceFade;
class EcoSystem;
class Fog;
class SkyCube;
class SunFlare;
class LightEmitter;
class ParamFile;
class ParticleManager;
class Portal;
class ProjectedShadow;
class RenderableObject;
class SceneSound;
struct SceneCameraPose;
class SceneViews;
class SearchMethod;
class SearchNode;
class ShadowReceiver;
class StaticModel;
class Terrain;
class TerrainShadow;
class VelmiranObject;
class VelmiranTerrainCollisionGrid;

class BasicScene : public GameObject, public PhysicsLevel, public RenderScene {
public:
    using StaticModel = LevelStaticModel;
    static constexpr int MaxZones = 1024;
    static constexpr int MaxPortals = 4096;
    static constexpr int MaxLights = 4096;
    static constexpr int MaxSounds = 1024;
    static constexpr int ShadowPlaces = 12;

    // One entry of the sky list: a cube name and whether its file is there.
    struct SkyCubeEntry {
        std::string name;
        bool present = false;
        SkyCube* cube = nullptr; // a child of the scene; only the active one is active
    };
    // One place of the shadow set-up: the caster material and the receivers it feeds,
    // with the light that places its camera, and the objects made for them: children of
    // the scene, the receivers listed with the shadow. A receiver whose drawing side is
    // missing keeps its name without an object.
    struct ShadowSetup {
        bool present = false;
        std::string casterMaterial;
        std::string objectReceiver;
        std::string dynamicReceiver;
        std::string terrainReceiver;
        Vec3 lightDirection{-0.3f, -0.3f, -0.3f, 0};
        Vec3 lightPosition{1000, 1000, 1000, 1};
        int lightKind = 3;
        // Set on the places of the racers the camera does not follow: their shadows are
        // drawn only while their casters are near the camera.
        bool switched = false;
        ProjectedShadow* shadow = nullptr;
        ShadowReceiver* objectShadow = nullptr;
        ShadowReceiver* dynamicShadow = nullptr;
        TerrainShadow* terrainShadow = nullptr;
    };

    // Becomes the current scene; the destructor clears the pointer when it still names it.
    explicit BasicScene(bool active = true);
    ~BasicScene() override;

    static BasicScene* current;

    // The whole load in the fixed order: the scene file, the ".sol" models, the ".aud"
    // sounds, the sky list, the terrain, the vegetation and the shadow set-up. path is the scene's folder
    // and name without extension ("Tracks\Dune\dune"). 0 when the scene file cannot be
    // read or is refused.
    int loadScene(const char* path, int shadowCount = 0, int objectReceivers = 0, int terrainReceivers = 0,
                  int dynamicReceivers = 0);

    int tick(float seconds) override;
    int prepareGeometry() override;

    // The load steps, each overridable by the game's scene.
    virtual void resetState();
    virtual int openSceneFile(const char* path);
    virtual int readSceneInfo(int loadStaticModels, int loadCollisionObjects);
    virtual int readInstanceMasters();
    virtual engine::StaticModel* createStaticModel(ParamFile& file);
    virtual int loadStaticModels();
    virtual CollisionObjectModel* createCollisionObjectModel(ParamFile& file);
    virtual int loadCollisionObjects();
    virtual void closeSceneFile();
    virtual int openSolFile(const char* name);
    int hasSceneFile() const { return sceneFile_ ? 1 : 0; }
    virtual int openAudioFile(const char* name);
    // The first of the forms (extensions, in turn) that opens: the scene file of the path, and
    // the static-object and audio files of the scene's folder; the overrides above try theirs.
    int openSceneFileForms(const char* path, std::initializer_list<const char*> extensions);
    int openSolFileForms(const char* name, std::initializer_list<const char*> extensions);
    int openAudioFileForms(const char* name, std::initializer_list<const char*> extensions);
    virtual int loadSounds();
    virtual void closeAudioFile();
    virtual void readPlayerStart();
    virtual int createZones(int forceLightGraph);
    virtual int createStaticSearchMethods(int zone);
    virtual int createDynamicSearchMethods(int zone);
    virtual int createLights();
    virtual void findSunDirection();
    virtual int createFog();
    virtual int createDistanceFade();
    virtual int loadTerrain(int screenSpaceMode, int screenSpacePreset, int ignored);
    // The vegetation named by "EcosystemFile"; 1 when the level names none, 0 when it does
    // not load.
    virtual int createEcosystem(int collide, int loadShrubbery);
    virtual int createSkyCubes();
    virtual int createShadows(int count, int objectReceivers, int terrainReceivers, int dynamicReceivers);
    // Every shadow's casters go (their records stay for reuse), before they are handed out again.
    void clearShadowCasters();
    virtual int loadAmbientSounds();
    virtual int loadVelmiranSounds();
    virtual void applyStaticModelVisibility();
    virtual void applySoundStates();
    // The section of light index + 1 is selected.
    virtual LightEmitter* createLight(int index);

    // An index out of range gives zone 0; null when the scene has no zones.
    SearchNode* getRenderSearchNode(int zone) const override;
    SearchNode* getCollisionSearchNode(int zone) const override;
    // The group the scene's sounds play in, made when its sounds load; null before.
    GameObject* soundGroup() const { return soundGroup_; }

    // Adds a zone made elsewhere (the scene does not own its nodes).
    void addZone(SearchNode* renderNode, SearchNode* collisionNode);
    int zoneCount() const { return static_cast<int>(zones_.size()); }

    // The static model registered under the name (without case), or the first one whose
    // instance name it is; null when none.
    StaticModel* findStaticModel(const char* name);
    // The first plain static model at *from or later (0 without from) whose world object's
    // name contains the text (without case); its index goes to *from. Null when none.
    StaticModel* findStaticModelByModelName(const char* text, int* from);
    // The same over static models of every kind, giving the renderable.
    RenderableObject* findRenderable(const char* text, int* from);
    // The first collision object at *from or later whose file name contains the text.
    CollisionObject* findCollisionObject(const char* text, int* from);
    void registerStaticModelName(const char* name, engine::StaticModel* model);
    // 1 and the name of the model when it is registered.
    int getStaticModelName(const engine::StaticModel* model, std::string* out) const;
    void registerCollisionModelName(const char* name, CollisionObjectModel* model);
    CollisionObjectModel* findCollisionModel(const char* name) const;
    SceneSound* findSound(const char* name) const;

    // A negative zone keeps that side; a linked portal is linked again with the new pair.
    void setPortalZones(int portal, int zoneA, int zoneB);
    void openPortal(int portal);
    void closePortal(int portal);
    int portalCount() const { return static_cast<int>(portals_.size()); }
    Portal* portal(int i) const { return portals_[static_cast<std::size_t>(i)]; }
    bool portalOpen(int i) const { return portalLinked_[static_cast<std::size_t>(i)]; }

    // 1 when pos lies within margin of the terrain's edge; outputs the width, the depth
    // and the distance to the nearest edge, each when asked.
    int checkWorldEdge(const Vec3* pos, float margin, float* outWidth, float* outDepth,
                       float* outDistance) const;
    int loadTerrainCollisionGrid(const char* name, const Vec3& position);
    // The fog the camera sees, blended with the zones whose portals it stands near.
    void computeZoneFog(const SceneCameraPose& camera, float out[6]) const;
    float smallestShadowRadius() const { return smallestShadowRadius_; }

    TerrainSurface* levelTerrain() const override;
    std::int32_t levelTerrainValue() const override { return terrainValue; }
    std::vector<LevelStaticModel>& levelStaticModels() override { return staticModels; }

    // What loading made, for the game and the tests.
    const std::string& sceneFolder() const { return sceneFolder_; }
    const std::string& sceneName() const { return sceneName_; }
    const std::string& displayName() const { return displayName_; }
    const PlayerStart& playerStart() const { return playerStart_; }
    const EnvironmentInfo* environment() const { return environment_.get(); }
    const ZoneInfo& zoneInfo(int zone) const { return zoneInfos_[static_cast<std::size_t>(zone)]; }
    int zoneInfoCount() const { return static_cast<int>(zoneInfos_.size()); }
    int hasZoneFog() const { return (sceneFlags_ & FlagZoneFog) != 0 ? 1 : 0; }
    int skyCubesReady() const { return (sceneFlags_ & FlagSkyReady) != 0 ? 1 : 0; }
    const std::vector<SkyCubeEntry>& skyCubes() const { return skyCubes_; }
    // The toy file's sun flares; they belong to the tree they were added to.
    void addSunFlare(SunFlare* flare) { sunFlares_.push_back(flare); }
    const std::vector<SunFlare*>& sunFlares() const { return sunFlares_; }
    int activeSkyCube() const { return activeSkyCube_; }
    const ShadowSetup& shadowSetup(int i) const { return shadows_[static_cast<std::size_t>(i)]; }
    // The switch of place i (0-based); a place outside the set-up is left alone.
    void setShadowSwitch(int i, bool on) {
        if (i >= 0 && i < ShadowPlaces) shadows_[static_cast<std::size_t>(i)].switched = on;
    }
    int shadowCount() const { return shadowCount_; }
    int lightCount() const { return static_cast<int>(lights_.size()); }
    LightEmitter* light(int i) const { return lights_[static_cast<std::size_t>(i)]; }
    const Vec3& sunDirection() const { return sunDirection_; }
    const Vec3& wind() const { return wind_; }
    Fog* fog() const { return fog_; }
    DistanceFade* distanceFade() const override { return distanceFade_; }
    EcoSystem* ecosystem() const { return ecosystem_; }
    const std::vector<engine::StaticModel*>& models() const { return models_; }
    const std::vector<CollisionObjectModel*>& collisionModels() const { return collisionModels_; }
    const std::vector<SceneSound*>& sounds() const { return sounds_; }
    const std::vector<std::string>& instanceMasters() const { return instanceMasters_; }
    VelmiranTerrainCollisionGrid* terrainCollisionGrid() const { return terrainGrid_; }
    int materialLodUseFeet() const override { return materialLodUseFeet_; }
    int useEnvironmentNode() const { return useEnvironmentNode_; }
    int numberOfLights() const { return numberOfLights_; }
    int flashEnabled() const { return flashEnabled_; }

    Terrain* terrain = nullptr;
    std::int32_t terrainValue = 0;
    // Null when the level has no particle set.
    ParticleManager* particleManager = nullptr;
    std::vector<StaticModel> staticModels;
    // Installed by the game; the per-frame steps that need a camera wait for it.
    SceneViews* views = nullptr;
    // The game's vegetation switches: plants collide (on unless the game turns them off),
    // and ground cover loads (only with one full-screen view).
    int ecosystemCollide = 1;
    int ecosystemLoadShrubbery = 1;

private:
    enum : std::uint32_t { FlagZoneFog = 0x1, FlagSkyReady = 0x2 };
    struct Zone {
        SearchNode* render;
        SearchNode* collision;
    };
    struct NameRow {
        void* owner;
        std::string name;
    };

    std::unique_ptr<ParamFile> openParamFile(const std::string& path);
    // The numbers 1 to count of the sections "base%d" (any of the bases) the scene file
    // holds, in order.
    std::vector<int> numberedSections(std::initializer_list<const char*> bases, int count) const;
    void linkPortal(int portal, bool link);
    void quadTreeBounds(int zone, float out[4], bool* ok) const;
    // The record of a zone that may have search methods, or null.
    const ZoneInfo* zoneForMethods(int zone) const;
    SearchMethod* makeMethod(SearchType type, int zone);
    bool isChild(const GameObject* object) const;
    void releaseChild(GameObject* child);
    // The shadows and receivers of the set-up, receivers first.
    void releaseShadows();

    std::unique_ptr<ParamFile> sceneFile_;
    std::unique_ptr<ParamFile> audioFile_;
    std::string dataRoot_;
    std::string sceneFolder_;
    std::string sceneName_;
    std::string displayName_;
    int zoneCountRead_ = 1;
    int portalCountRead_ = 0;
    int useEnvironmentNode_ = 0;
    int materialLodUseFeet_ = 0;
    int numberOfLights_ = 0;
    int forceLightGraph_ = 0;
    PlayerStart playerStart_;
    std::unique_ptr<EnvironmentInfo> environment_;
    std::unique_ptr<FogInfo> fogInfo_;
    std::unique_ptr<DistanceFadeInfo> distanceFadeInfo_;
    std::vector<ZoneInfo> zoneInfos_;
    std::vector<PortalInfo> portalInfos_;

    std::vector<Zone> zones_;
    GameObject* zoneRoot_ = nullptr;
    std::vector<SearchNode*> renderNodes_;
    std::vector<SearchNode*> collisionNodes_;
    // The methods the scene made: drawing static, drawing dynamic, collision static,
    // collision dynamic, one reference each.
    std::vector<SearchMethod*> methods_;
    std::vector<Portal*> portals_;
    std::vector<bool> portalLinked_;
    GameObject* lightRoot_ = nullptr;
    std::vector<LightEmitter*> lights_;
    GameObject* staticModelRoot_ = nullptr;
    GameObject* collisionModelRoot_ = nullptr;
    std::vector<engine::StaticModel*> models_;
    std::unordered_map<const VelmiranObject*, engine::StaticModel*> modelOfObject_;
    std::vector<CollisionObjectModel*> collisionModels_;
    std::vector<NameRow> staticNames_;
    std::vector<NameRow> collisionNames_;
    std::vector<std::string> instanceMasters_;
    std::vector<SkyCubeEntry> skyCubes_;
    std::vector<SunFlare*> sunFlares_;
    int activeSkyCube_ = -1;
    Fog* fog_ = nullptr;
    DistanceFade* distanceFade_ = nullptr;
    EcoSystem* ecosystem_ = nullptr;
    VelmiranTerrainCollisionGrid* terrainGrid_ = nullptr;
    std::array<ShadowSetup, ShadowPlaces> shadows_{};
    int shadowCount_ = 0;
    // Made with the first sounds; the scene's sounds belong to it.
    GameObject* soundGroup_ = nullptr;
    std::vector<SceneSound*> sounds_;
    float smallestShadowRadius_ = 15.0f;
    Vec3 wind_{0, 0, 1, 1};
    Vec3 sunDirection_{0, 0, 0, 1};
    int flashEnabled_ = 0;
    float flashTimer_ = 0.0f, flashStart_ = 0.0f, flashEnd_ = 0.0f;
    float flashMinIdle_ = 0.0f, flashIdle_ = 0.0f, flashMinDuration_ = 0.0f, flashDuration_ = 0.0f;
    float flashColour_[4] = {1, 1, 1, 1};
    std::vector<ScalarFilter> zoneFogFilters_;
    std::uint32_t sceneFlags_ = 0;
};

} // namespace engine
