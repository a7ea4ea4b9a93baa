// Test support of the interface: a manager of the game layer's shape that makes plain layers
// and two widget types of its own, pages that record what happens to them, components that
// record the calls they get, and UI files written by our writers into a PAK archive.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::test {

// Every call a page gets, as "<page> <call>" lines of one shared log.
class RecordingPage : public UIPage {
public:
    RecordingPage(UIManager& manager, std::vector<std::string>& log) : UIPage(manager), log_(log) {}
    void activate() override {
        log_.push_back(name() + " activate");
        UIPage::activate();
    }
    void deactivate() override {
        log_.push_back(name() + " deactivate");
        UIPage::deactivate();
    }
    void setTopState(int state) override {
        log_.push_back(name() + " top " + std::to_string(state));
        UIPage::setTopState(state);
    }
    void update(float dt) override {
        ++updates;
        UIPage::update(dt);
    }
    int updates = 0;

private:
    std::vector<std::string>& log_;
};

// A widget that counts what reaches it and keeps a colour and a rectangle.
class TestWidget : public UIComponent {
public:
    void update(float) override { ++updates; }
    void render() override { ++renders; }
    void refresh() override { ++refreshes; }
    void onActivate() override { ++activations; }
    void enableEvents() override { eventsOn = true; }
    void disableEvents() override { eventsOn = false; }
    std::uint32_t getColor() const override { return color; }
    void setColor(std::uint32_t argb) override { color = argb; }
    void getBounds(UIRect* out) const override { *out = bounds; }
    void getPosition(float* x, float* y) const override {
        *x = local_.m[3][0];
        *y = local_.m[3][1];
    }
    void updateWorldTransform(const Matrix4* parentWorld) override {
        world = parentWorld ? *parentWorld : IdentityMatrix4;
    }
    void applyLayout(const UIComponentLayout* layout) override {
        ++layoutsApplied;
        UIComponent::applyLayout(layout);
    }

    int updates = 0, renders = 0, refreshes = 0, activations = 0, layoutsApplied = 0;
    bool eventsOn = false;
    std::uint32_t color = 0xFFFFFFFFu;
    UIRect bounds{};
    Matrix4 world = IdentityMatrix4;
};

// A text widget of the game layer's kind: its "GameText" must name a text style of its
// layer's sheet or of the global one, or it does not load.
class TestTextWidget : public TestWidget, public UITextStyleChangedEventListener {
public:
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override {
        setName(name);
        const std::string styleName = readUIText(cfg, "GameText", UINone, 79);
        UIManager* manager = UIManager::instance();
        if (!lookupUITextStyle(styleName, manager->styleSheet(), layer->styleSheet(), &style)) return 0;
        textId = readParamInt(cfg, "TextIndex", 0);
        return 1;
    }
    void enableEvents() override {
        TestWidget::enableEvents();
        if (style) style->subscribe(this, textId);
    }
    void disableEvents() override {
        TestWidget::disableEvents();
        if (style) style->unsubscribe(this, textId);
    }
    int onTextStyleChanged(UITextStyleChangedEvent* event) override {
        ++textEvents;
        lastId = event->id;
        return 1;
    }
    UITextStyle* style = nullptr;
    int textId = 0;
    int textEvents = 0;
    int lastId = -1;
};

// A container of the game layer's kind that makes its children and then fails.
class FailingBox : public UIContainer {
public:
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override {
        UIContainer::load(name, cfg, layer);
        return 0;
    }
};

class FakeUIManager : public UIManager {
public:
    // The pages log into this object: they go while it still lives.
    ~FakeUIManager() override { unloadAll(); }
    UILayer* createLayer(std::string_view layerName, std::string_view layerTypeName) override {
        ++layersCreated;
        auto* layer = new UILayer();
        loadLayerFile(*layer, layerName, layerTypeName);
        return layer;
    }
    UIPage* createPage(std::string_view, ParamFile&) override { return new RecordingPage(*this, log); }
    UIComponent* createComponent(std::string_view name, ParamFile& cfg, UILayer* layer) override {
        const std::string type = componentType(name, cfg);
        if (sameUIName(type, "TestWidget"))
            return adoptComponent(std::make_unique<TestWidget>(), name, cfg, layer);
        if (sameUIName(type, "FailingBox"))
            return adoptComponent(std::make_unique<FailingBox>(), name, cfg, layer);
        if (sameUIName(type, "TestText"))
            return adoptComponent(std::make_unique<TestTextWidget>(), name, cfg, layer);
        return UIManager::createComponent(name, cfg, layer);
    }
    int networkConnectionMode() const override { return connectionMode; }
    using UIManager::onPageTopped;

    std::vector<std::string> log;
    int layersCreated = 0;
    int connectionMode = 0;
};

// A PAK of interface files, mounted as the process-wide file system while it lives.
struct UIFiles {
    std::string folder;
    PakWriter pak;
    std::unique_ptr<PakFileSystem> paks;
    std::unique_ptr<DataAccess> data;

    UIFiles() {
        char pattern[] = "/tmp/kestrun-ui-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~UIFiles() {
        data.reset();
        paks.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void add(const std::string& name, const std::vector<UIFileSection>& sections) {
        std::string text, error;
        ASSERT_TRUE(writeUIFile(sections, text, &error)) << error;
        addBytes(name, {text.begin(), text.end()});
    }
    void addBytes(const std::string& name, std::vector<std::uint8_t> bytes) {
        pak.add("data\\" + name, std::move(bytes));
    }
    // Writes the archive and mounts it; later adds need another mount.
    void mount() {
        data.reset();
        paks = std::make_unique<PakFileSystem>();
        data = std::make_unique<DataAccess>();
        const std::string path = folder + "/ui.pak";
        pak.write(path);
        paks->addArchive(path);
    }
};

} // namespace engine::test
