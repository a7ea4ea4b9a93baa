// What the rider customization page chooses its rider's poses by: the transitions between
// two rows of its menu and the idles of a row, read from its layer file's "RiderTransition",
// "BikeTransition" and "RiderIdle" values, picked for the vehicle's size and the pro or
// custom rider.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_account.h"

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct QvRiderTransition {
    std::string from, to;
    bool custom = false;      // "Custom": a custom rider's, else a pro's
    bool forwardOnly = false; // "ForwardOnly": never played backwards
    bool large = false;       // "BikeAtv": a large vehicle's
    std::string animation;
};

struct QvRiderIdle {
    std::string row;
    bool custom = false;
    bool large = false;
    std::string animation;
    // The row's breathing loop; the others are occasional idles.
    bool breathing() const;
};

// "from, to, Custom|Pro, ForwardOnly|-, BikeAtv|-, animation"; false for any other count of
// fields, an empty row or animation, or a field over 79 characters.
bool qvParseRiderTransition(std::string_view value, QvRiderTransition& out);
// "row, Custom|Pro, BikeAtv|-, animation", the same way.
bool qvParseRiderIdle(std::string_view value, QvRiderIdle& out);

// An ATV, or a motocross bike of class 1..3; the 50 cc class and the other types are small.
bool qvLargeRiderVehicle(int vehicleType, int bikeClass);
// An ATV's motion for a transition's name: "QV" becomes "ATV".
std::string qvAtvMotionName(std::string name);

struct QvTransitionChoice {
    const QvRiderTransition* entry = nullptr;
    bool backwards = false;
};
// The move from row a to row b: the first entry, in file order, that fits forwards (its size
// and rider flags match, its rows are (a, b), and moving up it is ForwardOnly) or, moving up,
// backwards (not ForwardOnly, rows (b, a), whatever its flags). None when a and b are alike.
QvTransitionChoice qvChooseTransition(const std::vector<QvRiderTransition>& list, std::string_view a,
                                      std::string_view b, bool up, bool custom, bool large);

// The occasional idle of a row drawn by r in [0, 1) among its matching idles without
// "breathing", wherever they stand in the list; -1 when there is none.
int qvPickRiderIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large,
                    float r);
// The row's first matching breathing loop, -1 for none.
int qvBreathingIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large);
// |mean - variability + 2 variability r|.
float qvRiderIdlePause(float mean, float variability, float r);

// One item of a gear slot's list as the page steps them: its model (the items of one model
// are its colours) and whether it may be worn.
struct QvGearRow {
    std::string model;
    bool unlocked = true;
};
// Left or right on a gear row: from the item worn, the next unlocked item of another model,
// going back the first unlocked item of the model before; -1 when no other model has one
// (nothing worn: the first unlocked item either way).
int qvStepGearModel(const std::vector<QvGearRow>& rows, int worn, bool back);
// Y on a gear row: the next unlocked colour of the worn item's model, searching forward and
// around; -1 when it has none.
int qvNextGearColour(const std::vector<QvGearRow>& rows, int worn);

class QvAssetLibrary;
class QvRiderGearAsset;
struct QvRiderCustomization;
class QvUIRiderComponent;

// A motion the page set on the rider or the vehicle: its name, its way and whether it loops.
struct QvRiderPose {
    std::string motion;
    bool forward = true;
    bool looped = false;
};

