// Fuzzes the emitter parameter file: the checks and the reader of every emitter kind, then
// a few steps of each emitter moving past a camera, with its particles aged and moved.
#include "fuzz/data_fuzz_support.h"
#include "fuzz/flat_ground.h"

#include "engine/render/firework_particle_emitter.h"
#include "engine/render/fog_particle_emitter.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/particle_environment.h"
#include "engine/render/particle_manager.h"
#include "engine/render/ring_particle_emitter.h"

namespace {

using namespace engine;

using Ground = fuzz::FlatGround;

class View : public ParticleEnvironment {
public:
    bool currentCamera(Vec3& position, Vec3& forward) const override {
        position = Vec3{0, 2, -20, 1};
        forward = Vec3{0, 0, 1, 0};
        return true;
    }
    bool nearestCamera(const Vec3&, float& distance) const override {
        distance = 20.0f;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PakWriter writer;
    writer.add("data\\Part\\fx.txt", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    Ground ground;
    View view;
    LightManager lights;
    LightEmitter ambient(true);
    ambient.setup(LightEmitter::TypeAmbient, 128, 128, 128, 255, nullptr, nullptr, nullptr, 0);
    lights.addLight(&ambient, 0);
    auto* manager = new ParticleManager(true);
    manager->init("none", "particles", 256, 0, 0, 0);
    manager->terrain = &ground;
    manager->environment = &view;
    fillParticleRandomTable();
    ParticleEmitter* emitters[] = {new GenericParticleEmitter(true), new FireworkParticleEmitter(true),
                                   new FogParticleEmitter(true), new RingParticleEmitter(true)};
    for (ParticleEmitter* e : emitters) {
        // Every emitter reads the file for itself.
        e->init(manager, "fx.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 1);
        e->resetTimers();
        e->start();
    }
    Vec3 at{0, 1, 0, 1};
    for (int step = 0; step < 6; ++step) {
        at.x += 3.0f;
        for (ParticleEmitter* e : emitters) {
            e->setPosition(&at);
            e->tick(1.0f / 30.0f);
            e->prepareGeometry();
        }
        manager->tick(1.0f / 30.0f);
    }
    for (ParticleEmitter* e : emitters)
        e->release();
    manager->tick(1.0f / 30.0f);
    manager->release();
    lights.removeLight(&ambient);
    return 0;
}
