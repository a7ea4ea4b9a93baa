#include "engine/race/follow_preset_file.h"

#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace engine {
namespace {

constexpr float DegreesToRadians = 0.01745329f;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool finite(const FollowPreset& p) {
    const float values[] = {p.angleY,
                            p.angleX,
                            p.followingDistance,
                            p.fov,
                            p.reverseAngleXOffset,
                            p.reverseFollowingOffset,
                            p.reverseLookAheadOffset,
                            p.forwardReverseSwitchSpeed,
                            p.lookAheadDistance,
                            p.swing,
                            p.lookSwing,
                            p.minFollowingDistance,
                            p.maxFollowingDistance,
                            p.minFov,
                            p.maxFov,
                            p.lowSpeedAngleXVelCutoff,
                            p.lowSpeedAngleXScaleFactor};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return finite(p.lookFilters) && finite(p.positionFilters) && finite(p.offsetFromBodyPoint);
}

// What a preset's numbers may be, in the file's units (degrees for the angles): a camera
// miles away or with a field of view past 180 degrees shows nothing of the race.
struct PresetRange {
    const char* key;
    float FollowPreset::*value;
    float low, high;
    bool angle;
};
constexpr PresetRange PresetRanges[] = {
    {"AngleY", &FollowPreset::angleY, -360, 360, true},
    {"AngleX", &FollowPreset::angleX, -360, 360, true},
    {"FollowingDistance", &FollowPreset::followingDistance, 0, 5000, false},
    {"FOV", &FollowPreset::fov, 0, 179, false},
    {"ReverseAngleXOffset", &FollowPreset::reverseAngleXOffset, -10000, 10000, false},
    {"ReverseFollowingOffset", &FollowPreset::reverseFollowingOffset, -10000, 10000, false},
    {"ReverseLookAheadOffset", &FollowPreset::reverseLookAheadOffset, -10000, 10000, false},
    {"ForwardReverseSwitchSpeed", &FollowPreset::forwardReverseSwitchSpeed, -10000, 10000, false},
    {"LookAheadDistance", &FollowPreset::lookAheadDistance, -1000, 1000, false},
    {"Swing", &FollowPreset::swing, -100, 100, false},
    {"LookSwing", &FollowPreset::lookSwing, -100, 100, false},
    {"MinFollowingDistance", &FollowPreset::minFollowingDistance, 0, 5000, false},
    {"MaxFollowingDistance", &FollowPreset::maxFollowingDistance, 0, 5000, false},
    {"MinFOV", &FollowPreset::minFov, 0, 179, false},
    {"MaxFOV", &FollowPreset::maxFov, 0, 179, false},
    {"LowSpeedAngleXVelCutoff", &FollowPreset::lowSpeedAngleXVelCutoff, 0, 1000, false},
    {"LowSpeedAngleXScaleFactor", &FollowPreset::lowSpeedAngleXScaleFactor, -100, 100, false},
};
struct PresetVectorRange {
    const char* key;
    Vec3 FollowPreset::*value;
    float low, high;
};
constexpr PresetVectorRange PresetVectorRanges[] = {
    {"LookFilters", &FollowPreset::lookFilters, -60, 60},
    {"PosFilters", &FollowPreset::positionFilters, -60, 60},
    {"OffsetFromBodyPoint", &FollowPreset::offsetFromBodyPoint, -1000, 1000},
};

std::string numberText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// The first number of the preset outside its range, as the reason; empty when none is.
std::string outOfRange(const FollowPreset& p) {
    const auto outside = [](const char* key, float v, float low, float high) {
        return std::string(key) + " " + numberText(v) + " is outside " + numberText(low) + " to " +
               numberText(high);
    };
    for (const PresetRange& r : PresetRanges) {
        // Angles are held in radians: the bounds are turned as the values were.
        const float v = p.*r.value, scale = r.angle ? DegreesToRadians : 1.0f;
        if (v < r.low * scale || v > r.high * scale) return outside(r.key, v / scale, r.low, r.high);
    }
    for (const PresetVectorRange& r : PresetVectorRanges)
        for (float v : {(p.*r.value).x, (p.*r.value).y, (p.*r.value).z})
            if (v < r.low || v > r.high) return outside(r.key, v, r.low, r.high);
    return {};
}

constexpr const char* AspectWords[] = {"1x1", "4x3", "16x9"};
constexpr const char* SplitWords[] = {"1p", "2ph", "2pv", "4p"};

bool knownWord(const std::string& word, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (word == words[i]) return true;
    return false;
}

float degrees(float radians) {
    return radians / DegreesToRadians;
}

} // namespace

