#include "engine/anim/character.h"

#include "engine/world/velmiran_object.h"

#include <strings.h>

namespace engine {

Character::Character(bool active) : GameObject(active) {}

Character::~Character() = default;

void Character::collect(VelmiranObject* node) {
    nodes_.push_back(node);
    for (VelmiranObject* c = node->firstChildNode(); c != nullptr; c = c->nextSiblingNode())
        collect(c);
}

void Character::bindModel(VelmiranObject* model) {
    model_ = model;
    nodes_.clear();
    if (model) collect(model);
}

int Character::findNodeIndex(const char* name) const {
    if (!name) return NoNode;
    const int n = nodeCount() < NoNode ? nodeCount() : NoNode;
    for (int i = 0; i < n; ++i) {
        const char* own = nodes_[static_cast<std::size_t>(i)]->getName();
        if (own && strcasecmp(own, name) == 0) return i;
    }
    return NoNode;
}

VelmiranObject* Character::node(int index) const {
    if (index < 0 || index >= nodeCount()) return nullptr;
    return nodes_[static_cast<std::size_t>(index)];
}

int Character::addLimbSolver(const LimbSolver& solver, const Vec3& target) {
    limbs_.push_back(Limb{solver, target});
    return limbSolverCount() - 1;
}

void Character::setLimbTarget(int i, const Vec3& target) {
    if (i >= 0 && i < limbSolverCount()) limbs_[static_cast<std::size_t>(i)].target = target;
}

void Character::updateMotion(float /*dt*/) {
    // The motions that pose the model come with the motion library; the solvers run after.
    if (!limbSolvingEnabled) return;
    for (Limb& limb : limbs_)
        limb.solver.solve(limb.target);
}

int Character::tick(float seconds) {
    updateMotion(seconds);
    return GameObject::tick(seconds);
}

} // namespace engine
