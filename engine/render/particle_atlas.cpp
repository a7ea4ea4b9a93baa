#include "engine/render/particle_atlas.h"

#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr int NodesPerBlock = 20;

ParticleFrameRect rectangle(float left, float top, float right, float bottom) {
    return ParticleFrameRect{{left, top, right, top, right, bottom, left, bottom}};
}

std::string format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

} // namespace

bool ParticleAtlas::read(ParamFile& file, bool readGlow, std::string& error) {
    int frameCount = 0, groupCount = 0;
    float glow = 255.0f;
    file.selectSection("General Info");
    file.readBool("NumFrames", 0, &frameCount);
    file.readBool("NumGroups", 0, &groupCount);
    if (readGlow) file.readFloat("GlowScalar", 255.0f, &glow);
    if (frameCount < 0 || frameCount > MaxFrames) {
        error = format("NumFrames %d is outside 0 to %d", frameCount, MaxFrames);
        return false;
    }
    if (groupCount < 0 || groupCount > MaxGroups) {
        error = format("NumGroups %d is outside 0 to %d", groupCount, MaxGroups);
        return false;
    }
    if (!std::isfinite(glow)) {
        error = "GlowScalar is not a finite number";
        return false;
    }

    // Frame numbers index the frame table; a table without frames still answers frame 0.
    const int lastAllowed = frameCount > 0 ? frameCount - 1 : 0;
    std::vector<ParticleGroup> groups(static_cast<std::size_t>(groupCount));
    for (int g = 0; g < groupCount; ++g) {
        char section[32];
        std::snprintf(section, sizeof section, "Group%d", g);
        file.selectSection(section);
        ParticleGroup& group = groups[static_cast<std::size_t>(g)];
        char name[MaxGroupName + 1] = {};
        if (file.readString("Name", "", name, sizeof name)) {
            group.named = true;
            group.name = name;
        }
        file.readBool("FirstFrame", 0, &group.firstFrame);
        file.readBool("LastFrame", 0, &group.lastFrame);
        if (group.firstFrame < 0 || group.lastFrame < group.firstFrame || group.lastFrame > lastAllowed) {
            error = format("Group%d: frames %d to %d are no range of the frame table", g, group.firstFrame,
                           group.lastFrame);
            return false;
        }
    }

    std::vector<ParticleFrameRect> frames(static_cast<std::size_t>(frameCount));
    for (int f = 0; f < frameCount; ++f) {
        char section[32];
        std::snprintf(section, sizeof section, "Frame%d", f);
        file.selectSection(section);
        float left = 0, right = 0, top = 0, bottom = 0;
        file.readFloat("UVLeft", 0.0f, &left);
        file.readFloat("UVRight", 0.0f, &right);
        file.readFloat("UVTop", 0.0f, &top);
        file.readFloat("UVBottom", 0.0f, &bottom);
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) {
            error = format("Frame%d: a coordinate is not a finite number", f);
            return false;
        }
        frames[static_cast<std::size_t>(f)] = rectangle(left, top, right, bottom);
    }

    frames_ = std::move(frames);
    groups_ = std::move(groups);
    glowScalar_ = glow;
    normalised_ = false;
    rebuildNames();
    return true;
}

void ParticleAtlas::buildBuiltIn() {
    frames_.assign(BuiltInFrameCount, ParticleFrameRect{});
    for (int k = 0; k <= 13; ++k) {
        const float left = static_cast<float>(k % 4) * 0.25f, top = static_cast<float>(k / 4) * 0.25f;
        frames_[static_cast<std::size_t>(k)] = rectangle(left, top, left + 0.25f, top + 0.25f);
    }
    frames_[14] = rectangle(0.25f, 0.75f, 0.375f, 0.875f);
    frames_[15] = rectangle(0.375f, 0.75f, 0.5f, 0.875f);
    frames_[16] = rectangle(0.25f, 0.875f, 0.375f, 1.0f);
    frames_[17] = rectangle(0.375f, 0.875f, 0.5f, 1.0f);
    // Frames 18 to 28 have no place in the layout and stay all zero.
    for (int k = 29; k <= 60; ++k) {
        const int c = k < 45 ? k - 29 : k - 45;
        const float left = (k < 45 ? 0.5f : 0.75f) + static_cast<float>(c % 4) * 0.0625f;
        const float top = 0.75f + static_cast<float>(c / 4) * 0.0625f;
        frames_[static_cast<std::size_t>(k)] = rectangle(left, top, left + 0.0625f, top + 0.0625f);
    }
    groups_.clear();
    glowScalar_ = 255.0f;
    normalised_ = true;
    rebuildNames();
}

