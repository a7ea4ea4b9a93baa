// The online scoreboard: its menu (a track's race times from the top, or the player's own
// rank) and the ranking page, eight rows a page, one track at a time, from the service's
// records of the races reported to it. A page asks at most once a second and shows that it
// waits until the answer comes; a failed or empty answer says there are no ranks.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/pages/qv_pages_network_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class QvUIPageScoreboard : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Online Scoreboard";
    explicit QvUIPageScoreboard(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    // Both rows lead to the ranking page; "My Scores" shows the player's own rank there.
    void chooseNextPage() override;
};

class QvUIPageScoreboardStats : public QvMoviePage {
public:
    static constexpr const char* PageName = "Race Time Ranking Page";
    static constexpr int Rows = 8;
    // The ranks asked for the player's own: the service gives the first ones only.
    static constexpr int OwnRankSearch = 100;
    static constexpr std::uint32_t QueryGapMs = 1000;
    explicit QvUIPageScoreboardStats(QvUIManager& manager) : QvMoviePage(manager) {}
    ~QvUIPageScoreboardStats() override { *alive_ = false; }

    void beginShow() override;
    void refresh() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onAccept(engine::UIInputEvent* event) override { onButtonY(event); }

    // Asks for the rows shown when a second has passed since the last query; false when it
    // did not ask.
    bool query();
    // A line's texts as shown: its place, name and time.
    struct Line {
        std::string pos, name, time;
    };
    std::vector<Line> lines() const;

    bool myScores = false;
    int offset = 0;
    int track = 0;
    bool ready = false, noResults = false;
    int queries = 0;
    // Milliseconds; the system's by default.
    std::function<std::uint32_t()> clock;

private:
    std::uint32_t now() const;
    std::string trackId() const;
    void take(bool ok, std::vector<QvScoreRow> rows);
    void show(const char* component, const std::string& text);
    std::vector<QvScoreRow> rows_;
    std::uint32_t nextQuery_ = 0;
    bool asked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace game
