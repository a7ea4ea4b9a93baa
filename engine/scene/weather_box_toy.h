// A box of weather particles (rain, snow) that stays where the level puts it or rides with
// a camera: a fixed set of streaks on a shuffled grid that respawn at the top of the box,
// fall with per-slot speeds and thin out or thicken as a density eases toward a target;
// and the trigger action "Weather" that changes a named box during play.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/scene/matrix_toy.h"
#include "engine/scene/trigger_action.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ToyManager;
class WeatherBoxToy;
struct SearchCamera;

// The drawing of a box's streaks: the platform layer installs one that queues them on the
// box's material; the engine's own draws nothing, so boxes load and move without a device.
class WeatherBoxDrawing {
public:
    virtual ~WeatherBoxDrawing() = default;
    // Once the box has loaded its particles and material name.
    virtual void load(WeatherBoxToy& box) { (void)box; }
    // Each frame after the particles moved, when some are alive.
    virtual void queue(WeatherBoxToy& box) { (void)box; }
};

using WeatherBoxDrawingMaker = std::unique_ptr<WeatherBoxDrawing> (*)();
// Returns the previous maker; null restores the engine's own.
WeatherBoxDrawingMaker setWeatherBoxDrawingMaker(WeatherBoxDrawingMaker maker);

// What a weather change may give; an absent value keeps its field.
struct WeatherChange {
    // Taken when 0 or more.
    std::optional<float> density;
    std::optional<float> densityStep;
    // Taken when above 0.
    std::optional<float> aspectRatio;
    // Taken as given; either rebuilds the speed table.
    std::optional<float> minVelocity;
    std::optional<float> maxVelocity;
};

// The fields that the weather routines change: the eased density, the streak aspect and
// the table of fall speeds that new particles take in turn.
struct WeatherBoxRecord {
    static constexpr int VelocityEntries = 16;

    // Entry 0 the maximum velocity, entry 15 the minimum, in 15 equal steps.
    void rebuildVelocityTable();
    void changeWeather(const WeatherChange& change);
    // A negative density or density step, a ratio not above 0 and two velocities not
    // above 0 each leave their fields unchanged (so does a value that is not a number).
    void applyWeatherChange(float density, float aspectRatio, float minVelocity, float maxVelocity,
                            float densityStep);

    float targetDensity = 0.0f;
    // Moved toward the target by densityStep on every update.
    float density = 0.0f;
    float densityStep = 0.0f;
    float minParticleVelocity = 0.0f;
    float maxParticleVelocity = 0.0f;
    // The entry the next new particle takes, 0 to 15.
    std::int32_t nextTableEntry = 0;
    float velocityTable[VelocityEntries] = {};
    float aspectRatio = 0.0f;
};

class WeatherBoxToy : public MatrixToy, public WeatherBoxRecord {
public:
    enum DensityState : std::int32_t { Rising = 0, Steady = 1, Falling = 2 };
    // Every particle is four vertices of this layout.
    struct Vertex {
        float x, y, z;
        float u, v;
        float corner;
        float size;
        float one;
    };
    static_assert(sizeof(Vertex) == 32);
    static constexpr int MaxParticles = 65536;

    explicit WeatherBoxToy(bool active = true);
    ~WeatherBoxToy() override;

    // The placement keys, the weather keys, the slot tables and the shuffled grid.
    ToyObject* load(ParamFile* file) override;
    // The density eases toward its target while the toy is enabled.
    int tick(float seconds) override;
    // Moves and respawns the particles for the frame.
    int render3D() override;
    void reset() override;

    // The camera a following box rides with; its position becomes the box's centre.
    void attachCamera(const SearchCamera* camera);
    // The camera drawing the frame, whose direction turns the streaks of a box that does
    // not follow one.
    void setRenderCamera(const SearchCamera* camera) { renderCamera_ = camera; }
    // One frame of the particles, dt seconds after the last.
    void updateParticles(float dt);

    int particleCount() const { return particleCount_; }
    int cellCount() const { return static_cast<int>(cells_.size()); }
    int activeCount() const { return activeCount_; }
    float gridSpacing() const { return spacing_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const Vec3& centre() const { return centre_; }
    // A particle is alive while its death time is after the clock.
    const std::vector<float>& deathTimes() const { return deathTimes_; }
    float clock() const { return clock_; }
    // The way the streaks point this frame: up, leaning against a followed camera's motion.
    const Vec3& streakDirection() const { return streakDirection_; }
    // The camera the box rides with, or null.
    const SearchCamera* followedCamera() const { return followCamera ? camera_ : nullptr; }
    // The largest particle's area share, for the drawing's size scale.
    float sizeArea() const { return sizeArea_; }
    // The drawing made at load, or null before.
    WeatherBoxDrawing* drawing() const { return drawing_.get(); }

    std::int32_t isRain = 1;
    std::int32_t followCamera = 1;
    std::int32_t cameraIndex = 0;
    std::int32_t densityState = Steady;
    float life = 0.2f;
    std::string material;

private:
    void spawn(std::size_t particle, const Vec3& drift, float speedRatio, float lifeFactor);

    // The values read from the file, to return to.
    float keyMinVelocity_ = -180.0f, keyMaxVelocity_ = -220.0f;
    float startDensity_ = 1.0f, startDensityStep_ = 0.1f, startAspect_ = 5.0f;
    float minLife_ = 0.2f, maxLife_ = 1.0f;
    float minSize_ = 3.0f, maxSize_ = 5.0f;
    std::int32_t adjustToSpeed_ = 0;
    float maximumSpeed_ = 1.0f;
    float minRangeFraction_ = 0.25f;
    float cameraTilt_ = 4.0f;
    float sizeArea_ = 0.0f;
    Vec3 offset_{0, 0, 0, 1};
    Vec3 extents_{0, 0, 0, 1};
    Vec3 centre_{0, 0, 0, 1}, previousCentre_{0, 0, 0, 1};
    float spacing_ = 0.0f;
    float sizes_[VelocityEntries] = {};
    float lifeOffsets_[VelocityEntries] = {};
    float rangeOffsets_[VelocityEntries] = {};
    std::vector<Vec3> cells_;
    std::size_t nextCell_ = 0;
    int particleCount_ = 0;
    int activeCount_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Vec3> moves_;
    std::vector<float> deathTimes_;
    float clock_ = 0.0f;
    float lastStep_ = 0.0f;
    const SearchCamera* camera_ = nullptr;
    const SearchCamera* renderCamera_ = nullptr;
    Vec3 streakDirection_{0, 1, 0, 0};
    std::unique_ptr<WeatherBoxDrawing> drawing_;
};

// "WeatherBoxToys" / "NumberOfWeatherBoxToys": one box per "WeatherBoxToy%d" section.
void loadWeatherBoxes(ParamFile* file);

class WeatherTriggerAction : public TriggerAction {
public:
    // "WeatherBoxName", then each change key that is present.
    int readParameters(ParamFile* file) override;
    // The named weather box takes the change; nothing without one.
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    std::string boxName;
    WeatherChange change;
};

void registerWeather(ToyManager& manager);

} // namespace engine