// The rider customization: a pro rider or the player's own, the custom rider's gear set and
// four gear items, the name and number typed on the keyboard pages; accept keeps the choices
// in the profile, back with changes asks first. The rider moves between poses as the rows
// change, by the transitions and idles of its layer file. The transitions start from the row
// the page opened on. The items of one brand are the colours of its model: Y wears the next.
class QvCustomizeRider : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Customize Rider";
    static constexpr const char* NamePage = "Rider Name";
    static constexpr const char* NumberPage = "Rider Number";
    // The idle clock's markers: a pause is drawn before the next idle.
    static constexpr float PickInitialPause = -1.0f;
    static constexpr float PickPause = -2.0f;

    explicit QvCustomizeRider(QvUIManager& manager);
    ~QvCustomizeRider() override;
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    int getType() const override { return 15; }
    void beginShow() override;
    void update(float dt) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onButtonY(engine::UIInputEvent* event) override;
    // The page's movie shows the pro rider's look in modes 2 and 3 for its 0 and 1.
    void playMovie(int mode) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void saveSettings() override;
    void updateNavigationBar() override;
    void showMenuLine(int index, int on) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The layer file's values (the page reads its main layer's "General" section).
    void readSettings(engine::ParamFile& cfg);
    // The keyboards' texts: an empty one leaves the old text; false when nothing changed.
    bool takeName(const std::string& text);
    bool takeNumber(const std::string& text);

    QvUIRiderComponent& rider() const { return *rider_; }
    bool changed() const { return changed_; }
    bool custom() const;
    // The race setup's vehicle: a large one (an ATV or a big bike), an ATV.
    bool largeVehicle() const;
    bool atv() const;
    // What the rows' values show; also the trace the walk reads.
    std::string valueText(const char* row) const;
    // The rider's pose now, and the last transition a move or switch played (a motion the
    // library lacks ends at once, and the row's idles take over).
    const QvRiderPose& riderPose() const { return riderPose_; }
    const QvRiderPose& lastTransition() const { return transition_; }
    const QvRiderPose& vehiclePose() const { return vehiclePose_; }
    float idleClock() const { return idleClock_; }
    float idlePause() const { return pause_; }
    const std::vector<QvRiderTransition>& riderTransitions() const { return riderTransitions_; }
    const std::vector<QvRiderIdle>& idles() const { return idles_; }
    int maxJerseyPixelWidth() const { return maxJerseyPixelWidth_; }
    // The mode the page last gave its movie (-1 none yet).
    int movieMode() const { return movieMode_; }

    // The catalogue the rider's choices come from and the race setup whose vehicle they are
    // for (null: the current ones).
    QvAssetLibrary* library = nullptr;
    QvRiderCustomization* raceSetup = nullptr;
    // Draws in [0, 1) for the idles; the page's own generator unless a test gives its own.
    std::function<float()> random;

private:
    QvAssetLibrary* catalogue() const;
    const QvRiderCustomization* setup() const;
    void showFigure();
    void switchRider();
    void applyDisplay();
    void showValues();
    void setRiderMotion(const std::string& name, bool forward, bool looped);
    bool riderMotionEnded() const;
    void playTransition(const std::string& to, bool up);
    bool stepGear(int slot, bool back);
    std::vector<QvGearRow> gearRows(int slot) const;
    int wornIndex(int slot) const;
    int nextColour(int slot) const;
    void playValueSound();
    int unlockedProRiders() const;
    bool hasGear() const;
    const QvRiderGearAsset* wornItem(int slot) const;
    float draw();

    QvUIRiderComponent* rider_ = nullptr;
    std::unique_ptr<QvUIRiderComponent> ownRider_;
    std::vector<QvRiderTransition> riderTransitions_, bikeTransitions_;
    std::vector<QvRiderIdle> idles_;
    float idlePauseTime_ = 3.0f, idlePauseVariability_ = 1.5f;
    float initialPauseTime_ = 3.0f, initialPauseVariability_ = 1.5f;
    int maxJerseyPixelWidth_ = 96;
    std::string fromRow_;
    bool changed_ = false;
    bool asking_ = false;
    int movieMode_ = -1;
    float idleClock_ = PickInitialPause;
    float pause_ = 3.0f;
    QvRiderPose riderPose_, vehiclePose_, transition_;
    std::minstd_rand draws_{1};
};

// The keyboards of the rider's name and plate number: an accepted text goes to the rider
// customization (online, the name through the word filter first).
class QvRiderTextKeyboard : public QvNetKeyboard {
public:
    QvRiderTextKeyboard(QvUIManager& manager, bool number) : QvNetKeyboard(manager), number_(number) {}
    void beginShow() override;
    bool acceptText(const std::string& text) override;

private:
    QvCustomizeRider* riderPage() const;
    bool number_;
};

class QvRiderNameKeyboard : public QvRiderTextKeyboard {
public:
    explicit QvRiderNameKeyboard(QvUIManager& manager) : QvRiderTextKeyboard(manager, false) {}
};

class QvRiderNumberKeyboard : public QvRiderTextKeyboard {
public:
    explicit QvRiderNumberKeyboard(QvUIManager& manager) : QvRiderTextKeyboard(manager, true) {}
};

} // namespace game
