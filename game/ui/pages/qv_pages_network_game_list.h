// "Network Game List": runs a server search with the criteria the page before it prepared,
// lists the games found that accept the local vehicle choice, and joins one, searches again
// or turns to hosting.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace game {

class QvPageNetGameList : public QvBasicMenuPage,
                          public QvUIDynamicListFormatter,
                          public net::NetManagerListener,
                          public QvPopupListener {
public:
    static constexpr const char* PageName = "Network Game List";
    // The page lists this many games; further servers of one search are dropped.
    static constexpr int MaxEntries = 25;
    static constexpr std::uint32_t RefreshPauseMs = 1000;
    static constexpr int ResultPassword = 28;

    explicit QvPageNetGameList(QvUIManager& manager);
    ~QvPageNetGameList() override { stopListening(); }

    void onLoaded() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void onDeactivated() override {}
    void updateNavigationBar() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onButtonX(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void chooseNextPage() override;

    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // Starts the search (the page's showing, once its movie stood).
    void startSearch();
    // The refresh input; false when it was too early or the search still runs.
    bool refreshSearch();

    struct Entry {
        int server = -1;
        net::NetworkGameAttributeList attributes;
        bool locked = false;
    };
    int entryCount() const { return int(entries_.size()); }
    const Entry& entry(int i) const { return entries_[std::size_t(i)]; }
    bool searchFinished() const { return searchFinished_; }
    // The entry chosen: the list's selection, or the first without a list.
    int selectedEntry() const;

    // Milliseconds of the system timer (a test's clock in tests).
    std::function<std::uint32_t()> clock;

private:
    void clearEntries();
    void showSearching(bool on);
    void listen();
    void stopListening();
    QvUIDynamicList* list() const;

    std::vector<Entry> entries_;
    bool searchFinished_ = true;
    bool listening_ = false;
    std::uint32_t nextRefreshMs_ = 0;
};

} // namespace game
