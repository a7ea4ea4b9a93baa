// Toys: the named world objects a level's toy file places beside the scene's static models.
// Every toy is a child of its world's toy manager, which finds it by name and kind; the kind
// bits come from one process-wide table of kind names.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CollisionObject;
class NameMaskTable;
class ParamFile;
class ToyManager;
class VelmiranObject;

// The toy kind names ("Toy", "ToyMatrix", "ToyVelmiran", "ToyPhysics"...): a kind's bit is
// 1 shifted by the place of its first request. One process-wide table.
using ToyKindTable = NameMaskTable;
ToyKindTable& toyKindTable();

class ToyObject;

// A reference to a toy that forgets it when the toy goes, for what finds a toy once and uses
// it later (trigger actions): it never keeps the toy alive.
class ToyLink {
public:
    ToyLink() = default;
    ~ToyLink() { set(nullptr); }
    ToyLink(const ToyLink&) = delete;
    ToyLink& operator=(const ToyLink&) = delete;

    void set(ToyObject* toy);
    ToyObject* get() const { return toy_; }

private:
    friend class ToyObject;
    ToyObject* toy_ = nullptr;
};

class ToyObject : public GameObject {
public:
    static constexpr int MaxName = 63;

    explicit ToyObject(bool active = true);
    // Leaves its manager's toy list and clears the links to it.
    ~ToyObject() override;

    // Reads the toy's keys from the file's selected section and joins the current manager's
    // toy list (the manager of the world loading); without a file it only joins the list. Returns the toy, or
    // null when the toy could not be set up.
    virtual ToyObject* load(ParamFile* file);
    // Once the world is loaded.
    virtual void start() {}
    virtual void reset();
    virtual void setEnabled(std::int32_t flag) { enabled = flag; }
    virtual int getObjectCount() { return 0; }
    virtual VelmiranObject* getObject(int /*index*/) { return nullptr; }
    virtual int hasCollision() { return 0; }
    virtual CollisionObject* getCollisionObject(int /*index*/) { return nullptr; }
    // The first of the toy's objects whose name contains the text, without case.
    virtual VelmiranObject* findObject(const char* text);

    // Null until the toy has read a name (an empty one counts).
    const char* name() const { return name_ ? name_->c_str() : nullptr; }

    std::uint32_t kindBits;
    // The place in the manager's toy list when the toy joined it; -1 before.
    std::int32_t index = -1;
    std::int32_t startEnabled = 1;
    std::int32_t enabled = 1;
    // The mask with which the toy is added under the manager.
    std::uint32_t toyEventMask = EventAll;
    // The manager whose list holds the toy; null outside any.
    ToyManager* manager() const { return manager_; }

private:
    friend class ToyLink;
    friend class ToyManager;

    ToyManager* manager_ = nullptr;

    std::optional<std::string> name_;
    std::vector<ToyLink*> links_;
};

} // namespace engine
