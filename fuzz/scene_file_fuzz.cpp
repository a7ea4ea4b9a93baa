// Feeds arbitrary text to the scene file readers: the same bytes serve as the scene file,
// its model companion and its audio companion of a level whose models, collision files and
// terrain exist; the loaded level is then stepped, searched and reset.
#include "data_fuzz_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_manager.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/world/portal.h"
#include "engine/world/search_node.h"

#include <cstddef>
#include <cstdint>

namespace {

const engine::PakWriter& companions() {
    static const engine::PakWriter pak = [] {
        engine::PakWriter p;
        engine::GeometryFileSource box;
        box.materials = {"Stone"};
        box.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
        p.add("data\\box.dxg", engine::writeGeometryFile(box));
        std::vector<engine::Vec3> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(
                engine::Vec3{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1});
        const std::vector<std::uint16_t> faces = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                                  2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
        p.add("data\\Col\\box.col",
              engine::writeCollisionMesh(engine::buildCollisionMeshSource(corners, faces), 2, false));
        p.add("data\\Levels\\ground.dx.trn",
              engine::writeTerrainFile(
                  engine::terrainFromFunction(33, 33, 8.0f,
                                              [](float x, float z) { return 0.01f * x + 0.02f * z; }),
                  nullptr));
        return p;
    }();
    return pak;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PakWriter pak = companions();
    const std::vector<std::uint8_t> text = engine::fuzz::bytesOf(data, size);
    pak.add("data\\Levels\\level.scn", text);
    pak.add("data\\Levels\\level.sol", text);
    pak.add("data\\Levels\\level.aud", text);
    engine::fuzz::FuzzFileSystem files(pak);
    engine::LightManager lights;
    {
        engine::BasicScene scene(true);
        if (!scene.loadScene("Levels\\level", 3, 1, 1, 1)) {
            return 0;
        }
        scene.tick(1.0f / 30.0f);
        scene.prepareGeometry();
        scene.resetState();
        engine::SearchCamera camera;
        camera.viewProjection = engine::Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};
        for (int z = 0; z < scene.zoneCount() && z < 8; ++z) {
            engine::SearchNode* node = scene.getRenderSearchNode(z);
            node->computeVisibility(node, camera);
            node->renderVisible(node);
        }
        for (int p = 0; p < scene.portalCount() && p < 8; ++p) {
            scene.closePortal(p);
            scene.setPortalZones(p, p % 3, -1);
            scene.openPortal(p);
        }
        int from = 0;
        scene.findStaticModelByModelName("box", &from);
        scene.findStaticModel("a");
        const engine::Vec3 pos{1, 0, 1, 1};
        scene.checkWorldEdge(&pos, 10, nullptr, nullptr, nullptr);
    }
    return 0;
}
