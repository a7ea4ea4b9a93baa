// The Flash player: the action interpreter with its value stack and the movie variables,
// the display list of depth nodes that a sprite timeline steps through, and the block
// player that drives the root timeline by the frame clock.
#pragma once

#include "engine/ui/flash/swf_movie.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class SWFActionModel;
class SWFBlockPlayer;
class SWFDisplayList;
class SWFDLDepthNodeSprite;

// The pointer and key record the component fills and clears after every draw.
struct SWFPointerState {
    enum : std::uint32_t { ButtonOver = 2, ButtonDown = 4 };
    std::uint32_t pointerButtonState = 0;
    // Key-condition value of a pending key event, the key code in bits 9 to 15.
    std::uint32_t keyBits = 0;
};

// One value of the interpreter's stack. The stack keeps its values in slots that are
// reused, so a running block allocates nothing once the slots have grown.
struct SWFStackNode {
    enum : std::int8_t { Undefined = -1, String = 0, Bool = 5, Double = 6, Int = 7 };
    std::int8_t type = Undefined;
    std::uint16_t length = 0;
    std::int32_t integer = 0;
    double number = 0;
    std::string text;

    bool defined() const { return type != Undefined; }
    void setUndefined() { type = Undefined, length = 0; }
    void setInt(std::int32_t v, std::uint16_t len = 0) { type = Int, integer = v, length = len; }
    void setBool(bool v) { type = Bool, integer = v ? 1 : 0, length = 0; }
    void setDouble(double v) { type = Double, number = v, length = 0; }
    void setString(std::string_view v) {
        type = String;
        text.assign(v);
        length = static_cast<std::uint16_t>(v.size() + 1 > 0xFFFF ? 0xFFFF : v.size() + 1);
    }
};

class SWFBlockPlayerVariableListener {
public:
    virtual ~SWFBlockPlayerVariableListener() = default;
    virtual void onVariableChanged(const char* name, const struct SWFVariable& variable) = 0;
};

// A movie variable, owned by the variable table of a sprite node.
struct SWFVariable {
    SWFBlockPlayer* watcher = nullptr;
    std::string text;
    float number = 0;
    std::int16_t type = -1;
    std::int16_t integer = 0;

    // Stores the value when it differs and tells the watcher (every set when the
    // watcher's player reports sets, not only changes).
    void set(const char* name, const SWFStackNode& value);
    bool differs(const SWFStackNode& value) const;
    void assign(const SWFStackNode& value);
    // False (out undefined) for a bool or a variable without a value.
    bool toStackValue(SWFStackNode& out) const;
    // A page's write: the other's value, its text only when it holds one; no report.
    void copyFrom(const SWFVariable& other);
};

// Movie properties GetProperty and SetProperty read and write.
enum SWFProperty : std::int32_t {
    SWFPropX = 0,
    SWFPropY = 1,
    SWFPropVisible = 7,
    SWFPropRotation = 10,
    SWFPropXMouse = 20,
    SWFPropYMouse = 21,
};

// What every list of a playing movie shares.
struct SWFPlayerContext {
    SWFMovie* movie = nullptr;
    SWFTagManager* manager = nullptr;
    SWFPointerState* pointerState = nullptr;
    std::int32_t pointerPosition[2] = {0, 0};
    SWFActionModel* actionModel = nullptr;
    SWFDLDepthNodeSprite* root = nullptr;
};

// A placed character: shape, text or edit text.
class SWFDLDepthNode {
public:
    virtual ~SWFDLDepthNode() = default;
    SWFTag* character = nullptr;
    SWFTagData placement;
    // A matrix of the node's own, once a property changed it; the placement then links it.
    SWFMatrix ownMatrix;
    SWFDLDepthNode* next = nullptr;
    SWFDLDepthNode* previous = nullptr;
    std::uint16_t depth = 0;
    std::uint16_t characterId = 0;
    std::int32_t keep = 1;
    // A static movie's shape node whose render items were made: later draws re-queue them.
    std::uint8_t cached = 0;

    std::uint8_t kind() const { return character ? character->kind : 0; }
    // The placement's matrix made the node's own, to be changed.
    SWFMatrix& editableMatrix();
};

class SWFDisplayList {
public:
    SWFDisplayList(SWFPlayerContext* context, SWFDLDepthNode* owner) : context(context), owner(owner) {}
    ~SWFDisplayList() { clear(); }
    SWFDisplayList(const SWFDisplayList&) = delete;
    SWFDisplayList& operator=(const SWFDisplayList&) = delete;

