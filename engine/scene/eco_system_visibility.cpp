// The eco system's frame: levels of detail, depth order and draw lists of the plants a
// zone's visibility found, and the hand-over of the lists to the renderer.
#include "engine/scene/eco_system.h"

#include "engine/core/math/gradient_noise.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/eco_system_renderer.h"
#include "engine/scene/scene_views.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr int SpriteStep = 100;
constexpr int ListStep = 20;

// Toward zero, held within the integer's range; NaN gives 0.
template <typename I> I truncated(double v) {
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (!(v == v)) {
        return 0;
    }
    if (v <= lo) {
        return std::numeric_limits<I>::min();
    }
    if (v >= hi) {
        return std::numeric_limits<I>::max();
    }
    return static_cast<I>(v);
}

// Lists grow in steps and keep their capacity.
template <typename T> void appendStepped(std::vector<T>& list, T item, int step) {
    if (list.size() == list.capacity()) {
        list.reserve(list.capacity() + static_cast<std::size_t>(step));
    }
    list.push_back(item);
}

} // namespace

int EcoSystem::prepareGeometry() {
    const auto* tree = dynamic_cast<const VisibilityQuadTree*>(searchMethod_);
    if (tree == nullptr || tree->drawingCamera() == nullptr) {
        return 1;
    }
    buildDrawLists(*tree->drawingCamera(), tree->gathered().data(), tree->gatheredCount());
    return 1;
}

void EcoSystem::buildDrawLists(const SearchCamera& camera, SearchableObject* const* entries, int count) {
    FrameValues& f = frame_;
    if (clip2D_ == 0.0f) {
        clip2D_ = camera.farPlane;
        if (fade2D_ == 0.0f) {
            fade2D_ = camera.farPlane;
        }
    }
    const double gi = gridInverse_;
    const double depthScale = 65535.0 / clip2D_;
    f.zoom = camera.fieldOfView / DefaultFieldOfView;
    f.d2 = truncated<std::int32_t>(distance2D_ * gi);
    f.d3 = truncated<std::int32_t>(distance3D_ * gi);
    f.cx = truncated<std::int32_t>(camera.position.x * gi);
    f.cz = truncated<std::int32_t>(camera.position.z * gi);
    const double m = std::min(clip2D_, camera.farPlane);
    const std::int64_t clip = truncated<std::int32_t>(m * gi);
    const std::int64_t fadeStart = truncated<std::int32_t>((m - (clip2D_ - fade2D_) * f.zoom) * gi);
    f.d2Squared = f.d2 * f.d2;
    f.d3Squared = f.d3 * f.d3;
    f.clipSquared = clip * clip;
    f.fadeSquared = fadeStart * fadeStart;
    f.fadeBand = f.clipSquared - f.fadeSquared;
    f.crossFadeScale = 128.0f / static_cast<float>(f.d2 - f.d3);
    // The view depth from the third column of the view matrix (translation in its last row).
    f.depthA = camera.view.m[0][2] * depthScale;
    f.depthB = camera.view.m[2][2] * depthScale;
    f.depthC = camera.view.m[3][2] * depthScale;
    // Models turn to the way the sprites face: across the camera's horizontal forward.
    const double fx = camera.view.m[0][2], fz = camera.view.m[2][2];
    if (fz == 0.0) {
        f.facingX = 32767;
        f.facingZ = 0;
    } else {
        const double g = 32767.0 / std::sqrt(fx * fx + fz * fz);
        f.facingX = truncated<std::int16_t>(g * fz);
        f.facingZ = truncated<std::int16_t>(-g * fx);
    }
    spriteList_.clear();
    crossFadeList_.clear();
    modelList_.clear();
    shrubberyList_.clear();
    candidates_.clear();
    ++frameCounter_;

    for (int i = 0; i < count && entries != nullptr && entries[i] != nullptr; ++i) {
        SearchableObject* entry = entries[i];
        if ((entry->searchFlags & SearchFlagHidden) != 0) {
            continue;
        }
        if (entry->kind == SearchKindVegetation) {
            classify(*static_cast<Vegetation*>(entry), camera);
        } else if (entry->kind == SearchKindShrubbery) {
            auto* cell = static_cast<PlacedShrubbery*>(entry);
            const float c = shrubberyCellSize_;
            const float vx = cell->position.x - camera.position.x + c / 2.0f;
            const float vz = cell->position.z - camera.position.z + c / 2.0f;
            if (std::sqrt(vx * vx + vz * vz) * static_cast<float>(f.zoom) < shrubberyDistanceLimit_) {
                appendStepped(shrubberyList_, cell, ListStep);
            }
        }
    }
    listFarToNear();
    renderer_->refreshHandles(*this);
}

