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

// A host typed as an address and, after a colon, a port: one that parses goes on to the direct
// popup with both; text that is no address, or a port out of 1-65535, is refused on the keyboard
// with its warning, nothing searched and no client made.
TEST_F(NetworkKeyboards, ADirectHostGoesToTheDirectPopupAndBadTextIsRefusedOnTheKeyboard) {
    struct Case {
        const char* typed;
        const char* refusal; // empty: taken
        std::uint32_t address;
        std::uint16_t port;
    } cases[] = {
        {"10.0.0.7", "", 0x0A000007u, 0},
        {"127.0.0.1:47000", "", 0x7F000001u, 47000},
        {"10.0.0.7:1", "", 0x0A000007u, 1},
        {"10.0.0.7:65535", "", 0x0A000007u, 65535},
        {"", "STR_DIRECT_ADDRESS_NOT_PARSED", 0, 0},
        {"300.1.1.1", "STR_DIRECT_ADDRESS_NOT_PARSED", 0, 0},
        {"10.0.0", "STR_DIRECT_ADDRESS_NOT_PARSED", 0, 0},
        {"host.example:80", "STR_DIRECT_ADDRESS_NOT_PARSED", 0, 0},
        {":80", "STR_DIRECT_ADDRESS_NOT_PARSED", 0, 0},
        {"10.0.0.7:", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
        {"10.0.0.7:0", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
        {"10.0.0.7:65536", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
        {"10.0.0.7:-1", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
        {"10.0.0.7:80x", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
        {"10.0.0.7:99999999999", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
        {"10.0.0.7:80:81", "STR_DIRECT_PORT_OUT_OF_RANGE", 0, 0},
    };
    port.networkMode = QvNetLan;
    auto* name = page<QvNetSessionNameKeyboard>("Network Session Name");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open("Lan Main");
        open("Network Session Name");
        port.calls.clear();
        port.client = false;
        port.sessionPassword = 5;
        name->acceptText(c.typed);
        ui.tick(0);
        EXPECT_EQ(name->refusal, c.refusal);
        if (*c.refusal) {
            EXPECT_EQ(top(), "Popup");
            EXPECT_TRUE(ui.isPageOnStack("Network Session Name", 0)) << "the keyboard stays beneath";
            EXPECT_FALSE(port.directConnect);
            EXPECT_FALSE(port.client);
            EXPECT_EQ(port.sessionPassword, 5) << "nothing of the session changed";
        } else {
            EXPECT_EQ(top(), "Popup Network Direct IP");
            EXPECT_EQ(port.directAddress, c.address);
            EXPECT_EQ(port.directPort, c.port);
            EXPECT_TRUE(port.directConnect);
            EXPECT_EQ(port.networkRoute, QvRouteDirectConnect);
            EXPECT_EQ(port.sessionPassword, -1);
            EXPECT_TRUE(port.client);
            run(0.6f);
            EXPECT_TRUE(port.called("search 1 " + std::to_string(c.address)));
        }
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
    // Addresses that parse but would broadcast or go nowhere are the direct popup's to refuse.
    for (const char* typed : {"0.0.0.0", "255.255.255.255", "0.1.2.3", "224.0.0.1"}) {
        SCOPED_TRACE(typed);
        open("Network Session Name");
        port.calls.clear();
        name->acceptText(typed);
        run(0.6f);
        EXPECT_EQ(page<QvNetWaitPopup>("Popup Network Direct IP")->messageId, "STR_INVALID_DIRECT_ADDRESS");
        EXPECT_TRUE(std::none_of(port.calls.begin(), port.calls.end(),
                                 [](const std::string& call) { return call.rfind("search", 0) == 0; }));
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
}

// The host's password and a search id are numbers: other text is refused with its warning and
// leaves the value as it was; the empty text leaves it too.
TEST_F(NetworkKeyboards, TheHostsPasswordAndSearchIdAreTakenAsNumbersAndOtherTextIsRefused) {
    port.networkMode = QvNetOnline;
    struct Case {
        const char* page;
        const char* typed;
        bool taken;
        int value; // the port's after the text
    } cases[] = {
        {"Network Session Password", "1234", true, 1234},
        {"Network Session Password", "", true, 1234},
        {"Network Session Password", "12x", false, 1234},
        {"Network Session Password", "-5", false, 1234},
        {"Network Session Password", "99999999999", false, 1234},
        {"Network Session Name", "42", true, 42},
        {"Network Session Name", "", true, 42},
        {"Network Session Name", "4.2", false, 42},
        {"Network Session Name", "id", false, 42},
        {"Network Session Name", "-1", false, 42},
        {"Network Session Name", "0", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.typed);
        open(c.page);
        auto* keys = page<QvNetKeyboard>(c.page);
        EXPECT_EQ(keys->acceptText(c.typed), c.taken);
        ui.tick(0);
        const bool password = std::string(c.page) == "Network Session Password";
        EXPECT_EQ(password ? port.sessionPassword : port.gameSearchId, c.value);
        EXPECT_EQ(keys->refusal, c.taken    ? ""
                                 : password ? "STR_PASSWORD_NOT_A_NUMBER"
                                            : "STR_SEARCH_ID_NOT_A_NUMBER");
        EXPECT_EQ(top(), c.taken ? c.page : "Popup");
        if (!c.taken) ui.popPage(0, 0, nullptr);
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
    auto* password = page<QvNetSessionPasswordKeyboard>("Network Session Password");
    password->loadSettings();
    EXPECT_EQ(password->initialText, "1234");
}

TEST_F(NetworkKeyboards, TheJoinPasswordGoesWithTheJoinForTheHostToCheck) {
    auto* join = page<QvNetSessionPasswordJoinKeyboard>("Network Session Password Join");
    EXPECT_FALSE(join->acceptText("")); // nothing typed
    EXPECT_EQ(join->refusal, "STR_PASSWORD_NOT_A_NUMBER");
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
