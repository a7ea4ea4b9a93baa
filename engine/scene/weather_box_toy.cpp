#include "engine/scene/weather_box_toy.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/physics/physics_manager.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/portal.h"
#include "platform/os/trace.h"

#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

std::uint32_t weatherBoxBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ToyWeatherBox");
    return bit;
}

// A value of the C library's generator scaled to [0, 1).
float randomUnit() {
    return static_cast<float>(std::rand() % 32768) / 32768.0f;
}

WeatherBoxDrawingMaker drawingMaker = nullptr;

} // namespace

WeatherBoxDrawingMaker setWeatherBoxDrawingMaker(WeatherBoxDrawingMaker maker) {
    const WeatherBoxDrawingMaker previous = drawingMaker;
    drawingMaker = maker;
    return previous;
}

void WeatherBoxRecord::rebuildVelocityTable() {
    // The float nearest 1/15, multiplied in this order, as the tables were always built.
    constexpr float OneFifteenth = 0.06666667f;
    const float range = maxParticleVelocity - minParticleVelocity;
    for (int k = 0; k < VelocityEntries; ++k)
        velocityTable[k] = minParticleVelocity + range * static_cast<float>(15 - k) * OneFifteenth;
}

void WeatherBoxRecord::changeWeather(const WeatherChange& change) {
    if (change.density && *change.density >= 0.0f) targetDensity = *change.density;
    if (change.densityStep && *change.densityStep >= 0.0f) densityStep = *change.densityStep;
    if (change.aspectRatio && *change.aspectRatio > 0.0f) aspectRatio = *change.aspectRatio;
    const bool newMin = change.minVelocity && std::isfinite(*change.minVelocity);
    const bool newMax = change.maxVelocity && std::isfinite(*change.maxVelocity);
    if (newMin) minParticleVelocity = *change.minVelocity;
    if (newMax) maxParticleVelocity = *change.maxVelocity;
    if (newMin || newMax) rebuildVelocityTable();
}

void WeatherBoxRecord::applyWeatherChange(float newDensity, float newAspectRatio, float minVelocity,
                                          float maxVelocity, float newDensityStep) {
    WeatherChange change{newDensity, newDensityStep, newAspectRatio, std::nullopt, std::nullopt};
    if (minVelocity > 0.0f || maxVelocity > 0.0f) {
        change.minVelocity = minVelocity;
        change.maxVelocity = maxVelocity;
    }
    changeWeather(change);
}

WeatherBoxToy::WeatherBoxToy(bool active) : MatrixToy(active) {
    kindBits |= weatherBoxBit();
}

WeatherBoxToy::~WeatherBoxToy() = default;

