// The controls branch of the options menu: the settings page that routes to the mappings or
// the stunt mapping, the controller choice, and the control mappings page on which each
// action is bound anew to a key, a mouse button or a pad input in the primary or secondary
// slot. Leaving the mappings page writes every binding to the settings file.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"
#include "platform/input/direct_input_manager.h"

#include <cstdint>
#include <string>

namespace game {

// The binding tables of a player: the race set (the main one, both slots editable) and the
// menu set (slot 0 fixed).
enum class QvBindingTable { Race, Menu };

// The row of the action table that pauses the game (the start button).
inline constexpr int PauseActionRow = 18;
// The rows the mappings page lists, of the 23.
inline constexpr int MappedActionRows = 18;

// The name the player sees of the input bound to an action row's slot: a key's, a mouse
// input's or a pad input's, in the loaded language; empty when nothing is bound or the game
// has no controls.
std::string qvActionBindingName(int row, int slot, QvBindingTable table);
std::string qvBindingName(const platform::DirectInputManager* input, const platform::Binding& binding);
// The name of the first input the menus have bound to a virtual input (an action's input
// number), of the menu slots in order; empty when none is bound or the game has no controls.
std::string qvMenuInputName(int input);

// Which controller the controls pages work on ("Controller 1", "Controller 2", ...); empty
// until a page names one.
std::string& qvSelectedController();

// One captured input bound to an action row in a slot of the main set. deviceKind is the
// input layer's: 16 keyboard, 1 mouse, 2 pad. The input leaves every other action first, so
// it drives one action only; a pad axis direction takes the row's opposite action along to
// its other direction. False when nothing was bound (the fixed pause key, a pad without pads
// known, a code no binding takes).
struct QvCapture {
    int row = -1;
    int slot = 0;
    int deviceKind = 0;
    int code = 0;
    int player = 0;
    int padCount = 0;
};
bool qvBindCapture(platform::BindingSet& main, const QvCapture& capture);

class QvControllerSettings : public QvBasicMenuPage {
public:
    explicit QvControllerSettings(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void chooseNextPage() override;
};

class QvControllerSelect : public QvBasicMenuPage {
public:
    explicit QvControllerSelect(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void chooseNextPage() override;
};

class QvUITextToggle;

// A controller's presets: its vibration and its button layout. The first controller's are
// the profile's; every other controller has a record of its own.
struct QvControllerPrefs {
    std::int32_t vibration = 1;
    std::int32_t preset = 0;
};
QvControllerPrefs& qvSecondControllerPrefs();

class QvControllerPresets : public QvOptionPage {
public:
    static constexpr const char* PageName = "Controller Presets";
    explicit QvControllerPresets(QvUIManager& manager) : QvOptionPage(manager) {}

    void onLoaded() override;
    void loadSettings() override;
    void saveSettings() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void onDeactivated() override;

    // The picture of a preset: "UI\Tex\<type>presets_..." by the type toggle's text and
    // the preset's index.
    static std::string pictureName(const char* typeText, int presetIndex);
    // Whether the page works on the first controller (the page it came from chose it).
    bool firstController() const;
    const std::string& picture() const { return picture_; }

protected:
    QvUITextToggle* vibration_ = nullptr;
    QvUITextToggle* type_ = nullptr;
    QvUITextToggle* preset_ = nullptr;

private:
    void refreshPicture();
    void setPicture(const std::string& material);
    std::string picture_;
};

class QvControlMappings : public QvBasicMenuPage, public QvUIDynamicListFormatter, public QvPopupListener {
public:
    static constexpr const char* PageName = "Control mappings";
    // The selected row's colour, and the blink of a capture (each half of it).
    static constexpr std::uint32_t SelectedColor = 0xFF8F4505u;
    static constexpr std::uint32_t BlinkMs = 512;

    explicit QvControlMappings(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void onButtonX(engine::UIInputEvent* event) override;
    void update(float dt) override;
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The main set the page edits; null without controls.
    platform::BindingSet* mainSet() const;
    // Writes the settings file's control values; false when there is no file or it failed.
    bool writeSettings() const;
    // The blink colour of a capture running for that many milliseconds.
    static std::uint32_t blinkColor(std::uint32_t elapsedMs);

    int player = 0;
    int primary = 1;
    int captureRow = -1;
    bool capturing = false;
    std::uint32_t captureStartMs = 0;
    // The milliseconds now; the platform's tick unless a test gives its own clock.
    std::function<std::uint32_t()> clock;

private:
    void showBindingTexts(int on);
    void redrawRows();
    std::uint32_t now() const;
};

} // namespace game
