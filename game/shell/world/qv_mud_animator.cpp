#include "game/shell/world/qv_mud_animator.h"

#include "engine/render/material_keys.h"
#include "engine/render/shader_pass_animation.h"
#include "game/vehicles/vehicle_type.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

QvMudSource*& sourceSlot() {
    static QvMudSource* source = nullptr;
    return source;
}

std::unique_ptr<engine::ShaderPassAnimator> makeMud() {
    return std::make_unique<QvMudAnimator>();
}

} // namespace

QvMudSource* QvMudSource::current() {
    return sourceSlot();
}

void QvMudSource::setCurrent(QvMudSource* source) {
    sourceSlot() = source;
}

int QvMudAnimator::registerKind(engine::ShaderPassAnimatorStringTable& kinds) {
    return kinds.registerKind(KindName, &makeMud);
}

float QvMudAnimator::fadedAmount(float amount, float distance, float fadeDistance) {
    const float nearDistance = NearShare * fadeDistance;
    const float span = fadeDistance - nearDistance;
    // A fade distance of 0 or less (or not a number) shows mud only on what stands on the camera.
    float t = span > 0.0f ? (distance - nearDistance) / span : (distance > 0.0f ? 1.0f : 0.0f);
    if (!(t >= 0.0f)) t = std::isnan(t) ? 1.0f : 0.0f;
    t = std::min(t, 1.0f);
    return (1.0f - t) * amount;
}

int QvMudAnimator::apply(const void* owner, engine::ShaderPassAnimationSet& set, const QvMudSource* source) {
    if (!source) return 0;
    QvMudSource::Colour colour{0, 0, 0, 1};
    float distance = 1.0f;
    bool matched = false;
    for (const QvMudSource::Racer& r : source->racers()) {
        if (r.hasRider) {
            distance = r.riderDistance;
            if (owner && owner == r.riderModel && r.riderMud) {
                colour = r.riderColour;
                matched = true;
                break;
            }
        }
        if (matched || !r.hasVehicle) continue;
        if (r.vehicleType == VehicleBike || r.vehicleType == VehicleATV) {
            // A further model (the wheels, the fork) shows the vehicle's mud whatever its switch.
            const bool further =
                std::find(r.furtherModels.begin(), r.furtherModels.end(), owner) != r.furtherModels.end();
            if (owner && ((owner == r.mainModel && r.vehicleMud) || further)) {
                colour = r.vehicleColour;
                matched = true;
            }
        } else if (owner && owner == r.mainModel && r.vehicleMud) {
            colour = r.vehicleColour;
            matched = true;
            break;
        }
    }
    if (!matched) return 0;
    fading = false;
    const std::int32_t reg = mode != 0 ? (stage == 0   ? engine::ShaderRgbaRegister
                                          : stage == 1 ? engine::ShaderRgbaRegister + 1
                                                       : 0)
                                       : (stage == 0   ? engine::ColorScaleRegister
                                          : stage == 1 ? engine::ColorScaleRegister + 1
                                                       : 0);
    float* values = reg != 0 && set.vertex ? set.vertex->constant(reg) : nullptr;
    if (!values) return 1;
    const float alpha = fadedAmount(colour[3], distance, source->fadeDistance());
    // The register's components in the order the colour animators keep them.
    const bool on[4] = {fadeRed != 0, fadeBlue != 0, fadeGreen != 0, fadeAlpha != 0};
    const float value[4] = {colour[0], colour[2], colour[1], alpha};
    for (std::size_t k = 0; k < 4; ++k)
        if (on[k]) values[k] = value[k];
    return 1;
}

void QvMudAnimator::update(std::int32_t, const void* instanceKey, engine::ShaderPassAnimationSet& set,
                           const engine::ShaderPassDescriptor&) {
    apply(instanceKey, set, QvMudSource::current());
}

std::unique_ptr<engine::ShaderPassAnimator> QvMudAnimator::clone() const {
    return std::make_unique<QvMudAnimator>(*this);
}

} // namespace game
