// The statistics page "Game Statistics": the player's career statistics in three categories,
// chosen with left and right, in a scrolling list. Read-only: nothing to accept, back leaves.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <string>
#include <vector>

namespace game {

class QvUITextToggle;

// What the page asks of the game statistics record: statistic n's text and value.
class QvStatisticsSource {
public:
    virtual ~QvStatisticsSource() = default;
    virtual void statistic(int index, std::string& text, std::string& value) const = 0;
};

class QvPageGameStats : public QvBasicMenuPage, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Game Statistics";
    static constexpr std::size_t TextCapacity = 39;
    static constexpr std::size_t ValueCapacity = 19;
    struct Category {
        int first, count;
    };
    static constexpr Category Categories[3] = {{0, 12}, {12, 12}, {24, 6}};

    explicit QvPageGameStats(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    void onLoaded() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    // Left and right go straight to the category; every other input to the page base.
    void onInputPressed(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onAccept(engine::UIInputEvent*) override {}
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    void showCategory(int index);
    int firstStatistic() const { return first_; }
    int statisticCount() const { return count_; }

    // The game statistics record; not owned, null shows empty rows.
    const QvStatisticsSource* source = nullptr;

protected:
    // The main layer's list and header, and the first category.
    void findComponents();

private:
    QvUIDynamicScrollingList* list_ = nullptr;
    QvUITextToggle* header_ = nullptr;
    int first_ = 0;
    int count_ = 0;
};

// The hall of fame: the three best of a record kept of a track's activity, the event type,
// the track, the activity and the record kind chosen with left and right (every stock
// track's activities that keep records, by the menus' event types; the kinds are the
// activity type's), a rank a row (the holder's initials and the value). A changed row
// refills the rows after it. Read-only: nothing to accept, back leaves.
class QvPageHOF : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Hall of Fame";
    static constexpr int Ranks = 3;
    static constexpr std::size_t TextCapacity = 79;
    explicit QvPageHOF(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onUpDown(engine::UIInputEvent*, int) override {}
    void onAccept(engine::UIInputEvent*) override {}
    void updateNavigationBar() override;
    // The selected row lights up whole, its name and its value.
    void update(float dt) override;

    // The event types that have activities, in the menus' order; the one shown.
    std::vector<int> events() const;
    int event() const;
    // The tracks of the event shown, in their order; the activities of one.
    std::vector<std::string> tracks() const;
    std::vector<std::string> activities(const std::string& track) const;
    int track() const { return track_; }
    int activity() const { return activity_; }
    int record() const { return record_; }
    // The record kinds of the activity shown.
    int recordKinds() const;

private:
    const QvHallOfFameActivity* shownActivity() const;
    bool ofEvent(const QvHallOfFameActivity& a) const;
    void fillTracks();
    void fillActivities();
    void showActivity();
    void showRecord();
    std::string textOf(const char* id);
    void setText(const char* component, const std::string& text);
    std::vector<QvHallOfFameActivity> shown_;
    int event_ = 0;
    int track_ = 0;
    int activity_ = 0;
    int record_ = 0;
};

} // namespace game
