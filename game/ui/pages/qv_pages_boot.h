// The first pages of the front end: the boot page, which runs the start-up check and then
// opens the main menu; the title screen, which pulses its prompt, takes the controller that
// presses start and falls back to the attract movie when nobody touches it; and the main
// menu, the hub every menu returns to, which resets the race setup to offline single play and
// asks before it quits.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"

#include <memory>

namespace pc {
class XboxControlInterface;
}

namespace game {

class QvInitialStartupFlowChart;

// The idle timer of the boot page and the title screen: any input sets it back.
struct QvIdleTimer {
    static constexpr float TimeoutSeconds = 30.0f;
    float idle = 0.0f;
    bool armed = false;
    bool expired() const { return armed && idle >= TimeoutSeconds; }
};

class QvBootPage : public QvPage, public engine::FlowChartDoneListener {
public:
    static constexpr const char* PageName = "Boot Check";
    static constexpr const char* AttractPage = "Boot Demo Attract Mode Movie";
    explicit QvBootPage(QvUIManager& manager);
    ~QvBootPage() override;

    void onInputPressed(engine::UIInputEvent* event) override;
    // The check leads on by itself: accept and back only count as touches.
    void onAccept(engine::UIInputEvent*) override {}
    void onBack(engine::UIInputEvent*) override {}
    void beginShow() override;
    void update(float dt) override;
    void onFlowChartDone(engine::FlowChart* chart) override;

    QvInitialStartupFlowChart& chart() const { return *chart_; }
    QvIdleTimer timer;

private:
    std::unique_ptr<QvInitialStartupFlowChart> chart_;
    // No flow engine runs the check: the page goes on at its next update.
    bool unchecked_ = false;
};

class QvStartScreen : public QvPage, public engine::FlowChartDoneListener {
public:
    static constexpr const char* ClassKey = "QvStartScreen";
    static constexpr const char* AttractPage = "Demo Attract Mode Movie";
    // The prompt's start name takes this colour.
    static constexpr std::uint32_t PromptColor = 0xFF8F4505u;

    struct Settings {
        float amplitude = 1.0f;
        float period = 4.0f;
        float minAlpha = 50.0f;
        float maxAlpha = 230.0f;
        float shiftY = 0.0f;
        float textSpacing = 3.0f;
        float textHeight = 328.0f;
        float pillX = 216.0f;
        float pillWidth = 264.0f;
    };

    explicit QvStartScreen(QvUIManager& manager);
    ~QvStartScreen() override;

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onStartButton(engine::UIInputEvent* event) override { onAccept(event); }
    void update(float dt) override;
    void onFlowChartDone(engine::FlowChart* chart) override;

    // The prompt's alpha at running time t: the pulse clamped into [minAlpha, maxAlpha] (a
    // period that is no positive number holds the pulse at its start).
    static int pulseAlpha(const Settings& s, float t);
    // The left edge of the three prompt texts of those widths: centred in the pill unless
    // they are wider than it.
    static float promptX(const Settings& s, float press, float start, float toBegin);

    // The running time of the pulse, shared by every title screen of the process.
    static float& runningTime();

    Settings settings;
    QvIdleTimer timer;
    bool acceptTaken = false;
    bool leavePending = false;
    bool invited = false;
    QvInitialStartupFlowChart& chart() const { return *chart_; }

private:
    void layOutPrompt();
    engine::UIComponent* start_ = nullptr;
    std::unique_ptr<QvInitialStartupFlowChart> chart_;
};

// The main menu's pads: the four pad devices of the controls and their vibration switched on
// again (a race's pause may have switched the vibration off). Nothing without controls.
void qvEnablePads(pc::XboxControlInterface* controls);
// What a main menu sets as it loads its settings: the pads on again, and the showroom's
// vehicles without the rider.
void qvMainMenuSettings(pc::XboxControlInterface* controls);

class QvMainMenu : public QvBasicMenuPage, public QvPopupListener, public engine::FlowChartDoneListener {
public:
    static constexpr const char* PageName = "Main Menu";
    static constexpr const char* QuitItem = "Quit";
    explicit QvMainMenu(QvUIManager& manager);
    ~QvMainMenu() override;

    void beginShow() override;
    void loadSettings() override;
    void chooseNextPage() override;
    void goToNextPage() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void updateNavigationBar() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void onFlowChartDone(engine::FlowChart* chart) override;

    // Whether the main menu was shown once in this process (the first show runs the
    // start-up check instead).
    static bool& firstShowDone();
    QvInitialStartupFlowChart& chart() const { return *chart_; }

private:
    void askToQuit();
    std::unique_ptr<QvInitialStartupFlowChart> chart_;
};

} // namespace game
