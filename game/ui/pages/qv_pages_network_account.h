// The text entries of network play: the game search id or, on a LAN, the address of a
// direct connection; the hosted game's password; the password typed to join a game; the
// player's name, password and e-mail address.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <climits>
#include <cstdint>
#include <string>

namespace game {

// A dotted IPv4 address (four numbers 0-255) in host order; false for anything else.
bool qvParseDottedAddress(const std::string& text, std::uint32_t& address);
// A password or search id typed as digits; -1 for the empty text, false for other text.
bool qvParseTypedNumber(const std::string& text, int& value);

// A host typed for a direct connection: a dotted address, then optionally ':' and a port of
// 1-65535 (port 0 when none is typed). What is wrong with the text, when something is.
enum class QvDirectTargetFault { None, Address, Port };
QvDirectTargetFault qvParseDirectTarget(const std::string& text, std::uint32_t& address, std::uint16_t& port);

// The entries act on an accepted Done key; acceptText is that step with the typed text.
class QvNetKeyboard : public QvTextEntry {
public:
    using QvTextEntry::QvTextEntry;
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Back"; }
    // An accepted entry that leads on goes to its next page; otherwise back.
    void goBack() override;
    // False when the text is refused (the page stays).
    virtual bool acceptText(const std::string& text) = 0;
    // The keyboard's length and mask.
    void shape(int maxLength, bool masked);
    // The text the entry starts with.
    std::string initialText;
    // The page's title, from the table's entry.
    static constexpr const char* TitleName = "KeyboardTitle";
    void showTitle(const char* table, const char* id);
    // The warning of a refused text (a message of table "NETWORK"); the page stays beneath it.
    void refuse(const char* message);
    // The message last refused with, empty when none since the page showed.
    std::string refusal;
};

class QvNetSessionNameKeyboard : public QvNetKeyboard {
public:
    // "255.255.255.255:65535"
    static constexpr int AddressChars = 21, SearchIdChars = 8;
    explicit QvNetSessionNameKeyboard(QvUIManager& manager) : QvNetKeyboard(manager) {}
    void loadSettings() override;
    void beginShow() override;
    bool acceptText(const std::string& text) override;
};

class QvNetSessionPasswordKeyboard : public QvNetKeyboard {
public:
    explicit QvNetSessionPasswordKeyboard(QvUIManager& manager) : QvNetKeyboard(manager) {}
    void loadSettings() override;
    void beginShow() override;
    bool acceptText(const std::string& text) override;
};

// The password goes with the join and the host checks it; a wrong one comes back as the
// join's answer.
class QvNetSessionPasswordJoinKeyboard : public QvNetKeyboard {
public:
    explicit QvNetSessionPasswordJoinKeyboard(QvUIManager& manager) : QvNetKeyboard(manager) {}
    void loadSettings() override;
    void beginShow() override;
    void onBack(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Network Player Options"; }
    bool acceptText(const std::string& text) override;
};

class QvNameOrPasswordKeyboard : public QvNetKeyboard {
public:
    enum Mode : int { UserName = 0, Password = 1, Email = 2 };
    static constexpr std::size_t PasswordMax = 30, EmailMax = 30;
    explicit QvNameOrPasswordKeyboard(QvUIManager& manager) : QvNetKeyboard(manager) {}
    void loadSettings() override;
    void beginShow() override;
    void chooseNextPage() override {}
    void onBack(engine::UIInputEvent* event) override;
    bool acceptText(const std::string& text) override;
    int mode = UserName;
};

// The account summary the login chart shows: the name, e-mail and password (one "*" a
// character) with a row each that opens the keyboard for it, and the rows that log in or create
// the account, each told to the chart as its flow event.
class QvEnterNameAndPasswordPage : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Enter Name And Password";
    static constexpr std::size_t ShownStars = 31;
    explicit QvEnterNameAndPasswordPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void loadSettings() override;
    void chooseNextPage() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // The password as the page shows it.
    static std::string stars(const QvNetPagePort& port);
};

// A list the login chart shows (the accounts to choose from): its rows, their formatter and a
// third button are the chart's. The chosen row's index goes to the chart as its flow event;
// Back sends -1 and the third button -4.
class QvPageDynamicList : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Network Choose Account";
    static constexpr std::int32_t EventBack = -1, EventThirdButton = -4;
    explicit QvPageDynamicList(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void updateNavigationBar() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onDeactivated() override;

    QvUIDynamicListFormatter* formatter = nullptr;
    int itemCount = 0;
    // A text id of FRONTEND; empty for none.
    std::string thirdButton;
    // The last flow event sent, for whoever checks it.
    static constexpr std::int32_t NoEvent = INT32_MIN;
    std::int32_t sentEvent = NoEvent;

private:
    void send(std::int32_t event);
};

} // namespace game
