// Feeds arbitrary bytes to the geometry file reader through the file system, loads the
// file a second time to share what the first load read, walks what came out and checks
// what the drawing relies on.
#include "data_fuzz_support.h"
#include "engine/render/camera.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_geometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Camera camera(false);
    camera.setScreen(4.0f / 3.0f, 640, 480);
    engine::PakWriter pak;
    pak.add("data\\model.dxg", engine::fuzz::bytesOf(data, size));
    engine::fuzz::FuzzFileSystem files(pak);
    auto* first = new engine::RenderableObject(true);
    if (first->load("model", 0, 2) == nullptr) {
        return 0;
    }
    auto* second = new engine::RenderableObject(true);
    if (second->load("model", 1, 1) != nullptr) {
        for (int lod = 0; lod < second->lodCount(); ++lod) {
            for (int g = 0; g < second->geometryCount(lod); ++g) {
                (void)second->getGeometryBlock(lod, g);
                const engine::SurfaceGeometry* geometry = second->geometry(lod, g);
                (void)second->materialName(geometry->materialRow);
                // What the draw trusts: whole vertices, indices below the vertex count.
                const engine::StripSurfaceData& strips = *geometry->strips;
                if (strips.vertices.size() != std::size_t(strips.vertexCount) * strips.stride()) {
                    std::abort();
                }
                for (std::uint16_t index : strips.indices) {
                    if (index >= strips.vertexCount) {
                        std::abort();
                    }
                }
            }
        }
        second->selectDetail(camera);
        second->release();
    }
    camera.position = engine::Vec3{0, 0, 500, 1};
    first->selectDetail(camera);
    first->release();
    return 0;
}