void EcoSystem::classify(Vegetation& plant, const SearchCamera& camera) {
    const FrameValues& f = frame_;
    const std::int64_t dx = f.cx - plant.x, dz = f.cz - plant.z;
    const std::int64_t dSquared = dx * dx + dz * dz;
    const std::int64_t F = truncated<std::int64_t>(static_cast<double>(dSquared) * f.zoom);
    std::uint8_t state = Vegetation::StateSprite;
    int blend = Vegetation::Opaque;
    if (F > f.d2Squared) {
        if (dSquared > f.fadeSquared) {
            state = Vegetation::StateFadingSprite;
            double t = f.fadeBand > 0 ? 1.0 - static_cast<double>(dSquared - f.fadeSquared) /
                                                  static_cast<double>(f.fadeBand)
                                      : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            blend = truncated<int>(t * t * 128.0);
        }
    } else {
        state = Vegetation::StateModel;
        blend =
            F < f.d3Squared
                ? 0
                : std::clamp(truncated<int>((std::sqrt(static_cast<double>(F)) - static_cast<double>(f.d3)) *
                                            f.crossFadeScale),
                             0, static_cast<int>(Vegetation::Opaque));
        // The wholly-inside marks cannot tell a plant seen in part across cells from one
        // seen whole, so every model is tested; a wholly seen one passes anyway.
        Vec3 centre, half;
        boxOf(plant, centre, half);
        if (testBoxAgainstFrustum(&camera.viewProjection, &centre, &half, nullptr) == 0) {
            return;
        }
    }
    const VegetationType* t = type(plant.typeIndex);
    if (state != plant.levelOfDetail() && state == Vegetation::StateModel && t != nullptr &&
        t->model != nullptr) {
        plant.facingX = f.facingX;
        plant.facingZ = f.facingZ;
    }
    plant.state = static_cast<std::uint8_t>((plant.state & ~Vegetation::StateMask) | state);
    // Not listed in the last three frames: the model shows whole again. A counter that
    // wrapped since then gives a negative difference and keeps the blend.
    const int sinceListed = static_cast<int>(frameCounter_ & 0xFFFF) - static_cast<int>(plant.link);
    if (state == Vegetation::StateModel && blend != 0 && sinceListed >= 4) {
        blend = 0;
    }
    plant.blend = static_cast<std::uint8_t>(blend);

    const double xw = static_cast<double>(plant.x) * gridScale_,
                 zw = static_cast<double>(plant.z) * gridScale_;
    const double e = xw * f.depthA + zw * f.depthB + f.depthC;
    plant.depthKey = !(e >= 0.0) ? 0 : (e >= 65535.0 ? 65535 : static_cast<std::uint16_t>(e));
    const int bucket = std::clamp(truncated<int>(e * DepthBuckets / 65535.0), 0, DepthBuckets - 1);
    const auto order = static_cast<std::uint64_t>(candidates_.size());
    // Within a bucket far first; of equal depths the later found first.
    appendStepped(candidates_,
                  Candidate{&plant, (static_cast<std::uint64_t>(bucket) << 48) |
                                        (static_cast<std::uint64_t>(plant.depthKey) << 32) | order},
                  SpriteStep);
}

void EcoSystem::listFarToNear() {
    if (candidates_.empty()) {
        return;
    }
    bucketCounts_.fill(0);
    minBucket_ = DepthBuckets;
    maxBucket_ = 0;
    for (const Candidate& c : candidates_) {
        const int b = static_cast<int>(c.order >> 48);
        ++bucketCounts_[static_cast<std::size_t>(b)];
        minBucket_ = std::min(minBucket_, b);
        maxBucket_ = std::max(maxBucket_, b);
    }
    // Only the nearest ListedLimit plants are drawn, and only whole buckets of them.
    int nearer = 0;
    int lastKept = minBucket_ - 1;
    for (int b = minBucket_; b <= maxBucket_; ++b) {
        nearer += bucketCounts_[static_cast<std::size_t>(b)];
        if (nearer >= ListedLimit) {
            break;
        }
        lastKept = b;
    }
    sorted_.clear();
    for (const Candidate& c : candidates_) {
        if (static_cast<int>(c.order >> 48) <= lastKept) {
            appendStepped(sorted_, c, SpriteStep);
        }
    }
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Candidate& a, const Candidate& b) { return a.order > b.order; });
    const auto stamp = static_cast<std::uint16_t>(frameCounter_ & 0xFFFF);
    for (const Candidate& c : sorted_) {
        Vegetation& plant = *c.plant;
        if (plant.levelOfDetail() == Vegetation::StateFadingSprite) {
            appendStepped(spriteList_, static_cast<const Vegetation*>(&plant), SpriteStep);
        } else if (plant.blend == 0) {
            appendModel(&plant);
        } else if (plant.blend == Vegetation::Opaque) {
            appendStepped(spriteList_, static_cast<const Vegetation*>(&plant), SpriteStep);
        } else if (plant.blend < Vegetation::Opaque) {
            appendStepped(crossFadeList_, static_cast<const Vegetation*>(&plant), ListStep);
            appendModel(&plant);
        } else {
            appendStepped(spriteList_, static_cast<const Vegetation*>(&plant), SpriteStep);
            appendModel(&plant);
        }
        plant.link = stamp;
    }
}

