#include "game/ui/pages/qv_pages_network_account.h"

#include "engine/core/data/localization.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_network_flow_charts.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_network_entry.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <charconv>

namespace game {

bool qvParseDottedAddress(const std::string& text, std::uint32_t& address) {
    std::uint32_t value = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at == end || *at != '.') return false;
            ++at;
        }
        unsigned number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || next == at || next - at > 3 || number > 255) return false;
        value = (value << 8) | number;
        at = next;
    }
    if (at != end) return false;
    address = value;
    return true;
}

bool qvParseTypedNumber(const std::string& text, int& value) {
    if (text.empty()) {
        value = -1;
        return true;
    }
    int n = 0;
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || next != text.data() + text.size() || n < 0) return false;
    value = n;
    return true;
}

QvDirectTargetFault qvParseDirectTarget(const std::string& text, std::uint32_t& address,
                                        std::uint16_t& port) {
    const std::size_t colon = text.find(':');
    std::uint32_t typed = 0;
    if (!qvParseDottedAddress(text.substr(0, colon), typed)) return QvDirectTargetFault::Address;
    unsigned number = 0;
    if (colon != std::string::npos) {
        const char* at = text.data() + colon + 1;
        const char* end = text.data() + text.size();
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || next != end || number == 0 || number > 65535)
            return QvDirectTargetFault::Port;
    }
    address = typed;
    port = std::uint16_t(number);
    return QvDirectTargetFault::None;
}

// QvNetKeyboard

void QvNetKeyboard::showTitle(const char* table, const char* id) {
    qvNetTitleFrom(*this, table, id);
    // The layer's title line is written too: its page title entry may be another page's.
    engine::Localization* t = ui().findTextTable(table);
    const int index = t ? t->indexOf(id) : -1;
    if (auto* line = dynamic_cast<engine::UITextComponent*>(mainLayer_ ? mainLayer_->findComponent(TitleName)
                                                                       : nullptr);
        line && index >= 0)
        line->setTextRaw(t->text(index));
}

void QvNetKeyboard::refuse(const char* message) {
    refusal = message;
    platform::trace(platform::TraceLevel::Info, "UI", "the page %s refuses the typed text: %s",
                    std::string(name()).c_str(), message);
    showPopupMessage(ui(), "STR_WARNING", message, nullptr, "STR_OK", "FRONTEND", "NETWORK");
}

void QvNetKeyboard::onAccept(engine::UIInputEvent* event) {
    const QvTextEntryKeyboard* k = keys();
    if (!fromMouse && !(k && k->cursorOnDoneKey())) return;
    const char* text = getText();
    if (!acceptText(text ? text : "")) return;
    QvTextEntry::onAccept(event);
}

void QvNetKeyboard::goBack() {
    if (accepted) {
        chooseNextPage();
        if (!nextPage.empty() && !engine::sameUIName(nextPage, "Back")) {
            goToNextPage();
            return;
        }
    }
    QvTextEntry::goBack();
}

void QvNetKeyboard::shape(int maxLength, bool masked) {
    if (auto* keyboard = dynamic_cast<QvUIVisualKeyboard*>(keyboardComponent())) {
        keyboard->setMaxLength(maxLength);
        keyboard->passwordMode = masked ? 1 : 0;
    }
    setText(initialText.c_str());
}

// "Network Session Name"

void QvNetSessionNameKeyboard::loadSettings() {
    const QvNetPagePort* port = qvNetPagePort();
    initialText = !port || port->networkMode == QvNetLan || port->gameSearchId == -1
                      ? std::string()
                      : std::to_string(port->gameSearchId);
    setText(initialText.c_str());
}

void QvNetSessionNameKeyboard::beginShow() {
    QvTextEntry::beginShow();
    const QvNetPagePort* port = qvNetPagePort();
    const bool lan = port && port->networkMode == QvNetLan;
    if (lan)
        showTitle("TQ", "STR_DIRECT_CONNECT");
    else
        showTitle("FRONTEND", "STR_NET_PREF_SEARCH_ID");
    refusal.clear();
    shape(lan ? AddressChars : SearchIdChars, false);
}

