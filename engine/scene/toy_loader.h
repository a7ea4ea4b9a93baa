// Reads a level's toy file in its fixed sequence of steps: the toy manager and the
// triggers, then the physics collections bound to scene models and the toys of every kind;
// binds triggers to nodes of toys; starts the collections. The game's own loader derives
// from it and adds its sections.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class BasicScene;
class GameObject;
class ParamFile;
class PhysicsCollection;
class PhysicsManager;
class ToyManager;

class ToyLoader {
public:
    ToyLoader();
    virtual ~ToyLoader();
    ToyLoader(const ToyLoader&) = delete;
    ToyLoader& operator=(const ToyLoader&) = delete;

    // Remembers scene and world, then loadFile.
    virtual int load(BasicScene* sceneIn, const char* name, GameObject* worldIn);
    // The world's toy manager (a child of the world, else the scene; made when it has none),
    // current from here on, then the file, the triggers and the contents; 0 when the file
    // does not open.
    virtual int loadFile(const char* name);
    // The manager the toys and triggers of this loader's world join (before a load: the
    // current one).
    ToyManager* manager() const;
    // "<name>.tob" first, then "<name>.toy", both below the data folder; 1 when one parses.
    virtual int openFile(const char* name, int flags);
    virtual int loadContents();
    // The "SunFlares" section: a sun flare per "SunFlare%d" present, under the world (else
    // the scene) and in the scene's list. Returns the number made.
    virtual int loadSunFlares(void* argument);
    // Cars come with the cars; until then the plain loader reads none.
    virtual int loadCars() { return 0; }
    // "single": a collection per unbound static model of that name (from *inOutIndex on),
    // or free-standing ones while the file yields them; "group": one collection for every
    // matching model. 1 when a collection was made.
    virtual int attachPhysicsCollection(const char* type, const std::string& path, const char* objectName,
                                        int* inOutIndex);
    virtual PhysicsCollection* createPhysicsCollection();
    virtual int loadPhysicsCollections();
    virtual int loadToys();
    virtual int loadTriggers();
    // Each trigger with a "ParentName" follows the node "ParentNodeName" of that toy's
    // objects (the last found); returns the trigger count.
    virtual int resolveTriggerParents();
    // The first listed collection from *inOutIndex on whose name contains text (with case).
    virtual PhysicsCollection* findPhysicsCollection(const char* text, int* inOutIndex = nullptr);
    virtual void closeFile();
    // Every listed collection puts its parts at their start and sleeps.
    virtual void startPhysicsCollections();
    // Every part of every listed collection whose name contains text (without case).
    void setCollectionsResetTime(const char* text, float value);

    ParamFile* file() const { return file_.get(); }
    // The file that opened (".tob" or ".toy"), for messages about its values.
    const std::string& filePath() const { return filePath_; }
    int collectionCount() const { return static_cast<int>(collections_.size()); }
    PhysicsCollection* collection(int i) const { return collections_[static_cast<std::size_t>(i)]; }

    BasicScene* scene = nullptr;
    GameObject* world = nullptr;
    // The world's physics manager, given to the collections.
    PhysicsManager* physicsManager = nullptr;

private:
    void keep(PhysicsCollection* collection);

    std::unique_ptr<ParamFile> file_;
    std::string filePath_;
    ToyManager* manager_ = nullptr;               // a child of the world
    std::vector<PhysicsCollection*> collections_; // children of the world
};

} // namespace engine
