// The process-wide tables of the render model: materials, textures, dynamic objects, the
// three animation sharing tables, animator kinds and names, and camera names. The newest living instance is
// the current one; destroying it hands the role back to the one it replaced.
#pragma once

#include "engine/core/data/string_table.h"
#include "engine/render/material_string_table.h"
#include "engine/render/shader_pass_animator.h"
#include "engine/render/texture_map_string_table.h"

namespace engine {

class RenderStringTables {
public:
    enum SharingTable { TextureSharing = 0, VertexSharing = 1, PixelSharing = 2 };

    RenderStringTables();
    ~RenderStringTables();
    RenderStringTables(const RenderStringTables&) = delete;
    RenderStringTables& operator=(const RenderStringTables&) = delete;

    static RenderStringTables* current();

    DynamicStringTable& sharing(int table);

    // Declared in the order they may go: the materials last, so they go first, since their
    // passes give back uses of the others.
    TextureMapStringTable textures;
    // Objects that materials find by name (column 0, not owned); a cleared column unregisters.
    DynamicStringTable dynamicObjects;
    DynamicStringTable cameraNames;
    DynamicStringTable animatorNames;
    ShaderPassAnimatorStringTable animatorKinds;
    DynamicStringTable textureSharing;
    DynamicStringTable vertexSharing;
    DynamicStringTable pixelSharing;
    MaterialStringTable materials;

private:
    RenderStringTables* previous_ = nullptr;
};

} // namespace engine
