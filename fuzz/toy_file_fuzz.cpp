// Feeds arbitrary text to the toy loaders as a level's toy file: triggers and their
// actions and tests, and every toy kind the scene makes without an animation library.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    fuzz::quietTraces();
    static const bool tables = [] {
        buildMathTables();
        return true;
    }();
    (void)tables;
    ParamFile file;
    if (!file.loadText(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    auto* zone = new SearchNode(true);
    auto* list = new SearchList(16);
    zone->setStaticSearchMethod(list);
    zone->setDynamicSearchMethod(list);
    list->release();
    {
        BasicScene scene;
        scene.addZone(zone, zone);
        ToyManager manager;
        manager.loadTriggers(&file);
        manager.loadToys(&file);
        manager.placeTriggers();
        manager.startToys();
        manager.resetToys();
        manager.resetTriggers();
        manager.tick(0.1f);
        manager.render3D();
    }
    zone->release();
    return 0;
}
