// Code-filled meshes drawn headless through the pass list: strips as their owner writes them,
// strips too short to draw, a hidden mesh, a lens flare's quad; the dynamic mesh's ring of
// blocks; and the PC camera's depth-scaled matrix and the transforms it sends while it is the
// target's camera.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_mesh.h"
#include "engine/render/light_flare.h"

#include <memory>

namespace pc {
namespace {

using namespace platform;
using engine::Vec3;
using platform::test::Bgra;
using platform::test::nearRgb;

// The mesh's view-projection, the vertex colour.
const char* kMeshProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    oDiffuse = aColor0;
    oSpecular = vec4(0.0);
}
)";

class MeshDraw : public test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        camera->setClipPlanes(1.0f, 100.0f);
        lookFrom(Vec3{0, 0, -5, 1});
        content->addMaterial("overlay.dxm", test::plainMaterial("dxvmesh.xvu"));
        content->add({{"shaders\\dxvmesh.xvu", engine::test::bytesOf(kMeshProgram)},
                      {"shaders\\default.xpu", {0, 0, 0, 0}}});
        content->tables.materials.add("overlay", nullptr);
    }

    // A mesh of strips under the root, with its material loaded and registered.
    XboxMesh* mesh(std::vector<std::int32_t> lengths) {
        auto* m = new XboxMesh(true);
        m->init("overlay", 0, int(lengths.size()), lengths.data(), 0);
        root->addChild(m, engine::EventRender3D | engine::EventPrepareGeometry);
        loadAndRegister();
        return m;
    }
    // Strip s: a square from left to right and y -1 to 1 at z 0, of one colour.
    static void square(XboxMesh& m, int strip, float left, float right, std::uint32_t colour) {
        const float corners[4][2] = {{left, 1}, {right, 1}, {left, -1}, {right, -1}};
        for (int i = 0; i < 4; ++i) {
            m.setVertexPosition(strip, i, Vec3{corners[i][0], corners[i][1], 0, 1});
            m.setVertexColour(strip, i, colour);
        }
    }
};

