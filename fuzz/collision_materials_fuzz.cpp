// Fuzzes the collision material file: the input read as the table's parameter file with
// every material in use and a sound group that makes silent sounds.
#include "fuzz/data_fuzz_support.h"

#include "engine/physics/collision_material_table.h"

namespace {

class Silent : public engine::CollisionSound {
public:
    void setVolume(int) override {}
    int play() override { return 1; }
};

class SilentGroup : public engine::CollisionSoundGroup {
public:
    std::unique_ptr<engine::CollisionSound> createSound(const char*) override {
        return std::make_unique<Silent>();
    }
    int positionSound(engine::CollisionSound&, const engine::Vec3&, float, float) override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\Col\\fuzz.cmt", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    SilentGroup group;
    CollisionMaterialTable table;
    table.soundGroup = &group;
    table.usedMaterials = 0xFFFFFFFFu;
    table.enabled = 1;
    if (!table.openFile("Col\\fuzz.cmt")) return 0;
    table.readTable();
    table.closeFile();
    for (int m = 0; m <= CollisionMaterialTable::MaterialCount + 1; ++m)
        for (CollisionMaterialTag* tag : table.materialList(m))
            if (tag->audio && !tag->audio->sounds.empty()) table.playCollisionSound(*tag, 1.0f, ZeroPoint);
    return 0;
}
