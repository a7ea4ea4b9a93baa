// The one owner of a level's toys and triggers: they are its children, it finds them by
// name and kind, starts and resets them, and keeps the registries of trigger-action and
// trigger-test types that the trigger loader creates actions and tests from by name.
#pragma once

#include "engine/core/containers/grow_array.h"
#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class BasicScene;
class ParamFile;
class SceneServices;
class ToyObject;
class TriggerAction;
class TriggerObject;
class TriggerTest;

using TriggerActionFactory = std::unique_ptr<TriggerAction> (*)();
using TriggerTestFactory = std::unique_ptr<TriggerTest> (*)();

class ToyManager : public GameObject {
public:
    static constexpr int GrowStep = 10;
    static constexpr int MaxTypeName = 63;

    struct TriggerActionType {
        char name[MaxTypeName + 1];
        TriggerActionFactory factory;
    };
    struct TriggerTestType {
        char name[MaxTypeName + 1];
        TriggerTestFactory factory;
    };

    // Becomes the current manager and registers the trigger-action types the game has.
    explicit ToyManager(bool active = true);
    // Its toys and triggers leave no reference to it behind; when it was current, the newest
    // manager left alive becomes current.
    ~ToyManager() override;

    // The manager of the world loading or loaded last: the toys and triggers being read
    // join it. Each world's toys and triggers belong to that world's manager.
    static ToyManager* current;

    // The name is cut to 63 characters; no check for duplicates (the first row wins).
    void registerTriggerAction(const char* name, TriggerActionFactory factory);
    // Reads "ActionType" from the selected section and creates the first registered type
    // of that name (without case), which then reads its parameters; null when none matches
    // or the type's maker is not installed.
    std::unique_ptr<TriggerAction> createTriggerAction(ParamFile* file);
    void registerTriggerTest(const char* name, TriggerTestFactory factory);
    // The test that the key name of the selected section names: a registered test type,
    // another key's name, or an expression of them with "!", "&", "|" and parentheses ("!"
    // binds first, then "&", then "|"). Null when nothing resolves, when the text is not a
    // well-formed expression, or when keys name each other in a circle.
    std::unique_ptr<TriggerTest> parseTestExpression(const char* name, ParamFile* file);

    // The search starts at *inOutIndex (0 without it) and skips toys without a name. Exact
    // mode compares without case; substring mode looks for the text inside the toy's name
    // without case. A match writes its list position to *inOutIndex; continue with that
    // position + 1. Null, index untouched, when nothing matches. The text is not changed.
    ToyObject* findToy(const char* name, int* inOutIndex = nullptr, int substring = 0);
    // The same over the toys whose kind bits meet kindMask (all toys for mask 0).
    ToyObject* findToyOfType(std::uint32_t kindMask, const char* name, int* inOutIndex = nullptr,
                             int substring = 0);
    // The same over the triggers; triggers without a name never match.
    TriggerObject* findTrigger(const char* name, int* inOutIndex = nullptr, int substring = 0);

    // A toy joins the list when it loads (once); it leaves it (the last entry taking its
    // place) when it is destroyed. Nothing when absent.
    void addToy(ToyObject* toy);
    void removeToy(ToyObject* toy);
    // Room for that many more toys at once, so a long list does not grow ten at a time.
    void reserveToys(int more);
    void removeTrigger(TriggerObject* trigger);

    // The toy sections of a toy file in their order: "MatrixToys", "AnimatedToys",
    // "SequenceAnimatedToys", "ParticleEmitters", "PhysicsToys", "BirdManagers" (only while
    // loadBirds is set), "WeatherBoxToys".
    void loadToys(ParamFile* file);
    // "Triggers": one trigger per "Trigger%d" section, counted from 1.
    void loadTriggers(ParamFile* file);
    // Every trigger's shape into the collision search node of its zone in the scene (the
    // current one when none is given), then its actions look up what they name. The world
    // calls it once after loading.
    void placeTriggers(BasicScene* scene = nullptr);
    void startToys();
    void resetToys();
    void resetTriggers();

