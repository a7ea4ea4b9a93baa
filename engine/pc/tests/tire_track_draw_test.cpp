// A tire track made through the engine's maker and drawn headless from above: the mark's
// strip covers the ground under the points in the track's colour (the bytes as they are,
// so grey stays grey), the texture step limit comes from the material's texture, and a
// cleared track draws nothing.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_mesh.h"
#include "engine/pc/xbox_tire_track.h"
#include "engine/render/tire_track.h"

#include <cstring>

namespace pc {
namespace {

using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The mesh's view-projection; the vertex colour times the texture.
const char* kTrackProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    oDiffuse = aColor0;
    oSpecular = vec4(0.0);
    oTexCoord[0] = vec4(aTexCoord0.xy, 0.0, 1.0);
}
)";

class TireTrackDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(1.0f, 100.0f);
        // Straight down from 10 feet, x to the right of the picture.
        const Vec3 from{0, 10, 0, 1}, forward{0, -1, 0, 1}, up{0, 0, 1, 1};
        camera->setPose(&from, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
        MaterialPassDesc pass;
        pass.vertexShaderName = "dxvtrack.xvu";
        pass.pixelShaderName = "default.xpu";
        pass.textureMaps = {{"tread", 0, 0}};
        pass.renderStates[std::size_t(engine::renderStateKeyIndex("FOGENABLE"))] = 0;
        pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] =
            std::uint32_t(platform::Cull::None);
        MaterialFileDesc file;
        file.passes = {pass};
        content->addMaterial("tread.dxm", file);
        content->add({{"tread.dxt",
                       test::argbTexture(64, 2, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })},
                      {"shaders\\dxvtrack.xvu", engine::test::bytesOf(kTrackProgram)},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});
        content->tables.materials.add("tread", nullptr);
    }

    engine::TireTrack* track(std::uint32_t colour) {
        engine::TireTrack* t = engine::createTireTrack(true);
        t->init("tread", 4, 0.05f, colour);
        root->addChild(t, engine::EventPrepareGeometry | engine::EventRender3D);
        loadAndRegister();
        return t;
    }
    // A straight mark along x at the ground, from -3 to 3 feet, two feet wide.
    static void drive(engine::TireTrack& t) {
        for (int i = 0; i <= 12; ++i)
            t.addPoint(Vec3{-3.0f + 0.5f * float(i), 0, 0, 1}, Vec3{0, 1, 0, 0}, 1.0f, 0.3f, 1.0f);
    }
};

TEST_F(TireTrackDraw, TheMarkCoversTheGroundUnderItsPointsInTheTracksColour) {
    engine::TireTrack* t = track(0x808080u);
    ASSERT_NE(dynamic_cast<XboxTireTrack*>(t), nullptr);
    frame(); // the first pass finds the texture: 64 texels wide
    EXPECT_FLOAT_EQ(t->textureLengthLimit(), 4.0f);
    drive(*t);
    frame();
    const int mid = int(kSize / 2);
    // The picture is 16 feet across at the ground, 2 pixels a foot: the mark's middle is
    // grey, not white; beyond its ends and past its sides there is nothing.
    EXPECT_TRUE(nearRgb(pixel(mid, mid), Bgra{128, 128, 128, 0}, 4));
    EXPECT_TRUE(nearRgb(pixel(mid + 4, mid), Bgra{128, 128, 128, 0}, 4));
    EXPECT_TRUE(nearRgb(pixel(mid - 5, mid), Bgra{128, 128, 128, 0}, 4));
    EXPECT_TRUE(nearRgb(pixel(mid + 10, mid), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(mid - 10, mid), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(mid, mid + 4), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(mid, mid - 5), Bgra{0, 0, 0, 0}));

    t->clear();
    frame();
    EXPECT_TRUE(nearRgb(pixel(mid, mid), Bgra{0, 0, 0, 0}));
}

TEST_F(TireTrackDraw, TheMeshHoldsEveryStripAtItsFullLength) {
    engine::TireTrack* t = track(0x20C040u);
    auto* pcTrack = dynamic_cast<XboxTireTrack*>(t);
    ASSERT_NE(pcTrack, nullptr);
    ASSERT_NE(pcTrack->mesh(), nullptr);
    EXPECT_EQ(pcTrack->mesh()->stripCount(), 4);
    EXPECT_EQ(pcTrack->mesh()->componentMask(), 15u);
    drive(*t);
    frame();
    const int mid = int(kSize / 2);
    EXPECT_TRUE(nearRgb(pixel(mid, mid), Bgra{0x40, 0xC0, 0x20, 0}, 4));
    // What the mesh draws is what the track wrote.
    const engine::TireTrackVertex& v = t->vertex(0, 2);
    const std::uint8_t* drawn = pcTrack->mesh()->geometryItem()->vertex(0, 2);
    ASSERT_NE(drawn, nullptr);
    float xyz[3];
    std::memcpy(xyz, drawn, 12);
    EXPECT_FLOAT_EQ(xyz[0], v.position[0]);
    EXPECT_FLOAT_EQ(xyz[2], v.position[2]);
    EXPECT_EQ(pcTrack->mesh()->geometryItem()->stripLengths[0], t->stripLength(0));
}

} // namespace
} // namespace pc
