#include "engine/world/streaming_manager.h"

#include <climits>
#include <cstdlib>

namespace engine {

namespace {
StreamingManager* theManager = nullptr;
}

StreamingManager::StreamingManager() : GameObject(true) {
    theManager = this;
}

StreamingManager::~StreamingManager() {
    if (theManager == this) theManager = nullptr;
}

StreamingManager* StreamingManager::current() {
    return theManager;
}

GameObject* StreamingManager::initialize() {
    components_.setCount(0);
    return components_.init(1, 16, INT_MAX) ? this : nullptr;
}

int StreamingManager::submitRequest(std::int32_t kind, const void* request, std::size_t size) {
    (void)kind;
    (void)request;
    (void)size;
    return 0;
}

int StreamingManager::allocateBuffer(void** out, std::size_t size) {
    if (!out) return 0;
    *out = std::malloc(size ? size : 1);
    return *out ? 1 : 0;
}

void StreamingManager::freeBuffer(void* buffer) {
    std::free(buffer);
}

int StreamingManager::destroyAll() {
    for (void*& world : worlds_)
        world = nullptr;
    components_.setCount(0);
    return 0;
}

int StreamingManager::registerComponent(const char* name, std::int32_t kind, StreamingComponent* component) {
    (void)name;
    if (!component) return 1;
    component->markRegisteredForStreaming(kind);
    components_.append(component);
    return 1;
}

std::int32_t StreamingManager::replaceComponent(StreamingComponent* newComponent,
                                                StreamingComponent* oldComponent) {
    const std::int32_t at = components_.indexOf(oldComponent);
    if (at < 0 || !newComponent) return components_.count();
    newComponent->markRegisteredForStreaming(oldComponent->streamingKind);
    newComponent->streamingIndices[0] = oldComponent->streamingIndices[0];
    newComponent->streamingIndices[1] = oldComponent->streamingIndices[1];
    components_[at] = newComponent;
    return oldComponent->streamingIndices[1];
}

int StreamingManager::streamedModelCount(int which) const {
    (void)which;
    return 0; // no streamed world in the first slot
}

int StreamingManager::createStreamedStaticModels(GameObject*, std::vector<GameObject*>*, GameObject*) {
    return 0; // no streamed world in the first slot
}

int StreamingManager::createStreamedCollisionModels(GameObject*, std::vector<GameObject*>*, GameObject*,
                                                    std::uint32_t) {
    return 0;
}

StreamingComponent* StreamingManager::findStreamedTexture(const char*) const {
    return nullptr; // no streamed worlds
}

void StreamingManager::forget(StreamingComponent* component) {
    while (components_.removeOrdered(component)) {
    }
}

int registerForStreaming(const char* name, std::int32_t kind, StreamingComponent* component) {
    if (StreamingManager* manager = StreamingManager::current())
        return manager->registerComponent(name, kind, component);
    if (component) component->markRegisteredForStreaming(kind);
    return 1;
}

void forgetStreamingComponent(StreamingComponent* component) {
    if (StreamingManager* manager = StreamingManager::current()) manager->forget(component);
}

} // namespace engine
