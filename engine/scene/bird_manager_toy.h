// The birds of a level: animated models that fly along key-framed paths, circle on looping
// paths, glide down to perch points, sit, and take off again when something scares them.
// One manager owns the paths, perches, sounds and birds, limits how many birds animate by
// distance, and every five seconds startles the birds at one perch so the scene stays alive.
#pragma once

#include "engine/scene/bird_path.h"
#include "engine/scene/toy_object.h"
#include "engine/scene/trigger_action.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class BirdManagerToy;
class MotionController;
class OneShotSceneSound;
class ToyManager;
struct SearchCamera;

class BirdSpline : public ToyObject {
public:
    enum : std::uint8_t {
        FlagLoops = 0x1,
        FlagOccupied = 0x2,
        FlagWaitToBeTriggered = 0x4,
        FlagHasPerch = 0x8
    };

    // Its keys, then the toy keys, then the key-frame file (none or a damaged one: no frames).
    ToyObject* load(ParamFile* file) override;

    bool loops() const { return (flags & FlagLoops) != 0; }
    bool occupied() const { return (flags & FlagOccupied) != 0; }
    int frameCount() const { return static_cast<int>(frames.size()); }

    std::string keyFrameFile = "none";
    std::string toName, fromName;
    float fps = 60.0f;
    static constexpr float MaxFps = 1000.0f;
    // -1 when none; nodes are frame indices.
    std::int32_t fromSpline = -1, fromNode = -1, toSpline = -1, toNode = -1;
    std::vector<BirdKeyFrame> frames;
    Vec3 perchLook{0, 0, 1, 1};
    std::uint8_t flags = 0;
};

struct BirdPerch {
    struct Point {
        Vec3 position{0, 0, 0, 1};
        std::int32_t taken = 0;
    };
    std::int32_t occupancy = 0;
    std::int32_t landingSpline = -1;
    std::int32_t takeOffSpline = -1;
    std::vector<Point> points;
};

class Bird : public GameObject {
public:
    enum Motion : int { Sitting = 0, TakingOff = 1, Flying = 2, Landing = 3 };
    enum Mode : std::int32_t { FollowPath = 0, Descending = 1, GoingToPerch = 2 };
    enum : std::uint8_t { FlagFlying = 0x1, FlagUnplaced = 0x2, FlagAnimate = 0x4 };
    static constexpr float TransitionSeconds = 0.25f;

    Bird(BirdManagerToy& manager, bool active = true);

    // Loads the model from controllerFile at the start position; a bird that is not a flock
    // bird takes the path and node (1-based) as where it starts.
    int init(const char* controllerFile, const Vec3& startPosition, bool flying, int soundTypeIn, int spline,
             int startNodeIn);
    int tick(float seconds) override;
    int prepareGeometry() override;

    // Arrival at a frame: the perch logic.
    void arrive();
    // The next frame becomes the target.
    void advance();
    void move(float seconds);
    // At once when the motion playing has finished, else blending into it.
    void playMotion(int index);
    // Back at the start path and node, as a reset leaves it.
    void putAtStart();

    bool flying() const { return (flags & FlagFlying) != 0; }
    BirdSpline* spline() const;

    MotionController* character = nullptr; // a child of the bird
    std::int32_t splineIndex = -1;
    std::int32_t node = 0, nextNode = 1;
    std::int32_t startSpline = -1, startNode = 0;
    std::int32_t soundType = -1;
    std::int32_t mode = FollowPath;
    std::int32_t perchSlot = 0;
    // Whether perchSlot names a point the bird holds.
    bool holdsPoint = false;
    Vec3 target{0, 0, 0, 1};
    Vec3 position{0, 0, 0, 1};
    // Side and up of the formation (x side, y up).
    Vec3 offset{0, 0, 0, 0};
    std::uint8_t flags = 0;
    int playing = -1;

private:
    void face(const Vec3& point, const Vec3& up);
    void faceDirection(const Vec3& look, const Vec3& up);
    void place(const Vec3& point);
    int perchOfLandingPath(int spline) const;

    BirdManagerToy& manager_;
};

class BirdManagerToy : public ToyObject {
public:
    static constexpr float StartleRange = 32.0f;
    static constexpr std::uint32_t StartlePeriod = 5000;
    static constexpr int MaxFlockBirds = 256;
    static constexpr int MaxPerchPoints = 256;
    static constexpr int MaxSoundsPerScare = 6;

    explicit BirdManagerToy(bool active = true);
    ~BirdManagerToy() override;

    static BirdManagerToy* current;

    // The paths, perches, sounds, birds and flocks of the file; then the toy keys of the
    // section selected last. Null when it has no toy to give.
    using ToyObject::load;
    ToyObject* load(ParamFile* file, int flockOffset, float farDistanceIn, int maxAnimatingIn);
    int tick(float seconds) override;
    void reset() override;
    // Birds sitting within distance of position take off, at once or after the delay.
    void scare(const Vec3& position, float distance, float delaySeconds);

    // The camera whose distance and view decide which birds animate; none: all of them.
    void setCamera(const SearchCamera* cameraIn) { camera = cameraIn; }
    // The distance within which birds animate now, from the recent animation count.
    float animationDistance() const;
    std::uint32_t now() const { return clock_; }

    int birdCount() const { return static_cast<int>(birds.size()); }
    int splineCount() const { return static_cast<int>(splines.size()); }
    int splineIndexOf(const char* splineName) const;

    float farDistance = 200.0f, midDistance = 150.0f, nearDistance = 100.0f;
    std::int32_t animatingCount = 0;
    std::int32_t maxAnimating = 10, halfMaxAnimating = 5;
    std::vector<BirdSpline*> splines; // children of the manager
    std::vector<BirdPerch> perches;
    std::vector<Bird*> birds; // children of the manager
    struct Sound {
        std::int32_t type = 0;
        std::unique_ptr<OneShotSceneSound> sound;
    };
    std::vector<Sound> sounds;
    std::int32_t nextStartleSpline = 0;
    std::uint32_t nextStartleTime = StartlePeriod;
    const SearchCamera* camera = nullptr;

private:
    struct PendingScare {
        Vec3 position{0, 0, 0, 1};
        float distance = 0.0f;
        std::uint32_t time = 0; // 0: none
    };
    void loadSplines(ParamFile& file);
    void loadPerches(ParamFile& file);
    void loadSounds(ParamFile& file);
    void loadBirdList(ParamFile& file);
    void loadFlocks(ParamFile& file);
    void setFormation(int flockOffset);
    void scareNow(const Vec3& position, float distance);

    PendingScare pending_;
    std::uint32_t clock_ = 0;
};

// "BirdManagers": the managers of the file, each under the toy manager; returns how many.
int loadBirdManagers(ParamFile* file);

class ScareBirdsTriggerAction : public TriggerAction {
public:
    int readParameters(ParamFile* file) override;
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    Vec3 scarePosition{0, 0, 0, 1};
    float scareDistance = 0.0f;
    float scareDelay = 0.0f;
};

void registerScareBirds(ToyManager& manager);

} // namespace engine
