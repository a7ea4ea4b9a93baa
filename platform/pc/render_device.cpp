#include "platform/pc/render_device.h"

#include "engine/render/material_string_table.h"
#include "engine/render/surface_material.h"
#include "engine/render/texture_map.h"
#include "platform/pc/xbox_surface_material.h"
#include "platform/pc/xbox_texture_map.h"

namespace pc {

namespace {

platform::Device* gDevice = nullptr;

engine::TextureMap* makeTexture(bool cube) {
    return cube ? new XboxCubeTextureMap : new XboxTextureMap;
}

engine::SurfaceMaterial* makeMaterial() {
    return new XboxSurfaceMaterial;
}

} // namespace

platform::Device* renderDevice() {
    return gDevice;
}

void setRenderDevice(platform::Device* device) {
    gDevice = device;
}

void installRenderForms() {
    engine::setTextureMapMaker(makeTexture);
    engine::setSurfaceMaterialMaker(makeMaterial);
    engine::setErrorMaterialMaker(makeErrorMaterial);
}

} // namespace pc
