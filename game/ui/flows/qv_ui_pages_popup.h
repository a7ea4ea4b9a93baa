// The general popup "Popup": a message with one button or a question with two, its texts
// from the text tables, its answer handed to the listeners registered on it. The save and
// controller popups' buttons by prompt kind are here too.
#pragma once

#include "game/ui/core/qv_page.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Localization;
}

namespace game {

class QvPagePopup;

class QvPopupListener {
public:
    virtual ~QvPopupListener() = default;
    // A listener that wants no more calls removes itself here and pops the popup itself.
    virtual void onPopupResult(QvPagePopup* popup, int result) = 0;
};

// A text of a table by index; no table and -1 when absent.
struct QvTextRef {
    engine::Localization* table = nullptr;
    int index = -1;
    std::string text() const;
    bool empty() const { return !table || index < 0; }
};

// The buttons a prompt kind shows: texts (with their tables) and the line selected first.
struct QvPromptButtons {
    int count = 0;
    std::array<const char*, 2> texts{};
    std::array<const char*, 2> tables{};
    int defaultButton = 0;
    bool busy = false; // the busy animation, no button
    bool known = true; // false: the kind leaves the buttons as they were
};
QvPromptButtons qvPromptButtons(std::int32_t kind);

class QvPagePopup : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Popup";
    // Message and question answers.
    static constexpr int ResultMessage = 8;
    static constexpr int ResultFirst = 9;
    static constexpr int ResultSecond = 10;

    explicit QvPagePopup(QvUIManager& manager);

    void setStringTable(const char* tableName);
    // Null names empty their reference.
    void setTexts(const char* tableName, const char* title, const char* message);
    void setTextIds(const QvTextRef* title, const QvTextRef* message);
    void setButtons(int count, const QvTextRef* buttons, int defaultButton);
    void setButtonResults(int count, int first, int second);
    void setLiteralMessage(const std::string& text);
    void addListener(QvPopupListener* listener);
    void removeListener(QvPopupListener* listener);

    // The popup as its own listener: closes itself.
    void onPopupResult(QvPagePopup* popup, int result) override;

    void beginShow() override;
    void onBecameTop() override;
    void updateNavigationBar() override;
    void onDeactivated() override;
    void onAccept(engine::UIInputEvent* event) override;

    // The line accepted: the menu list's selection, or the default without a list.
    int selectedLine() const;
    virtual std::string titleText() const { return title_.text(); }
    virtual std::string messageText() const;
    std::string buttonText(int line) const;
    int buttonCount() const { return buttonCount_; }
    int resultOf(int line) const { return line >= 0 && line < 2 ? results_[std::size_t(line)] : -1; }
    const std::vector<QvPopupListener*>& listeners() const { return listeners_; }

    int userValue = -1;
    // The popup whose first button ends the program (the question shown to a game started on
    // one user track), marked by whoever shows it.
    bool firstButtonQuits = false;
    // Ends the program (the game's quit state unless replaced).
    static std::function<void()>& quitProgram();

protected:
    void refreshTexts();
    void refreshButtons();
    // The button list under the message, whose height grows with its wrapped lines.
    void placeButtons();
    engine::UIComponent* messageComponent() const;
    // A component of the main layer, or of the first layer holding it without one.
    engine::UIComponent* component(const char* name) const;

    bool literal_ = false;
    std::string literalText_;
    int buttonCount_ = 0;
    int defaultButton_ = -1;
    std::array<int, 2> results_{-1, -1};
    engine::Localization* buttonTable_ = nullptr;
    QvTextRef title_, message_;
    std::array<QvTextRef, 2> buttons_{};
    std::vector<QvPopupListener*> listeners_;
};

// A one-button message on "Popup" (result 8); a null listener lets the popup close itself.
void showPopupMessage(QvUIManager& ui, const char* title, const char* message, QvPopupListener* listener,
                      const char* button, const char* tableName, const char* textTable = nullptr,
                      int userValue = -1, bool firstButtonQuits = false);
// A two-button question (results 9 and 10), the second button selected.
void showPopupQuestion(QvUIManager& ui, const char* title, const char* message, QvPopupListener* listener,
                       const char* first, const char* second, const char* tableName,
                       const char* textTable = nullptr, int userValue = -1, bool firstButtonQuits = false);

} // namespace game
