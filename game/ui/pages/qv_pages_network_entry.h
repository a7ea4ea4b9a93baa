// The pages that open network play and carry every road into a session: the choice of split
// screen, online or LAN, the online and the LAN hub, and the rider and vehicle choice that
// every road passes on its way to the join or the lobby.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

// Where "Network Player Options" goes from a route: the page Continue leads to (null: the
// page's own choice stands), the page Back leads to (null: the stored previous page) and
// whether Back releases the client.
struct QvNetRouteStep {
    const char* next = nullptr;
    const char* back = nullptr;
    bool releaseClient = false;
};
QvNetRouteStep qvNetRouteStep(int route, const QvNetPagePort& port);

// The page's title from a text of another table than the page's.
void qvNetTitleFrom(QvPage& page, const char* table, const char* id);

class QvUINetworkLoginFlowChart;
class QvMultiplayerTypeSelection;

// The online user agreement: its lines scroll a line at a time; accepting it goes on with the
// opener's sign-in, cancelling shows the opener again. The lines are the FRONTEND table's
// entries after the title, its id with "_LINE_1" onwards, as many as the table holds in a row.
class QvNetEULAPage : public QvBasicMenuPage, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Net EULA";
    static constexpr int MaxLines = 200;
    static constexpr const char* TitleId = "STR_NET_EULA";
    explicit QvNetEULAPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void updateNavigationBar() override;
    void goToNextPage() override;
    void goBack() override;
    void onDeactivated() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    const std::vector<std::string>& lines() const { return lines_; }
    // The page that showed the agreement ("Multiplayer Type" sets itself).
    QvMultiplayerTypeSelection* opener = nullptr;

private:
    std::vector<std::string> lines_;
};

class QvMultiplayerTypeSelection : public QvBasicMenuPage, public engine::FlowChartDoneListener {
public:
    static constexpr const char* PageName = "Multiplayer Type";
    explicit QvMultiplayerTypeSelection(QvUIManager& manager);
    ~QvMultiplayerTypeSelection() override;

    // The text component where the page says why a way cannot be taken.
    static constexpr const char* NoteName = "Multiplayer Note";

    void onAccept(engine::UIInputEvent* event) override;
    void beginShow() override;
    void chooseNextPage() override { chooseFor(getSelectedItemName()); }
    void goBack() override;
    void updateNavigationBar() override;

    // Why the item cannot be taken in this build, as a text id, or null when it can: online
    // without a service, a LAN without a network, a way whose next page the interface lacks.
    const char* unavailable(const std::string& item);
    // The note set to the text (null: cleared).
    void showNote(const char* id);

    // The network preparation of an accepted item (nothing for an item not selectable).
    void prepareFor(const std::string& item, bool selectable);
    void chooseFor(const std::string& item);
    // The login chart's result: 0 the network main page, 1 and 2 this page again.
    void onLoginDone(int result);
    // The login chart built and started afresh (the agreement accepted goes on with it).
    void startLogin();
    void onFlowChartDone(engine::FlowChart* chart) override;

private:
    // Built and started each time online is chosen; it shows the name and password page.
    std::unique_ptr<QvUINetworkLoginFlowChart> login_;
};

// The online and the LAN hub share their roads; their menus differ.
class QvPageNetHub : public QvBasicMenuPage, public net::NetManagerListener {
public:
    using QvBasicMenuPage::QvBasicMenuPage;
    ~QvPageNetHub() override;
    void chooseNextPage() override { chooseFor(getSelectedItemName()); }
    void goBack() override;
    void onAnimOnDone() override;
    void onDeactivated() override;
    virtual void chooseFor(const std::string& item);

protected:
    // Host, quick search and search, common to both hubs.
    bool chooseCommon(const std::string& item, const char* hostPreferences);
};

class QvPageNetMain : public QvPageNetHub, public QvPopupListener {
public:
    static constexpr const char* PageName = "Network Main";
    explicit QvPageNetMain(QvUIManager& manager) : QvPageNetHub(manager) {}

    void beginShow() override;
    void onDeactivated() override;
    void chooseFor(const std::string& item) override;
    void update(float dt) override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The friend request and invitation marks and the menu's slide (0 or 56 units).
    void refreshInvitations();
    bool requestShown = false, inviteShown = false;
    // A friend's invitation arrived: asked once per inviter on a popup, Accept going to its
    // game, Decline answering it. The inviter asked about (empty none).
    std::string inviter;
    static constexpr const char* InviterEntry = "STR_DYN_NET_INVITER";
    float menuOffset = 0.0f;
    static constexpr float SlideUnits = 56.0f;

private:
    void askInvitation();
    // The inviter to ask about once the page stands (a push while it shows lands beneath it).
    std::string invitationDue_;
    bool asking_ = false;
};

class QvPageLanMain : public QvPageNetHub, public QvPopupListener {
public:
    static constexpr const char* PageName = "Lan Main";
    explicit QvPageLanMain(QvUIManager& manager) : QvPageNetHub(manager) {}

    void beginShow() override;
    void chooseFor(const std::string& item) override;
    void update(float dt) override;
    void onNetEvent(std::int32_t, const void*) override {}
    void onPopupResult(QvPagePopup* popup, int result) override;

private:
    bool trackMessagePending_ = false;
};

class QvPageNetPlayerOptions : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Network Player Options";
    explicit QvPageNetPlayerOptions(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    void chooseNextPage() override;
    void goBack() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
};

} // namespace game
