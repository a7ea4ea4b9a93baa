// The game's level: the engine's scene with the game's own static-model types, the values the
// track's toy file sets (the stadium, its crowd and camera flashes), and the activity models
// that exist only for some activities: they start hidden and each activity shows its own.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/static_model.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_props.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace game {

// A model that belongs to some activities. Its flags say how hiding treats it.
class ActivityStaticModel : public engine::StaticModel, public QvPropObject {
public:
    enum : std::uint32_t {
        FlagHide = 0x1,      // hidden: its render object is deactivated
        FlagInvisible = 0x2, // the named show leaves it hidden
        FlagAlphaFade = 0x4, // hidden: drawn at half opacity instead
        FlagHasCol = 0x8,    // hidden: its collision leaves the world
        FlagIsTrigger = 0x10,
    };

    explicit ActivityStaticModel(bool active = true);

    int read(engine::ParamFile* file, engine::BasicScene* scene) override;

    // named: the form a named activity uses (Invisible hides too, and keeps it hidden).
    void hide(bool named);
    void show(bool named);
    bool hidden() const { return hidden_; }
    // True when the names hold the activity's name, without regard to case or blanks.
    bool belongsTo(const std::string& activity) const;

    void setHidden(bool hide) override;
    void setFade(float fade) override;

    std::uint32_t flags = FlagHide | FlagHasCol;
    std::string activityNames = "None";

protected:
    // The collision models of the scene that stand where the model stands (they come from
    // the same section of the scene file).
    std::vector<engine::CollisionObjectModel*> collisionModels() const;

private:
    bool hidden_ = false;
};

// A waypoint of a waypoint race: its number orders the series.
class WaypointStaticModel : public ActivityStaticModel {
public:
    explicit WaypointStaticModel(bool active = true);
    int read(engine::ParamFile* file, engine::BasicScene* scene) override;

    std::int32_t waypoint = 2147483647;
    std::int32_t reserved = 0;
};

// A start zone's marker of the free ride.
class StartZoneStaticModel : public ActivityStaticModel {
public:
    explicit StartZoneStaticModel(bool active = true);
};

// A model that turns towards a racer (of an activity, or of any), within its bounds.
class PlayerFacingStaticModel : public engine::StaticModel {
public:
    explicit PlayerFacingStaticModel(bool active = true);

    int read(engine::ParamFile* file, engine::BasicScene* scene) override;
    std::uint32_t getEventMask() const override { return engine::EventTick; }
    int tick(float dt) override;
    // 2: it turns (a plain model answers 0).
    int kind() const { return 2; }

    // The racer's reported position, when it is the one faced in the activity faced.
    void reportPosition(std::int32_t racer, const std::string& activity, const engine::Vec3& position);

    // The heading and pitch the last tick gave.
    float heading = 0.0f;
    float pitch = 0.0f;

    float maxHeading, minHeading, maxPitch, minPitch;
    std::int32_t playerToFace = -1;
    std::string activityName;
    engine::Vec3 direction{0, 0, 1, 0};
    engine::Vec3 target{0, 0, 0, 1};

private:
    engine::Vec3 basePosition_{0, 0, 0, 1};
};

class QvScene : public engine::BasicScene {
public:
    explicit QvScene(bool active = true);
    ~QvScene() override;

    // The type bits of the four classes, from the engine's class table.
    static std::uint32_t activityBit();
    static std::uint32_t waypointBit();
    static std::uint32_t startZoneBit();
    static std::uint32_t playerFacingBit();
    static std::uint32_t allActivityBits() { return activityBit() | waypointBit() | startZoneBit(); }

    // The whole load, then every activity model hidden: each activity shows its own. 0 as the
    // engine's load fails.
    int load(const char* path);

    // The compiled forms first (".scb", ".sob", ".aub"), then the text the tools write.
    int openSceneFile(const char* path) override;
    int openSolFile(const char* name) override;
    int openAudioFile(const char* name) override;
    engine::StaticModel* createStaticModel(engine::ParamFile& file) override;

