// The front end's first pages: the splash "ZUV Splash", which goes on to the start-up check
// (and from there the title) or, without one, to the main menu, and
// the main menu "Main Menu", where the player chooses the track, the activity from that
// track's list, the vehicle and the number of computer opponents and starts the race, opens
// the other pages of the front end (the championships and challenges, the store, multiplayer, the profile and
// the hubs of the options and the extras), or quits. The pages know the game only through
// QvMenuSource; the game object hands its own to the UI manager.
#pragma once

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_page.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_page.h"

#include <array>
#include <string>

namespace engine {
class UIListContainer;
class UITextComponent;
} // namespace engine

namespace game {

inline constexpr int MenuOpponentLines = 5;

struct QvMenuChoice {
    int track = 0, activity = 0, vehicle = 0, opponents = 0;
    // What an event's options set: the laps (0: the activity's own), the computer riders'
    // skill (-1: the game's own) and each opponent's vehicle in grid order (-1: the player's).
    int laps = 0, skill = -1;
    std::array<int, MenuOpponentLines> opponentVehicles{-1, -1, -1, -1, -1};
    // The player's place on the grid (-1: the back).
    int gridSlot = -1;
    bool operator==(const QvMenuChoice&) const = default;
};

// What the menu offers and what it does with the player's choice.
class QvMenuSource {
public:
    virtual ~QvMenuSource() = default;
    virtual int trackCount() const = 0;
    virtual std::string trackName(int track) const = 0;
    // The name the track's files go by (its folder, or its archive's for a user track), which
    // names its preview; empty for none.
    virtual std::string trackFileName(int) const { return {}; }
    virtual int activityCount(int track) const = 0;
    virtual std::string activityName(int track, int activity) const = 0;
    virtual int vehicleCount() const = 0;
    virtual std::string vehicleName(int vehicle) const = 0;
    // The model the vehicle's stand shows ("Veh\\Anim\\<model>" below the geometry folder);
    // empty for none.
    virtual std::string vehicleModel(int) const { return {}; }
    // Whether the choice's activity takes the choice's vehicle (a supercross bars the aircraft).
    virtual bool vehicleAllowed(const QvMenuChoice&) const { return true; }
    // The menu category (EventType) of a track's activity; EventNone when it has none.
    virtual int activityEvent(int, int) const { return EventNone; }
    // The vehicle's type (0 to 8), -1 when it has none.
    virtual int vehicleType(int) const { return -1; }
    // Whether the track is one of the player's own (the user tracks).
    virtual bool userTrack(int) const { return false; }
    // The laps the track's activity runs by itself.
    virtual int activityLaps(int, int) const { return 5; }
    // The most computer opponents the choice's race takes (0 for a free ride).
    virtual int maxOpponents(const QvMenuChoice& choice) const = 0;
    // The choice the menu opens with: the last one made.
    virtual QvMenuChoice lastChoice() const = 0;
    virtual void startRace(const QvMenuChoice& choice) = 0;
    virtual void quitGame() = 0;
};

// Brings its choice within the source's lists: each index wraps into its list, an empty
// list gives 0, a vehicle the activity bars gives way to the next one it takes (kept when it
// takes none), the opponents are clamped to 0 .. the choice's most.
QvMenuChoice fitMenuChoice(const QvMenuSource& source, QvMenuChoice choice);
// The vehicle delta steps away (each step 1 or -1) that the choice's activity takes, or the
// choice's own when it takes none.
int stepMenuVehicle(const QvMenuSource& source, QvMenuChoice choice, int delta);

// Listens to the users while it is on top of its stack.
class QvInputPage : public engine::UIPage, public engine::UIInputEventListener {
public:
    explicit QvInputPage(engine::UIManager& manager) : UIPage(manager) {}
    ~QvInputPage() override;
    void enableEvents() override;
    void disableEvents() override;
    void onInputReleased(engine::UIInputEvent*) override {}

private:
    bool listening_ = false;
};

class QvPageSplash : public QvInputPage {
public:
    static constexpr const char* PageName = "ZUV Splash";
    static constexpr float ShowSeconds = 5.0f;
    // Where it goes on to: the start-up check, or the main menu without one.
    static constexpr const char* BootPage = "Boot Check";
    explicit QvPageSplash(engine::UIManager& manager) : QvInputPage(manager) {}

    void activate() override;
    void update(float dt) override;
    // Accept, Start or Back goes on at once.
    void onInputPressed(engine::UIInputEvent* event) override;
    // A click goes on too.
    void onPointer(float x, float y, bool pressed);
    void goOn();

private:
    float shown_ = 0;
    int updates_ = 0;
    bool leaving_ = false;
};

class QvPageMainMenu : public QvInputPage, public engine::UIFlashComponentVariableListener {
public:
    static constexpr const char* PageName = "Main Menu";
    enum Row : int {
        RowTrack,
        RowActivity,
        RowVehicle,
        RowOpponents,
        RowStart,
        RowChampionships,
        RowStore,
        RowMultiplayer,
        RowProfile,
        RowOptions,
        RowExtras,
        RowQuit,
        RowCount
    };
    // The hubs of the options and the extras (plain menu pages of the page list).
    static constexpr const char* OptionsPage = "Options";
    static constexpr const char* ExtrasPage = "Extras";
    // The vehicle's customization, which Accept on the vehicle's row opens.
    static constexpr const char* VehiclePage = "Customize Vehicle";
    // The page a row opens, null for the rows of the race and Quit.
    static const char* pageOfRow(int row);

