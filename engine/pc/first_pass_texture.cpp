#include "engine/pc/first_pass_texture.h"

#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_descriptor.h"
#include "engine/render/surface_material.h"
#include "engine/render/texture_map.h"

namespace pc {

engine::BaseTextureMap* firstPassTexture(int materialRow) {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    engine::SurfaceMaterial* material = tables ? tables->materials.material(materialRow) : nullptr;
    const engine::ShaderPassDescriptor* pass = material ? material->pass(0) : nullptr;
    if (!pass || pass->textureIndex[0] < 0) return nullptr;
    engine::BaseTextureMap* texture = tables->textures.texture(pass->textureIndex[0]);
    return texture ? texture->getFrame(texture->currentFrame) : nullptr;
}

} // namespace pc