ToyObject* WeatherBoxToy::load(ParamFile* file) {
    MatrixToy::load(file);
    if (!file) return this;
    isRain = readToyInt(*file, "IsRain", 1);
    const int requested = readToyInt(*file, "NumberOfParticles", 0);
    float spacing = 0.0f;
    file->readFloat("ParticleGridSpacing", 0.0f, &spacing);
    followCamera = readToyInt(*file, "FollowCamera", 1);
    cameraIndex = readToyInt(*file, "CameraIndex", 0);
    file->readFloat("MinParticleVelocity", -180.0f, &keyMinVelocity_);
    file->readFloat("MaxParticleVelocity", -220.0f, &keyMaxVelocity_);
    file->readFloat("MinParticleSize", 3.0f, &minSize_);
    file->readFloat("MaxParticleSize", 5.0f, &maxSize_);
    file->readFloat("MinParticleLife", 0.2f, &minLife_);
    file->readFloat("MaxParticleLife", 1.0f, &maxLife_);
    adjustToSpeed_ = readToyInt(*file, "AdjustLifeAndRangeToSpeed", 0);
    file->readFloat("MaximumSpeed", 1.0f, &maximumSpeed_);
    float minRange = 25.0f, maxRange = 100.0f;
    file->readFloat("MinStartingRangeFromTop", 25.0f, &minRange);
    file->readFloat("MaxStartingRangeFromTop", 100.0f, &maxRange);
    file->readFloat("AspectRatio", 5.0f, &startAspect_);
    file->readFloat("CameraTilt", 4.0f, &cameraTilt_);
    const Vec3 zero{0, 0, 0, 1};
    file->readVector("Offset", &zero, &offset_);
    file->readFloat("StartDensity", 1.0f, &startDensity_);
    file->readFloat("StartDensityStep", 0.1f, &startDensityStep_);
    material = readToyText(*file, "Material", 63);

    extents_ = radius > 0.0f ? Vec3{radius, radius, radius, 1.0f} : box;
    minParticleVelocity = keyMinVelocity_;
    maxParticleVelocity = keyMaxVelocity_;
    life = minLife_;
    density = targetDensity = startDensity_;
    densityStep = startDensityStep_;
    aspectRatio = startAspect_;
    densityState = Steady;
    if (!followCamera) centre_ = previousCentre_ = getPosition();
    rebuildVelocityTable();

    for (int k = 0; k < VelocityEntries; ++k) {
        lifeOffsets_[k] = randomUnit() * (maxLife_ - minLife_);
        rangeOffsets_[k] = randomUnit() * (maxRange - minRange) * 0.01f * extents_.y;
        sizes_[k] = minSize_ + (maxSize_ - minSize_) * static_cast<float>(k) / 15.0f;
    }
    minRangeFraction_ = minRange * 0.01f;
    sizeArea_ = maxSize_ * maxSize_ * 0.01f;

    // The grid: a spacing that is not positive and finite, or extents without area, give
    // no particles; a grid past the largest box is cut to it.
    if (spacing == 0.0f && requested > 0)
        spacing = std::sqrt(extents_.x * extents_.z / (3.0f * static_cast<float>(requested)));
    double columns = 0, rows = 0;
    if (spacing > 0.0f && std::isfinite(spacing)) {
        columns = std::trunc(static_cast<double>(extents_.x) / spacing + 0.5);
        rows = std::trunc(static_cast<double>(extents_.z) / spacing + 0.5);
    }
    if (!(columns > 0) || !(rows > 0)) columns = rows = 0;
    if (columns * rows > 3.0 * MaxParticles) {
        platform::trace(platform::TraceLevel::Warning, "Weather",
                        "%s: a grid of %.0f cells is cut to %d particles", name() ? name() : "weather box",
                        columns * rows, MaxParticles);
        const double scale = std::sqrt(3.0 * MaxParticles / (columns * rows));
        columns = std::floor(columns * scale);
        rows = std::floor(rows * scale);
        spacing = static_cast<float>(extents_.x / columns);
    }
    spacing_ = spacing;
    const auto cols = static_cast<int>(columns), rowCount = static_cast<int>(rows);
    const std::size_t cellTotal = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rowCount);
    particleCount_ = static_cast<int>(cellTotal / 3);
    cells_.assign(cellTotal, Vec3{0, 0, 0, 0});
    std::vector<char> used(cellTotal, 0);
    std::size_t placed = 0;
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rowCount; ++r) {
            Vec3 cell{static_cast<float>(c) * spacing + spacing * 0.5f - extents_.x * 0.5f,
                      extents_.y - extents_.y * randomUnit() * minRangeFraction_ - extents_.y * 0.5f,
                      static_cast<float>(r) * spacing + spacing * 0.5f - extents_.z * 0.5f, 1.0f};
            if (!followCamera) {
                Vec3 turned;
                transformVector3(turned, cell, placement);
                cell = Vec3{turned.x, turned.y, turned.z, 1.0f};
            }
            std::size_t at = cellTotal - 1;
            if (placed > 0) {
                at = static_cast<std::size_t>(std::rand()) % cellTotal;
                while (used[at])
                    at = (at + 1) % cellTotal;
            }
            used[at] = 1;
            cells_[at] = cell;
            ++placed;
        }
    }
    const auto n = static_cast<std::size_t>(particleCount_);
    deathTimes_.assign(n, 0.0f);
    moves_.assign(n, Vec3{0, 0, 0, 1});
    vertices_.assign(n * 4, Vertex{0, 0, 0, 0, 0, 0, 0, 1});
    std::unique_ptr<WeatherBoxDrawing> made = drawingMaker != nullptr ? drawingMaker() : nullptr;
    drawing_ = made ? std::move(made) : std::make_unique<WeatherBoxDrawing>();
    drawing_->load(*this);
    return this;
}

