// A node of the one object tree: per-node event masks let each pass (tick, the render
// passes, pause, focus, input, packets) visit only the branches that want it, and the
// active, paused and killed state decides which nodes a pass reaches.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/input_event.h"

#include <cstdint>
#include <cstdio>

namespace engine {

// Event mask bits: which passes a node wants.
enum GameObjectEvent : std::uint32_t {
    EventTickInactive = 0x1,
    EventTick = 0x2,
    EventRenderPre3D = 0x4,
    EventRender3D = 0x8,
    EventRenderPost3D = 0x10,
    EventPause = 0x20,
    EventLostFocus = 0x40,
    EventRestore = 0x80,
    EventHandler = 0x100,
    EventKeyUp = 0x200,
    EventKeyDown = 0x400,
    EventPacket = 0x800,
    EventPrepareGeometry = 0x1000,
    EventAll = 0xFFFFFFFFu,
};

// Dump flags of dumpHierarchy.
enum : std::uint32_t {
    DumpSkipInactive = 1, // leave inactive nodes and their subtrees out
    DumpEventMasks = 2,   // write each node's event mask
};

class GameObject : public BaseObject {
public:
    explicit GameObject(bool active = true);
    // Releases the children still linked and unlinks the node.
    ~GameObject() override;

    // At the last reference the children are released (last sibling first) and the
    // node unlinks itself; an earlier release only drops the count. While a pass walks
    // the tree the memory is kept until the outermost pass ends, so that a visit may let
    // go of a node the walk is about to take.
    std::int32_t release() override;

    // While one lives, on its thread, nodes let go of keep their memory as they do during a
    // pass, until the outermost ends: for code outside the tree's passes that calls out to
    // what may release a node it goes on using.
    class HeldReleases {
    public:
        HeldReleases();
        ~HeldReleases();
        HeldReleases(const HeldReleases&) = delete;
        HeldReleases& operator=(const HeldReleases&) = delete;
    };

    virtual void deactivate();
    virtual void deactivateTree();
    virtual void activate();
    virtual void activateTree();
    virtual void onDeactivate();
    virtual void onActivate();
    virtual void addEventMask(std::uint32_t bits);
    virtual void removeEventMask(std::uint32_t bits);
    virtual GameObject* initialize() { return this; }

    // Passes: each returns 1 whatever the children answer.
    virtual int tickInactive(std::uint32_t argument);
    virtual int tick(float seconds);
    virtual int prepareGeometry();
    virtual int renderPre3D();
    virtual int render3D();
    virtual int renderPost3D();
    virtual int pause(bool paused);
    virtual int lostFocus();
    virtual int restore();

    // Queries: the first child answering nonzero ends the walk.
    virtual int handleEvent(std::int32_t event);
    virtual int charInput(std::int32_t character);
    virtual int rawKeyDown(std::int32_t virtualKey);
    // control: the state of the control the event came from, null when its device has none.
    virtual int keyUp(const InputEvent& event, const ControlState* control);
    virtual int keyDown(const InputEvent& event, const ControlState* control);
    virtual int handlePacket(std::int32_t kind, const void* data, std::int32_t size, std::int32_t sender,
                             std::int32_t flags);

    // Marks the whole subtree killed, children first.
    virtual void kill();
    // Writes the subtree to the first free "Hierarchy%d.txt" in the data folder.
    virtual void dumpHierarchy(const char* title, std::uint32_t flags, int depth);

    // Links child as the last child with the given event mask, in constant time; the child
    // must be unlinked. Returns the child, or null for a null child.
    GameObject* addChild(GameObject* child, std::uint32_t mask);
    int detach();
    int insertAfter(GameObject* sibling, std::uint32_t mask);
    int insertBefore(GameObject* sibling, std::uint32_t mask);
    void propagateMaskUp(std::uint32_t bits);
    // Recomputes the subtree masks below this node; returns subtree mask | event mask.
    std::uint32_t recomputeSubtreeMask();

    GameObject* parent() const { return parent_; }
    GameObject* firstChild() const { return firstChild_; }
    GameObject* nextSibling() const { return next_; }
    GameObject* previousSibling() const { return previous_; }
    std::uint32_t eventMask() const { return eventMask_; }
    std::uint32_t subtreeMask() const { return subtreeMask_; }
    bool isActive() const { return (state_ & StateActive) != 0; }
    bool isPaused() const { return (state_ & StatePaused) != 0; }
    bool isKilled() const { return (state_ & StateKilled) != 0; }
    // Its last reference went during a pass: gone from the tree, freed when the pass ends.
    bool isReleased() const { return released_; }

    // No pass reads it; derived classes may.
    std::uint8_t priority = 255;

protected:
    enum : std::uint8_t {
        StateActive = 0x1,
        StateActiveMirror = 0x2, // set and cleared with StateActive
        StatePaused = 0x4,
        StateKilled = 0x8,
        StateDerivedMask = 0xF0, // left to derived classes
    };

    void dumpNode(std::FILE* file, std::uint32_t flags, int depth) const;
    std::uint8_t& stateBits() { return state_; }

private:
    int drawPass(std::uint32_t bit, int (GameObject::*pass)());
    void releaseChildren();
    void unlink();

    GameObject* previous_ = nullptr;
    GameObject* next_ = nullptr;
    GameObject* firstChild_ = nullptr;
    GameObject* lastChild_ = nullptr;
    GameObject* parent_ = nullptr;
    std::uint32_t eventMask_ = 0;
    std::uint32_t subtreeMask_ = 0;
    std::uint8_t state_ = 0;
    bool released_ = false;
};

} // namespace engine
