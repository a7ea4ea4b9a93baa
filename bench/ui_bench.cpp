// The interface's costs: loading a front end of 60 pages with their layers and layouts (the
// page list, resource groups, layer and layout files, style sheets) and making every layer;
// the manager's tick and draw of one page of 50 components; the per-frame style refresh
// when no text changed. The frame benchmarks count heap allocations per frame.
#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/localization_writer.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"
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

// A widget that does a little work each frame and hears its text style.
class BenchWidget : public UIComponent, public UITextStyleChangedEventListener {
public:
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override {
        setName(name);
        const std::string styleName = readUIText(cfg, "GameText", UINone, 79);
        UIManager* manager = UIManager::instance();
        lookupUITextStyle(styleName, manager->styleSheet(), layer->styleSheet(), &style_);
        id_ = readParamInt(cfg, "TextIndex", 0);
        return 1;
    }
    void enableEvents() override {
        if (style_) style_->subscribe(this, id_);
    }
    void disableEvents() override {
        if (style_) style_->unsubscribe(this, id_);
    }
    int onTextStyleChanged(UITextStyleChangedEvent*) override { return ++heard_; }
    void update(float dt) override { phase_ += dt; }
    void render() override { benchmark::DoNotOptimize(phase_); }

private:
    UITextStyle* style_ = nullptr;
    int id_ = 0;
    int heard_ = 0;
    float phase_ = 0;
};

class BenchManager : public UIManager {
public:
    ~BenchManager() override { unloadAll(); }
    UILayer* createLayer(std::string_view name, std::string_view type) override {
        auto* layer = new UILayer();
        loadLayerFile(*layer, name, type);
        return layer;
    }
    UIComponent* createComponent(std::string_view name, ParamFile& cfg, UILayer* layer) override {
        if (sameUIName(componentType(name, cfg), "BenchWidget"))
            return adoptComponent(std::make_unique<BenchWidget>(), name, cfg, layer);
        return UIManager::createComponent(name, cfg, layer);
    }
};

std::vector<std::uint8_t> bytes(const Sections& sections) {
    std::string text;
    writeUIFile(sections, text);
    return {text.begin(), text.end()};
}

// 20 layer types of 5 containers of 10 widgets; 60 pages of 3 layers each; one group a type.
struct FrontEnd {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks = std::make_unique<PakFileSystem>();
    std::unique_ptr<DataAccess> files = std::make_unique<DataAccess>();