    // Not owned; the base services (which do nothing) while none is set.
    void setServices(SceneServices* services) { services_ = services; }
    SceneServices& services();

    int toyCount() const { return toys_.count(); }
    int toyCapacity() const { return toys_.capacity(); }
    ToyObject* toy(int i) const { return toys_[i]; }
    int triggerCount() const { return static_cast<int>(triggers_.size()); }
    TriggerObject* trigger(int i) const { return triggers_[static_cast<std::size_t>(i)]; }
    int triggerActionTypeCount() const { return actionTypes_.count(); }
    int triggerActionTypeCapacity() const { return actionTypes_.capacity(); }
    const TriggerActionType& triggerActionType(int i) const { return actionTypes_[i]; }

    // Bird flocks load only where the world shows one full-screen view.
    std::int32_t loadBirds = 1;

private:
    ToyObject* findInToys(std::uint32_t kindMask, const char* name, int* inOutIndex, int substring);
    // The toy's entry in the name index moves from one list position to another (-1: none).
    void moveNamedPosition(const ToyObject& toy, std::int32_t from, std::int32_t to);

    GrowArray<ToyObject*> toys_;
    // Where the list holds each toy, so that a level of many toys goes without searching
    // it (and a toy not in it is not touched).
    std::unordered_map<const ToyObject*, std::int32_t> toyPositions_;
    // The list positions of the toys of each lower-cased name, ascending, so that a level's
    // triggers find their toys without walking the list.
    std::unordered_map<std::string, std::vector<std::int32_t>> toyNames_;
    std::vector<TriggerObject*> triggers_;
    GrowArray<TriggerActionType> actionTypes_;
    std::vector<TriggerTestType> testTypes_;
    SceneServices* services_ = nullptr;
};

// Registers the type T (a TriggerAction made with its defaults) under name.
template <typename T> void registerTriggerActionType(ToyManager& manager, const char* name) {
    manager.registerTriggerAction(name,
                                  []() -> std::unique_ptr<TriggerAction> { return std::make_unique<T>(); });
}

// Every trigger-action type of the game, in its fixed order. The types whose classes live
// above the scene (the game's own) take their makers from installTriggerActionMaker; until
// then they create nothing.
void registerAllTriggerActions(ToyManager& manager);
// kind: "Gap", "StartZone", "Warp" or "CarCrush". Returns 0 for another kind.
int installTriggerActionMaker(const char* kind, TriggerActionFactory factory);

// The count a toy file gives for its numbered sections, bounded by the highest number of
// such a section that the file holds: a toy or trigger is made for every number up to
// that (a missing one from defaults), none beyond. A count cut down is traced.
int boundedSectionCount(ParamFile& file, int count, std::string_view sectionPrefix);
// A count without numbered sections to bound it (numbered keys, birds of a flock): at most
// cap, with a trace when it is cut; below 0 it is 0.
int cappedCount(int count, int cap, const char* what);

// A text key of the selected section, cut to capacity characters; fallback when missing.
std::string readToyText(ParamFile& file, const char* key, int capacity, const char* fallback = "");
// A whole-number or flag key ("T", "ON", "Y" are 1, "F", "OFF", "N" are 0).
int readToyInt(ParamFile& file, const char* key, int fallback);

// The toy list section's count key gives how many toys follow; each gets one toy made by
// make, loaded from the section toySection followed by its number (counted from 1), and
// added under the current manager.
void loadToySections(ParamFile* file, const char* listSection, const char* countKey, const char* toySection,
                     ToyObject* (*make)());

// "MatrixToys" / "NumberOfMatrixToys": one matrix toy per "MatrixToy%d" section, counted
// from 1, each added under the current manager.
void loadMatrixToys(ParamFile* file);

} // namespace engine