TEST_F(MeshDraw, StripsDrawAsTheirOwnerWroteThemAndShortOnesNot) {
    // Left a red square; in the middle a strip cut to two vertices; right a green square.
    XboxMesh* m = mesh({4, 4, 4});
    square(*m, 0, -2.0f, -0.5f, 0xFFFF0000u);
    square(*m, 1, -0.5f, 0.5f, 0xFF0000FFu);
    square(*m, 2, 0.5f, 2.0f, 0xFF00FF00u);
    m->setStripLength(1, 2);
    frame();
    const int mid = int(kSize / 2);
    EXPECT_TRUE(nearRgb(pixel(10, mid), Bgra{0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(mid, mid), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(21, mid), Bgra{0, 255, 0, 0}));
    // A strip of no length, and a strip count that leaves the last out.
    m->setStripLength(0, 0);
    m->setStripCount(2);
    frame();
    EXPECT_TRUE(nearRgb(pixel(10, mid), Bgra{0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(21, mid), Bgra{0, 0, 0, 0}));
    // Hidden, the mesh queues nothing.
    m->setStripLength(0, 4);
    m->setHidden(true);
    frame();
    EXPECT_TRUE(nearRgb(pixel(10, mid), Bgra{0, 0, 0, 0}));
    m->setHidden(false);
    frame();
    EXPECT_TRUE(nearRgb(pixel(10, mid), Bgra{0, 0, 255, 0}));
}

TEST_F(MeshDraw, TheCameraSendsItsTransformsOnlyWhileItIsTheTargetsCamera) {
    XboxCamera other(true);
    other.init(1.0f, int(kSize), int(kSize));
    target->setCamera(camera);
    // Default planes: every element of the view-projection times 16777215 / 2.
    EXPECT_FLOAT_EQ(other.scaledViewProjection.m[0][0], other.viewProjection.m[0][0] * 8388607.5f);
    EXPECT_FLOAT_EQ(camera->scaledViewProjection.m[3][2], camera->viewProjection.m[3][2] * 167772.15f);
    device_->setTransform(TransformState::View, Matrix{});
    EXPECT_EQ(other.renderPre3D(), 1);
    EXPECT_EQ(device_->getTransform(TransformState::View).m[3][2], 0.0f);
    EXPECT_EQ(camera->renderPre3D(), 1);
    EXPECT_FLOAT_EQ(device_->getTransform(TransformState::View).m[3][2], 5.0f);
    EXPECT_FLOAT_EQ(device_->getTransform(TransformState::Projection).m[0][0], camera->projection.m[0][0]);
}

TEST_F(MeshDraw, ALensFlaresQuadFacesTheCameraAroundTheLightInItsColour) {
    // The flare's mesh is made through the platform's mesh form, in the flare's material.
    lookFrom(Vec3{0, 0, -10, 1});
    auto* flare = new engine::LightFlare(true);
    flare->setup(Vec3{0, 0, 0, 1}, 0xFFFF8000u, 1.0f, "overlay", 0);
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

TEST(DynamicMesh, BlocksCountFromTheirFirstVertexAndTheRingWraps) {
    test::RenderContent content;
    XboxDynamicMesh mesh;
    ASSERT_EQ(mesh.init("decal", 2), 1);
    engine::GraphicsDataItem* counter = mesh.drawGeometry()->surfaceData;
    ASSERT_NE(counter, nullptr);
    counter->draw();
    EXPECT_EQ(mesh.drawBlockCount, 0); // nothing since init
    mesh.setExtents(50.0f, 100.0f, 25.0f);
    std::vector<DynamicMeshVertex> vertices(30);
    for (int i = 0; i < 30; ++i)
        vertices[std::size_t(i)] = {{float(i), 0, 0}, 0,       {25, 25, 50, 25}, 0.5f, -1.0f,
                                    0xFF112233u,      float(i)};
    const int first = mesh.currentBlock;
    mesh.addVertices(vertices.data(), 30,
                     XboxDynamicMesh::ComponentVector | XboxDynamicMesh::ComponentTexCoords |
                         XboxDynamicMesh::ComponentColour);
    counter->draw();
    EXPECT_EQ(mesh.drawBlockCount, 2);
    const DynamicMeshBlock& b = mesh.block(first);
    EXPECT_EQ(b.quantised[0][0], 16383); // 25 of 50
    EXPECT_EQ(b.quantised[0][2], 16383); // 50 of 100
    EXPECT_EQ(b.quantised[0][3], 32767); // 25 of 25
    EXPECT_EQ(b.texCoords[0][0], 1638);  // 0.5 of 10
    EXPECT_EQ(b.texCoords[0][1], -3276);
    EXPECT_EQ(b.colours[5], 0xFF112233u);
    // 30 vertices filled the first block and six of the second; 18 more wrap into the first.
    EXPECT_EQ(mesh.currentBlock, 1 - first);
    EXPECT_EQ(mesh.currentVertex, 6);
    mesh.addVertices(vertices.data(), 18, 0);
    EXPECT_EQ(mesh.currentBlock, first);
    EXPECT_EQ(mesh.block(first).positions[0].x, 0.0f);
    mesh.addVertices(vertices.data() + 7, 1, 0);
    EXPECT_EQ(mesh.block(first).positions[0].x, 7.0f); // the oldest block written over
    mesh.restart();
    counter->draw();
    EXPECT_EQ(mesh.drawBlockCount, 0);
    mesh.expireBlocks = 0;
    counter->draw();
    EXPECT_EQ(mesh.drawBlockCount, 2);
    mesh.tick(0.5f);
    EXPECT_FLOAT_EQ(mesh.now, 0.5f);
}

} // namespace
} // namespace pc
