#include "engine/render/shader_pass_descriptor.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_animator.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/texture_map.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace engine {

namespace {

constexpr int MaxAnimationName = 128;
// No pass drives more; the rest of a larger count are left out.
constexpr int MaxAnimators = 16;

} // namespace

ShaderPassDescriptor::ShaderPassDescriptor() : tables_(RenderStringTables::current()) {}

ShaderPassDescriptor::~ShaderPassDescriptor() {
    instances.clear();
    animation.reset();
    if (!tables_) return;
    for (int s = 0; s < MaxTextureStages; ++s)
        if (textureIndex[s] >= 0) tables_->textures.releaseObject(textureIndex[s]);
    for (const auto& [table, row] : ownedSharingRows_) {
        DynamicStringTable& t = tables_->sharing(table);
        if (t.column(row, 0) == this) t.setColumn(row, 0, nullptr);
    }
}

int ShaderPassDescriptor::getTextureIndex(int stage) const {
    return stage >= 0 && stage < MaxTextureStages ? int(textureIndex[stage]) : int(NoTexture);
}

int ShaderPassDescriptor::addTextureUse(const std::string& name, std::uint32_t loadFlags) {
    if (!tables_) return NoTexture;
    const int row = tables_->textures.add(name.c_str(), nullptr);
    tables_->textures.setUser(row, loadFlags);
    return row;
}

int ShaderPassDescriptor::textureFrameCount(int stage) const {
    const int index = getTextureIndex(stage);
    if (!tables_ || index < 0) return 0;
    const BaseTextureMap* t = tables_->textures.texture(index);
    return t && (t->flags & TextureAnimated) ? t->frameCount() : 0;
}

void ShaderPassDescriptor::readDependentMaterials(ParamFile& file, const std::string& folder) {
    if (!tables_) return;
    MaterialStringTable& materials = tables_->materials;
    for (int k = 0; k < 2; ++k) {
        const std::string value = readParamText(file, "DependentMaterial_" + std::to_string(k + 1), "", 260);
        if (value.empty()) continue;
        const std::string name = value.find('\\') == std::string::npos ? folder + value : value;
        const int row = materials.findMaterial(name.c_str(), 1);
        dependentMaterials[k] = row;
        if (row < 0) continue;
        materials.setUser(row, &shaderPassTemplates().standard);
        materials.loadMaterial(row);
    }
}

template <class Data>
ObjectRef<Data> ShaderPassDescriptor::shareAnimation(const char* value, int table, int stage,
                                                     ObjectRef<Data> data) {
    if (equalsNoCase(value, "unique")) {
        data->unique = 1;
        return data;
    }
    if (!tables_) return data;
    DynamicStringTable& sharing = tables_->sharing(table);
    const int row = sharing.add(value, nullptr);
    if (row < 0) return data;
    auto* owner = static_cast<ShaderPassDescriptor*>(sharing.column(row, 0));
    if (owner && owner != this) {
        // The first pass to use a name owns the data; later ones draw with the owner's.
        Data* theirs = nullptr;
        if (const ShaderPassAnimationSet* set = owner->animation.get()) {
            if constexpr (std::is_same_v<Data, TextureAnimationData>)
                theirs = set->texture[std::size_t(stage)].get();
            else if constexpr (std::is_same_v<Data, VertexAnimationData>)
                theirs = set->vertex.get();
            else
                theirs = set->pixel.get();
        }
        return theirs ? ObjectRef<Data>::share(theirs) : data;
    }
    sharing.setColumn(row, 0, this);
    ownedSharingRows_.emplace_back(table, row);
    data->sharingRow = row;
    return data;
}

ObjectRef<TextureAnimationData> ShaderPassDescriptor::readTextureAnimation(ParamFile& file, int stage) {
    std::string value =
        readParamText(file, "TextureAnimation_" + std::to_string(stage + 1), "none", MaxAnimationName);
    if (stage == 0 && equalsNoCase(value, "none"))
        value = readParamText(file, "TextureAnimation", "none", MaxAnimationName);
    if (equalsNoCase(value, "none")) return {};
    return shareAnimation(value.c_str(), RenderStringTables::TextureSharing, stage,
                          ObjectRef<TextureAnimationData>::adopt(new TextureAnimationData));
}

