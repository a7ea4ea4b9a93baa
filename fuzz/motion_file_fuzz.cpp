// Feeds arbitrary bytes to the motion clip reader, then plays what it read on a character
// whose model has a node for every track.
#include "fuzz/fuzz_quiet.h"

#include "engine/anim/character.h"
#include "engine/anim/motion.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/velmiran_object.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    fuzz::quietTraces();
    static const bool tables = [] {
        buildMathTables();
        buildRotationCodeTables();
        return true;
    }();
    (void)tables;
    Motion motion;
    if (!readMotionFile(std::span(data, size), motion)) return 0;
    auto* root = new VelmiranObject(true);
    root->setName("root");
    for (std::size_t i = 0; i < motion.tracks.size() && i < 64; ++i) {
        auto* node = new VelmiranObject(true);
        node->setName(motion.tracks[i].node.c_str());
        root->addChild(node);
    }
    {
        Character character;
        character.bindModel(root);
        MotionInstance* instance = character.findMotionInstance(&motion);
        character.playMotion(instance);
        for (float dt : {0.0f, 0.01f, 0.5f, 3.0f, 0.25f}) {
            character.advance(dt);
            if (character.isStopped()) character.playMotionWithTransition(instance, 0.2f);
        }
        character.stopMotion(1);
    }
    while (VelmiranObject* child = root->firstChildNode()) {
        root->removeChild(child);
        child->release();
    }
    root->release();
    return 0;
}
