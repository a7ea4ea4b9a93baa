// A rider for the tests, made by our own writers: a skeleton of fifteen ragdoll parts with
// hands and feet at the ends of its limbs, and its ragdoll file.
#pragma once

#include "engine/core/data/param_file_writer.h"
#include "engine/physics/physics_file_writer.h"
#include "engine/world/velmiran_object.h"

#include <cmath>
#include <string>
#include <vector>

namespace anim_test {

inline engine::Vec3 point(float x, float y, float z) {
    return engine::Vec3{x, y, z, 1.0f};
}

// The rider: a ragdoll of fifteen parts with hands and feet at the ends of its limbs.
struct RiderPart {
    const char* name;
    int parent; // into the parts, -1 for the model root
    engine::Vec3 offset, cg;
    float mass, radius;
};

inline const RiderPart riderParts[15] = {
    {"Pelvis", -1, point(0, 1.5f, 0), point(0, 0.2f, 0), 0.8f, 0.45f},
    {"Spine", 0, point(0, 0.5f, 0), point(0, 0.3f, 0), 0.5f, 0.4f},
    {"Chest", 1, point(0, 0.6f, 0), point(0, 0.3f, 0), 0.8f, 0.5f},
    {"Neck", 2, point(0, 0.6f, 0), point(0, 0.15f, 0), 0.1f, 0.2f},
    {"Head", 3, point(0, 0.35f, 0), point(0, 0.3f, 0), 0.35f, 0.4f},
    {"UpperArm_L", 2, point(-0.6f, 0.4f, 0), point(0, -0.5f, 0), 0.15f, 0.2f},
    {"LowerArm_L", 5, point(0, -1.0f, 0.15f), point(0, -0.45f, 0), 0.1f, 0.18f},
    {"Hand_L", 6, point(0, -0.9f, 0.1f), point(0, -0.2f, 0), 0.03f, 0.15f},
    {"UpperArm_R", 2, point(0.6f, 0.4f, 0), point(0, -0.5f, 0), 0.15f, 0.2f},
    {"LowerArm_R", 8, point(0, -1.0f, 0.15f), point(0, -0.45f, 0), 0.1f, 0.18f},
    {"Hand_R", 9, point(0, -0.9f, 0.1f), point(0, -0.2f, 0), 0.03f, 0.15f},
    {"Thigh_L", 0, point(-0.35f, -0.2f, 0), point(0, -0.7f, 0), 0.5f, 0.3f},
    {"Shin_L", 11, point(0, -1.4f, 0.1f), point(0, -0.8f, 0), 0.3f, 0.35f},
    {"Thigh_R", 0, point(0.35f, -0.2f, 0), point(0, -0.7f, 0), 0.5f, 0.3f},
    {"Shin_R", 13, point(0, -1.4f, 0.1f), point(0, -0.8f, 0), 0.3f, 0.35f},
};

inline std::string riderPhysicsFile(float rate = 115.0f) {
    engine::RagdollFileSource file;
    file.simulationRate = rate;
    for (const RiderPart& p : riderParts) {
        const float length = 2.0f * std::fabs(p.cg.y) + p.radius;
        const float side = p.mass * (length * length + 3.0f * p.radius * p.radius) / 12.0f;
        const float along = 0.5f * p.mass * p.radius * p.radius;
        engine::ParamSectionSource part;
        part.set("Type", std::string("RigidBody")).set("Name", std::string(p.name)).set("DefaultCG", 0);
        part.set("CG", p.cg)
            .set("Mass", p.mass)
            .set("Inertia", point(side, along, side))
            .set("Radius", p.radius);
        part.set("Damping", 0.999f).set("AngularRateDamping", point(0.98f, 0.98f, 0.98f));
        file.parts.push_back(part);
    }
    for (int i = 1; i < 15; ++i) {
        engine::ParamSectionSource pin;
        pin.set("Type", std::string("PinToPart")).set("Part1", riderParts[i].parent + 1).set("Part2", i + 1);
        pin.set("ConstrainAngles", 1)
            .set("MinAngles", point(-50, -30, -40))
            .set("MaxAngles", point(50, 30, 40));
        file.constraints.push_back(pin);
    }
    for (int i = 0; i < 15; ++i) {
        engine::ParamSectionSource contact;
        contact.set("Type", std::string("Collision")).set("Part", i + 1);
        contact.set("Restitution", 0.1f).set("Friction", 0.6f);
        file.constraints.push_back(contact);
    }
    return engine::writeRagdollFile(file);
}

// The rider's nodes: a root "Rider", the parts, and a foot at the end of each shin. The root
// owns the tree: releasing it releases the rest.
class RiderModel {
public:
    RiderModel() {
        root = new engine::VelmiranObject(true);
        root->setName("Rider");
        nodes.push_back(root);
        std::vector<engine::VelmiranObject*> parts;
        for (const RiderPart& p : riderParts) {
            auto* n = new engine::VelmiranObject(true);
            n->setName(p.name);
            n->setLocalPosition(p.offset);
            (p.parent < 0 ? root : parts[static_cast<std::size_t>(p.parent)])->addChild(n);
            parts.push_back(n);
            nodes.push_back(n);
        }
        for (const int shin : {12, 14}) {
            auto* foot = new engine::VelmiranObject(true);
            foot->setName(shin == 12 ? "Foot_L" : "Foot_R");
            foot->setLocalPosition(point(0, -1.6f, 0.3f));
            parts[static_cast<std::size_t>(shin)]->addChild(foot);
            nodes.push_back(foot);
        }
    }
    ~RiderModel() {
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->parent()) (*it)->parent()->removeChild(*it);
            (*it)->release();
        }
    }
    RiderModel(const RiderModel&) = delete;
    RiderModel& operator=(const RiderModel&) = delete;

    engine::VelmiranObject* root = nullptr;
    std::vector<engine::VelmiranObject*> nodes;
};

} // namespace anim_test
