// First-order smoothing of a value towards a moving target with a time constant in seconds,
// for cameras, vehicle values and menu motion. VectorFilter runs one per axis.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

class ScalarFilter {
public:
    ScalarFilter() = default;
    ScalarFilter(float value, float timeConstant, float limit);

    // FltMax leaves a field as it is. A time constant must be positive: one of zero or
    // below (or NaN), as a damaged file may hold, is refused and the old one kept.
    void set(float value, float timeConstant, float limit);
    // Clamped Euler step: the value never passes the target, and lands on it once dt
    // reaches the time constant. Without a valid time constant it follows at once.
    float update(float target, float dt);

    float value() const { return value_; }
    float timeConstant() const { return timeConstant_; }
    float blendFactor() const { return blendFactor_; }
    // A rate bound kept for the owner; the filter itself does not apply it.
    float limit() const { return limit_; }
    float negativeLimit() const { return negativeLimit_; }

private:
    float value_ = 0.0f;
    float timeConstant_ = 0.0f; // 0 until a valid one is set
    float blendFactor_ = 1.0f;
    float limit_ = FltMax;
    float negativeLimit_ = -FltMax;
};

class VectorFilter {
public:
    VectorFilter(const Vec3& initial, float timeConstant, float limit);

    // Per axis as ScalarFilter::set; FltMax components and arguments leave fields unchanged.
    void set(const Vec3& value, float timeConstant, float limit);
    // Per axis from the vectors given; a null vector, like an FltMax component, keeps its part.
    void set(const Vec3* values, const Vec3* timeConstants, const Vec3* limits);
    // The three values as a vector with w = 1.
    Vec3 value() const { return Vec3{x_.value(), y_.value(), z_.value(), 1.0f}; }
    // Writes the filtered vector with w = 1 and returns out.
    Vec3& update(Vec3& out, const Vec3& target, float dt);

    const ScalarFilter& x() const { return x_; }
    const ScalarFilter& y() const { return y_; }
    const ScalarFilter& z() const { return z_; }

private:
    ScalarFilter x_;
    ScalarFilter y_;
    ScalarFilter z_;
};

} // namespace engine
