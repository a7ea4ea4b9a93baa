#include "engine/pc/xbox_tire_track.h"

#include "engine/pc/first_pass_texture.h"
#include "engine/pc/xbox_mesh.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/render/texture_map.h"

#include <vector>

namespace pc {

namespace {

// Position, normal, colour and texture coordinate.
constexpr std::uint32_t TrackComponents = 15;

engine::TireTrack* makeTrack(bool active) {
    return new XboxTireTrack(active);
}

} // namespace

void XboxTireTrack::createMesh(const char* materialName, int stripCount) {
    const std::vector<std::int32_t> lengths(static_cast<std::size_t>(stripCount), StripVertices);
    mesh_ = new XboxMesh(true);
    mesh_->init(materialName, TrackComponents, stripCount, lengths.data(), 0);
    addChild(mesh_, MeshEvents);
}

void XboxTireTrack::stripChanged(int strip) {
    if (!mesh_) return;
    const int length = stripLength(strip);
    for (int i = 0; i < length && i < StripVertices; ++i) {
        const engine::TireTrackVertex& v = vertex(strip, i);
        mesh_->setVertexPosition(strip, i, engine::Vec3{v.position[0], v.position[1], v.position[2], 1});
        mesh_->setVertexNormal(strip, i, engine::Vec3{v.normal[0], v.normal[1], v.normal[2], 0});
        mesh_->setVertexColour(strip, i, v.colour);
        mesh_->setVertexUV(strip, i, v.u, v.v);
    }
    mesh_->setStripLength(strip, length);
}

float XboxTireTrack::materialTextureWidth() {
    const engine::SurfaceGeometry* geometry = mesh_ ? mesh_->drawGeometry() : nullptr;
    const engine::BaseTextureMap* texture = geometry ? firstPassTexture(geometry->materialRow) : nullptr;
    return texture && texture->width > 0 ? static_cast<float>(texture->width) : 0.0f;
}

void installTireTrackMaker(bool on) {
    engine::setTireTrackMaker(on ? makeTrack : nullptr);
}

} // namespace pc
