// Small actors, attachments and players shared by the actor, manager and activity tests.
#pragma once

#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/math/vec3.h"
#include "engine/core/player_base.h"

#include <string>
#include <utility>
#include <vector>

namespace testing_actors {

class FixedAttachment : public engine::ActorAttachment {
public:
    explicit FixedAttachment(engine::Vec3 at) : at_(at) {}
    void getWorldBounds(engine::Vec3* centre, engine::Vec3* halfExtents) override {
        *centre = at_;
        *halfExtents = engine::Vec3{1.0f, 1.0f, 1.0f, 0.0f};
    }
    void getWorldPosition(engine::Vec3& position) override { position = at_; }

private:
    engine::Vec3 at_;
};

// Exposes the interfaces named at construction and wants those named by want().
class TestActor : public engine::Actor {
public:
    TestActor(std::string_view name, std::vector<std::string> exposed = {}, std::int32_t priority = 0)
        : Actor(name, priority) {
        for (const std::string& interfaceName : exposed)
            offered_.emplace_back(interfaceName, &interfaceMask, 0);
    }
    void want(std::string_view interfaceName) {
        wanted_.push_back(engine::interfaceRegistry().getBit(interfaceName, true));
    }
    std::int32_t getInterfaceCount() override { return static_cast<std::int32_t>(wanted_.size()); }
    std::int32_t getInterfaceMask(std::int32_t index, std::uint32_t* bit) override {
        if (index < 0 || index >= getInterfaceCount()) return 0;
        *bit = wanted_[static_cast<std::size_t>(index)];
        return 1;
    }
    engine::ActorInterface* queryInterface(std::uint32_t bit) override {
        for (engine::ActorInterface& offered : offered_) {
            if (offered.bit & bit) return &offered;
        }
        return nullptr;
    }
    void bindInterface(std::uint32_t bit, engine::ActorInterface* offered) override {
        bound.emplace_back(bit, offered);
    }
    void unbindInterface(std::uint32_t bit) override { unbound.push_back(bit); }
    void clearActorState() override { ++cleared; }

    std::vector<std::pair<std::uint32_t, engine::ActorInterface*>> bound;
    std::vector<std::uint32_t> unbound;
    int cleared = 0;

private:
    std::vector<engine::ActorInterface> offered_;
    std::vector<std::uint32_t> wanted_;
};

// A player whose input actors the test sets directly.
class TestPlayer : public engine::PlayerBase {
public:
    explicit TestPlayer(std::int32_t type = 0, int* destroyed = nullptr) : destroyed_(destroyed) {
        playerType_ = type;
    }
    ~TestPlayer() override {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    void addInput(engine::Actor* actor) {
        inputReceivers_.push_back(actor);
        actor->player = this;
    }
    void resetInputReceivers() override { ++rebinds; }
    int tick(float seconds) override {
        ++ticks;
        return PlayerBase::tick(seconds);
    }
    int rebinds = 0;
    int ticks = 0;

private:
    int* destroyed_;
};

} // namespace testing_actors
