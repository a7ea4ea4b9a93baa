#include "game/ui/flows/qv_ui_pages_popup.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/qv_game.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

QvTextRef refOf(engine::Localization* table, const char* name) {
    if (!table || !name) return {};
    // A name the table lacks shows its first entry, as the tables are built to expect.
    return {table, std::max(0, table->indexOf(name))};
}

// The height of one line of a message, one line or wrapped.
float lineHeightOf(const engine::UIComponent* message) {
    if (const auto* lines = dynamic_cast<const engine::UIMultiLineTextComponent*>(message))
        return lines->lineSpacing;
    return message ? message->getHeight() : 0.0f;
}

} // namespace

std::string QvTextRef::text() const {
    if (empty()) return {};
    const char* shown = table->text(index);
    return shown ? shown : "";
}

QvPromptButtons qvPromptButtons(std::int32_t kind) {
    switch (kind) {
    case 0:
        return {0, {}, {}, 0, true, true};
    case 1:
        return {0, {}, {}, 0, false, true};
    case 2:
        return {2, {"STR_YES", "STR_NO"}, {"TRC", "TRC"}, 0, false, true};
    case 3:
        return {1, {"STR_OK", nullptr}, {"TRC", nullptr}, 0, false, true};
    case 4:
        return {1, {"STR_CONTINUE", nullptr}, {"TRC", nullptr}, 0, false, true};
    case 5:
        return {2, {"STR_RETRY", "STR_CANCEL"}, {"TRC", "TRC"}, 0, false, true};
    case 6:
        return {2, {"STR_YES", "STR_NO"}, {"TRC", "TRC"}, 1, false, true};
    case 7:
        return {2, {"STR_QV_CONTINUE_NO_SAVE", "STR_QV_EXIT_TO_DASHBOARD"}, {"TRC", "TRC"}, 0, false, true};
    case 8:
        return {2, {"STR_QV_TROUBLESHOOTER", "STR_CANCEL"}, {"NETWORK", "TRC"}, 1, false, true};
    case 9:
        return {2, {"STR_UPDATE", "STR_CANCEL"}, {"NETWORK", "NETWORK"}, 1, false, true};
    case 11:
        return {2, {"STR_ACCEPT_INVITE", "STR_CANCEL"}, {"NETWORK", "TRC"}, 1, false, true};
    default:
        return {0, {}, {}, 0, false, false};
    }
}

QvPagePopup::QvPagePopup(QvUIManager& manager) : QvBasicMenuPage(manager) {
    allowBack = 0;
}

std::function<void()>& QvPagePopup::quitProgram() {
    // The game's quit state: the next turn ends the program.
    static std::function<void()> quit = [] {
        if (QvGame* game = QvGame::current()) game->requestState(6);
    };
    return quit;
}

void QvPagePopup::setStringTable(const char* tableName) {
    buttonTable_ = tableName ? ui().findTextTable(tableName) : nullptr;
}

void QvPagePopup::setTexts(const char* tableName, const char* title, const char* message) {
    engine::Localization* table = tableName ? ui().findTextTable(tableName) : nullptr;
    title_ = refOf(table, title);
    message_ = refOf(table, message);
    refreshTexts();
}

void QvPagePopup::setTextIds(const QvTextRef* title, const QvTextRef* message) {
    title_ = title ? *title : QvTextRef{};
    message_ = message ? *message : QvTextRef{};
    refreshTexts();
}

void QvPagePopup::setButtons(int count, const QvTextRef* buttons, int defaultButton) {
    buttonCount_ = std::clamp(count, 0, 2);
    defaultButton_ = defaultButton;
    for (int i = 0; i < 2; ++i)
        buttons_[std::size_t(i)] = i < buttonCount_ && buttons ? buttons[i] : QvTextRef{};
    refreshButtons();
}

void QvPagePopup::setButtonResults(int count, int first, int second) {
    results_ = {count >= 1 ? first : -1, count >= 2 ? second : -1};
}

void QvPagePopup::setLiteralMessage(const std::string& text) {
    literal_ = true;
    literalText_ = text;
    refreshTexts();
}

void QvPagePopup::addListener(QvPopupListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void QvPagePopup::removeListener(QvPopupListener* listener) {
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end()) return;
    *found = listeners_.back();
    listeners_.pop_back();
}

void QvPagePopup::onPopupResult(QvPagePopup* popup, int) {
    removeListener(popup);
    ui().popPage(0, 0, nullptr);
}

std::string QvPagePopup::messageText() const {
    return literal_ ? literalText_ : message_.text();
}

std::string QvPagePopup::buttonText(int line) const {
    return line >= 0 && line < buttonCount_ ? buttons_[std::size_t(line)].text() : std::string();
}

engine::UIComponent* QvPagePopup::component(const char* name) const {
    if (mainLayer_) return mainLayer_->findComponent(name);
    // A page without a main layer: the first of its layers that holds it.
    for (int index = 0; index < layerCount(); ++index)
        if (engine::UILayer* layer = getLayer(index))
            if (engine::UIComponent* found = layer->findComponent(name)) return found;
    return nullptr;
}

engine::UIComponent* QvPagePopup::messageComponent() const {
    return component("Message");
}

void QvPagePopup::refreshTexts() {
    if (auto* title = dynamic_cast<engine::UITextComponent*>(component("Title")))
        title->setTextRaw(titleText().c_str());
    // Raw, or into a wrapped text that names no entry: the message must not overwrite a table.
    engine::UIComponent* message = messageComponent();
    if (auto* line = dynamic_cast<engine::UITextComponent*>(message))
        line->setTextRaw(messageText().c_str());
    else if (auto* lines = dynamic_cast<engine::UIMultiLineTextComponent*>(message);
             lines && lines->stringId() < 0)
        lines->setText(messageText().c_str());
    placeButtons();
}