void WeatherBoxToy::attachCamera(const SearchCamera* camera) {
    camera_ = camera;
    if (followCamera && camera) centre_ = previousCentre_ = camera->position;
}

int WeatherBoxToy::tick(float seconds) {
    lastStep_ = seconds;
    if (!enabled || physicsPaused(nullptr)) return 1;
    clock_ += seconds;
    switch (densityState) {
    case Steady:
        if (density > targetDensity) densityState = Falling;
        if (density < targetDensity) densityState = Rising;
        break;
    case Rising:
        if (density <= targetDensity) {
            life = minLife_ * 0.5f;
            density += densityStep;
        }
        if (density > targetDensity) {
            density = targetDensity;
            life = minLife_;
            densityState = Steady;
        }
        break;
    case Falling:
        if (density < targetDensity) {
            life = minLife_;
            densityState = Steady;
            break;
        }
        density -= densityStep;
        if (density < targetDensity) {
            density = targetDensity;
            densityState = Steady;
        }
        break;
    }
    return MatrixToy::tick(seconds);
}

void WeatherBoxToy::spawn(std::size_t i, const Vec3& drift, float speedRatio, float lifeFactor) {
    const auto slot = static_cast<std::size_t>(nextTableEntry);
    const float offset = adjustToSpeed_ ? lifeOffsets_[slot] * lifeFactor : lifeOffsets_[slot];
    deathTimes_[i] = offset + life + clock_;
    const Vec3& cell = cells_[nextCell_];
    nextCell_ = (nextCell_ + 1) % cells_.size();
    const float lowered = adjustToSpeed_ ? rangeOffsets_[slot] * speedRatio : rangeOffsets_[slot];
    const Vec3 p{cell.x + centre_.x, cell.y + centre_.y - lowered, cell.z + centre_.z, 1.0f};
    const float size = sizes_[slot];
    // Corners: the tail (0), the head (2) and the head and tail moved to the side (3, 1);
    // the streak's length and width are the shader's work from size and aspect.
    const float u[4] = {0, 0, 1, 1}, v[4] = {1, 0, 0, 1}, corner[4] = {0, 2, 3, 1};
    for (std::size_t k = 0; k < 4; ++k)
        vertices_[i * 4 + k] = Vertex{p.x, p.y, p.z, u[k], v[k], corner[k], size, 1.0f};
    moves_[i] = Vec3{drift.x, velocityTable[slot], drift.z, 1.0f};
    nextTableEntry = (nextTableEntry + 1) % VelocityEntries;
}