bool QvNetSessionNameKeyboard::acceptText(const std::string& text) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return false;
    if (port->networkMode != QvNetLan) {
        int id = -1;
        if (!qvParseTypedNumber(text, id)) {
            refuse("STR_SEARCH_ID_NOT_A_NUMBER");
            return false;
        }
        if (id != -1) port->gameSearchId = id;
        return true;
    }
    // A text that is no address is refused here; one that parses but would broadcast or go
    // nowhere is the direct popup's to refuse: neither is ever searched.
    std::uint32_t address = 0;
    std::uint16_t target = 0;
    switch (qvParseDirectTarget(text, address, target)) {
    case QvDirectTargetFault::Address:
        refuse("STR_DIRECT_ADDRESS_NOT_PARSED");
        return false;
    case QvDirectTargetFault::Port:
        refuse("STR_DIRECT_PORT_OUT_OF_RANGE");
        return false;
    case QvDirectTargetFault::None:
        break;
    }
    port->directAddress = address;
    port->directPort = target;
    port->isNetworkHost = 0;
    port->sessionName.clear();
    port->sessionPassword = -1;
    port->gameSearchId = -1;
    port->resetVehicleMask();
    port->networkRoute = QvRouteDirectConnect;
    if (!port->clientExists()) port->createClient();
    port->directConnect = true;
    nextPage = "Popup Network Direct IP";
    goToNextPage();
    return false; // gone already
}

// "Network Session Password"

void QvNetSessionPasswordKeyboard::loadSettings() {
    const QvNetPagePort* port = qvNetPagePort();
    initialText =
        !port || port->sessionPassword == -1 ? std::string() : std::to_string(port->sessionPassword);
    setText(initialText.c_str());
}

void QvNetSessionPasswordKeyboard::beginShow() {
    QvTextEntry::beginShow();
    showTitle("FRONTEND", "STR_NET_PREF_PASSWORD");
    refusal.clear();
    shape(8, true);
}

bool QvNetSessionPasswordKeyboard::acceptText(const std::string& text) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return false;
    int password = -1;
    if (!qvParseTypedNumber(text, password)) {
        refuse("STR_PASSWORD_NOT_A_NUMBER");
        return false;
    }
    if (password != -1) port->sessionPassword = password;
    return true;
}

// "Network Session Password Join"

void QvNetSessionPasswordJoinKeyboard::loadSettings() {
    initialText.clear();
    setText("");
}

void QvNetSessionPasswordJoinKeyboard::beginShow() {
    QvTextEntry::beginShow();
    showTitle("NETWORK", "STR_ENTER_PASSWORD");
    refusal.clear();
    shape(8, true);
}

void QvNetSessionPasswordJoinKeyboard::onBack(engine::UIInputEvent* event) {
    if (!accepted)
        if (QvNetPagePort* port = qvNetPagePort()) port->destroyClient();
    QvTextEntry::onBack(event);
}

bool QvNetSessionPasswordJoinKeyboard::acceptText(const std::string& text) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return false;
    int password = -1;
    if (!qvParseTypedNumber(text, password) || password == -1) {
        refuse("STR_PASSWORD_NOT_A_NUMBER");
        return false;
    }
    port->sessionPassword = password;
    return true;
}

// "Name Or Password Keyboard"

void QvNameOrPasswordKeyboard::loadSettings() {
    const QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    initialText = mode == UserName   ? port->accountName
                  : mode == Password ? port->accountPassword
                                     : port->email;
    setText(initialText.c_str());
}

void QvNameOrPasswordKeyboard::beginShow() {
    const QvNetPagePort* port = qvNetPagePort();
    static const char* const Titles[3] = {"STR_ENTER_USERNAME", "STR_ENTER_PASSWORD", "STR_ENTER_EMAIL"};
    const int m = mode < UserName || mode > Email ? UserName : mode;
    qvNetTitleFrom(*this, "FRONTEND", Titles[m]);
    nextPage = port && port->networkMode == QvNetLan ? "Lan Main" : QvEnterNameAndPasswordPage::PageName;
    // The entry page that opened this one is beneath it: it shows again as this one goes.
    if (ui().isPageOnStack(nextPage, 0)) nextPage = "Back";
    QvTextEntry::beginShow();
    shape(m == UserName ? int(QvNetPagePort::NameMax) : int(PasswordMax), m == Password);
}

bool QvNameOrPasswordKeyboard::acceptText(const std::string& text) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return false;
    if (mode == Password) {
        port->passwordEntered = true;
        port->accountPassword = text.substr(0, PasswordMax);
    } else if (mode == Email) {
        port->email = port->filterWords(text).substr(0, EmailMax);
    } else {
        port->accountName = port->filterWords(text);
        port->takeLocalName();
    }
    return true;
}

void QvNameOrPasswordKeyboard::onBack(engine::UIInputEvent* event) {
    QvTextEntry::onBack(event);
    if (QvNetPagePort* port = qvNetPagePort()) port->takeLocalName();
}

// "Enter Name And Password"

namespace {

void showOnPage(engine::UILayer* layer, const char* name, const std::string& text) {
    if (!layer) return;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(layer, name)))
        t->setTextRaw(text.c_str());
}