void ParticleAtlas::clear() {
    frames_.clear();
    groups_.clear();
    glowScalar_ = 255.0f;
    normalised_ = false;
    rebuildNames();
}

bool ParticleAtlas::normalise(float width, float height) {
    if (normalised_) return true;
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    const float su = 1.0f / width, sv = 1.0f / height;
    for (ParticleFrameRect& f : frames_)
        for (int i = 0; i < 8; i += 2) {
            f.uv[i] *= su;
            f.uv[i + 1] *= sv;
        }
    normalised_ = true;
    return true;
}

int ParticleAtlas::findGroup(const char* name) const {
    void* value = nullptr;
    if (!name || !names_ || !names_->find(name, &value)) return 0;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(value));
}

ParticleGroup ParticleAtlas::group(int index) const {
    if (index < 0 || index >= groupCount()) return ParticleGroup{};
    return groups_[static_cast<std::size_t>(index)];
}

const ParticleFrameRect& ParticleAtlas::frame(int index) const {
    static const ParticleFrameRect none{};
    if (index < 0 || index >= frameCount()) return none;
    return frames_[static_cast<std::size_t>(index)];
}

void ParticleAtlas::rebuildNames() {
    names_.reset();
    if (groups_.empty()) return;
    names_ = std::make_unique<HashTable>();
    names_->init(groupCount(), NodesPerBlock, hashStringSum, equalStrings);
    for (int g = 0; g < groupCount(); ++g) {
        const ParticleGroup& group = groups_[static_cast<std::size_t>(g)];
        if (group.named)
            names_->insert(group.name.c_str(), reinterpret_cast<void*>(static_cast<std::intptr_t>(g)));
    }
}

std::string writeParticleGroupFile(const ParticleGroupFileSource& source, std::string* error) {
    auto refuse = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return std::string();
    };
    const int frames = static_cast<int>(source.frames.size());
    if (frames > ParticleAtlas::MaxFrames) return refuse("more than 4096 frames");
    if (source.groups.size() > static_cast<std::size_t>(ParticleAtlas::MaxGroups))
        return refuse("more than 4096 groups");
    if (!std::isfinite(source.glowScalar)) return refuse("GlowScalar is not a finite number");
    std::string out;
    ParamSectionSource general;
    general.set("NumFrames", frames)
        .set("NumGroups", static_cast<int>(source.groups.size()))
        .set("GlowScalar", source.glowScalar);
    writeParamSection(out, "General Info", general);
    for (std::size_t g = 0; g < source.groups.size(); ++g) {
        const ParticleGroup& group = source.groups[g];
        const std::string section = "Group" + std::to_string(g);
        ParamSectionSource keys;
        if (group.named) {
            std::string name;
            if (group.name.size() > static_cast<std::size_t>(ParticleAtlas::MaxGroupName) ||
                !paramTextValue(group.name, name))
                return refuse(section +
                              ": the name needs at most 259 characters without a double quote or line feed");
            keys.set("Name", name);
        }
        if (group.firstFrame < 0 || group.lastFrame < group.firstFrame ||
            group.lastFrame > std::max(frames - 1, 0))
            return refuse(section + ": frames " + std::to_string(group.firstFrame) + " to " +
                          std::to_string(group.lastFrame) + " are no range of the frame table");
        keys.set("FirstFrame", group.firstFrame).set("LastFrame", group.lastFrame);
        writeParamSection(out, section, keys);
    }
    for (int f = 0; f < frames; ++f) {
        const ParticleGroupFileSource::Frame& frame = source.frames[static_cast<std::size_t>(f)];
        if (!std::isfinite(frame.left) || !std::isfinite(frame.right) || !std::isfinite(frame.top) ||
            !std::isfinite(frame.bottom))
            return refuse("Frame" + std::to_string(f) + ": a coordinate is not a finite number");
        ParamSectionSource keys;
        keys.set("UVLeft", frame.left)
            .set("UVRight", frame.right)
            .set("UVTop", frame.top)
            .set("UVBottom", frame.bottom);
        writeParamSection(out, "Frame" + std::to_string(f), keys);
    }
    return out;
}

} // namespace engine
