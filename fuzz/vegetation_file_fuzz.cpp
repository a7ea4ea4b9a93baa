// Feeds arbitrary bytes to the vegetation loader as a level's plant file and, the same
// bytes, as its ground-cover file, over a zone tree, with a model and a collision mesh of
// the name the seeds use; then one frame of what it built and each plant's parts.
#include "fuzz/data_fuzz_support.h"

#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/scene/eco_system.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    static const bool tables = [] {
        buildMathTables();
        return true;
    }();
    (void)tables;
    PakWriter writer;
    writer.add("data\\fuzz.esb", fuzz::bytesOf(data, size));
    writer.add("data\\fuzz.ess", fuzz::bytesOf(data, size));
    writer.add("data\\Eco\\a.dxg", writeGeometryFile(GeometryFileSource{}));
    const std::vector<Vec3> corners = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    writer.add("data\\Col\\a.col",
               writeCollisionMesh(buildCollisionMeshSource(corners, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}), 2,
                                  false));
    fuzz::FuzzFileSystem fs(writer);

    auto* tree = new VisibilityQuadTree;
    tree->setBounds(0, -1000, 0, 1024, 1000, 1024, 96);
    auto* made = new EcoSystem(true);
    auto* eco = static_cast<EcoSystem*>(made->load(nullptr, "fuzz.est", 1, 180, 120, 1, tree, 400, 0, 1));
    if (eco != nullptr) {
        std::vector<SearchableObject*> entries;
        for (int i = 0; i < std::min(eco->instanceCount(), 4000); ++i) {
            entries.push_back(eco->instance(i));
            for (int p = 0; p < eco->instance(i)->getCollisionObjectCount() && i < 16; ++p)
                eco->instance(i)->getCollisionObject(p);
        }
        for (int i = 0; i < std::min(eco->placedShrubberyCount(), 1000); ++i)
            entries.push_back(eco->placedShrubbery(i));
        SearchCamera camera;
        camera.position = Vec3{10, 5, 10, 1};
        camera.farPlane = 2000;
        camera.fieldOfView = 77;
        camera.view = Matrix4{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {10, -5, -10, 1}}};
        camera.viewProjection = Matrix4{{{0, 0, 1, 1}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {10, -5, -11, -10}}};
        eco->buildDrawLists(camera, entries.data(), static_cast<int>(entries.size()));
        eco->render3D();
        for (PlacedShrubbery* cell : eco->shrubberyList()) {
            cell->pattern->sortForView(0.6f, 0.8f, eco->frameCounter());
            cell->computeFadeRamp(10, 10, 0.6f, 0.8f, 50, 300);
        }
        eco->release();
    }
    tree->release();
    return 0;
}
