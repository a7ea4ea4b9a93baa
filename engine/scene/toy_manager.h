// The one owner of a level's toys: they are its children, it finds them by name and kind,
// starts and resets them, and keeps the registry of trigger-action types that the trigger
// loader creates actions from by name.
#pragma once

#include "engine/core/containers/grow_array.h"
#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>

namespace engine {

class ParamFile;
class ToyObject;
class TriggerAction;

using TriggerActionFactory = std::unique_ptr<TriggerAction> (*)();

class ToyManager : public GameObject {
public:
    static constexpr int GrowStep = 10;
    static constexpr int MaxTypeName = 63;

    struct TriggerActionType {
        char name[MaxTypeName + 1];
        TriggerActionFactory factory;
    };

    // Becomes the current manager and registers the trigger-action types the game has.
    explicit ToyManager(bool active = true);
    ~ToyManager() override;

    static ToyManager* current;

    // The name is cut to 63 characters; no check for duplicates (the first row wins).
    void registerTriggerAction(const char* name, TriggerActionFactory factory);
    // Reads "ActionType" from the selected section and creates the first registered type
    // of that name (without case), which then reads its parameters; null when none matches.
    std::unique_ptr<TriggerAction> createTriggerAction(ParamFile* file);

    // The search starts at *inOutIndex (0 without it) and skips toys without a name. Exact
    // mode compares without case; substring mode lower-cases name in place and looks for
    // it in the lower-cased toy name. A match writes its list position to *inOutIndex;
    // continue with that position + 1. Null, index untouched, when nothing matches.
    ToyObject* findToy(char* name, int* inOutIndex = nullptr, int substring = 0);
    // The same over the toys whose kind bits meet kindMask (all toys for mask 0).
    ToyObject* findToyOfType(std::uint32_t kindMask, char* name, int* inOutIndex = nullptr,
                             int substring = 0);

    // A toy joins the list when it loads; it leaves it (the last entry taking its place)
    // when it is destroyed. Nothing when absent.
    void addToy(ToyObject* toy);
    void removeToy(ToyObject* toy);

    // The toy sections of a toy file whose kinds this game loads: "MatrixToys", then
    // "PhysicsToys".
    void loadToys(ParamFile* file);
    void startToys();
    void resetToys();

    int toyCount() const { return toys_.count(); }
    int toyCapacity() const { return toys_.capacity(); }
    ToyObject* toy(int i) const { return toys_[i]; }
    int triggerActionTypeCount() const { return actionTypes_.count(); }
    int triggerActionTypeCapacity() const { return actionTypes_.capacity(); }
    const TriggerActionType& triggerActionType(int i) const { return actionTypes_[i]; }

private:
    ToyObject* find(std::uint32_t kindMask, char* name, int* inOutIndex, int substring);

    GrowArray<ToyObject*> toys_;
    GrowArray<TriggerActionType> actionTypes_;
};

// Every trigger-action type of the game, in its fixed order.
void registerAllTriggerActions(ToyManager& manager);

// The toy list section's count key gives how many toys follow; each gets one toy made by
// make, loaded from the section toySection followed by its number (counted from 1), and
// added under the current manager.
void loadToySections(ParamFile* file, const char* listSection, const char* countKey, const char* toySection,
                     ToyObject* (*make)());

// "MatrixToys" / "NumberOfMatrixToys": one matrix toy per "MatrixToy%d" section, counted
// from 1, each added under the current manager.
void loadMatrixToys(ParamFile* file);

} // namespace engine
