#include "engine/pc/render_device.h"

#include "engine/pc/xbox_eco_system.h"
#include "engine/pc/xbox_icon.h"
#include "engine/pc/xbox_mesh.h"
#include "engine/pc/xbox_renderable_object.h"
#include "engine/pc/xbox_shadow_caster.h"
#include "engine/pc/xbox_sky_cube.h"
#include "engine/pc/xbox_sun_flare.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/pc/xbox_terrain.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/pc/xbox_tire_track.h"
#include "engine/pc/xbox_weather_box.h"
#include "engine/render/material_string_table.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/surface_material.h"
#include "engine/render/texture_map.h"

#include <cstring>

namespace pc {

namespace {

platform::Device* gDevice = nullptr;

engine::TextureMap* makeTexture(bool cube) {
    return cube ? new XboxCubeTextureMap : new XboxTextureMap;
}

engine::SurfaceMaterial* makeMaterial() {
    return new XboxSurfaceMaterial;
}

engine::SurfaceGeometry* makeGeometry() {
    return new XboxSurfaceGeometry;
}

engine::RenderableObject* makeRenderable(bool active) {
    return new XboxRenderableObject(active);
}

engine::TerrainPassItem* makeTerrainPass(engine::Terrain& terrain, int role) {
    return new XboxTerrainPassItem(terrain, role);
}

engine::DrawableCubeDataItem* makeCubeItem(engine::DrawableCube& cube) {
    return new XboxDrawableCubeDataItem(cube);
}

engine::SunFlareDrawItem* makeFlareItem(engine::SunFlare& flare, bool retrieve) {
    return new XboxSunFlareDrawItem(flare, retrieve);
}

engine::LODTerrainShadowItem* makeShadowItem(engine::TerrainShadow& receiver) {
    return new XboxLODTerrainShadowItem(receiver);
}

engine::Mesh* makeMesh(bool active) {
    return new XboxMesh(active);
}

engine::IconGeometryDataItem* makeIconGeometry() {
    return new XboxIconGeometryDataItem;
}

engine::IconVSDataItem* makeIconTransform() {
    return new XboxIconVSDataItem;
}

} // namespace

platform::Matrix deviceMatrix(const engine::Matrix4& m) {
    platform::Matrix out;
    std::memcpy(out.m, m.m, sizeof out.m);
    return out;
}

platform::Device* renderDevice() {
    return gDevice;
}

void setRenderDevice(platform::Device* device) {
    gDevice = device;
}

void installRenderForms() {
    engine::setTextureMapMaker(makeTexture);
    engine::setSurfaceMaterialMaker(makeMaterial);
    engine::setSurfaceGeometryMaker(makeGeometry);
    engine::setRenderableObjectMaker(makeRenderable);
    installTireTrackMaker(true);
    installEcoSystemRenderer();
    installWeatherBoxDrawing();
    engine::setTerrainPassItemMaker(makeTerrainPass);
    engine::setDrawableCubeDataItemMaker(makeCubeItem);
    engine::setSunFlareDrawItemMaker(makeFlareItem);
    engine::setMeshMaker(makeMesh);
    engine::setLODTerrainShadowItemMaker(makeShadowItem);
    installShadowForms(true);
    engine::setIconItemMakers({makeIconGeometry, makeIconTransform});
}

void removeRenderForms() {
    engine::setTextureMapMaker(nullptr);
    engine::setSurfaceMaterialMaker(nullptr);
    engine::setSurfaceGeometryMaker(nullptr);
    engine::setRenderableObjectMaker(nullptr);
    installTireTrackMaker(false);
    removeEcoSystemRenderer();
    removeWeatherBoxDrawing();
    engine::setTerrainPassItemMaker(nullptr);
    engine::setDrawableCubeDataItemMaker(nullptr);
    engine::setSunFlareDrawItemMaker(nullptr);
    engine::setMeshMaker(nullptr);
    engine::setLODTerrainShadowItemMaker(nullptr);
    installShadowForms(false);
    engine::setIconItemMakers({});
}

} // namespace pc
