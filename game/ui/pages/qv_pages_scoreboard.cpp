#include "game/ui/pages/qv_pages_scoreboard.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_race_results.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace game {

namespace {

std::string tableText(QvUIManager& ui, const char* id) {
    engine::Localization* t = ui.findTextTable("FRONTEND");
    const int index = t ? t->indexOf(id) : -1;
    const char* text = index >= 0 ? t->text(index) : nullptr;
    if (!text) ui.reportMissing("text", id);
    return text ? text : "";
}

} // namespace

void QvUIPageScoreboard::chooseNextPage() {
    nextPage = QvUIPageScoreboardStats::PageName;
    if (auto* ranking = dynamic_cast<QvUIPageScoreboardStats*>(ui().findPage(nextPage)))
        ranking->myScores = isSelectedItem("My Scores");
}

std::uint32_t QvUIPageScoreboardStats::now() const {
    return clock ? clock() : platform::tickCount();
}

std::string QvUIPageScoreboardStats::trackId() const {
    const QvNetPagePort* port = qvNetPagePort();
    if (!port || port->scoreboardTracks.empty()) return {};
    const int n = int(port->scoreboardTracks.size());
    return port->scoreboardTracks[std::size_t(((track % n) + n) % n)];
}

void QvUIPageScoreboardStats::beginShow() {
    offset = 0;
    track = 0;
    nextQuery_ = 0;
    asked_ = false;
    noResults = false;
    rows_.clear();
    QvMoviePage::beginShow();
    setTitleText(tableText(ui(), myScores ? "STR_NET_MY_SCORES" : "STR_NET_RANKING_TITLE").c_str());
    query();
    refresh();
}

bool QvUIPageScoreboardStats::query() {
    const std::uint32_t t = now();
    // The clock's wrap is not a wait of fifty days.
    if (asked_ && std::int32_t(t - nextQuery_) < 0) return false;
    asked_ = true;
    nextQuery_ = t + QueryGapMs;
    ready = false;
    ++queries;
    QvNetPagePort* port = qvNetPagePort();
    const std::string id = trackId();
    std::weak_ptr<bool> alive = alive_;
    const int count = myScores ? OwnRankSearch : offset + Rows;
    if (!port || id.empty() ||
        !port->requestLeaderboard(id, count, [this, alive](bool ok, std::vector<QvScoreRow> rows) {
            if (auto on = alive.lock(); on && *on) take(ok, std::move(rows));
        }))
        take(false, {});
    return true;
}

void QvUIPageScoreboardStats::take(bool ok, std::vector<QvScoreRow> rows) {
    rows_ = ok ? std::move(rows) : std::vector<QvScoreRow>{};
    ready = true;
    const QvNetPagePort* port = qvNetPagePort();
    const std::string own = port ? port->accountName : std::string();
    if (myScores)
        noResults =
            std::none_of(rows_.begin(), rows_.end(), [&](const QvScoreRow& r) { return r.name == own; });
    else
        noResults = int(rows_.size()) <= offset;
    platform::trace(platform::TraceLevel::Info, "UI", "the scoreboard of %s: %d rows%s", trackId().c_str(),
                    int(rows_.size()), ok ? "" : " (the query failed)");
    refresh();
}

std::vector<QvUIPageScoreboardStats::Line> QvUIPageScoreboardStats::lines() const {
    std::vector<Line> out(Rows);
    if (!ready) return out;
    const QvNetPagePort* port = qvNetPagePort();
    const std::string own = port ? port->accountName : std::string();
    std::vector<const QvScoreRow*> shown;
    for (const QvScoreRow& r : rows_)
        if (myScores ? r.name == own : true) shown.push_back(&r);
    const std::size_t first = myScores ? 0 : std::size_t(offset);
    for (int i = 0; i < Rows; ++i) {
        const std::size_t at = first + std::size_t(i);
        if (myScores && i > 0) break;
        if (at >= shown.size()) break;
        const QvScoreRow& r = *shown[at];
        out[std::size_t(i)].pos = r.rank > 0 ? std::to_string(r.rank) : std::string();
        out[std::size_t(i)].name = r.name.substr(0, QvNetPagePort::NameMax + 4);
        out[std::size_t(i)].time =
            r.timeMs > 0 ? QvResultsTable::raceTimeText(float(double(r.timeMs) / 1000.0)) : std::string();
    }
    return out;
}

void QvUIPageScoreboardStats::show(const char* component, const std::string& text) {
    if (!mainLayer_) return;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, component))) {
        t->setTextRaw(text.c_str());
        t->setVisible(text.empty() ? 0 : 1);
    }
}

void QvUIPageScoreboardStats::refresh() {
    QvMoviePage::refresh();
    if (!mainLayer_) return;
    const QvNetPagePort* port = qvNetPagePort();
    const bool tracks = port && !port->scoreboardTracks.empty();
    show("Ranking Track", tracks ? trackId() : std::string());
    show("Ranking Waiting", ready ? std::string() : tableText(ui(), "STR_NET_SEARCHING"));
    show("NetRankingsNoGameRanks",
         ready && noResults ? tableText(ui(), myScores ? "STR_NO_RANK_AVAILABLE" : "STR_NET_NO_RANKS")
                            : std::string());
    const std::vector<Line> shown = lines();
    for (int i = 0; i < Rows; ++i) {
        const std::string n = std::to_string(i + 1);
        show(("Line " + n + " Pos").c_str(), shown[std::size_t(i)].pos);
        show(("Line " + n + " Name").c_str(), shown[std::size_t(i)].name);
        show(("Line " + n + " Time").c_str(), shown[std::size_t(i)].time);
    }
}

void QvUIPageScoreboardStats::onUpDown(engine::UIInputEvent*, int up) {
    if (myScores || !ready || std::int32_t(now() - nextQuery_) < 0) return;
    if (up) {
        if (offset == 0) return;
        offset -= Rows;
    } else {
        if (noResults) return;
        offset += Rows;
    }
    query();
    refresh();
}

void QvUIPageScoreboardStats::onLeftRight(engine::UIInputEvent*, int left) {
    if (!ready || std::int32_t(now() - nextQuery_) < 0) return;
    track += left ? -1 : 1;
    offset = 0;
    query();
    refresh();
}

void QvUIPageScoreboardStats::onButtonY(engine::UIInputEvent*) {
    if (!ready) return;
    if (query()) refresh();
}

} // namespace game