void ShaderPassDescriptor::readAnimations(ParamFile& file, int passIndex) {
    auto set = std::make_unique<ShaderPassAnimationSet>();
    for (int s = 0; s < textureMapCount && s < MaxTextureStages; ++s)
        set->texture[std::size_t(s)] = readTextureAnimation(file, s);
    const std::string vertexValue = readParamText(file, "VertexAnimation", "none", MaxAnimationName);
    if (!equalsNoCase(vertexValue, "none"))
        set->vertex = shareAnimation(vertexValue.c_str(), RenderStringTables::VertexSharing, 0,
                                     ObjectRef<VertexAnimationData>::adopt(createVertexAnimationData(file)));
    const std::string pixelValue = readParamText(file, "PixelAnimation", "none", MaxAnimationName);
    if (!equalsNoCase(pixelValue, "none"))
        set->pixel = shareAnimation(pixelValue.c_str(), RenderStringTables::PixelSharing, 0,
                                    ObjectRef<PixelAnimationData>::adopt(createPixelAnimationData(file)));
    int animators = 0;
    file.readBool("numAnimators", 0, &animators);
    if (animators > MaxAnimators || animators < 0) {
        platform::trace(platform::TraceLevel::Warning, "Material", "pass %d: %d animators, %d read",
                        passIndex + 1, animators, MaxAnimators);
        animators = std::clamp(animators, 0, MaxAnimators);
    }
    for (int m = 1; m <= animators && tables_; ++m) {
        file.selectSection("ShaderPass_" + std::to_string(passIndex + 1) + "_Animator_" + std::to_string(m));
        const std::string kind = readParamText(file, "Algorithm", "", 64);
        std::unique_ptr<ShaderPassAnimator> animator = tables_->animatorKinds.create(kind.c_str());
        if (animator) {
            int textureStage = 1;
            file.readBool("TextureIndex", 1, &textureStage);
            animator->read(file, textureStage - 1);
        }
        set->animators.push_back(std::move(animator));
    }
    if (!set->hasData()) return; // animators without data to drive are not kept
    file.readBool("animatesWhilePaused", 0, &set->animatesWhilePaused);
    set->needsInstanceCopies = set->anyUnique() ? 1 : 0;
    animation = std::move(set);
}

void ShaderPassDescriptor::addInstance(const void* key) {
    if (!animation || !animation->needsInstanceCopies) return;
    const auto at =
        std::lower_bound(instances.begin(), instances.end(), key, [](const Instance& i, const void* k) {
            return reinterpret_cast<std::uintptr_t>(i.key) < reinterpret_cast<std::uintptr_t>(k);
        });
    if (at != instances.end() && at->key == key) return;
    instances.insert(at, Instance{key, animation->instanceCopy()});
}

ShaderPassAnimationSet* ShaderPassDescriptor::getInstanceAnimation(const void* key) {
    if (!key || !animation || !animation->needsInstanceCopies || instances.empty()) return animation.get();
    for (Instance& i : instances)
        if (i.key == key) return i.set.get();
    return nullptr;
}

void ShaderPassDescriptor::runInstanceAnimators(std::int32_t now, const void* key,
                                                ShaderPassAnimationSet& set) {
    for (auto& animator : set.animators)
        if (animator) animator->update(now, key, set, *this);
}

float ShaderPassDescriptor::getTextureFrame(int stage) const {
    if (stage < 0 || stage >= MaxTextureStages) return 0.0f;
    for (const Instance& i : instances)
        if (i.set && i.set->texture[std::size_t(stage)])
            return i.set->texture[std::size_t(stage)]->currentFrame;
    if (animation && animation->texture[std::size_t(stage)])
        return animation->texture[std::size_t(stage)]->currentFrame;
    return 0.0f;
}

} // namespace engine
