// One pass of one material: its texture stages, detail range, dependent materials and the
// animation state with the per-instance copies that vehicles and riders register. The
// platform's subclass reads the pass section with its device states and applies it.
#pragma once

#include "engine/core/base_object.h"
#include "engine/render/material_keys.h"
#include "engine/render/shader_pass_animation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ParamFile;
class RenderStringTables;

class ShaderPassDescriptor : public BaseObject {
public:
    // Texture index values other than texture rows.
    enum : std::int16_t {
        NoTexture = -1,
        RenderTargetTexture = -2,
        FrameBufferTexture = -3,
        DisplayBufferTexture = -4,
    };

    ShaderPassDescriptor();
    // Gives back the texture uses, the sharing rows and the dependent materials' uses.
    ~ShaderPassDescriptor() override;

    // Reads "ShaderPass_" passIndex + 1 of the file; folder prefixes its texture names.
    virtual int read(const std::string& folder, ParamFile& file, int materialRow, int passIndex,
                     int passCount) = 0;
    // A pass drawing the texture of that name with the row's template.
    virtual int loadFromTexture(const char* name) = 0;
    // Whether the two passes may be drawn as one.
    virtual bool isSameAs(const ShaderPassDescriptor& other) const = 0;
    virtual void passHook() {}
    virtual int getTextureIndex(int stage) const;
    // A disabled pass ("EnableThisShader" 0) never receives entries.
    virtual bool enabled() const { return true; }
    // The pass's shader constants, drawn with every entry queued for it; null without any.
    virtual GraphicsDataItem* passParameters() const { return nullptr; }

    // Per-instance animation: a copy of the unique parts for the key (no second entry).
    void addInstance(const void* key);
    // The set to draw an instance with: the shared one, the instance's copy, or null for a
    // key that needs a copy and has none.
    ShaderPassAnimationSet* getInstanceAnimation(const void* key);
    void runInstanceAnimators(std::int32_t now, const void* key, ShaderPassAnimationSet& set);
    float getTextureFrame(int stage) const;
    // The frame count of the stage's texture (0 unless it is animated).
    int textureFrameCount(int stage) const;

    std::uint8_t textureMapCount = 0;
    std::int16_t textureIndex[MaxTextureStages] = {NoTexture, NoTexture, NoTexture, NoTexture};
    std::uint8_t textureCoordinateIndex[MaxTextureStages] = {255, 255, 255, 255};
    std::int32_t shaderConstantCount = 0;
    std::unique_ptr<ShaderPassAnimationSet> animation;
    struct Instance {
        const void* key;
        std::unique_ptr<ShaderPassAnimationSet> set;
    };
    std::vector<Instance> instances; // ascending by key
    std::int32_t shaderType = 0;     // 0 3D, 1 2D
    std::int32_t dependentMaterials[2] = {-1, -1};
    float detailMinimum = 0.0f;
    float detailMaximum = 100000.0f;
    std::int32_t forceUnique = 0;
    std::int32_t materialRow = -1;

protected:
    // Reads the texture, vertex and pixel animation and the animators of the pass whose
    // section is selected; passIndex numbers its animator sections.
    void readAnimations(ParamFile& file, int passIndex);
    // "DependentMaterial_1" and "_2" of the selected section: rows with one use each, loaded now.
    void readDependentMaterials(ParamFile& file, const std::string& folder);
    // The platform's animation data, reading its constant copies from the selected section.
    virtual VertexAnimationData* createVertexAnimationData(ParamFile& file) = 0;
    virtual PixelAnimationData* createPixelAnimationData(ParamFile& file) = 0;
    // One use of a texture row with load flags; gives the row.
    int addTextureUse(const std::string& name, std::uint32_t loadFlags);

    // The tables current when the pass was made; its uses go back to them.
    RenderStringTables* tables_;

private:
    ObjectRef<TextureAnimationData> readTextureAnimation(ParamFile& file, int stage);
    template <class Data>
    ObjectRef<Data> shareAnimation(const char* value, int tableIndex, int stage, ObjectRef<Data> data);
    // Sharing rows this pass owns: (table 0 texture, 1 vertex, 2 pixel; row).
    std::vector<std::pair<int, int>> ownedSharingRows_;
};

} // namespace engine
