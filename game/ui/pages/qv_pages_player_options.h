// The vehicle customization's choices over a type and class's list of vehicles: the engine a
// motocross model carries (two-stroke or four-stroke), its counterpart with the other engine,
// its other colours, and the next model of another model group. The list is the asset
// library's; the page shows what these pick.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One vehicle of a type and class's list.
struct QvVehicleRow {
    std::string name;
    // The model group (the same model in its engines and colours); the asset library's.
    int group = 0;
    bool unlocked = true;
};

// "STR_TWO_STROKE" for a name without "_450F_" or "_250F_", else "STR_FOUR_STROKE".
const char* qvEngineText(std::string_view modelName);
// The name's engine counterpart substring: "_250_" and "_450F_" swap, as do "_125_" and
// "_250F_"; empty when the name carries none of them.
std::string_view qvEngineCounterpart(std::string_view modelName);
// The engine counterpart of the vehicle at shown: from the one after it, wrapping back to it,
// the first of the same group whose name ends in the same character (its colour) and holds
// the counterpart substring; -1 when there is none.
int qvFindEngineCounterpart(const std::vector<QvVehicleRow>& rows, int shown);
// The next colour of the vehicle at shown: from the one after it, wrapping, the first of the
// same group and stroke whose name ends in another character; -1 when there is none.
int qvNextColourVariant(const std::vector<QvVehicleRow>& rows, int shown);
// Whether the vehicle at shown has another colour to go to.
inline bool qvHasColourVariant(const std::vector<QvVehicleRow>& rows, int shown) {
    return qvNextColourVariant(rows, shown) >= 0;
}
// The model to load on left or right (direction 1 next, -1 previous) for a bike or ATV: the
// first vehicle of the next (or previous) model group counted from pending, going back
// landing on that group's first entry; -1 when no other group has a vehicle.
int qvStepModel(const std::vector<QvVehicleRow>& rows, int pending, int direction);
// The same for the other types: the next (or previous) unlocked vehicle after shown; -1 when
// there is no other.
int qvStepUnlocked(const std::vector<QvVehicleRow>& rows, int shown, int direction);

class QvUITextToggleVehicle;
class QvUITextToggleBikeClass;
class QvUITextTogglePhysicsModel;
struct QvRiderCustomization;

// The player options before an event: vehicle type, bike class and physics model over the
// current player's setup, and the ways on to the event, the rider and vehicle pages and the
// profile's load.
class QvUIPagePlayerOptions : public QvBasicMenuPage, public engine::FlowChartDoneListener {
public:
    static constexpr const char* PageName = "Player Options";
    // The vehicle group whose types the page offers.
    static constexpr int VehicleGroup = 14;
    explicit QvUIPagePlayerOptions(QvUIManager& manager);
    ~QvUIPagePlayerOptions() override;

    void onLoaded() override;
    void beginShow() override;
    void loadSettings() override;
    void saveSettings() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void updateNavigationBar() override;
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void goToNextPage() override;
    void onFlowChartDone(engine::FlowChart* chart) override;

    // The rows that lead on (the others are options, which accept passes over).
    bool onLeadingRow() const;
    // The text of the row "Continue": starting the event straight away, or going on.
    const char* continueText() const;
    QvUILoadProfileChart& loadChart() const { return *load_; }

protected:
    void refreshTypeToggles();
    QvUITextToggleVehicle* vehicle_ = nullptr;
    QvUITextToggleBikeClass* bikeClass_ = nullptr;
    QvUITextTogglePhysicsModel* physics_ = nullptr;

private:
    std::unique_ptr<QvUILoadProfileChart> load_;
};

} // namespace game
