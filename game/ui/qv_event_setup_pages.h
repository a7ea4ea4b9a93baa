// The road from the extras' hub into a race of the player's choosing: the event type (a race,
// the free ride, or the player's own tracks), the event among those the tracks hold, for hill
// climbs the track, the activity, the event's options (laps, opponents, their skill) and the
// opponents' vehicles. Each page writes its choice into the chain the event type page keeps;
// "Start Event" on the last page races it through the menu's source, the free ride straight
// from its activity. Back keeps what the pages behind had chosen; coming forward again from
// the event type starts a new setup.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_event_setup.h"
#include "game/ui/qv_front_end_pages.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class QvUIRandom;

// What the chain has chosen so far.
struct QvEventChain {
    // The player's own tracks instead of the game's.
    bool userTracks = false;
    bool freeRide = false;
    int event = EventNone;
    // The hill climb's track, -1 for none chosen.
    int track = -1;
    QvMenuChoice choice;
    int group = 14;
    // The opponents' vehicle types, a line each.
    std::array<int, EventOpponentLines> opponentTypes{};
};

// The event a line of the event page stands for (its name), EventNone for none.
int eventOfLine(std::string_view line);

class QvEventTypePage : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Event Type";
    explicit QvEventTypePage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    QvEventChain chain;
};

// The chain of the front end's event type page; null without it.
QvEventChain* eventChainOf(QvUIManager& ui);

class QvEventSelectionPage : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Event Selection";
    explicit QvEventSelectionPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    // Each event's line selectable when the chain's tracks hold an activity of it; forward,
    // the first of them selected.
    void beginShow() override;
    void saveSettings() override;
    void chooseNextPage() override;
    // The activities of the event over the chain's tracks.
    int activitiesOf(int event) const;
};

// The rows of a list page: its menu's lines, each showing an entry; lines beyond the
// entries hidden. More entries than lines scroll: moving past the last line shows the next
// entry there, past the first the one before, and at the ends the list wraps.
class QvEventListPage : public QvBasicMenuPage {
public:
    explicit QvEventListPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void updateNavigationBar() override;
    void update(float dt) override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    int rows() const { return int(names_.size()); }
    // The entry the first line shows.
    int firstShown() const { return top_; }
    // Whether the selected entry can be raced.
    bool canRace() const;
    int selectedEntry() const;

protected:
    // The entries' names and whether each can be raced.
    virtual void collect() = 0;
    // The track an entry is raced on, whose preview the page shows.
    virtual int trackOf(int entry) const = 0;
    std::vector<std::pair<std::string, bool>> names_;

private:
    void show();
    // The selected entry's track on the preview, once for each track the selection reaches
    // (by key or pointer).
    void preview();
    int previewed_ = -1;
    int lines() const;
    int barRow_ = -2;
    int top_ = 0;
    // The line selected before the input the list has just moved on.
    int before_ = 0;
};

// The tracks holding a hill climb.
class QvTrackSelectionPage : public QvEventListPage {
public:
    static constexpr const char* PageName = "Track Selection";
    explicit QvTrackSelectionPage(QvUIManager& manager) : QvEventListPage(manager) {}
    void saveSettings() override;
    void chooseNextPage() override { nextPage = "Activity Selection"; }
    const std::vector<int>& tracks() const { return tracks_; }

protected:
    void collect() override;
    int trackOf(int entry) const override { return tracks_[std::size_t(entry)]; }

private:
    std::vector<int> tracks_;
};

// The activities of the event (of the hill climb's track when it came from there; the free
// rides from the event type page): the free ride starts from here.
class QvActivitySelectionPage : public QvEventListPage {
public:
    static constexpr const char* PageName = "Activity Selection";
    explicit QvActivitySelectionPage(QvUIManager& manager) : QvEventListPage(manager) {}
    void saveSettings() override;
    void chooseNextPage() override;
    void onAccept(engine::UIInputEvent* event) override;
    // Track and activity of each row.
    const std::vector<std::pair<int, int>>& activities() const { return activities_; }

protected:
    void collect() override;
    int trackOf(int entry) const override { return activities_[std::size_t(entry)].first; }

private:
    std::vector<std::pair<int, int>> activities_;
};

// The laps, the opponents and their skill of the chosen activity; "Continue" goes on.
class QvEventOptionsPage : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Event Options";
    static constexpr const char* ContinueLine = "Continue";
    static constexpr int MostLaps = 20;
    static constexpr int SkillStep = 10;
    explicit QvEventOptionsPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Opponent Vehicles"; }
    void updateNavigationBar() override;
    void update(float dt) override;
    // The most opponents the chain's choice takes.
    int mostOpponents() const;
    void step(const char* line, int delta);

private:
    void show();
    int barRow_ = -2;
};

// The opponents' vehicle group and each opponent's vehicle; "Start Event" races.
class QvOpponentVehiclesPage : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Opponent Vehicles";
    static constexpr const char* StartLine = "Start Event";
    static constexpr const char* GroupLine = "Vehicle Group";
    explicit QvOpponentVehiclesPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Back"; }
    void updateNavigationBar() override;
    void update(float dt) override;

    // The vehicle types the opponents may take (any group), and the groups with one of them.
    std::vector<int> opponentTypes() const;
    std::vector<int> groups() const;
    // The opponents shown: the chosen count within what the choice takes.
    int shown() const;
    void step(const char* line, int delta);
    void randomize(QvUIRandom& random);
    // The chain's choice with the opponents' vehicles as the lines show them.
    QvMenuChoice raceChoice() const;

private:
    QvEventOpponents opponents() const;
    void show();
    int barRow_ = -2;
};

} // namespace game
