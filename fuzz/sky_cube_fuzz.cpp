// Feeds arbitrary bytes to the sky cube reader, then loads them as a sky through the file
// system (the same bytes as its sequence file too) and lets a camera look at it.
#include "data_fuzz_support.h"
#include "engine/render/sky_cube.h"
#include "engine/render/texture_map.h"
#include "engine/world/portal.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// Keeps the image instead of a device texture.
class FuzzTexture : public engine::TextureMap {
public:
    int loadImage(const engine::TextureFileImage&, std::uint32_t) override { return 1; }
};

engine::TextureMap* makeTexture(bool) {
    return new FuzzTexture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::TextureMapMaker previous = engine::setTextureMapMaker(makeTexture);
    (void)previous;
    engine::SkyCubeFile file;
    std::string error;
    (void)engine::readSkyCubeFile(std::span(data, size), file, &error);
    engine::PakWriter pak;
    pak.add("data\\skies\\fuzz.dx.cub", engine::fuzz::bytesOf(data, size));
    pak.add("data\\skies\\fuzz.dx.acb", engine::fuzz::bytesOf(data, size));
    engine::fuzz::FuzzFileSystem files(pak);
    auto* sky = new engine::SkyCube(true);
    if (sky->load("fuzz", 1024) == nullptr) {
        return 0;
    }
    engine::SearchCamera camera;
    camera.viewProjection = engine::Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};
    sky->setRenderCamera(&camera);
    sky->prepareGeometry();
    sky->tick(0.5f);
    for (int f = 0; f < engine::sky_cube_file::Faces; ++f) {
        engine::Matrix4 m;
        sky->panelTransform(f, 15, m);
        (void)sky->panelDrawn(f, 15);
    }
    sky->release();
    return 0;
}