    // Takes the node; false (the node still the caller's) when the depth is taken.
    bool insertAtDepth(SWFDLDepthNode* node, std::uint16_t depth);
    // True when removed or the list is empty; false when no node holds the depth.
    bool removeAtDepth(std::uint16_t depth);
    SWFDLDepthNode* findAtDepth(std::uint16_t depth) const;
    void sweep();
    void clearKeep();
    void clear();
    // The first sprite of that instance name (case matters).
    SWFDLDepthNodeSprite* findSprite(std::string_view name) const;
    // nesting: how many sprite levels lie between this list and where the walk began.
    void stepChildren(int nesting = 0);
    // Becomes a copy of the snapshot's list, its nodes in this list's context.
    void restoreFrom(const SWFDisplayList& snapshot, SWFDLDepthNodeSprite* parent, int nesting = 0);
    std::size_t size() const;

    SWFPlayerContext* context;
    SWFDLDepthNode* owner;
    SWFDLDepthNode* first = nullptr;
    SWFDLDepthNode* last = nullptr;
    std::int32_t visible = 1;
};

class SWFDLDepthNodeButton : public SWFDLDepthNode {
public:
    std::unique_ptr<SWFDisplayList> buttonList;
    std::uint16_t condition = 0;
    std::uint8_t state = 1;
};

struct SWFDragRecord {
    std::int32_t lockCentre = 0, constrain = 0;
    std::int32_t reserved[4] = {};
};

class SWFDLDepthNodeSprite : public SWFDLDepthNode {
public:
    ~SWFDLDepthNodeSprite() override;

    void bindList(SWFPlayerContext* context, SWFDLDepthNodeSprite* parent);
    void step();
    void stepTree();
    void goTo(bool play);
    // Own placement first, the root's last; identity where a level has none.
    engine::Matrix4 worldMatrix() const;
    SWFColorTransform worldColour() const;
    void setPlacementMatrix(const SWFMatrix& matrix);
    // Null when a named segment is not found.
    SWFDLDepthNodeSprite* resolvePath(std::string_view path);
    double getProperty(std::int32_t index) const;
    bool setProperty(double value, std::int32_t index);
    void startDrag(std::int32_t lockCentre, std::int32_t constrain);
    void endDrag();
    void setVariable(const char* name, const SWFStackNode& value);
    bool getVariable(const char* name, SWFStackNode& out) const;
    SWFVariable* findVariable(const char* name) const;
    // The first frame labelled so (any case), or 0.
    std::int32_t findLabel(std::string_view label) const;
    std::int32_t frameCount() const;
    void restoreFrom(const SWFDLDepthNodeSprite& snapshot, SWFDLDepthNodeSprite* parent,
                     SWFPlayerContext* context, int nesting = 0);

    std::int32_t playing = 1;
    std::int32_t targetFrame = 0;
    std::int32_t currentFrame = -1;
    std::int32_t previousFrame = -1;
    SWFTagDefineSprite* definition = nullptr;
    std::unique_ptr<SWFDisplayList> list;
    SWFActionModel* actionModel = nullptr;
    std::int32_t dragging = 0;
    std::unique_ptr<SWFDragRecord> drag;
    SWFDLDepthNodeSprite* parent = nullptr;
    // The frame a key-frame snapshot was taken at.
    std::int32_t snapshotFrame = -1;
    std::vector<std::pair<std::string, std::unique_ptr<SWFVariable>>> variables;
};

// One queued block of action code and the sprite it runs on.
struct SWFActionBlock {
    std::uint32_t length = 0;
    const std::string* code = nullptr;
    SWFDLDepthNodeSprite* target = nullptr;
    std::int32_t abort = 0;
};

// Queued blocks, the value stack and the constant pool.
class SWFActionModel {
public:
    // The most actions the queued blocks of one run may take; a block still running then
    // is cut with a trace message and the rest of the queue waits for the next run.
    static constexpr std::int32_t ActionBudget = 100000;

    void bind(SWFDLDepthNodeSprite* root) { defaultTarget = root; }
    void queueBlock(const std::string* code, SWFDLDepthNodeSprite* target);
    void abortCurrent();
    void runQueued();
    void execute(SWFActionBlock& block);
    // Drops the blocks that target a node that goes.
    void forget(const SWFDLDepthNodeSprite* target);
    void release();
    std::size_t queued() const { return queue_.size() - head_; }
    // How many blocks were cut by the budget since the model was made.
    std::int32_t cutBlocks() const { return cut_; }

