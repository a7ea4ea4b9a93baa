#include "engine/render/shader_pass_animation.h"

#include "engine/render/shader_pass_animator.h"

#include <cstring>

namespace engine {

float* VertexAnimationData::constant(std::int32_t reg) {
    for (ShaderConstantRecord& r : constants)
        if (r.reg == reg) return r.value;
    return nullptr;
}

bool VertexAnimationData::sameAs(const VertexAnimationData& other) const {
    if (constants.size() != other.constants.size()) return false;
    for (std::size_t i = 0; i < constants.size(); ++i)
        if (constants[i].reg != other.constants[i].reg ||
            std::memcmp(constants[i].value, other.constants[i].value, sizeof constants[i].value) != 0)
            return false;
    return true;
}

ShaderPassAnimationSet::ShaderPassAnimationSet() = default;
ShaderPassAnimationSet::~ShaderPassAnimationSet() = default;

bool ShaderPassAnimationSet::hasData() const {
    for (const auto& t : texture)
        if (t) return true;
    return vertex || pixel;
}

bool ShaderPassAnimationSet::anyUnique() const {
    for (const auto& t : texture)
        if (t && t->unique) return true;
    return (vertex && vertex->unique) || (pixel && pixel->unique);
}

std::unique_ptr<ShaderPassAnimationSet> ShaderPassAnimationSet::instanceCopy() const {
    auto copy = std::make_unique<ShaderPassAnimationSet>();
    bool copied = false;
    for (std::size_t s = 0; s < texture.size(); ++s) {
        if (!texture[s] || !texture[s]->unique) continue;
        auto* data = new TextureAnimationData;
        data->unique = 1;
        copy->texture[s] = ObjectRef<TextureAnimationData>::adopt(data);
        copied = true;
    }
    if (vertex && vertex->unique) {
        copy->vertex = ObjectRef<VertexAnimationData>::adopt(vertex->copy());
        copied = true;
    }
    if (pixel && pixel->unique) {
        copy->pixel = ObjectRef<PixelAnimationData>::adopt(pixel->copy());
        copied = true;
    }
    for (const auto& animator : animators)
        copy->animators.push_back(animator ? animator->clone() : nullptr);
    copy->animatesWhilePaused = animatesWhilePaused;
    copy->needsInstanceCopies = copied ? 1 : 0;
    return copy;
}

} // namespace engine