void WeatherBoxToy::updateParticles(float dt) {
    if (particleCount_ == 0 || cells_.empty()) {
        activeCount_ = 0;
        return;
    }
    Vec3 drift{0, 0, 0, 1};
    float speed = 0.0f;
    streakDirection_ = Vec3{0, 1, 0, 0};
    if (followCamera && camera_) {
        const Vec3 right = cameraAxis(*camera_, 0), up = cameraAxis(*camera_, 1),
                   forward = cameraAxis(*camera_, 2);
        centre_ =
            Vec3{camera_->position.x + offset_.x * right.x + offset_.y * up.x + offset_.z * forward.x,
                 camera_->position.y + offset_.x * right.y + offset_.y * up.y + offset_.z * forward.y,
                 camera_->position.z + offset_.x * right.z + offset_.y * up.z + offset_.z * forward.z, 1.0f};
        setPosition(&centre_);
        const Vec3 d{centre_.x - previousCentre_.x, centre_.y + cameraTilt_ - previousCentre_.y,
                     centre_.z - previousCentre_.z, 0.0f};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        streakDirection_ = l > 0.0f ? Vec3{d.x / l, d.y / l, d.z / l, 0.0f} : Vec3{0, 0, 0, 0};
        if (l > 0.0f) drift = Vec3{-d.x / l, 0.0f, -d.z / l, 1.0f};
        if (adjustToSpeed_ && dt > 0.0f) {
            const Vec3 moved{centre_.x - previousCentre_.x, centre_.y - previousCentre_.y,
                             centre_.z - previousCentre_.z, 0};
            speed = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z) / dt * 0.68182f;
        }
        previousCentre_ = centre_;
    }
    const float ratio = adjustToSpeed_ && maximumSpeed_ > 0.0f ? speed / maximumSpeed_ : 0.0f;
    const float lifeFactor = 1.0f - ratio;
    const int target = static_cast<int>(static_cast<float>(particleCount_) * density);
    int alive = 0;
    for (float death : deathTimes_)
        if (death > clock_) ++alive;
    for (std::size_t i = 0; i < deathTimes_.size(); ++i) {
        if (deathTimes_[i] <= clock_) {
            if (alive >= target) continue;
            ++alive;
            spawn(i, drift, ratio, lifeFactor);
            continue;
        }
        const Vec3& m = moves_[i];
        for (std::size_t k = 0; k < 4; ++k) {
            Vertex& v = vertices_[i * 4 + k];
            v.x += dt * m.x;
            v.y += dt * m.y;
            v.z += dt * m.z;
        }
    }
    for (std::size_t i = static_cast<std::size_t>(std::max(alive, 0)); i < deathTimes_.size(); ++i)
        if (deathTimes_[i] > clock_) deathTimes_[i] = clock_;
    activeCount_ = alive;
}

int WeatherBoxToy::render3D() {
    updateParticles(lastStep_);
    if (activeCount_ > 0 && drawing_) drawing_->queue(*this);
    return MatrixToy::render3D();
}

void WeatherBoxToy::reset() {
    minParticleVelocity = keyMinVelocity_;
    maxParticleVelocity = keyMaxVelocity_;
    rebuildVelocityTable();
    density = targetDensity = startDensity_;
    densityStep = startDensityStep_;
    aspectRatio = startAspect_;
    densityState = Steady;
    clock_ = 0.0f;
    activeCount_ = 0;
    const float n = static_cast<float>(particleCount_ > 0 ? particleCount_ : 1);
    for (std::size_t i = 0; i < deathTimes_.size(); ++i)
        deathTimes_[i] = static_cast<float>(i) * (life / n);
    MatrixToy::reset();
}

void loadWeatherBoxes(ParamFile* file) {
    loadToySections(file, "WeatherBoxToys", "NumberOfWeatherBoxToys", "WeatherBoxToy",
                    []() -> ToyObject* { return new WeatherBoxToy(true); });
}

int WeatherTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    boxName = readToyText(*file, "WeatherBoxName", 63);
    const auto present = [file](const char* key) -> std::optional<float> {
        float value = 0.0f;
        if (!file->readFloat(key, 0.0f, &value)) return std::nullopt;
        return value;
    };
    change.density = present("ChangeDensity");
    change.densityStep = present("ChangeDensityStep");
    change.aspectRatio = present("NewAspectRatio");
    change.minVelocity = present("NewMinParticleVelocity");
    change.maxVelocity = present("NewMaxParticleVelocity");
    return TriggerAction::readParameters(file);
}

void WeatherTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    ToyManager* manager = ToyManager::current;
    auto* box = manager
                    ? dynamic_cast<WeatherBoxToy*>(manager->findToyOfType(weatherBoxBit(), boxName.c_str()))
                    : nullptr;
    if (box) box->changeWeather(change);
}

void registerWeather(ToyManager& manager) {
    registerTriggerActionType<WeatherTriggerAction>(manager, "Weather");
}

} // namespace engine