void QvPagePopup::placeButtons() {
    engine::UIComponent* message = messageComponent();
    engine::UIComponent* first = menuList_ && menuList_->childCount() > 0 ? menuList_->getChild(0) : nullptr;
    if (!message || !first) return;
    float messageY = 0, listX = 0, listY = 0, lineY = 0;
    message->getPosition(nullptr, &messageY);
    menuList_->getPosition(&listX, &listY);
    first->getPosition(nullptr, &lineY);
    // The first line one line below the message's last; the list keeps its x.
    const float wanted = messageY + message->getHeight() + lineHeightOf(message);
    const float offset = wanted - lineY;
    if (std::isfinite(offset) && offset != listY) menuList_->setPosition(listX, offset);
}

void QvPagePopup::refreshButtons() {
    const bool any = buttonCount_ > 0;
    if (engine::UIComponent* busy = component("Animation")) {
        busy->setVisible(!any);
        busy->setEnabled(!any);
    }
    // A message without buttons cannot be dismissed: its owner closes it.
    inputEnabled = any ? 1 : 0;
    if (!menuList_) return;
    if (!any) {
        menuList_->setVisibleAll(0, 1);
        return;
    }
    menuList_->setVisible(1);
    for (int i = 0; i < 2 && i < menuList_->childCount(); ++i)
        if (engine::UIComponent* line = menuList_->getChild(i)) {
            line->setSelectable(i < buttonCount_);
            line->setVisible(i < buttonCount_);
            if (auto* text = dynamic_cast<engine::UITextComponent*>(line))
                text->setTextRaw(buttonText(i).c_str());
        }
    placeButtons();
    if (defaultButton_ >= 0 && defaultButton_ < buttonCount_) menuList_->setSelectedIndex(defaultButton_);
    menuList_->refresh();
}

int QvPagePopup::selectedLine() const {
    const int selected = getSelectedIndex();
    return selected >= 0 ? selected : std::max(0, defaultButton_);
}

void QvPagePopup::beginShow() {
    QvBasicMenuPage::beginShow();
    onBecameTop();
}

void QvPagePopup::onBecameTop() {
    refreshTexts();
    refreshButtons();
    updateNavigationBar();
}

void QvPagePopup::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(buttonCount_ > 0 ? 1 : 0);
    if (buttonCount_ > 0) bar->setButton(0, 0, "STR_SELECT", QvCodeBack);
}

void QvPagePopup::onDeactivated() {
    QvBasicMenuPage::onDeactivated();
    literal_ = false;
    literalText_.clear();
}

void QvPagePopup::onAccept(engine::UIInputEvent*) {
    if (buttonCount_ <= 0) return;
    const int line = selectedLine();
    if (firstButtonQuits && line == 0) {
        if (quitProgram()) quitProgram()();
        return;
    }
    playSound(acceptSound);
    const int code = resultOf(line);
    // A listener may remove itself: the walk moves on only when the list did not shrink.
    for (std::size_t i = 0; i < listeners_.size();) {
        const std::size_t before = listeners_.size();
        QvPopupListener* listener = listeners_[i];
        listener->onPopupResult(this, code);
        if (listeners_.size() >= before) ++i;
    }
    userValue = -1;
}

namespace {

QvPagePopup* preparePopup(QvUIManager& ui, const char* title, const char* message, QvPopupListener* listener,
                          const char* tableName, const char* textTable, int userValue, bool quits) {
    auto* popup = dynamic_cast<QvPagePopup*>(ui.findPage(QvPagePopup::PageName));
    if (!popup) return nullptr;
    popup->setStringTable(tableName);
    popup->setTexts(textTable ? textTable : tableName, title, message);
    popup->addListener(listener ? listener : popup);
    popup->userValue = userValue;
    popup->firstButtonQuits = quits;
    return popup;
}

} // namespace

void showPopupMessage(QvUIManager& ui, const char* title, const char* message, QvPopupListener* listener,
                      const char* button, const char* tableName, const char* textTable, int userValue,
                      bool firstButtonQuits) {
    QvPagePopup* popup =
        preparePopup(ui, title, message, listener, tableName, textTable, userValue, firstButtonQuits);
    if (!popup) return;
    const QvTextRef buttons[1] = {refOf(ui.findTextTable(tableName ? tableName : ""), button)};
    popup->setButtons(1, buttons, 0);
    popup->setButtonResults(1, QvPagePopup::ResultMessage, -1);
    ui.pushPage(QvPagePopup::PageName, 0);
}

void showPopupQuestion(QvUIManager& ui, const char* title, const char* message, QvPopupListener* listener,
                       const char* first, const char* second, const char* tableName, const char* textTable,
                       int userValue, bool firstButtonQuits) {
    QvPagePopup* popup =
        preparePopup(ui, title, message, listener, tableName, textTable, userValue, firstButtonQuits);
    if (!popup) return;
    engine::Localization* table = ui.findTextTable(tableName ? tableName : "");
    const QvTextRef buttons[2] = {refOf(table, first), refOf(table, second)};
    popup->setButtons(2, buttons, 1);
    popup->setButtonResults(2, QvPagePopup::ResultFirst, QvPagePopup::ResultSecond);
    ui.pushPage(QvPagePopup::PageName, 0);
}

} // namespace game