void sendFlowEvent(std::int32_t event) {
    if (engine::FlowChartEngine* flow = engine::FlowChartEngine::instance()) flow->sendEvent(event);
}

} // namespace

std::string QvEnterNameAndPasswordPage::stars(const QvNetPagePort& port) {
    if (!port.passwordEntered) return {};
    return std::string(std::min(port.accountPassword.size(), ShownStars), '*');
}

void QvEnterNameAndPasswordPage::beginShow() {
    QvBasicMenuPage::beginShow();
    loadSettings();
}

void QvEnterNameAndPasswordPage::loadSettings() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    port->takeLocalName();
    showOnPage(mainLayer_, "UserNameValue", port->accountName);
    showOnPage(mainLayer_, "EmailValue", port->email);
    showOnPage(mainLayer_, "PasswordValue", stars(*port));
}

void QvEnterNameAndPasswordPage::chooseNextPage() {
    nextPage.clear();
    auto* keyboard = dynamic_cast<QvNameOrPasswordKeyboard*>(ui().findPage("Name Or Password Keyboard"));
    const struct {
        const char* item;
        int mode;
    } rows[] = {{"UsernameContainer", QvNameOrPasswordKeyboard::UserName},
                {"EmailContainer", QvNameOrPasswordKeyboard::Email},
                {"PasswordContainer", QvNameOrPasswordKeyboard::Password}};
    for (const auto& row : rows)
        if (isSelectedItem(row.item)) {
            if (keyboard) keyboard->mode = row.mode;
            nextPage = "Name Or Password Keyboard";
            return;
        }
}

void QvEnterNameAndPasswordPage::onAccept(engine::UIInputEvent* event) {
    const bool logIn = isSelectedItem("LoginButton"), create = isSelectedItem("CreateButton");
    if (!logIn && !create) {
        QvBasicMenuPage::onAccept(event);
        return;
    }
    const QvNetPagePort* port = qvNetPagePort();
    if (!port || !port->passwordEntered || port->accountPassword.empty()) {
        showPopupMessage(ui(), "STR_TITLE_NO_PASSOWRD", "STR_NO_PASSWORD", this, "STR_OK", "NETWORK");
        return;
    }
    platform::trace(platform::TraceLevel::Info, "UI", "the page %s asks to %s", PageName,
                    logIn ? "log in" : "create the account");
    sendFlowEvent(logIn ? QvEventLogIn : QvEventCreateAccount);
}

void QvEnterNameAndPasswordPage::onBack(engine::UIInputEvent* event) {
    // The chart that showed this page ends declined and shows "Multiplayer Type" again; without
    // one the page goes back there itself.
    engine::FlowChartEngine* flow = engine::FlowChartEngine::instance();
    if (flow && flow->current()) {
        sendFlowEvent(-1);
        return;
    }
    previousPage = "Multiplayer Type";
    QvBasicMenuPage::onBack(event);
    if (QvNetPagePort* port = qvNetPagePort()) port->shutDownOnline(false);
}

void QvEnterNameAndPasswordPage::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

// QvPageDynamicList

void QvPageDynamicList::beginShow() {
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setFormatter(formatter);
        list->setItemCount(itemCount);
    }
    QvBasicMenuPage::beginShow();
    allowBack = 1;
}

void QvPageDynamicList::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const int count = 1 + (itemCount > 0 ? 1 : 0) + (thirdButton.empty() ? 0 : 1);
    bar->setButtonCount(count);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    int at = 1;
    if (itemCount > 0) {
        bar->setButton(at, 0, "STR_SELECT", QvCodeAccept);
        ++at;
    }
    if (!thirdButton.empty()) bar->setButton(at, 3, thirdButton.c_str(), QvCodeButtonY);
}

void QvPageDynamicList::send(std::int32_t event) {
    sentEvent = event;
    sendFlowEvent(event);
}

void QvPageDynamicList::onAccept(engine::UIInputEvent*) {
    // The page stays until the chart moves on.
    if (itemCount <= 0) return;
    allowBack = 0;
    const auto* list = dynamic_cast<QvUIDynamicList*>(menuList_);
    send(list ? list->getSelectedItemIndex() : std::max(0, getSelectedIndex()));
}

void QvPageDynamicList::onBack(engine::UIInputEvent*) {
    allowBack = 0;
    ui().popPage(0, 0, nullptr);
    send(EventBack);
}

void QvPageDynamicList::onButtonY(engine::UIInputEvent*) {
    allowBack = 0;
    ui().popPage(0, 0, nullptr);
    send(EventThirdButton);
}

void QvPageDynamicList::onDeactivated() {
    QvBasicMenuPage::onDeactivated();
    allowBack = 1;
}

} // namespace game
