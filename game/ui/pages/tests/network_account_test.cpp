#include "game/ui/pages/qv_pages_network_account.h"
#include "game/ui/pages/qv_pages_network_entry.h"
#include "game/ui/pages/qv_pages_network_popups.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

#include <algorithm>

namespace game::testing {
namespace {

TEST(TypedAddress, OnlyFourNumbersUpTo255AreAnAddress) {
    struct Case {
        const char* text;
        bool valid;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"127.0.0.1", true, 0x7F000001u},
        {"192.168.1.20", true, 0xC0A80114u},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"256.0.0.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"", false, 0},
        {"a.b.c.d", false, 0},
        {"1..2.3", false, 0},
        {"1.2.3.4 ", false, 0},
        {"-1.2.3.4", false, 0},
        {"0001.2.3.4", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t address = 99;
        EXPECT_EQ(qvParseDottedAddress(c.text, address), c.valid);
        if (c.valid) {
            EXPECT_EQ(address, c.address);
        }
    }
}

TEST(TypedAddress, NumbersTypedOnTheKeyboards) {
    int v = 0;
    EXPECT_TRUE(qvParseTypedNumber("", v));
    EXPECT_EQ(v, -1);
    EXPECT_TRUE(qvParseTypedNumber("1234", v));
    EXPECT_EQ(v, 1234);
    EXPECT_FALSE(qvParseTypedNumber("12a", v));
    EXPECT_FALSE(qvParseTypedNumber("-5", v));
    EXPECT_FALSE(qvParseTypedNumber("99999999999", v));
}

using NetworkKeyboards = NetworkPagesTest;

TEST_F(NetworkKeyboards, ADirectAddressLeadsToTheDirectPopupAndABadOneIsRefusedThere) {
    port.networkMode = QvNetLan;
    open("Lan Main");
    open("Network Session Name");
    auto* name = page<QvNetSessionNameKeyboard>("Network Session Name");
    port.sessionPassword = 5;
    name->acceptText("10.0.0.7");
    ui.tick(0);
    EXPECT_EQ(port.directAddress, 0x0A000007u);
    EXPECT_TRUE(port.directConnect);
    EXPECT_EQ(port.networkRoute, QvRouteDirectConnect);
    EXPECT_EQ(port.sessionPassword, -1);
    EXPECT_TRUE(port.client);
    EXPECT_EQ(top(), "Popup Network Direct IP");

    ui.popPage(0, 0, nullptr);
    ui.tick(0);
    open("Network Session Name");
    name->acceptText("300.1.1.1");
    ui.tick(0);
    EXPECT_EQ(port.directAddress, 0u);
    run(0.6f);
    EXPECT_EQ(page<QvNetWaitPopup>("Popup Network Direct IP")->messageId, "STR_INVALID_DIRECT_ADDRESS");
}

TEST_F(NetworkKeyboards, TheHostsPasswordAndSearchIdAreTakenAsNumbers) {
    port.networkMode = QvNetOnline;
    auto* password = page<QvNetSessionPasswordKeyboard>("Network Session Password");
    EXPECT_TRUE(password->acceptText("1234"));
    EXPECT_EQ(port.sessionPassword, 1234);
    EXPECT_FALSE(password->acceptText("12x"));
    EXPECT_EQ(port.sessionPassword, 1234);
    password->loadSettings();
    EXPECT_EQ(password->initialText, "1234");
    auto* id = page<QvNetSessionNameKeyboard>("Network Session Name");
    EXPECT_TRUE(id->acceptText("42"));
    EXPECT_EQ(port.gameSearchId, 42);
}

TEST_F(NetworkKeyboards, TheJoinPasswordGoesWithTheJoinForTheHostToCheck) {
    auto* join = page<QvNetSessionPasswordJoinKeyboard>("Network Session Password Join");
    EXPECT_FALSE(join->acceptText("")); // nothing typed
    EXPECT_TRUE(join->acceptText("777"));
    EXPECT_EQ(port.sessionPassword, 777);
    join->chooseNextPage();
    EXPECT_EQ(join->nextPage, "Network Player Options");
    EXPECT_STREQ(qvJoinFailureMessage(-6), "STR_SESSION_PASSWORD_INCORRECT");
}

TEST_F(NetworkKeyboards, AnEmptyNameBecomesPlayerAndAPasswordIsMarkedEntered) {
    auto* keys = page<QvNameOrPasswordKeyboard>("Name Or Password Keyboard");
    keys->mode = QvNameOrPasswordKeyboard::UserName;
    keys->acceptText("");
    EXPECT_EQ(port.accountName, "Player");
    EXPECT_EQ(port.localPlayerName, "Player");
    keys->acceptText(std::string(50, 'r'));
    EXPECT_EQ(port.localPlayerName.size(), QvNetPagePort::NameMax);
    keys->mode = QvNameOrPasswordKeyboard::Password;
    keys->acceptText("secret");
    EXPECT_TRUE(port.passwordEntered);
    EXPECT_EQ(port.accountPassword, "secret");
    port.networkMode = QvNetLan;
    keys->mode = QvNameOrPasswordKeyboard::UserName;
    open("Name Or Password Keyboard");
    EXPECT_EQ(keys->nextPage, "Lan Main");
}

TEST_F(NetworkKeyboards, TheAccountListAnswersTheChartWithARowBackOrItsThirdButton) {
    ui.pushPage("Multiplayer Type", 0);
    open("Network Choose Account");
    auto* list = page<QvPageDynamicList>("Network Choose Account");
    // Without rows the accept input is ignored, but Back and the third button still answer.
    list->onAccept(nullptr);
    EXPECT_EQ(list->sentEvent, QvPageDynamicList::NoEvent);
    EXPECT_EQ(top(), "Network Choose Account");
    list->onButtonY(nullptr);
    ui.tick(0);
    EXPECT_EQ(list->sentEvent, QvPageDynamicList::EventThirdButton);
    EXPECT_EQ(top(), "Multiplayer Type");

    list->itemCount = 3;
    open("Network Choose Account");
    list->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(list->sentEvent, 0); // the first row; the page waits for the chart
    EXPECT_EQ(top(), "Network Choose Account");
    EXPECT_EQ(list->allowBack, 0);
    list->onBack(nullptr);
    ui.tick(0);
    EXPECT_EQ(list->sentEvent, QvPageDynamicList::EventBack);
    EXPECT_EQ(top(), "Multiplayer Type");
    EXPECT_EQ(list->allowBack, 1);
}

TEST_F(NetworkKeyboards, TheAgreementAcceptedGoesOnWithTheSignInAndCancelledShowsTheOpener) {
    std::vector<engine::FlowChart*> started;
    qvPagesServices().startChart = [&](engine::FlowChart& chart) { started.push_back(&chart); };
    auto* agreement = page<QvNetEULAPage>("Net EULA");
    auto* opener = page<QvMultiplayerTypeSelection>("Multiplayer Type");
    agreement->opener = opener;
    port.networkMode = QvNetLan;
    open("Multiplayer Type");
    open("Net EULA");
    agreement->goToNextPage();
    ui.tick(0);
    EXPECT_EQ(top(), "Multiplayer Type");
    EXPECT_EQ(port.networkMode, QvNetOnline);
    EXPECT_EQ(started.size(), 1u);

    open("Net EULA");
    opener->enteredForward = 0;
    agreement->goBack();
    ui.tick(0);
    EXPECT_EQ(top(), "Multiplayer Type");
    EXPECT_EQ(opener->enteredForward, 1);
    EXPECT_EQ(started.size(), 1u);
    // The opener it was shown over comes back, not a second copy of it.
    const std::vector<std::string> names = stack();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Multiplayer Type"), 1);
    // Shown over another page, the cancel brings the opener.
    ui.popPage(0, 0, nullptr);
    open("Net EULA");
    agreement->goBack();
    ui.tick(0);
    EXPECT_EQ(top(), "Multiplayer Type");
    qvPagesServices().startChart = nullptr;
}

} // namespace
} // namespace game::testing