    void setStaticModelsActive(bool active);
    // The first activity model at or after *position whose type meets typeMask and whose
    // activity names hold the name; *position becomes its index. Null when none.
    ActivityStaticModel* findActivityModel(const std::string& name, std::uint32_t typeMask,
                                           int* position) const;
    void hideActivityModels(const std::string& name, std::uint32_t typeMask);
    void showActivityModels(const std::string& name, std::uint32_t typeMask);
    void hideAllActivityModels(std::uint32_t typeMask);
    void showAllActivityModels(std::uint32_t typeMask);

    // The activity's waypoint models, as the waypoint race takes them, appended.
    void findWaypoints(const std::string& activity, std::vector<QvWaypointModel>& out) const;

    // The racers' shadows: one place a racer up to playerCount (at most the scene's twelve),
    // each laid on the terrain, lit by the sun. With the switch off none are set up: nothing
    // of the shadows joins the scene. The places of the racers the camera does not follow
    // (from 1 with fewer than two local players, else all) get their switch. 1 when set up.
    int loadShadows(int playerCount, int localPlayers, bool dynamicShadows);
    // How a racer's vehicle and rider register with their shadow: within `reach` feet of the
    // camera a switched place is drawn, fading out from `fadeStart`; `strength` is the share
    // of the light's shadow intensity. Each shadow's texture is 256 pixels a side, as its
    // caster material (Shadows.res) sets it.
    struct ShadowCasting {
        float reach = 100.0f;
        float fadeStart = 40.0f;
        float strength = 0.75f;
    };
    // 100 and 40 feet with fewer than two local players, 40 and 10 in split screen.
    static ShadowCasting shadowCastingFor(int localPlayers);
    // The models cast into the shadow of place `player`; false without that place. A model
    // that is null is left out.
    bool registerShadowCasters(int player, std::initializer_list<engine::RenderableObject*> models,
                               const ShadowCasting& casting);

    // The ground-plane heading of a direction, in [0, 2 pi]; 0 for a vertical or zero one.
    static float headingFromDirection(const engine::Vec3& direction);

    // Set from the track's toy file.
    std::int32_t ipuCacheSize = 3;
    std::int32_t crowdPresent = 0;
    std::int32_t inStadium = 0;
    float flashBurstDuration = 2.0f;
    float playerWinBurstPercent = 0.4f;
    float playerStuntBurstPercent = 0.4f;
    float aiFinishBurstPercent = 0.3f;
    float aiStuntWinBurstPercent = 0.3f;
    float constantFlashPercent = 0.1f;
    // The scene's own switches: 2 lets setStaticModelsActive switch models on.
    std::uint32_t sceneSwitches = 2;
};

// What the activities see of the race scene: its ground, its start, its waypoints and the
// stadium's flash values the toy file set.
class QvSceneActivities : public QvActivityScene {
public:
    explicit QvSceneActivities(QvScene& scene);
    ~QvSceneActivities() override;
    engine::TerrainSurface* terrain() const override;
    engine::Vec3 defaultStartPosition() const override;
    engine::Vec3 defaultStartDirection() const override;
    float flashLevel(bool local) const override;
    float flashBurstTime() const override { return scene_.flashBurstDuration; }
    float winnerFlashLevel() const override { return scene_.playerWinBurstPercent; }
    float finisherFlashLevel() const override { return scene_.aiFinishBurstPercent; }
    void findWaypoints(const std::string& activity, std::vector<QvWaypointModel>& out) override {
        scene_.findWaypoints(activity, out);
    }
    std::string sceneName() const override { return scene_.sceneName(); }
    // The toy of the level's toy manager, by its exact name.
    QvPropToy* findToy(const std::string& name) override;
    // The static model of the reference name, else of the model's name (without regard to
    // case): where it stands and how wide it is. Turning it turns its collision with it.
    QvPropObject* findPlacedObject(const std::string& name, QvPropPose* pose) override;
    bool findObjectNode(QvPropObject* object, const std::string& node, QvPropPose* pose) override;
    void attachCollision(QvPropObject* object, const std::string& file) override;
    int addCollisionType(const std::string& file, std::uint32_t typeBit) override;
    bool highestSurface(const engine::Vec3& from, float length, float* y) override;
    std::int32_t useMaterial(const std::string& name) override;
    void releaseMaterial(std::int32_t row) override;

private:
    QvScene& scene_;
    std::vector<std::unique_ptr<QvPropToy>> toys_;
    class PlacedObject;
    std::vector<std::unique_ptr<PlacedObject>> placed_;
};

} // namespace game
