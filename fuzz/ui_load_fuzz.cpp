// Fuzzes a whole interface load from damaged text files: the input is split at each line
// "@@" into the page list, the resource groups, a layer file, a layout file and two style
// sheets, which are then loaded, their groups loaded, every page pushed, ticked, drawn,
// popped and the whole unloaded.
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_page.h"
#include "fuzz/data_fuzz_support.h"
#include "fuzz/fuzz_quiet.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

class FuzzManager : public engine::UIManager {
public:
    ~FuzzManager() override { unloadAll(); }
    engine::UILayer* createLayer(std::string_view name, std::string_view type) override {
        auto* layer = new engine::UILayer();
        loadLayerFile(*layer, name, type);
        return layer;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    fuzz::quietTraces();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const char* const files[] = {"UI\\Fuzz.pag", "UI\\Fuzz.lod",   "UI\\Menu.lyr",
                                        "UI\\Wide.lyt", "UI\\Global.sty", "UI\\Menu.sty"};
    PakWriter writer;
    std::size_t start = 0;
    for (const char* name : files) {
        std::size_t end = input.find("\n@@\n", start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view part =
            start <= input.size() ? input.substr(start, end - start) : std::string_view();
        writer.add(std::string("data\\") + name, {part.begin(), part.end()});
        start = end + 4;
    }
    fuzz::FuzzFileSystem fs(writer);
    FuzzManager ui;
    ui.init(2);
    ui.loadUI("Fuzz");
    for (int i = 0; i < ui.resourceGroupCount() && i < 8; ++i) {
        ParamFile lod;
        // The groups by their section names, in file order.
        if (!lod.load("UI\\Fuzz.lod")) break;
        char name[256];
        if (lod.sectionName(i, name, sizeof name)) ui.loadResourceGroup(name, 1, 0, 0);
    }
    for (int i = 0; i < ui.getPageCount() && i < 32; ++i)
        ui.pushPage(ui.getPage(i)->name(), i % 2);
    ui.tick(0.016f);
    ui.render3D();
    ui.popPage(0, 0, nullptr);
    if (ui.getPageCount() > 0) ui.popPage(1, 0, ui.getPage(0)->name().c_str());
    ui.tick(0.5f);
    ui.render3D();
    ui.popAllPages(0, 0);
    ui.popAllPages(1, 1);
    ui.tick(0.016f);
    ui.loadUI("Fuzz");
    return 0;
}
