// The device the PC forms of textures and materials draw with, and their installation in the
// engine's makers. The video card sets both up with its device; tests with theirs.
#pragma once

namespace platform {
class Device;
}

namespace pc {

platform::Device* renderDevice();
void setRenderDevice(platform::Device* device);

// The engine makes XboxTextureMap, XboxCubeTextureMap, XboxSurfaceMaterial,
// XboxSurfaceGeometry, XboxRenderableObject and XboxTireTrack from now on, draws vegetation
// and weather boxes through their PC forms, and draws missing materials with the error
// material.
void installRenderForms();
// The engine's own forms again.
void removeRenderForms();

} // namespace pc
