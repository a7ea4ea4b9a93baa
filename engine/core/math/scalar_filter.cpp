#include "engine/core/math/scalar_filter.h"

#include "platform/os/trace.h"

namespace engine {

ScalarFilter::ScalarFilter(float value, float timeConstant, float limit) {
    set(value, timeConstant, limit);
}

void ScalarFilter::set(float value, float timeConstant, float limit) {
    if (value != FltMax) value_ = value;
    if (timeConstant != FltMax) {
        if (timeConstant > 0.0f) {
            timeConstant_ = timeConstant;
            blendFactor_ = 1.0f;
        } else {
            platform::trace(platform::TraceLevel::Warning, "Math", "filter time constant %g refused",
                            static_cast<double>(timeConstant));
        }
    }
    if (limit != FltMax) {
        limit_ = limit;
        negativeLimit_ = -limit;
    }
}

float ScalarFilter::update(float target, float dt) {
    const float factor = timeConstant_ > 0.0f ? minFloat(dt, timeConstant_) * (1.0f / timeConstant_) : 1.0f;
    value_ = value_ + factor * (target - value_);
    blendFactor_ = factor;
    return value_;
}

VectorFilter::VectorFilter(const Vec3& initial, float timeConstant, float limit)
    : x_(initial.x, timeConstant, limit), y_(initial.y, timeConstant, limit),
      z_(initial.z, timeConstant, limit) {}

void VectorFilter::set(const Vec3& value, float timeConstant, float limit) {
    x_.set(value.x, timeConstant, limit);
    y_.set(value.y, timeConstant, limit);
    z_.set(value.z, timeConstant, limit);
}

void VectorFilter::set(const Vec3* values, const Vec3* timeConstants, const Vec3* limits) {
    const Vec3 keep{FltMax, FltMax, FltMax, FltMax};
    const Vec3& v = values ? *values : keep;
    const Vec3& t = timeConstants ? *timeConstants : keep;
    const Vec3& l = limits ? *limits : keep;
    x_.set(v.x, t.x, l.x);
    y_.set(v.y, t.y, l.y);
    z_.set(v.z, t.z, l.z);
}

Vec3& VectorFilter::update(Vec3& out, const Vec3& target, float dt) {
    out = Vec3{x_.update(target.x, dt), y_.update(target.y, dt), z_.update(target.z, dt), 1.0f};
    return out;
}

} // namespace engine
