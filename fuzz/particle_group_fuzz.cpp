// Fuzzes the particle group file (".prt") through the particle manager: the reader, its
// refusals and the built-in atlas, the group lookups and a few steps of particles.
#include "fuzz/data_fuzz_support.h"

#include "engine/render/particle_atlas.h"
#include "engine/render/particle_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\Part\\level.prt", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    auto* manager = new ParticleManager(true);
    manager->init("level.prt", "particles.dxm", 16, 0, 0, 0);
    const ParticleAtlas& atlas = manager->atlas();
    for (int g = -1; g <= atlas.groupCount(); ++g) {
        const ParticleGroup group = atlas.group(g);
        for (int f = group.firstFrame; f <= group.lastFrame && f < group.firstFrame + 64; ++f)
            (void)atlas.frame(f).right();
        (void)atlas.findGroup(group.name.c_str());
    }
    for (int i = 0; i < 4 && manager->freeParticle(); ++i) {
        Particle* p = manager->freeParticle();
        p->life = 100.0f;
        p->inverseLife = 0.01f;
        p->framesPerSet = 2;
        p->flags = ParticleAnimated | ParticleMoves;
        manager->addLive();
    }
    manager->tick(0.04f);
    manager->tick(0.04f);
    manager->release();
    return 0;
}
