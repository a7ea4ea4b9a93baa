// What the widgets' tests share: layer files built section by section, a UI manager whose
// factory makes the game's widgets, the registered layers a test stands in, and a sound
// bank that counts what it plays.
#pragma once

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "game/ui/core/qv_ui_audio.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_small_layers.h"
#include "game/ui/widgets/qv_ui_widget_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

// Sounds 1.. by name; every play is counted by name.
class CountingBank : public QvUISoundBank {
public:
    explicit CountingBank(std::map<std::string, int>* plays) : plays_(plays) {}
    int find(const char* name) const override {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (engine::sameUIName(names[i], name)) return int(i) + 1;
        return 0;
    }
    void play(int handle, float) override {
        if (handle >= 1 && handle <= int(names.size())) ++(*plays_)[names[std::size_t(handle - 1)]];
    }
    std::vector<std::string> names{"LeftRight", "UpDown",   "KeyPress", "KeyErase",
                                   "KeyShift",  "KeyError", "Accept"};

private:
    std::map<std::string, int>* plays_;
};

// A cursor layer that keeps what it was handed.
class RecordingCursorLayer : public QvCursorLayer {
public:
    void moveTo(const QvCursorPlacement& p) override {
        QvCursorLayer::moveTo(p);
        placements.push_back(p);
    }
    std::vector<QvCursorPlacement> placements;
};

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.init(1);
        audio.load(std::make_unique<CountingBank>(&plays), nullptr, false);
        qvUIGlobals().audio = &audio;
        qvSetLayerLookup([this](std::string_view name) -> engine::UILayer* {
            for (auto& [n, l] : layers)
                if (engine::sameUIName(n, name)) return l;
            return nullptr;
        });
    }
    void TearDown() override {
        qvSetLayerLookup(nullptr);
        qvUIGlobals().audio = nullptr;
    }
    // A layer of the sections; its root lists the components given.
    template <class L = engine::UILayer>
    std::unique_ptr<L> loadLayer(const std::vector<engine::UIFileSection>& sections,
                                 const char* name = "Test") {
        std::string text;
        EXPECT_TRUE(engine::writeUIFile(sections, text));
        engine::ParamFile cfg;
        cfg.loadText(text);
        auto layer = std::make_unique<L>();
        layer->load(name, cfg);
        return layer;
    }

public:
    static engine::UIFileSection root(const std::vector<std::string>& components) {
        engine::UIFileSection s{"Root", {}};
        s.add("Type", "UIContainer");
        for (const std::string& c : components)
            s.add("component", c);
        return s;
    }

protected:
    // A parameter file of the sections with one selected.
    static void loadParams(engine::ParamFile& cfg, const std::vector<engine::UIFileSection>& sections,
                           const char* selected) {
        std::string text;
        EXPECT_TRUE(engine::writeUIFile(sections, text));
        cfg.loadText(text);
        cfg.selectSection(selected);
    }
    int played(const char* name) { return plays[name]; }
    // One press of the code, as the UI manager hands it to the component.
    static void press(engine::UIComponent& c, int code) {
        engine::UIInputEvent e;
        e.addCode(code, engine::UIInputPressed);
        c.onInputPressed(&e);
    }

    QvUIManager ui;
    QvUIAudio audio;
    std::map<std::string, int> plays;
    std::map<std::string, engine::UILayer*> layers;
};

} // namespace game::testing
