// The pause's way to a race on another track: the kind of event, the event, the track, then the
// options of the activity found there; the race loads anew with them. Only events a local
// player's vehicle can race are offered.
#pragma once

#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pause/qv_pause_pages.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class UIListContainer;
}

namespace game {

// The vehicle types of the local players, a flag each (nine types).
std::array<bool, 9> localVehicleTypes(const QvUIManager& ui);
// The listed activities of the type (17 free ride) that take one of the vehicles.
std::vector<QvUIActivityChoice> listedActivitiesOfType(const QvUIManager& ui, int type);

// A list's offered lines closed up from where its first line stands, the others hidden.
class QvPauseLineArrangement {
public:
    void arrange(engine::UIListContainer* list, float spacing);

private:
    bool placed_ = false;
    float top_ = 0.0f;
};

class QvPagePauseEventType : public QvPagePauseMenu {
public:
    static constexpr const char* PageName = "Event Type";
    static constexpr float Spacing = 25.0f;
    explicit QvPagePauseEventType(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    // Racing and freestyle offered when a listed track has such an event for the vehicles.
    void loadSettings() override;

private:
    QvPauseLineArrangement lines_;
};

// Racing (types 0-11) or freestyle (12-16) events, by the page's main layer, a line each named
// by its activity type; open class, hill climb and machine challenge stand for their second
// types too.
class QvPagePauseEventSelection : public QvPagePauseMenu {
public:
    static constexpr const char* RacingLayer = "PauseRacingSelection";
    static constexpr float Spacing = 25.0f;
    explicit QvPagePauseEventSelection(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void loadSettings() override;
    // The activity types a line stands for (its name's type, and the second one); none for a
    // line of no type.
    static std::vector<int> typesOfLine(std::string_view line);

private:
    QvPauseLineArrangement lines_;
};

// The tracks offering the event chosen before (the free ride from the event type page), a name
// a row; the track chosen, its activity's options come next.
class QvPagePauseTrackSelection : public QvPagePauseNameList {
public:
    static constexpr const char* PageName = "Track Selection";
    explicit QvPagePauseTrackSelection(QvUIManager& manager) : QvPagePauseNameList(manager) {}
    void loadSettings() override;
    void beginShow() override;
    void chooseNextPage() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    const std::vector<QvUIActivityChoice>& tracks() const { return tracks_; }
    int activityType() const { return type_; }

private:
    int entryCount() const override { return int(tracks_.size()); }
    std::vector<QvUIActivityChoice> tracks_;
    int type_ = -1;
};

// The event's page before its options: its lines and their pages are the page file's.
class QvPagePauseEventOptions : public QvPagePauseMenu {
public:
    static constexpr const char* PageName = "Event Options";
    explicit QvPagePauseEventOptions(QvUIManager& manager) : QvPagePauseMenu(manager) {}
};

} // namespace game
