// Fuzzes the ragdoll file reader: the input as a character's ".phy" file over a small
// model whose node names the seeds use, then one step of what it built.
#include "fuzz/data_fuzz_support.h"

#include "engine/anim/physics_character.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"

#include <vector>

namespace {

class LevelGround : public engine::TerrainSurface {
public:
    void getHeight(engine::Vec3& position, engine::Vec3* outNormal, std::int32_t,
                   std::uint8_t* outMaterial) override {
        position.y = 0;
        if (outNormal) *outNormal = engine::UnitY;
        if (outMaterial) *outMaterial = 0;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& query) override {
        query.position.y = 0;
        query.normal = engine::UnitY;
    }
    engine::Vec3 boundsMinimum() const override { return {-100, 0, -100, 1}; }
    engine::Vec3 boundsMaximum() const override { return {100, 0, 100, 1}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\fuzz.phy", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);

    std::vector<VelmiranObject*> nodes;
    for (const char* name : {"Root", "Hip", "Knee", "Foot"}) {
        nodes.push_back(new VelmiranObject(true));
        nodes.back()->setName(name);
        if (nodes.size() > 1) {
            nodes[nodes.size() - 2]->addChild(nodes.back());
            nodes.back()->setLocalPosition(0, -2, 0);
        }
    }
    {
        LevelGround ground;
        PhysicsCharacter character;
        const std::uint8_t running = 0;
        character.setGameFlags(&running);
        if (character.setup(nodes[0], "fuzz.phy", &ground, 0, nullptr, nullptr)) character.tick(1.0f / 30.0f);
    }
    for (std::size_t i = nodes.size(); i-- > 1;)
        nodes[i - 1]->removeChild(nodes[i]);
    for (VelmiranObject* n : nodes)
        n->release();
    return 0;
}
