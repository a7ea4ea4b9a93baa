// Four small widgets of the pages: the number stepped between bounds, the check box that
// swaps its material, the timer that counts against a limit, and the icon that runs
// sideways for ever as a ticker.
#pragma once

#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_layout.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <memory>
#include <string>

namespace game {

class QvUISpinner : public QvUIArrowText {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void refresh() override;

    // A value outside min .. max becomes the default (itself kept within them) unless
    // keepOutOfRange.
    void setValue(int value, int keepOutOfRange);
    int getDisplayedValue() const;
    void setShowNaughtString(int on);
    const std::string& shownText() const { return shown_; }

    int max = 100, min = 0, interval = 5, defaultValue = 0, value = 0;
    int showNaughtString = 1;
    std::string suffix, prefix, naughtString;
    int allowWrap = 0, horizontal = 1;

private:
    std::string shown_;
};

class QvUICheckBox : public engine::UIIconComponent, public QvUIInputEventListener {
public:
    static constexpr int Type = 1;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void setSelected(int on) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void onColorStyleChanged(engine::UIColorStyleChangedEvent* event) override;
    int getType() const override { return Type; }
    engine::UIComponent* component() override { return this; }

    // Without a sound.
    void setChecked(int on);

    std::uint32_t normalColor = 0xFFFFFFFFu, selectedColor = 0xFFFFFFFFu;
    std::string uncheckedMaterial, checkedMaterial;
    int checked = 0;
    int checkSound = 0;
};

class QvUITimer : public engine::UIMultiStateTextComponent {
public:
    static constexpr int Type = 8;
    int getType() const override { return Type; }
    void update(float dt) override;
    void start() { running = 1; }
    void stop() { running = 0; }
    void reset();
    // "elapsed / limit" as race times.
    std::string timeText() const;

    int running = 0;
    float elapsed = 0;
    float limit = 3;
};

class QvUIScrollingIconLayout : public engine::UIIconComponentLayout {
public:
    using engine::UIIconComponentLayout::UIIconComponentLayout;
    int load(engine::ParamFile& cfg) override;
    const char* getTypeName() const override { return "QvUIScrollingIconLayout"; }
    // The width of the interface space that the strip crosses.
    static constexpr float DisplayWidth = 640;
    float speed = DisplayWidth / 10; // pixels per second
    float margin = 0;
    int resetOnStart = 0;
};

class QvUIScrollingIconComponent : public engine::UIContainer {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void applyLayout(const engine::UIComponentLayout* layout) override;
    void onActivate() override;
    void update(float dt) override;
    int getType() const override { return engine::UITypeComponent; }

    engine::UIIconComponent* iconA() const { return a_.get(); }
    engine::UIIconComponent* iconB() const { return b_.get(); }

private:
    float step() const;
    std::unique_ptr<engine::UIIconComponent> a_, b_;
    const QvUIScrollingIconLayout* layout_ = nullptr;
};

} // namespace game