    FrontEnd() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        char pattern[] = "/tmp/kestrun-ui-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        PakWriter pak;
        Sections pag{{"General", {{"StyleSheet", "Global"}}}, {"Layouts", {}}, {"Layers", {}}, {"Fonts", {}}};
        Sections lod;
        for (int t = 0; t < 20; ++t) {
            const std::string type = "Type" + std::to_string(t);
            pag[1].add("layout", type + "Wide");
            pag[2].add("layer", "Layer" + std::to_string(t) + ", " + type);
            lod.push_back({"Group" + std::to_string(t), {{"layer", "Layer" + std::to_string(t)}}});
            Sections lyr{{"General", {{"StyleSheet", "Local"}, {"Viewport", "viewport_full"}}},
                         {"Root", {{"Type", "UIContainer"}}}};
            Sections lyt{{"Root", {{"Type", "UIContainer"}, {"X", "12"}, {"Y", "8"}}}};
            for (int c = 0; c < 5; ++c) {
                const std::string box = "Box" + std::to_string(c);
                lyr[1].add("component", box);
                UIFileSection section{box, {{"Type", "UIContainer"}, {"X", std::to_string(c * 40)}}};
                for (int w = 0; w < 10; ++w) {
                    const std::string widget = box + "Item" + std::to_string(w);
                    section.add("component", widget);
                    lyr.push_back({widget,
                                   {{"Type", "BenchWidget"},
                                    {"GameText", w % 2 ? "Menu" : "Race"},
                                    {"TextIndex", std::to_string(w)},
                                    {"Visible", "Y"}}});
                    lyt.push_back({widget, {{"Type", "BenchWidget"}, {"Selected", w == 0 ? "1" : "0"}}});
                }
                lyr.push_back(section);
                lyt.push_back({box, {{"Type", "UIContainer"}, {"Y", std::to_string(c * 30)}}});
            }
            pak.add("data\\UI\\" + type + ".lyr", bytes(lyr));
            pak.add("data\\UI\\" + type + "Wide.lyt", bytes(lyt));
        }
        for (int p = 0; p < 60; ++p) {
            UIFileSection page{"Page" + std::to_string(p), {}};
            for (int l = 0; l < 3; ++l) {
                const int t = (p + l * 7) % 20;
                page.add("layer",
                         "Layer" + std::to_string(t) + ", Type" + std::to_string(t) + (l ? "" : "Wide"));
            }
            pag.push_back(page);
        }
        pak.add("data\\UI\\Front.pag", bytes(pag));
        pak.add("data\\UI\\Front.lod", bytes(lod));
        Sections global, local;
        for (int s = 0; s < 30; ++s)
            global.push_back({"Colour" + std::to_string(s), {{"Type", "Color"}, {"Color", "10,20,30,255"}}});
        global.push_back({"Menu", {{"Type", "GameText"}, {"GameText", "FRONTEND"}}});
        global.push_back({"Race", {{"Type", "GameText"}, {"GameText", "INGAME"}}});
        local.push_back({"Race", {{"Type", "GameText"}, {"GameText", "INGAME"}}});
        pak.add("data\\UI\\Global.sty", bytes(global));
        pak.add("data\\UI\\Local.sty", bytes(local));
        // Two text tables of 200 entries.
        for (const char* set : {"FRONTEND", "INGAME"}) {
            LocalizationSetSource source;
            source.name = set;
            std::vector<LocalizedTextSource> texts;
            for (int i = 0; i < 200; ++i) {
                source.keys.push_back({"ID_" + std::to_string(i), std::int16_t(i)});
                LocalizedTextSource t;
                t.text = "Text number " + std::to_string(i);
                texts.push_back(t);
            }
            source.languages = {{0, texts}};
            std::vector<LocalizationFile> out;
            writeLocalizationSet(source, out);
            for (LocalizationFile& f : out)
                pak.add("data\\" + f.path, std::move(f.bytes));
        }
        pak.add("data\\Loc\\frontend.lst",
                {'F', 'R', 'O', 'N', 'T', 'E', 'N', 'D', '\n', 'I', 'N', 'G', 'A', 'M', 'E', '\n'});
        pak.write(folder + "/ui.pak");
        paks->addArchive(folder + "/ui.pak");
    }
    ~FrontEnd() {
        files.reset();
        paks.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static void loadAll(UIManager& ui) {
        ui.loadUI("Front");
        for (int t = 0; t < 20; ++t)
            ui.loadResourceGroup("Group" + std::to_string(t), 0, 0, 0);
    }
};

void BM_LoadFrontEnd(benchmark::State& state) {
    FrontEnd data;
    BenchManager ui;
    ui.init(1);
    for (auto _ : state) {
        FrontEnd::loadAll(ui);
        benchmark::DoNotOptimize(ui.getPageCount());
    }
    state.counters["pages"] = ui.getPageCount();
    state.counters["layers"] = ui.layerRowCount();
}
BENCHMARK(BM_LoadFrontEnd)->Unit(benchmark::kMillisecond);

// One page of one layer: 5 containers of 10 widgets, the root and the layout.
void BM_TickAndDrawPage(benchmark::State& state) {
    FrontEnd data;
    BenchManager ui;
    ui.init(1);
    ui.loadTextTables("Loc\\frontend.lst", 0);
    FrontEnd::loadAll(ui);
    ui.pushPage("Page0", 0);
    ui.popPage(0, 1, nullptr);
    ui.tick(0.016f);
    // A page of one layer alone.
    UIPage* page = ui.findPage("Page0");
    ui.pushPage("Page0", 0);
    ui.tick(0.016f);
    ui.render3D();
    const long before = platform::test::heapAllocations();
    long frames = 0;
    for (auto _ : state) {
        ui.tick(0.016f);
        ui.render3D();
        ++frames;
    }
    state.counters["components"] = ui.findLayer("Layer0")->componentCount() * page->layerCount();
    state.counters["allocations_per_frame"] =
        double(platform::test::heapAllocations() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_TickAndDrawPage)->Unit(benchmark::kMicrosecond);

// The per-frame refresh of every text table through the global and every layer's sheet.
void BM_StyleRefreshUnchanged(benchmark::State& state) {
    FrontEnd data;
    BenchManager ui;
    ui.init(1);
    ui.loadTextTables("Loc\\frontend.lst", 0);
    FrontEnd::loadAll(ui);
    for (int p = 0; p < 4; ++p)
        ui.pushPage("Page" + std::to_string(p), 0);
    ui.tick(0.016f);
    ui.refreshAllStyles();
    const long before = platform::test::heapAllocations();
    long frames = 0;
    for (auto _ : state) {
        ui.refreshAllStyles();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        double(platform::test::heapAllocations() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_StyleRefreshUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