const char* followAspectWord(std::int32_t aspectClass) {
    switch (aspectClass) {
    case 0:
        return "1x1";
    case 1:
        return "4x3";
    default:
        return "16x9";
    }
}

const char* followSplitWord(std::int32_t splitMode) {
    switch (splitMode) {
    case 0:
        return "1p";
    case 1:
        return "2ph";
    case 2:
        return "2pv";
    default:
        return "4p";
    }
}

std::string followSectionPrefix(const char* aspectWord, const char* splitWord) {
    return std::string(aspectWord) + "/" + splitWord + "/";
}

int countFollowPresets(ParamFile& file, const std::string& prefix) {
    return countNumberedSections(file, prefix);
}

int readFollowPreset(ParamFile& file, const std::string& prefix, int number, FollowPreset& preset,
                     std::string* error) {
    const std::string section = prefix + std::to_string(number);
    if (!file.selectSection(section)) {
        if (error) *error = "no section " + section;
        return 0;
    }
    FollowPreset p = preset;
    file.readVector("LookFilters", &p.lookFilters, &p.lookFilters);
    file.readVector("PosFilters", &p.positionFilters, &p.positionFilters);
    file.readVector("OffsetFromBodyPoint", &p.offsetFromBodyPoint, &p.offsetFromBodyPoint);
    file.readString("Name", section.c_str(), p.name, sizeof p.name);
    if (file.readFloat("AngleY", p.angleY, &p.angleY)) p.angleY *= DegreesToRadians;
    if (file.readFloat("AngleX", p.angleX, &p.angleX)) p.angleX *= DegreesToRadians;
    file.readFloat("FollowingDistance", p.followingDistance, &p.followingDistance);
    file.readFloat("FOV", p.fov, &p.fov);
    file.readFloat("ReverseAngleXOffset", p.reverseAngleXOffset, &p.reverseAngleXOffset);
    file.readFloat("ReverseFollowingOffset", p.reverseFollowingOffset, &p.reverseFollowingOffset);
    file.readFloat("ReverseLookAheadOffset", p.reverseLookAheadOffset, &p.reverseLookAheadOffset);
    file.readFloat("ForwardReverseSwitchSpeed", p.forwardReverseSwitchSpeed, &p.forwardReverseSwitchSpeed);
    file.readBool("CycleThruThisPreset", p.cycleThruThisPreset, &p.cycleThruThisPreset);
    file.readBool("FilterThisPreset", p.filterThisPreset, &p.filterThisPreset);
    file.readFloat("LookAheadDistance", p.lookAheadDistance, &p.lookAheadDistance);
    file.readBool("IsLookBackCam", p.isLookBackCam, &p.isLookBackCam);
    file.readFloat("Swing", p.swing, &p.swing);
    file.readFloat("LookSwing", p.lookSwing, &p.lookSwing);
    file.readFloat("MinFollowingDistance", p.minFollowingDistance, &p.minFollowingDistance);
    file.readFloat("MaxFollowingDistance", p.maxFollowingDistance, &p.maxFollowingDistance);
    file.readFloat("MinFOV", p.minFov, &p.minFov);
    file.readFloat("MaxFOV", p.maxFov, &p.maxFov);
    file.readFloat("LowSpeedAngleXVelCutoff", p.lowSpeedAngleXVelCutoff, &p.lowSpeedAngleXVelCutoff);
    file.readFloat("LowSpeedAngleXScaleFactor", p.lowSpeedAngleXScaleFactor, &p.lowSpeedAngleXScaleFactor);
    // A camera driven by a number that is not finite would end nowhere.
    if (!finite(p)) {
        if (error) *error = "section " + section + " holds a number that is not finite";
        return 0;
    }
    if (const std::string why = outOfRange(p); !why.empty()) {
        if (error) *error = "section " + section + ": " + why;
        return 0;
    }
    preset = p;
    return 1;
}

