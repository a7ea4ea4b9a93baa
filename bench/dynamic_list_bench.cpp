// A dynamic list of 1,000 entries scrolling at the game's 30 frames a second, a held down
// input chaining one-row scrolls: each frame the list's slide and fades, the formatter's
// text for every row, the cursor placed by the list layout and the scroll bar. Goal: under
// 0.5 ms a frame.
//   build/dev/game/ui/dynamic_list_bench
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/widgets/qv_ui_widgets.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Items = 1000;
constexpr int Rows = 12;

class Names : public game::QvUIDynamicListFormatter {
public:
    void formatRow(engine::UIComponent* row, int, int dataIndex) override {
        auto* text = static_cast<engine::UITextComponent*>(row);
        if (dataIndex < 0) {
            text->setText("");
            return;
        }
        char line[64];
        std::snprintf(line, sizeof line, "Track %04d  %02d:%02d.%02d", dataIndex, dataIndex % 60,
                      dataIndex % 59, dataIndex % 97);
        text->setText(line);
    }
};

struct Scene {
    Scene() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        ui.init(1);
        std::vector<engine::UIFileSection> sections{
            {"Root", {{"Type", "UIContainer"}, {"component", "List"}}}};
        engine::UIFileSection list{"List", {{"Type", "QvUIDynamicScrollingList"}, {"ScrollSpeed", "8"}}};
        for (int r = 1; r <= Rows; ++r) {
            const std::string name = "Row " + std::to_string(r);
            list.add("component", name);
            sections.push_back({name, {{"Type", "UITextComponent"}}});
        }
        sections.insert(sections.begin() + 1, list);
        std::string text;
        engine::writeUIFile(sections, text);
        engine::ParamFile cfg;
        cfg.loadText(text);
        layer.load("Tracks", cfg);
        list_ = dynamic_cast<game::QvUIDynamicScrollingList*>(layer.findComponent("List"));

        engine::ParamFile layoutCfg;
        std::string layoutText;
        engine::writeUIFile(
            {{"List", {{"Cursor", "Bar"}, {"Height", "300"}, {"ScrollBarPosition", "600, 40"}}},
             {"Bar", {{"Layer", "Cursor"}}}},
            layoutText);
        layoutCfg.loadText(layoutText);
        layoutCfg.selectSection("List");
        layout.load(layoutCfg);
        list_->applyLayout(&layout);
        list_->setFormatter(&names);
        list_->setItemCount(Items);
        list_->selected = 1;
        engine::UIUser::Binding& held = ui.getUser(0)->binding(0, 0);
        held.code = game::QvCodeDown;
        held.down = 1;
    }
    void frame() {
        if (list_->progress() == 0) {
            // At rest: down to the window's last row, then the held input chains the scrolls.
            if (list_->scrollOffset() >= Items - Rows) list_->setItemCount(Items);
            engine::UIInputEvent e;
            e.addCode(game::QvCodeDown, engine::UIInputPressed);
            list_->onInputPressed(&e);
        }
        layer.update(1.0f / 30.0f);
    }
    game::QvUIManager ui;
    engine::UILayer layer;
    game::QvUIScrollingListContainerLayout layout{"List"};
    Names names;
    game::QvUIDynamicScrollingList* list_ = nullptr;
};

void BM_DynamicListScrollFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        scene.frame();
    state.counters["offset"] = scene.list_->scrollOffset();
}
BENCHMARK(BM_DynamicListScrollFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
