// The profile pages: the profile page shows the current profile's progress and starts the
// load, delete and save flows (or opens the create page); the save and create pages take a
// profile name on the on-screen keyboard. Every flow pops the page first and brings the
// profile page back when it ends.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/widgets/qv_ui_keyboard_keys.h"

#include <array>
#include <memory>
#include <string>

namespace game {

class QvProfile;
struct QvProfileHeader;

// The most characters of a profile name (the keyboard's limit, the name field's room).
inline constexpr int ProfileNameLength = 7;

// A completion figure as shown: one decimal and a percent sign.
std::string qvPercentText(float percent);
// The last vehicle type used as shown: the type's name upper-cased, "---" for none (9) or a
// type no table names.
std::string qvVehicleTypeText(engine::Localization* frontEnd, int type);
// Whether a typed name holds anything but spaces.
bool qvNameHasText(const char* text);

// The profile figures' text components, in the order qvProfileFigures gives them.
inline constexpr std::array<const char*, 8> ProfileFigureComponents = {
    "Game Completion Value", "Qv Supercross Value", "ATV Supercross Value",    "Qv National Value",
    "ATV National Value",    "Challenges Value",    "Last Vehicle Used Value", "Unlocked Items Value"};
std::array<std::string, 8> qvProfileFigures(const QvProfileHeader& header, engine::Localization* frontEnd);

class QvProfileMemoryOptions : public QvBasicMenuPage,
                               public engine::FlowChartDoneListener,
                               public QvPopupListener {
public:
    static constexpr const char* PageName = "Profile";
    explicit QvProfileMemoryOptions(QvUIManager& manager);
    ~QvProfileMemoryOptions() override;

    void beginShow() override;
    void loadSettings() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void chooseNextPage() override;
    void goToNextPage() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void onFlowChartDone(engine::FlowChart* chart) override;

    QvUILoadProfileChart& loadChart() const { return *load_; }
    QvUIDeleteProfileFlowChart& deleteChart() const { return *delete_; }
    QvUISaveProfileFlowChart& saveChart() const { return *save_; }

private:
    void showStatus(int on);
    std::unique_ptr<QvUILoadProfileChart> load_;
    std::unique_ptr<QvUIDeleteProfileFlowChart> delete_;
    std::unique_ptr<QvUISaveProfileFlowChart> save_;
};

// The name pages' shared part: the keyboard's limit and the profile's name.
class QvProfileNameEntry : public QvTextEntry, public engine::FlowChartDoneListener, public QvPopupListener {
public:
    explicit QvProfileNameEntry(QvUIManager& manager);
    ~QvProfileNameEntry() override;
    void beginShow() override;
    void update(float dt) override;
    // The mouse over the drawn keys: the key under it chosen, a press types it (or finishes).
    void onPointer(float x, float y, int button);
    QvUISaveProfileFlowChart& saveChart() const { return *save_; }

    // The keyboard's text (the on-screen keyboard's or the text-entry interface's), and
    // whether its cursor is on its done key or the input came from the mouse.
    const char* typed() const;
    bool onDoneKey() const;
    void showName(const char* text);

protected:
    // The typed text cut to the name's room.
    std::string typedName() const;
    // The blank-name message, with the page's title and user value.
    void refuseBlankName(const char* title, int userValue);
    std::unique_ptr<QvUISaveProfileFlowChart> save_;
    QvKeyboardKeys keys_;
};

class QvPageSaveProfile : public QvProfileNameEntry {
public:
    static constexpr const char* PageName = "Save Profile";
    explicit QvPageSaveProfile(QvUIManager& manager) : QvProfileNameEntry(manager) {}
    void beginShow() override;
    void goBack() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void onFlowChartDone(engine::FlowChart* chart) override;

    // The name the profile had before the save now running.
    std::string previousName;
};

class QvPageCreateProfile : public QvProfileNameEntry {
public:
    static constexpr const char* PageName = "Create Profile";
    explicit QvPageCreateProfile(QvUIManager& manager) : QvProfileNameEntry(manager) {}
    void chooseNextPage() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void onFlowChartDone(engine::FlowChart* chart) override;
    // The new profile's save chart id.
    static constexpr std::int32_t NewProfileChartId = 11;

private:
    std::string typed_;
};

} // namespace game