void EcoSystem::appendModel(const Vegetation* plant) {
    appendStepped(modelList_, plant, ListStep);
    // One draw item for every listed model.
    if (modelList_.size() >= drawItems_.size()) {
        for (int i = 0; i < ListStep; ++i) {
            drawItems_.push_back(renderer_->new3DItem());
        }
    }
}

int EcoSystem::render3D() {
    float light[4] = {1, 1, 1, 1};
    if (const LightManager* lights = LightManager::current()) {
        if (const LightEmitter* ambient = lights->findLight(LightEmitter::TypeAmbient, 0)) {
            std::copy(ambient->colour, ambient->colour + 4, light);
        }
    }
    for (int i = 0; i < 3; ++i) {
        ambientColour_[i] = ambientScale_[i] * light[i];
        diffuseColour_[i] = diffuseScale_[i] * light[i];
    }
    ambientColour_[3] = diffuseColour_[3] = light[3];
    if (!spriteList_.empty() || !crossFadeList_.empty() || !shrubberyList_.empty()) {
        renderer_->prepareSprites(*this);
    }
    if (!spriteList_.empty()) {
        renderer_->drawSprites(*this, spriteList_.data(), static_cast<int>(spriteList_.size()), 0, nullptr);
    }
    if (!crossFadeList_.empty()) {
        renderer_->drawSprites(*this, crossFadeList_.data(), static_cast<int>(crossFadeList_.size()), 1,
                               tweakItem_.get());
    }
    if (!modelList_.empty()) {
        draw3D(modelList_.data(), static_cast<int>(modelList_.size()));
    }
    if (!shrubberyList_.empty()) {
        renderer_->drawShrubbery(*this, shrubberyList_.data(), static_cast<int>(shrubberyList_.size()));
    }
    return 1;
}

void EcoSystem::draw3D(const Vegetation* const* list, int count) {
    Quaternion sway{0, 0, 0, 1};
    const bool swaying = windOn_ || ecoPhysics_;
    if (swaying) {
        // The game's frame time, through the views of the scene that holds the eco system.
        const auto* scene = dynamic_cast<const BasicScene*>(parent());
        windPhase_ +=
            windGustRate_ * (scene != nullptr && scene->views != nullptr ? scene->views->frameTime() : 0.0f);
        quaternionFromAxisAngle(sway, gradientNoise1D(windPhase_) * windStrength_, swayAxis_);
    }
    for (int i = 0; i < count && i < static_cast<int>(drawItems_.size()); ++i) {
        if (list[i] != nullptr && drawItems_[static_cast<std::size_t>(i)]) {
            renderer_->drawModel(*this, *list[i], *drawItems_[static_cast<std::size_t>(i)],
                                 swaying ? &sway : nullptr);
        }
    }
}

void Shrubbery::sortForView(float directionX, float directionZ, std::uint32_t frame) {
    if (sorted && sortedFrame == frame) {
        return;
    }
    sorted = true;
    sortedFrame = frame;
    std::array<std::pair<float, std::uint8_t>, Points> along;
    float lo = 256.0f, hi = -256.0f;
    for (int i = 0; i < Points; ++i) {
        const Point& p = points[static_cast<std::size_t>(i)];
        const float d = directionZ * static_cast<float>(p.z) + directionX * static_cast<float>(p.x);
        along[static_cast<std::size_t>(i)] = {d, static_cast<std::uint8_t>(i)};
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    const float range = hi - lo;
    for (int i = 0; i < Points; ++i) {
        const float d = along[static_cast<std::size_t>(i)].first;
        // Far points darkest; a pattern with no depth along the view stays lit.
        const double shade = range > 0.0f ? 255.0 - static_cast<double>(d - lo) * 255.0 / range : 255.0;
        points[static_cast<std::size_t>(i)].shade =
            static_cast<std::uint8_t>(std::clamp(truncated<int>(shade), 0, 255));
    }
    viewMinimum = lo / 255.0f;
    viewMaximum = hi / 255.0f;
    std::sort(along.begin(), along.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < Points; ++i) {
        drawOrder[static_cast<std::size_t>(i)] = along[static_cast<std::size_t>(i)].second;
    }
}

void PlacedShrubbery::computeFadeRamp(float cameraX, float cameraZ, float directionX, float directionZ,
                                      float nearDistance, float farDistance) {
    if (pattern == nullptr) {
        return;
    }
    const float e = (position.x - cameraX) * directionX + (position.z - cameraZ) * directionZ;
    const float lo = pattern->viewMinimum * pattern->cellSize + e;
    const float hi = pattern->viewMaximum * pattern->cellSize + e;
    const float t1 = (nearDistance - lo) / (hi - lo);
    const float t2 = (farDistance - lo) / (hi - lo);
    // 128 / 255: the drawing's opacity unit.
    fadeScale = 0.5019608f / (t1 - t2);
    fadeStart = (t1 - 1.0f) * fadeScale;
}

} // namespace engine
