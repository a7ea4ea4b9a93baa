// The pages that answer the save flows: the popup "PopupTRC" shows a prompt and sends the
// player's answer (event 2 accept, 3 back) to the flow engine; "Load Profile" and
// "Pause Load Ghost" show a list of saved profiles or ghosts and send the index chosen,
// or -1 for back.
#pragma once

#include "engine/ui/ui_page.h"
#include "game/shell/saves/qv_save_flows.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class UITextComponent;
}

namespace game {

// The save prompts' texts in the UI manager's text tables. The save engine's five dynamic
// fields are entries of the table "TRC"; the prompt messages that show them insert those
// entries, and are rebuilt when the engine writes a field.
class QvSavePromptTexts : public TRCTextTables, public TRCPromptTextSink {
public:
    static constexpr const char* Section = "TRC";
    // By field: product title, port, slot, blocks needed, blocks free.
    static constexpr std::array<const char*, TRCEngine::PromptFieldCount> FieldIds = {
        "STR_GAME_TITLE", "STR_PORT", "STR_SLOT", "STR_TOTAL_SPACE", "STR_MORE_SPACE"};

    explicit QvSavePromptTexts(engine::UIManager& manager) : manager_(manager) {}
    // Unhooks itself from the engine and the prompts; the engine must still be there.
    ~QvSavePromptTexts() override;
    QvSavePromptTexts(const QvSavePromptTexts&) = delete;
    QvSavePromptTexts& operator=(const QvSavePromptTexts&) = delete;

    std::int32_t rowOf(std::string_view section, std::string_view identifier) const override;
    // Writes a field into its entry; the styles that show the table read it again.
    void setText(int table, int row, std::string_view text) override;

    // Binds each field whose id the table "TRC" holds, and becomes the engine's sink and the
    // prompts' row look-up. Again after each load of the text tables, which renumbers them.
    // The number of fields bound.
    int bind(TRCEngine& saves);
    // The text a binding shows now: its entry's text, or its identifier when no table holds
    // it; empty without a binding.
    std::string text(const TRCTextBinding* binding) const;

private:
    engine::UIManager& manager_;
    TRCEngine* saves_ = nullptr;
};

// The save and sign-in charts' popup: the general popup, its buttons by prompt kind, its
// answer sent to the flow engine.
class QvPagePopupTRC : public QvPagePopup, public TRCElementPromptInterface {
public:
    static constexpr const char* PageName = "PopupTRC";
    // The page's text components that show the prompt.
    static constexpr const char* TitleComponent = "Title";
    static constexpr const char* MessageComponent = "Message";

    explicit QvPagePopupTRC(QvUIManager& manager) : QvPagePopup(manager) {}

    using QvPagePopup::setTexts;
    // Where the prompts' texts come from; without it the page shows their identifiers.
    void setTexts(const QvSavePromptTexts* texts) { texts_ = texts; }
    int load(std::string_view name, engine::ParamFile& cfg) override;
    // Brings the page up on the first user's stack when it is not its top page.
    void show(std::int32_t kind, const TRCTextBinding* title, const TRCTextBinding* message) override;
    void beginShow() override;
    // The message's height changes as it wraps: the buttons follow it every update.
    void update(float dt) override;
    void onAccept(engine::UIInputEvent* event) override;
    // The player's answers; notices (kinds 0 and 1) answer themselves and ignore them.
    void accept();
    void back();
    // The line chosen (the kind's default when shown) and its answer: event 2 for the first
    // button, 3 for the second.
    void select(int line);
    void confirm();
    int selectedLine() const;
    const QvPromptButtons& buttons() const { return buttons_; }

    std::int32_t kind() const { return kind_; }
    // The prompt's texts as shown (with the save engine's fields in them), empty when it
    // has none.
    std::string titleText() const override { return title_; }
    std::string messageText() const override { return message_; }

protected:
    // Pushes the page where it is seen.
    virtual void raise();

private:
    void answer(std::int32_t event);
    void showAnimation();
    const QvSavePromptTexts* texts_ = nullptr;
    std::int32_t kind_ = -1;
    std::string title_, message_;
    QvPromptButtons buttons_;
    int selected_ = 0;
};

// The controller popup: the save popup with the number of the pad to plug in again.
class QvPagePopupController : public QvPagePopupTRC {
public:
    static constexpr const char* PageName = "PopupController";
    using QvPagePopupTRC::QvPagePopupTRC;
    // Writes "STR_CONTROLLER_NUMBER" (1-based) into the table "TRC".
    void enableEvents() override;
    // The prompt is confirmed with start as well.
    void onStartButton(engine::UIInputEvent* event) override { onAccept(event); }
    // The pad to reconnect, 0-based.
    int controller = 0;
};

// What the ghost list shows for a damaged ghost: its folder's name after "GHOST ".
std::string damagedGhostLabel(const std::string& folderName);

// A page the save charts show their lists of save sets on; it sends the index chosen, or -1
// for back, to the flow engine.
class QvSaveListPage {
public:
    virtual ~QvSaveListPage() = default;
    virtual void showProfiles(const QvProfileHeaderList& list, const char* heading) = 0;
    virtual void showGhosts(const QvGhostHeaderList& list, const char* heading) = 0;
    // Shown over the page on top (a pause page the race comes back to), not in its place.
    virtual bool showsOverTopPage() const { return false; }
};

// Sends a list's choice (an index, or -1 for back) to the running chart.
void sendSaveListChoice(std::int32_t index);

// The list a load or delete flow shows: a row a saved profile (or ghost), the flow's heading
// as its title; Accept sends the entry chosen, Back -1. The title is the table's entry
// "STR_DYN_LIST_TITLE" (the heading by the table's "STR_LIST_<HEADING>", spaces as
// underscores); the rows show the names as saved. On a list that scrolls (a dynamic list)
// every entry is reached; a fixed list shows as many as it has rows.
class QvPageLoadProfile : public QvBasicMenuPage, public QvSaveListPage, public QvUIDynamicListFormatter {
public:
    static constexpr const char* Table = "FRONTEND";
    explicit QvPageLoadProfile(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    void showProfiles(const QvProfileHeaderList& list, const char* heading) override;
    void showGhosts(const QvGhostHeaderList& list, const char* heading) override;
    const std::string& heading() const { return heading_; }
    // The names shown, a damaged entry's as the listing named it.
    const std::vector<std::string>& entries() const { return entries_; }
    // Sends the index (ignored past the list) or -1.
    void choose(int index);
    void back();

    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    // The entry the selection stands on (the list's window and row), -1 with none.
    int selectedEntry() const;

private:
    // The heading into the title, the entries into the rows, the rows past them hidden.
    void showRows();
    // A new listing starts on its first entry.
    void selectFirst();
    std::string heading_;
    std::vector<std::string> entries_;
};

// The save flows' pages on a UI manager: the first user's stack.
class QvUISavePages : public QvSavePages {
public:
    explicit QvUISavePages(engine::UIManager& manager) : manager_(manager) {}
    void showProfiles(const char* page, const QvProfileHeaderList& list, const char* heading) override;
    void showGhosts(const char* page, const QvGhostHeaderList& list, const char* heading) override;
    void popTopPage() override;
    bool hasPage(const char* page) const override;
    // The popup page as the prompts' interface; null without one.
    TRCElementPromptInterface* popup() const;

private:
    QvSaveListPage* raise(const char* page);
    engine::UIManager& manager_;
};

} // namespace game
