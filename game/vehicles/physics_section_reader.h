// Reads the sections of a vehicle's physics file one after another, keeping the first
// reason to refuse the file: a value that is not finite, a count out of range, a value that
// must be positive or nonzero. The reasons name the section and the key.
#pragma once

#include "engine/core/data/param_file.h"
#include "engine/core/math/vec3.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

inline std::string physicsNumberText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Reads one section after another, keeping the first reason to refuse the file.
class PhysicsSectionReader {
public:
    explicit PhysicsSectionReader(engine::ParamFile& file) : file_(file) {}

    void select(const std::string& name) {
        name_ = name;
        file_.selectSection(name);
    }
    float number(const char* key, float fallback) {
        float v = fallback;
        file_.readFloat(key, fallback, &v);
        return finite(key, v);
    }
    // A key without a default: the value stays as it was when the key is missing.
    void optional(const char* key, float& value) {
        float v = value;
        if (file_.getFloat(key, &v)) value = finite(key, v);
    }
    int integer(const char* key, int fallback) {
        int v = fallback;
        file_.readBool(key, fallback, &v);
        return v;
    }
    engine::Vec3 vector(const char* key, const engine::Vec3& fallback) {
        engine::Vec3 v = fallback;
        file_.readVector(key, &fallback, &v);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w)) {
            fail(std::string(key) + " is not a finite vector");
            return fallback;
        }
        return v;
    }
    int count(const char* key, int highest) {
        const int n = integer(key, 0);
        if (n >= 0 && n <= highest) return n;
        fail(std::string(key) + " " + std::to_string(n) + " is outside 0 to " + std::to_string(highest));
        return 0;
    }
    void positive(const char* key, float value) {
        if (!(value > 0.0f)) fail(std::string(key) + " " + physicsNumberText(value) + " is not above 0");
    }
    // Within what a vehicle can be: a finite value beyond it would throw the body about.
    void within(const char* key, float value, float low, float high) {
        if (!(value >= low && value <= high))
            fail(std::string(key) + " " + physicsNumberText(value) + " is outside " + physicsNumberText(low) +
                 " to " + physicsNumberText(high));
    }
    void nonZero(const char* key, float value) {
        if (value == 0.0f) fail(std::string(key) + " is 0");
    }
    void fail(const std::string& reason) {
        if (error_.empty()) error_ = "[" + name_ + "] " + reason;
    }
    // A reason that names its own section.
    void failWhole(const std::string& reason) {
        if (error_.empty()) error_ = reason;
    }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    float finite(const char* key, float v) {
        if (std::isfinite(v)) return v;
        fail(std::string(key) + " is not a finite number");
        return 0.0f;
    }

    engine::ParamFile& file_;
    std::string name_;
    std::string error_;
};

} // namespace game
