// Fuzzes the physics collection reader: the input as a ".pco" file over a level of three
// free static models whose names the seeds use, and a geometry file for parts that make
// their own model; then one step of what it built.
#include "fuzz/data_fuzz_support.h"

#include "engine/physics/physics_collection.h"
#include "engine/physics/physics_level.h"
#include "engine/physics/physics_manager.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/world/velmiran_object.h"

#include <vector>

namespace {

class Level : public engine::PhysicsLevel {
public:
    engine::SearchNode* getRenderSearchNode(int) const override { return nullptr; }
    engine::SearchNode* getCollisionSearchNode(int) const override { return nullptr; }
    engine::TerrainSurface* levelTerrain() const override { return nullptr; }
    std::int32_t levelTerrainValue() const override { return 0; }
    std::vector<engine::LevelStaticModel>& levelStaticModels() override { return models; }

    std::vector<engine::LevelStaticModel> models;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\fuzz.pco", fuzz::bytesOf(data, size));
    writer.add("data\\a.dxg", writeGeometryFile(GeometryFileSource{}));
    fuzz::FuzzFileSystem fs(writer);

    Level level;
    for (const char* name : {"a", "b", "c"}) {
        auto* node = new VelmiranObject(true);
        node->setName(name);
        level.models.push_back({node, std::string(name) + "01", 0});
    }
    {
        PhysicsManager manager(true, 8, 8);
        PhysicsCollection collection;
        const std::uint8_t running = 0;
        collection.setGameFlags(&running);
        collection.setup("fuzz.pco", nullptr, &manager, &level);
        collection.canLoad(nullptr);
        if (collection.load(nullptr)) {
            collection.wake();
            collection.tick(1.0f / 30.0f);
        }
    }
    for (LevelStaticModel& m : level.models)
        m.object->release();
    return 0;
}
