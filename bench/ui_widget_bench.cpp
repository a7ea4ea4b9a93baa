// A page of 50 of the framework's widgets (icons, multi-state icons, texts, a list of
// multi-state texts and a multi-line text): the manager's tick and draw of it, alone and
// with a text set, a list step and a wrapped text laid out every frame. Both count the heap
// allocations per frame, which must be none.
#include "engine/core/data/data_access.h"
#include "engine/core/data/localization_writer.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_text_component.h"
#include "platform/os/tests/support/heap_count.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;
using Sections = std::vector<UIFileSection>;

class WidgetManager : public UIManager {
public:
    ~WidgetManager() override { unloadAll(); }
    UILayer* createLayer(std::string_view name, std::string_view type) override {
        auto* layer = new UILayer();
        loadLayerFile(*layer, name, type);
        return layer;
    }
};

std::vector<std::uint8_t> bytes(const Sections& sections) {
    std::string text;
    writeUIFile(sections, text);
    return {text.begin(), text.end()};
}

struct WidgetPage {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks = std::make_unique<PakFileSystem>();
    std::unique_ptr<DataAccess> files = std::make_unique<DataAccess>();
    WidgetManager ui;

    WidgetPage() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        char pattern[] = "/tmp/kestrun-ui-widgets-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        PakWriter pak;
        Sections lyr{{"Root", {{"Type", "UIContainer"}}},
                     {"Menu", {{"Type", "UIListContainer"}}},
                     {"Help",
                      {{"Type", "UIMultiLineTextComponent"},
                       {"Font", "Body"},
                       {"GameText", "Menu"},
                       {"TextID", "ID_0"},
                       {"MaxNumberOfLines", "6"},
                       {"WordWrap", "1"},
                       {"MaxLineWidth", "200"}}}};
        lyr[0].add("component", "Menu");
        lyr[0].add("component", "Help");
        // 8 list items, 20 icons, 10 multi-state icons, 10 texts: with the list and the
        // multi-line text, 50 widgets.
        for (int i = 0; i < 8; ++i) {
            const std::string name = "Item" + std::to_string(i);
            lyr[1].add("component", name);
            lyr.push_back({name,
                           {{"Type", "UIMultiStateTextComponent"},
                            {"Font", "Body"},
                            {"GameText", "Menu"},
                            {"TextID", "ID_" + std::to_string(i)},
                            {"SelectedColor", "255,255,0,255"},
                            {"Color", "style:Plain"}}});
        }
        for (int i = 0; i < 40; ++i) {
            const std::string name = "W" + std::to_string(i);
            lyr[0].add("component", name);
            if (i < 20)
                lyr.push_back({name, {{"Type", "UIIconComponent"}, {"Color", "style:Plain"}}});
            else if (i < 30)
                lyr.push_back({name, {{"Type", "UIMultiStateIconComponent"}, {"FocusedColor", "1,2,3,4"}}});
            else
                lyr.push_back({name,
                               {{"Type", "UITextComponent"},
                                {"Font", "Body"},
                                {"GameText", "Menu"},
                                {"TextID", "ID_" + std::to_string(i)},
                                {"Width", "80"}}});
        }
        pak.add("data\\UI\\Panel.lyr", bytes(lyr));
        pak.add("data\\UI\\W.pag", bytes({{"General", {{"StyleSheet", "Looks"}}},
                                          {"Layers", {{"layer", "Panel, Panel"}}},
                                          {"Fonts", {{"font", "Body"}}},
                                          {"Main", {{"layer", "Panel, Panel"}}}}));
        pak.add("data\\UI\\W.lod", bytes({{"All", {{"layer", "Panel"}, {"font", "Body"}}}}));
        pak.add("data\\UI\\Looks.sty", bytes({{"Menu", {{"Type", "GameText"}, {"GameText", "MENU"}}},
                                              {"Plain", {{"Type", "Color"}, {"Color", "200,200,200,255"}}}}));
        CelFile font;
        font.glyphs.push_back(CelGlyph{0, 0, 0, 1, 1, 7, 0, 0, 12, {}});
        std::vector<std::uint8_t> cel;
        writeCelFile(font, cel);
        pak.add("data\\Font\\Body.cel", cel);
        LocalizationSetSource source;
        source.name = "MENU";
        std::vector<LocalizedTextSource> texts;
        for (int i = 0; i < 64; ++i) {
            source.keys.push_back({"ID_" + std::to_string(i), std::int16_t(i)});
            LocalizedTextSource t;
            t.text = "Menu text number " + std::to_string(i) + " with a few more words to wrap";
            texts.push_back(t);
        }
        source.languages = {{0, texts}};
        std::vector<LocalizationFile> out;
        writeLocalizationSet(source, out);
        for (LocalizationFile& f : out)
            pak.add("data\\" + f.path, std::move(f.bytes));
        pak.add("data\\Loc\\menu.lst", {'M', 'E', 'N', 'U', '\n'});
        pak.write(folder + "/ui.pak");
        paks->addArchive(folder + "/ui.pak");

        ui.init(1);
        ui.loadTextTables("Loc\\menu.lst", 0);
        ui.loadUI("W");
        ui.loadResourceGroup("All", 0, 0, 0);
        ui.pushPage("Main", 0);
        ui.tick(0.016f);
        ui.render3D();
    }
    ~WidgetPage() {
        files.reset();
        paks.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    UILayer* layer() const { return ui.findLayer("Panel"); }
};

void BM_WidgetPageFrame(benchmark::State& state) {
    WidgetPage page;
    const long before = platform::test::heapAllocations();
    long frames = 0;
    for (auto _ : state) {
        page.ui.tick(0.016f);
        page.ui.render3D();
        ++frames;
    }
    state.counters["widgets"] = page.layer()->componentCount() - 1;
    // The page really draws: the texts' draws per frame.
    std::uint32_t draws = 0;
    for (int i = 0; i < page.layer()->componentCount(); ++i)
        if (auto* t = dynamic_cast<UITextComponent*>(page.layer()->componentAt(i))) draws += t->line().draws;
    state.counters["text_draws_per_frame"] = double(draws) / double(frames ? frames + 1 : 1);
    state.counters["allocations_per_frame"] =
        double(platform::test::heapAllocations() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_WidgetPageFrame)->Unit(benchmark::kMicrosecond);

void BM_WidgetPageFrameWithChanges(benchmark::State& state) {
    WidgetPage page;
    auto* list = dynamic_cast<UIListContainer*>(page.layer()->findComponent("Menu"));
    auto* help = dynamic_cast<UIMultiLineTextComponent*>(page.layer()->findComponent("Help"));
    auto* text = dynamic_cast<UITextComponent*>(page.layer()->findComponent("W35"));
    if (!list || !help || !text) {
        state.SkipWithError("the page did not load");
        return;
    }
    list->setFocused(1);
    UIInputEvent down;
    down.addCode(UIListContainer::InputDown, UIInputPressed);
    const char* helpText = "A help text of several words that the wrap lays over a few lines of the block";
    const long before = platform::test::heapAllocations();
    long frames = 0;
    for (auto _ : state) {
        list->onInputPressed(&down);
        help->setText(helpText);
        text->setTextRaw(frames & 1 ? "Short" : "A text longer than the eighty pixels it may take");
        page.ui.tick(0.016f);
        page.ui.render3D();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        double(platform::test::heapAllocations() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_WidgetPageFrameWithChanges)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
