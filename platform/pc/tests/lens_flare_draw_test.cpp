// Lens flares drawn headless: the camera-facing quad of a light's flare through its mesh,
// of the flare's size around the light and in its colour, following the light.
#include "engine/render/light_flare.h"
#include "engine/render/mesh.h"
#include "platform/pc/tests/scene_draw_fixture.h"
#include "platform/pc/xbox_mesh.h"

namespace pc {
namespace {

using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The mesh's view-projection, the vertex colour.
const char* kFlareProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    oDiffuse = aColor0;
}
)";

class LensFlareDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(1.0f, 100.0f);
        lookFrom(Vec3{0, 0, -10, 1});
        MaterialPassDesc pass;
        pass.vertexShaderName = "dxvflare.xvu";
        pass.pixelShaderName = "default.xpu";
        pass.totalTextureMaps = 0;
        pass.renderStates[std::size_t(engine::renderStateKeyIndex("FOGENABLE"))] = 0;
        pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] =
            std::uint32_t(platform::Cull::None);
        MaterialFileDesc file;
        file.passes = {pass};
        content->addMaterial("flare.dxm", file);
        content->add({{"shaders\\dxvflare.xvu", engine::test::bytesOf(kFlareProgram)},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});
        content->tables.materials.add("flare", nullptr);
    }
};

TEST_F(LensFlareDraw, TheQuadFacesTheCameraAroundTheLightInItsColour) {
    auto* flare = new engine::LightFlare(true);
    flare->setup(Vec3{0, 0, 0, 1}, 0xFFFF8000u, 1.0f, "flare", 0);
    root->addChild(flare, engine::EventRender3D | engine::EventPrepareGeometry);
    loadAndRegister();
    ASSERT_NE(dynamic_cast<XboxMesh*>(flare->mesh), nullptr);
    frame();
    // 1 foot either side at 10 feet: 16 / tan(38.5 degrees) / 10 = 2 pixels of the 16.
    const int mid = int(kSize / 2);
    const Bgra orange{0, 128, 255, 0}, none{0, 0, 0, 0};
    EXPECT_TRUE(nearRgb(pixel(mid, mid), orange));
    EXPECT_TRUE(nearRgb(pixel(mid - 1, mid - 1), orange));
    EXPECT_TRUE(nearRgb(pixel(mid + 4, mid), none)) << "beyond its size";
    EXPECT_TRUE(nearRgb(pixel(mid, mid - 4), none));
    // The light moves and flashes: the quad follows in its new colour.
    flare->setPosition(Vec3{2, 0, 0, 1});
    flare->setColor(0xFF00FF00u);
    frame();
    EXPECT_TRUE(nearRgb(pixel(mid, mid), none));
    const int moved = camera->searchCamera().view.m[0][0] > 0 ? mid + 4 : mid - 5;
    EXPECT_TRUE(nearRgb(pixel(moved, mid), Bgra{0, 255, 0, 0}));
    // Seen from the side, it still faces the camera.
    lookFrom(Vec3{10, 0, 0, 1});
    flare->setPosition(Vec3{0, 0, 0, 1});
    frame();
    EXPECT_TRUE(nearRgb(pixel(mid, mid), Bgra{0, 255, 0, 0}));
}

} // namespace
} // namespace pc
