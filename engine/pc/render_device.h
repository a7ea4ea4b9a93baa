// The device the PC forms of textures and materials draw with, and their installation in the
// engine's makers. The video card sets both up with its device; tests with theirs.
#pragma once

#include "engine/core/math/matrix4.h"
#include "platform/gfx/device_types.h"

namespace platform {
class Device;
}

namespace pc {

platform::Device* renderDevice();
void setRenderDevice(platform::Device* device);
// The engine's row-vector matrix as the device takes it.
platform::Matrix deviceMatrix(const engine::Matrix4& m);

// The engine makes XboxTextureMap, XboxCubeTextureMap, XboxSurfaceMaterial,
// XboxSurfaceGeometry, XboxRenderableObject, XboxMesh, XboxTireTrack and the icon items from
// now on, draws vegetation, weather boxes, terrain passes, terrain shadows, sky panels and sun
// flares through their PC forms, and draws missing materials with the error material.
void installRenderForms();
// The engine's own forms again.
void removeRenderForms();

} // namespace pc