    static double toNumber(const SWFStackNode& value);
    static void toText(const SWFStackNode& value, std::string& out);

    SWFDLDepthNodeSprite* defaultTarget = nullptr;
    SWFActionBlock* running = nullptr;

private:
    SWFStackNode& push();
    // The top value, or an undefined one when the stack is empty; valid until the next push.
    SWFStackNode& pop();
    // The popped value's text, whatever its type (a number's decimal digits).
    const std::string& textOf(SWFStackNode& value, std::string& scratch);
    // A go-to of the current frame does nothing unless always (NextFrame and PrevFrame).
    void gotoFrame(SWFDLDepthNodeSprite* target, std::int32_t frame, bool play, bool& stop,
                   bool always = false);

    // Oldest first from head_; emptied, it keeps its room, so queueing allocates nothing.
    std::vector<SWFActionBlock> queue_;
    std::size_t head_ = 0;
    // The blocks running, outermost first (more than one when a run starts inside a block).
    std::vector<SWFActionBlock*> outerBlocks_;
    std::vector<SWFStackNode> slots_;
    std::size_t top_ = 0;
    SWFStackNode operands_[3];
    std::size_t nextOperand_ = 0;
    std::vector<std::string> pool_;
    std::size_t poolCount_ = 0;
    std::string scratch_[3];
    std::int32_t budget_ = 0;
    std::int32_t cut_ = 0;
};

class SWFBlockPlayer {
public:
    // The most movie frames one update steps; a longer pause drops the rest.
    static constexpr std::int32_t MaxCatchUpFrames = 8;

    SWFBlockPlayer() = default;
    ~SWFBlockPlayer() { release(); }
    SWFBlockPlayer(const SWFBlockPlayer&) = delete;
    SWFBlockPlayer& operator=(const SWFBlockPlayer&) = delete;

    // Builds the root node of the loaded movie and binds the model to it.
    void init(SWFMovie* movie, SWFTagManager* manager, SWFPointerState* pointerState);
    // Key-frame snapshots of the root and every sprite definition.
    void attachPlayer();
    bool update(float seconds);
    // Draws the display list, then queues every material with ranges.
    bool draw();
    bool restart();
    bool play();
    // First placement: frame 0 placed and its actions run.
    void start();
    SWFVariable* findVariable(const char* name) const;
    bool watchVariable(const char* name);
    SWFTagDefineEditTextDevice* findEditText(const char* name) const;
    void setPointerPosition(std::int32_t x, std::int32_t y);
    void release();

    SWFDLDepthNodeSprite* root() const { return root_.get(); }
    SWFActionModel& actionModel() { return model_; }
    SWFPlayerContext& context() { return context_; }
    // The materials the last draw queued ranges on, for the renderer to draw.
    const std::vector<SWFMaterial*>& queuedMaterials() const { return queued_; }
    // The topmost button whose hit area holds the point (pixels of the movie's space) as the
    // display list stands; null for none.
    const SWFDLDepthNodeButton* buttonAt(std::int32_t x, std::int32_t y) const;

    SWFMovie* movie = nullptr;
    std::int32_t variableChangeOnly = 1;
    std::int32_t firstDrawDone = 0;
    float clock = 0;
    SWFBlockPlayerVariableListener* listener = nullptr;

private:
    // nesting: the sprite and button levels above the list; deeper than SWFMaxNesting
    // nothing is drawn or hit-tested.
    void drawList(SWFDisplayList& list, const engine::Matrix4& ownerMatrix,
                  const SWFColorTransform& ownerColour, int nesting);
    void drawNode(SWFDisplayList& list, SWFDLDepthNode& node, const engine::Matrix4& matrix,
                  const SWFColorTransform& colour, int nesting);
    void drawButton(SWFDisplayList& list, SWFDLDepthNodeButton& button, const engine::Matrix4& matrix,
                    const SWFColorTransform& colour, int nesting);

    const SWFDLDepthNodeButton* buttonIn(const SWFDisplayList& list, const engine::Matrix4& ownerMatrix,
                                         std::int32_t x, std::int32_t y, int nesting) const;

    SWFPlayerContext context_;
    SWFActionModel model_;
    std::vector<SWFMaterial*> queued_;
    std::unique_ptr<SWFDLDepthNodeSprite> root_;
};

// The node a character becomes: a button, a sprite bound to the list's context, or plain.
SWFDLDepthNode* newDepthNode(SWFTag* character, std::uint16_t characterId, SWFDisplayList& list);

} // namespace ui