    explicit QvPageMainMenu(engine::UIManager& manager);
    ~QvPageMainMenu() override;

    void activate() override;
    void deactivate() override;
    void update(float dt) override;
    // Up and Down move between the rows (wrapping), Left and Right step the row's value,
    // Accept steps it too or, on Start, a page's row and Quit, does what they say; Back quits.
    // Each is heard: the bank's UpDown on a new row, LeftRight on a value changed, Accept
    // on leaving for a page, the race or Quit, Back on Back.
    void onInputPressed(engine::UIInputEvent* event) override;
    // The movie's rows count the clicks on them: each click steps that row's value; Start,
    // the pages' rows and Quit do what they say.
    void onFlashVariableChanged(const char* name, engine::UIFlashComponent* component,
                                const ui::SWFVariable& variable) override;
    // The pointer in interface pixels, handed to the movie's buttons; the row whose button
    // it comes onto is selected.
    void onPointer(float x, float y, bool pressed);
    // The row whose movie button lies under the point (interface pixels), -1 for none.
    int rowAt(float x, float y) const;
    // The wheel steps through the rows, up to the previous one.
    void onWheel(float notches);

    // Selects the row and shows what the keys do on it.
    void selectRow(int row);
    // Steps the row's value by delta, wrapping; the activity and the opponents follow the
    // track, the opponents the activity.
    void step(int row, int delta);
    void start() { leave(RowStart); }
    void quit() { leave(RowQuit, BackSound); }
    // Leaves for the page of the row, which comes back here on Back.
    void open(int row) { leave(row); }

    int row() const { return row_; }
    const QvMenuChoice& choice() const { return choice_; }
    // The vehicle the customization kept: the menu shows it when it comes back, and races it.
    void keepVehicle(int vehicle);
    // What the value rows show.
    std::string shownValue(int row) const;
    // The row that was acted on while the movie's rows leave, -1 for none.
    int leaving() const { return leaving_; }
    // The vehicle's stand: a 3D component that shows the chosen vehicle's model turning.
    engine::UIComponent* vehicleStand() const;
    // The layer of the menu's rows: the page's first that holds them, else its first that is
    // not a slide show under them.
    engine::UILayer* menuLayer() const;
    engine::UIContainer* menuList() const;
    // Whether the layer has the menu's list with a row for each of the rows.
    bool hasRows() const;

    // The bank's sounds the menu plays.
    static constexpr const char* MoveSound = "UpDown";
    static constexpr const char* ValueSound = "LeftRight";
    static constexpr const char* AcceptSound = "Accept";
    static constexpr const char* BackSound = "Back";

private:
    class QvMenuSource* source() const;
    void leave(int action, const char* sound = AcceptSound);
    void play(const char* sound) const;
    // A row the player moved to: selected and heard when it is another.
    void moveTo(int row);
    void finish();
    void unwatch();
    void show();
    void showVehicle();
    void openPage(const char* page);
    // What Accept or a click does on a row that is not a value's.
    void act(int row);
    engine::UITextComponent* value(int row) const;
    engine::UIFlashComponent* movie() const;

    QvMenuChoice choice_;
    int row_ = 0;
    int leaving_ = -1;
    int hoverRow_ = -1;
    // The choice made before a page was opened, kept for the menu's return.
    bool keepChoice_ = false;
    engine::UIFlashComponent* watched_ = nullptr;
};

// The vehicle's customization: the machine of the main menu's choice on its stand, turning.
// Left and right on "Model" step among the machines the choice's activity takes (our machines
// have one colour each, so Y has none to step to); accept keeps the machine in the menu's
// choice, which the next race takes, back drops it. "Rider" opens the rider's page.
class QvCustomizeVehicle : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = QvPageMainMenu::VehiclePage;
    explicit QvCustomizeVehicle(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void saveSettings() override;
    // The rider's row opens the rider's customization; accept goes back to the menu.
    void chooseNextPage() override { nextPage = isSelectedItem("Rider") ? "Customize Rider" : "Back"; }
    void updateNavigationBar() override;
    // The selected row lights up whole, its name and its value.
    void update(float dt) override;
    // The machine shown, an index of the menu's vehicles.
    int shown() const { return shown_; }
    engine::UIComponent* stand() const;

private:
    QvPageMainMenu* menu() const;
    void show();
    int shown_ = 0;
};

} // namespace game
