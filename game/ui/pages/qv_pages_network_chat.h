// "Network Chat": the session's chat history, newest message on top, and the line the player
// types sent to everybody. "Network Optimatch": the game to search for, turned into the
// game list's criteria.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <string>
#include <vector>

namespace game {

class QvPageNetChat : public QvTextEntry, public net::NetManagerListener, public QvUIDynamicListFormatter {
public:
    static constexpr std::size_t MaxLines = 64, LineChars = 128, WrapChars = 40;
    explicit QvPageNetChat(QvUIManager& manager) : QvTextEntry(manager) {}
    ~QvPageNetChat() override { stopListening(); }

    void beginShow() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void onDeactivated() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    struct Line {
        std::string text;
        int senderSlot = -1;
    };
    // The lines as the log shows them, top down.
    std::vector<Line> shownLines() const;
    void rebuildLog();
    // Sends a typed line; false for an empty one or one that could not go.
    bool sendText(const std::string& text);

private:
    void listen();
    void stopListening();
    QvUIDynamicList* log() const;

    bool listening_ = false;
    // Stored as the log reads them bottom up: each message's lines reversed, oldest first.
    std::vector<Line> lines_;
};

class QvPageNetOptimatch : public QvBasicMenuPage {
public:
    explicit QvPageNetOptimatch(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    void beginShow() override;
    void loadSettings() override;
    void saveSettings() override;
    void chooseNextPage() override { chooseFor(getSelectedItemName()); }
    void onAccept(engine::UIInputEvent* event) override;
    void chooseFor(const std::string& item);
    bool acceptsOn(const std::string& item) const;
    // The criteria of the choices, into the port.
    void saveCriteria();
    // The event option changed: the tracks offered follow.
    void fillTracks();

    // 0 any event, otherwise the event type plus 1; the chosen track's id (-1 any).
    int eventOption = 0, trackId = -1, maxPlayers = 1;
    bool searchIdSelectable = false;
    std::vector<std::pair<int, std::string>> tracks;
};

} // namespace game
