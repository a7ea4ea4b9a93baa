// Feeds arbitrary bytes to the collision file reader, then places and streams what it made.
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shapes.h"
#include "platform/os/trace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    std::unique_ptr<engine::CollisionObject> object(
        engine::createCollisionObjectFromMemory(std::span(data, size), nullptr, "fuzz.col", 7));
    if (!object) {
        return 0;
    }
    object->setTransform(nullptr);
    engine::Vec3 centre, half;
    object->getBounds(&centre, &half);
    // Streamed kinds take the rest of the input as their block.
    if (object->streamingRegistered != 0) {
        object->streamIn(data, size);
        object->setTransform(nullptr);
        object->streamOut();
    }
    if (auto* hierarchy = dynamic_cast<engine::VelmiranHierarchyCollisionObject*>(object.get())) {
        hierarchy->splitIntoObjects();
    }
    return 0;
}
