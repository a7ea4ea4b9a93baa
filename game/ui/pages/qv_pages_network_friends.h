// The online friend list and the players met in the session: the popup that asks for the
// list and the one that closes it, the two lists, and the menus of actions on one friend or
// player. What a friend's flag word shows: its icon, its status text and the actions its
// menu offers. Every way out of these pages passes through the closing popup.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/pages/qv_pages_network_popups.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The flag word's bits.
enum QvFriendFlag : std::uint32_t {
    QvFriendOnline = 0x4,
    QvFriendPlaying = 0x8,
    QvFriendJoinable = 0x80,
    QvFriendInvitingUs = 0x300,
    QvFriendInvitedByUs = 0x400,
    QvFriendRequestingUs = 0x8000,
    QvFriendRequestedByUs = 0x10000,
    QvFriendJoinableToo = 0x400000,
};

// The icon texture a friend shows; empty for none.
const char* qvFriendIcon(std::uint32_t flags);
// The colour of the rows' status mark for that icon (0: no mark).
std::uint32_t qvFriendIconColor(std::uint32_t flags);
// The status text of table "NETWORK".
const char* qvFriendStatusText(std::uint32_t flags);
// The kind of the friend menu (1 to 8) that the flags ask for.
int qvFriendMenuKind(std::uint32_t flags);

class QvPagePopupNetFriendList : public QvNetWaitPopup {
public:
    explicit QvPagePopupNetFriendList(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

protected:
    void onExpired() override;
    void onTimedOut() override;
};

class QvPagePopupNetCloseFriendList : public QvNetWaitPopup {
public:
    explicit QvPagePopupNetCloseFriendList(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;

protected:
    void onExpired() override;
    // A list the service never closes is taken as closed: the player is not held.
    void onTimedOut() override { onNetEvent(QvNetEventFriendListClosed, nullptr); }
};

// What the four list and menu pages share: listening to the manager, the details box of
// one friend or player, and the questions they ask on "Popup".
class QvFriendPageBase : public QvBasicMenuPage, public net::NetManagerListener, public QvPopupListener {
public:
    static constexpr float LineSpacing = 27.0f;
    explicit QvFriendPageBase(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    ~QvFriendPageBase() override { stopListening(); }
    void onNetEvent(std::int32_t, const void*) override {}
    void onPopupResult(QvPagePopup*, int) override {}
    void onAccept(engine::UIInputEvent* event) override;
    void goToNextPage() override;
    // Whether the accept input has anything to choose.
    virtual bool canChoose() const { return true; }

    // The details box of a friend (index in the friend list, -1 hides the box) or a player.
    void showFriendDetails(int index);
    void showPlayerDetails(const std::string& name);
    // The text ids the details box shows, for whoever checks it.
    std::string statusShown;
    bool boxShown = false, gameShown = false;

protected:
    bool inRace() const;
    void listen();
    void stopListening();
    void show(const char* component, bool on);
    // The details box's lines LineSpacing apart from the box's top, the game's two first.
    void place(bool withGame);
    void setText(const char* component, const std::string& text);
    void setTextId(const char* component, const char* id);
    // A question (two buttons, the second the default) or a message (one button) on "Popup",
    // this page its listener; "Popup" is the next page.
    void ask(const char* title, const char* message, const char* first, int firstResult, const char* second,
             int secondResult);
    // Arranges the selectable items of the menu LineSpacing apart from the first item's place;
    // the others hidden. Returns how many are selectable.
    int arrange(const std::vector<const char*>& items);
    void navigation(bool select);
    bool listening_ = false;
    float firstItemY_ = -1.0f;
};

class QvPageNetFriendList : public QvFriendPageBase, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Network Friend List";
    explicit QvPageNetFriendList(QvUIManager& manager) : QvFriendPageBase(manager) {}
    void onLoaded() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onDeactivated() override;
    void chooseNextPage() override;
    void goBack() override;
    void updateNavigationBar() override { navigation(rows() > 0); }
    bool canChoose() const override { return rows() > 0; }
    void onPopupResult(QvPagePopup* popup, int result) override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onSelectionChanged(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    int rows() const;

private:
    QvUIDynamicList* list() const;
    std::vector<QvFriend> friends_;
};

// The actions on the selected friend.
class QvPageNetFriendMenu : public QvFriendPageBase {
public:
    static constexpr const char* PageName = "Network Friend Menu";
    enum Result : int {
        ResultRemove = 20,
        ResultDeclineRequest = 21,
        ResultCancelRequest = 22,
        ResultDeclineInvite = 24,
        ResultNoFriends = 25,
        ResultEndSession = 29,
        ResultQuitActivity = 30,
    };
    explicit QvPageNetFriendMenu(QvUIManager& manager) : QvFriendPageBase(manager) {}
    void beginShow() override;
    void onAnimOnDone() override;
    void update(float dt) override;
    void chooseNextPage() override;
    void updateNavigationBar() override { navigation(selectable_ > 0); }
    bool canChoose() const override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // An item chosen: nothing for one the menu does not offer.
    void chooseItem(const std::string& item);

    // The menu's kind and its selectable items, in their order.
    int kind = 3;
    std::vector<std::string> offered;
    // 0 open, 1 back to the list, 2 no friend left.
    int closing = 0;
    std::string friendName;

private:
    void build();
    QvFriend selected() const;
    void backToList();
    void joinFriend();
    int selectable_ = 0;
};

class QvPageNetPlayerList : public QvFriendPageBase, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Network Player List";
    explicit QvPageNetPlayerList(QvUIManager& manager) : QvFriendPageBase(manager) {}
    void onLoaded() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void chooseNextPage() override;
    void goBack() override;
    void updateNavigationBar() override { navigation(!players_.empty()); }
    bool canChoose() const override { return !players_.empty(); }
    void onNetEvent(std::int32_t code, const void* data) override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onSelectionChanged(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void refreshPlayers();
    const std::vector<QvSessionPlayer>& players() const { return players_; }
    // The rows' colours: a player in the session, and one who has left it.
    std::uint32_t activeColor = 0xFF000000u, historyColor = 0xFFFFFFFFu;

private:
    QvUIDynamicList* list() const;
    std::vector<QvSessionPlayer> players_;
};

// The actions on the selected player: ban (a host) and add as a friend.
class QvPageNetPlayerMenu : public QvFriendPageBase {
public:
    static constexpr const char* PageName = "Network Player Menu";
    enum Result : int { ResultBan = 13, ResultAddFriend = 15 };
    explicit QvPageNetPlayerMenu(QvUIManager& manager) : QvFriendPageBase(manager) {}
    void beginShow() override;
    void onAnimOnDone() override;
    void chooseNextPage() override;
    void goBack() override;
    void updateNavigationBar() override { navigation(!offered.empty()); }
    bool canChoose() const override { return !offered.empty(); }
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void chooseItem(const std::string& item);
    std::vector<std::string> offered;

private:
    void build();
};

} // namespace game