int readFollowPresetFile(ParamFile& file, std::vector<FollowPresetLayout>& layouts,
                         RaceCameraGeneral* general, std::string* error) {
    layouts.clear();
    for (const char* aspect : AspectWords) {
        for (const char* split : SplitWords) {
            const std::string prefix = followSectionPrefix(aspect, split);
            const int count = countFollowPresets(file, prefix);
            if (count == 0) continue;
            FollowPresetLayout layout;
            layout.aspect = aspect;
            layout.split = split;
            layout.presets.resize(std::size_t(count));
            for (int n = 1; n <= count; ++n)
                if (!readFollowPreset(file, prefix, n, layout.presets[std::size_t(n - 1)], error)) return 0;
            layouts.push_back(std::move(layout));
        }
    }
    if (general) {
        *general = RaceCameraGeneral{};
        if (file.selectSection("General")) {
            float f = 0.0f;
            Vec3 v;
            int b = 0;
            if (file.readFloat("Y_Pos_AirborneFilter", 0.0f, &f)) general->positionAirborneY = f;
            if (file.readFloat("Y_Look_AirborneFilter", 0.0f, &f)) general->lookAirborneY = f;
            if (file.readVector("TargetLook_NormalFilter", nullptr, &v)) general->normalFilter = v;
            if (file.readVector("TargetLook_AirborneFilter", nullptr, &v)) general->airborneFilter = v;
            if (file.readFloat("Y_StabilizerThreshold", 0.0f, &f)) general->stabilizerThreshold = f;
            if (file.readBool("RenderDebugGraphics", 0, &b)) general->renderDebugGraphics = b;
        }
    }
    return 1;
}

bool writeFollowPresetFile(const std::vector<FollowPresetLayout>& layouts, const RaceCameraGeneral* general,
                           std::string& out, std::string* error) {
    out.clear();
    for (const FollowPresetLayout& layout : layouts) {
        if (!knownWord(layout.aspect, AspectWords, 3) || !knownWord(layout.split, SplitWords, 4)) {
            if (error) *error = "no layout " + layout.aspect + "/" + layout.split;
            return false;
        }
        const std::string prefix = followSectionPrefix(layout.aspect.c_str(), layout.split.c_str());
        std::vector<ParamSectionSource> sections;
        for (const FollowPreset& p : layout.presets) {
            std::string name;
            const std::size_t length = ::strnlen(p.name, sizeof p.name);
            if (!paramTextValue(std::string_view(p.name, length), name)) {
                if (error) *error = "the name of a preset of " + prefix + " cannot be written";
                return false;
            }
            ParamSectionSource s;
            s.set("Name", name)
                .set("LookFilters", p.lookFilters)
                .set("PosFilters", p.positionFilters)
                .set("OffsetFromBodyPoint", p.offsetFromBodyPoint)
                .set("AngleY", degrees(p.angleY))
                .set("AngleX", degrees(p.angleX))
                .set("FollowingDistance", p.followingDistance)
                .set("FOV", p.fov)
                .set("ReverseAngleXOffset", p.reverseAngleXOffset)
                .set("ReverseFollowingOffset", p.reverseFollowingOffset)
                .set("ReverseLookAheadOffset", p.reverseLookAheadOffset)
                .set("ForwardReverseSwitchSpeed", p.forwardReverseSwitchSpeed)
                .set("CycleThruThisPreset", int(p.cycleThruThisPreset))
                .set("FilterThisPreset", int(p.filterThisPreset))
                .set("LookAheadDistance", p.lookAheadDistance)
                .set("IsLookBackCam", int(p.isLookBackCam))
                .set("Swing", p.swing)
                .set("LookSwing", p.lookSwing)
                .set("MinFollowingDistance", p.minFollowingDistance)
                .set("MaxFollowingDistance", p.maxFollowingDistance)
                .set("MinFOV", p.minFov)
                .set("MaxFOV", p.maxFov)
                .set("LowSpeedAngleXVelCutoff", p.lowSpeedAngleXVelCutoff)
                .set("LowSpeedAngleXScaleFactor", p.lowSpeedAngleXScaleFactor);
            sections.push_back(std::move(s));
        }
        writeNumberedParamSections(out, prefix, sections);
    }
    if (general) {
        ParamSectionSource s;
        if (general->positionAirborneY) s.set("Y_Pos_AirborneFilter", *general->positionAirborneY);
        if (general->lookAirborneY) s.set("Y_Look_AirborneFilter", *general->lookAirborneY);
        if (general->normalFilter) s.set("TargetLook_NormalFilter", *general->normalFilter);
        if (general->airborneFilter) s.set("TargetLook_AirborneFilter", *general->airborneFilter);
        if (general->stabilizerThreshold) s.set("Y_StabilizerThreshold", *general->stabilizerThreshold);
        if (general->renderDebugGraphics) s.set("RenderDebugGraphics", int(*general->renderDebugGraphics));
        writeParamSection(out, "General", s);
    }
    return true;
}

} // namespace engine
