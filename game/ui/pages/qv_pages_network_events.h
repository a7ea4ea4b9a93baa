// The host's choice of what its game races, in the network variants of the event pages: the
// event type page and the options page whose Continue starts hosting, or, from the lobby,
// tells the players already in the game what changed.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_port.h"

#include <string>

namespace game {

// Which options an activity type offers and how its laps show.
struct QvNetEventOptionRows {
    bool lapsEnabled = false, lapsSelectable = false;
    bool durationEnabled = false, durationSelectable = false;
    bool difficultyEnabled = false, difficultySelectable = false;
    // -1: the spinner's own value; otherwise the value it is set to.
    int fixedLaps = -1;
};
QvNetEventOptionRows qvNetEventOptionRows(int activityType);

// The values an activity type keeps of the spinners (laps, minutes, difficulty).
struct QvNetEventValues {
    int laps = 0, difficulty = 0;
    float durationSeconds = 0.0f;
};
QvNetEventValues qvNetEventValues(int activityType, int laps, int minutes, int difficulty);

// The event's kind chosen on "Network Event Type" (its item) sets the port's activity until a
// selection page chooses one of that kind: with none the options knew no type, and the host
// published a race of no laps.
void qvTakeNetEventKind(QvNetPagePort& port, const std::string& item);

class QvPageNetEventType : public QvBasicMenuPage, public QvPopupListener {
public:
    explicit QvPageNetEventType(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void chooseNextPage() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
};

class QvPageNetEventOptions : public QvBasicMenuPage {
public:
    explicit QvPageNetEventOptions(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void saveSettings() override;
    void chooseNextPage() override { chooseFor(getSelectedItemName()); }
    void onAccept(engine::UIInputEvent* event) override;
    void chooseFor(const std::string& item);
    // The spinners' values into the game's records (the Continue item's save).
    void saveValues();

    int laps = 2, minutes = 5, difficulty = 0;
    QvNetEventOptionRows rows;
};

} // namespace game
