#include "game/shell/world/step_bundle.h"

#include "engine/core/data/data_access.h"

#include <utility>

namespace game {

StepBundle::StepBundle(std::string path) : path_(std::move(path)) {
    mounted_ = engine::mountBundle(path_) != 0;
}

StepBundle::~StepBundle() {
    unmount();
}

void StepBundle::unmount() {
    // What is still open of it stays readable until it is closed.
    if (mounted_) engine::unmountBundle(path_, false);
    mounted_ = false;
}

} // namespace game
