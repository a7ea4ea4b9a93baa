// "Quick Race": a whole race set up on one page from the game's own lists and started. The
// event (the menu category of the activities the tracks hold), the track offering it (the
// user tracks among them), the track's activity of that event and the vehicle are stepped
// with left and right, each refilling the ones after it, then the opponents' vehicle group
// (the bike classes and physics models are of bikes and ATVs, which the game has none of);
// the opponents follow the quick race's rule, each on a vehicle of the group. Y on "Start
// Game" randomizes every row in that order; accept there asks, and a yes starts the race of
// the selection through the menu's source.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_quick_race.h"
#include "game/ui/qv_front_end_pages.h"

#include <vector>

namespace game {

class QvUIRandom;

class QvQuickRacePage : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Quick Race";
    static constexpr const char* StartLine = "Start Game";
    explicit QvQuickRacePage(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    void beginShow() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Back"; }
    void updateNavigationBar() override;
    void update(float dt) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The tracks the page races: the game's own (the player's are the custom tracks').
    virtual bool listed(int track) const;

    // The events the lists offer, in their menu order; EventNone gathers activities of no event.
    std::vector<int> events() const;
    // The tracks with an activity of the event, and a track's activities of it.
    std::vector<int> tracksOf(int event) const;
    std::vector<int> activitiesOf(int track, int event) const;

    // The opponents' vehicle groups the choice offers: those with a vehicle type that races
    // the activity with others.
    std::vector<int> groups() const;
    int group() const { return group_; }

    // Steps the named line's value by delta (wrapping) and refills the lines after it.
    void step(const char* line, int delta);
    // A random option of each line in order, each refilling those after it.
    void randomize(QvUIRandom& random);

    int event() const { return event_; }
    const QvMenuChoice& choice() const { return choice_; }
    // The selection as the quick race's record and its opponents.
    QvQuickRaceSelection selection() const;
    int opponents() const;

protected:
    QvMenuSource* source() const;
    // The free ride of the player's own tracks takes no opponents' group.
    bool freeRideAlone_ = false;
    int event_ = EventNone;

private:
    // Keeps the event, track, activity and vehicle within what the lists offer.
    void refill();
    void show();

    // Each opponent's vehicle drawn over the group for the race the question starts.
    QvMenuChoice raceChoice(QvUIRandom& random) const;

    int group_ = QvQuickRaceSelection::NoGroup;
    QvMenuChoice choice_;
    QvQuickRaceStart start_;
    // The row the navigation bar was last told for.
    int barRow_ = -1;
};

// "Custom Tracks": the quick race of the player's own tracks, opening on their free ride,
// which races alone.
class QvCustomTracksPage : public QvQuickRacePage {
public:
    static constexpr const char* PageName = "Custom Tracks";
    explicit QvCustomTracksPage(QvUIManager& manager) : QvQuickRacePage(manager) { freeRideAlone_ = true; }
    bool listed(int track) const override;
    void beginShow() override;
};

} // namespace game
