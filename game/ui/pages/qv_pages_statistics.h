// The statistics page "Game Statistics": the player's career statistics in three categories,
// chosen with left and right, in a scrolling list. Read-only: nothing to accept, back leaves.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <string>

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

} // namespace game
