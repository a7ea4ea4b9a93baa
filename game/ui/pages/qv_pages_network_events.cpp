#include "game/ui/pages/qv_pages_network_events.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"

#include <algorithm>

namespace game {

QvNetEventOptionRows qvNetEventOptionRows(int type) {
    QvNetEventOptionRows r;
    switch (type) {
    case 17:
    case 12:
        break; // free ride, gaps: no options
    case 5:
    case 9:
        // A hill climb and a machine challenge run once.
        r.lapsEnabled = true;
        r.fixedLaps = 1;
        break;
    case 13:
    case 14:
    case 15:
        r.durationEnabled = r.durationSelectable = true;
        break;
    case 16:
        r.durationEnabled = r.durationSelectable = r.difficultyEnabled = r.difficultySelectable = true;
        break;
    default:
        r.lapsEnabled = r.lapsSelectable = true;
        break;
    }
    return r;
}

QvNetEventValues qvNetEventValues(int type, int laps, int minutes, int difficulty) {
    QvNetEventValues v;
    const int m = std::clamp(minutes, 0, 99);
    if ((type >= 0 && type <= 8) || type == 10 || type == 11) {
        v.laps = type == 5 ? 1 : std::clamp(laps, 1, 99);
    } else if (type >= 13 && type <= 15) {
        v.durationSeconds = float(m * 60);
    } else if (type == 16) {
        v.durationSeconds = float(m * 60);
        v.difficulty = std::clamp(difficulty, 0, 100);
    }
    return v;
}

// "Network Event Type"

void qvTakeNetEventKind(QvNetPagePort& port, const std::string& item) {
    const int type = port.activityType;
    const bool race = type >= ActivitySupercross && type < ActivityGaps;
    const bool freestyle = type >= ActivityGaps && type <= ActivityFreeRide;
    if (engine::sameUIName(item, "Network Racing Selection") || engine::sameUIName(item, "Custom Tracks")) {
        if (!race) port.activityType = ActivityNational;
    } else if (engine::sameUIName(item, "Network Freestyle Selection")) {
        if (!freestyle) port.activityType = ActivityFreeRide;
    }
}

void QvPageNetEventType::beginShow() {
    QvBasicMenuPage::beginShow();
    const QvNetPagePort* port = qvNetPagePort();
    if (!menuList_ || !port) return;
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (engine::UIComponent* line = menuList_->getChild(i))
            if (engine::sameUIName(line->name().c_str(), "Network Freestyle Selection"))
                line->setSelectable(port->allVehicles == 2 ? 0 : 1);
}

void QvPageNetEventType::chooseNextPage() {
    const std::string item = getSelectedItemName();
    if (engine::sameUIName(item, "Custom Tracks"))
        nextPage = "Network Racing Selection";
    else
        QvBasicMenuPage::chooseNextPage();
    if (QvNetPagePort* port = qvNetPagePort()) qvTakeNetEventKind(*port, item);
}

void QvPageNetEventType::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

// "Network Event Options"

void QvPageNetEventOptions::beginShow() {
    QvBasicMenuPage::beginShow();
    const QvNetPagePort* port = qvNetPagePort();
    rows = qvNetEventOptionRows(port ? port->activityType : -1);
    if (rows.fixedLaps >= 0) laps = rows.fixedLaps;
    // A race runs at least two laps.
    if (rows.lapsSelectable && laps <= 1) laps = 2;
    if (!mainLayer_) return;
    const auto apply = [this](const char* item, bool enabled, bool selectable) {
        if (engine::UIComponent* c = mainLayer_->findComponent(item)) {
            c->setEnabled(enabled ? 1 : 0);
            c->setSelectable(selectable ? 1 : 0);
        }
    };
    apply("Number of Laps", rows.lapsEnabled, rows.lapsSelectable);
    apply("Duration", rows.durationEnabled, rows.durationSelectable);
    apply("Difficulty", rows.difficultyEnabled, rows.difficultySelectable);
    if (engine::UIComponent* vehicles = mainLayer_->findComponent("Vehicle Preferences"))
        vehicles->setSelectable(port && port->allVehicles == 0 ? 0 : 1);
    if (auto* spinner = dynamic_cast<QvUISpinner*>(mainLayer_->findComponent("Number of Laps Value")))
        spinner->setValue(laps, 0);
}

void QvPageNetEventOptions::saveValues() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    const QvNetEventValues v = qvNetEventValues(port->activityType, laps, minutes, difficulty);
    port->laps = v.laps;
    port->durationSeconds = v.durationSeconds;
    port->difficulty = v.difficulty;
}

void QvPageNetEventOptions::saveSettings() {
    if (mainLayer_) {
        if (auto* s = dynamic_cast<QvUISpinner*>(mainLayer_->findComponent("Number of Laps Value")))
            laps = s->value;
        if (auto* s = dynamic_cast<QvUISpinner*>(mainLayer_->findComponent("Duration Value")))
            minutes = s->value;
        if (auto* s = dynamic_cast<QvUISpinner*>(mainLayer_->findComponent("Difficulty Value")))
            difficulty = s->value;
    }
    if (engine::sameUIName(getSelectedItemName(), "Continue")) saveValues();
}

void QvPageNetEventOptions::onAccept(engine::UIInputEvent* event) {
    const std::string item = getSelectedItemName();
    if (engine::sameUIName(item, "Continue") || engine::sameUIName(item, "Vehicle Preferences"))
        QvBasicMenuPage::onAccept(event);
}

void QvPageNetEventOptions::chooseFor(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    if (engine::sameUIName(item, "Continue")) {
        if (port && port->hostExists()) {
            port->publishGameAttributes();
            nextPage = "Network Lobby Host";
        } else {
            nextPage = "Popup Network Host Game";
        }
    } else if (engine::sameUIName(item, "Vehicle Preferences")) {
        nextPage = "Network Vehicle Filter";
    }
}

} // namespace game
