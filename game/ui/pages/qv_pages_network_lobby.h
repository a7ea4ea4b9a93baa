// The lobby where the players of one network game meet: the six slots with latency,
// readiness and vehicle, what will be raced, the newest chat message, and for the host the
// launch. Both sides reach an options menu from it.
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <string>
#include <vector>

namespace game {

// The icon textures of a latency and of a status.
const char* qvLatencyIcon(float milliseconds);
const char* qvStatusIcon(int status);

// The characters of a line of the lobby's information that stay within the screen (the rows'
// buffers hold more).
inline constexpr std::size_t QvLobbyVehicleRoom = 31;

// One line of the lobby's information about the game.
struct QvLobbyLine {
    enum Kind { Label, Value, Vehicles };
    Kind kind = Value;
    std::string textId;  // from table "FRONTEND", with "%d" given number
    std::string literal; // shown as it stands (the vehicle names)
    int number = 0;
    bool hasNumber = false;
};
// The lines for the game, at most MaxLines: the vehicles the game allows by their names (from
// names, an empty one left out), as many a line as fit in room characters; by their short
// names when the full ones would run past the rows shown (0: no limit) and the short ones
// take fewer lines.
std::vector<QvLobbyLine> qvLobbyLines(const QvLobbyGame& game, const TextLookup& names = {},
                                      std::size_t room = QvLobbyVehicleRoom, std::size_t rows = 0);
// The mask's bits of the vehicles it allows, in order: the bike classes (with the motocross
// bit), then the vehicle types 1 to 8; bits outside these are ignored.
std::vector<int> qvAllowedVehicleBits(std::int32_t mask);
// The text ids (table "FRONTEND") of those vehicles, by their names and by their short names.
std::vector<const char*> qvVehicleNameIds(std::int32_t mask);
std::vector<const char*> qvVehicleShortIds(std::int32_t mask);
// The names joined by ", " into lines of at most room characters; a name longer than a line is
// cut to it.
std::vector<std::string> qvPackNames(const std::vector<std::string>& names, std::size_t room);
// The text id (table "FRONTEND") of a rider's vehicle by its short name, for the riders' narrow
// column; empty for none.
const char* qvRiderVehicleId(int vehicleType, int bikeClass);
// Whether the mask lets the local vehicle race.
bool qvVehicleAllowed(std::int32_t mask, int vehicleType, int bikeClass);
// A chat message cut into the lobby's three lines, at spaces where it can.
std::vector<std::string> qvChatLines(const std::string& text, std::size_t width, std::size_t lines);

class QvPageNetLobby : public QvBasicMenuPage,
                       public net::NetManagerListener,
                       public QvPopupListener,
                       public QvUIDynamicListFormatter {
public:
    static constexpr int MaxLines = 20;
    static constexpr float MismatchDelay = 1.0f;
    static constexpr std::size_t ChatWidth = 48, ChatLineCount = 3;
    enum Result : int {
        ResultTrackMissing = 8,
        ResultLaunch = 11,
        ResultQuit = 12,
        ResultConnectFailed = 14,
        ResultMismatch = 33
    };

    QvPageNetLobby(QvUIManager& manager, bool host) : QvBasicMenuPage(manager), host_(host) {}
    ~QvPageNetLobby() override { stopListening(); }

    void beginShow() override;
    void update(float dt) override;
    void onDeactivated() override;
    void chooseNextPage() override;
    void goBack() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void updateNavigationBar() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    // The six rows as shown: name, latency icon and status icon (empty when hidden), vehicle's text id.
    struct Row {
        std::string name, latencyIcon, statusIcon, vehicle;
    };
    void refreshPlayers();
    void refreshInformation();
    void refreshChat();
    const Row& row(int i) const { return rows_[std::size_t(i)]; }
    const std::vector<QvLobbyLine>& lines() const { return lines_; }
    const std::vector<std::string>& chatLines() const { return chat_; }
    bool isHost() const { return host_; }
    float mismatchTimer = 0.0f;

private:
    void listen();
    void stopListening();
    void ask(const char* title, const char* message, int buttons, int first, int second, int defaultButton);
    void checkVehicle();
    void showRows();

    bool host_;
    bool listening_ = false;
    bool informationDirty_ = false;
    bool trackMessagePending_ = false;
    Row rows_[QvNetPagePort::LobbySlots];
    std::vector<QvLobbyLine> lines_;
    std::vector<std::string> chat_;
};

class QvPageNetLobbyHost : public QvPageNetLobby {
public:
    explicit QvPageNetLobbyHost(QvUIManager& manager) : QvPageNetLobby(manager, true) {}
};

class QvPageNetLobbyClient : public QvPageNetLobby {
public:
    explicit QvPageNetLobbyClient(QvUIManager& manager) : QvPageNetLobby(manager, false) {}
};

// "Network Host Options" and "Network Client Options".
class QvPageNetLobbyOptions : public QvBasicMenuPage {
public:
    explicit QvPageNetLobbyOptions(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void chooseNextPage() override;
    // The friend items when the item is one of them; false otherwise.
    bool chooseFor(const std::string& item);
};

} // namespace game
