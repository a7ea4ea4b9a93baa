// The pages that answer the save flows: the popup "PopupTRC" shows a prompt and sends the
// player's answer (event 2 accept, 3 back) to the flow engine; "Load Profile" and
// "Pause Load Ghost" show a list of saved profiles or ghosts and send the index chosen,
// or -1 for back.
#pragma once

#include "engine/ui/ui_page.h"
#include "game/shell/qv_save_flows.h"

#include <string>
#include <vector>

namespace game {

class QvPagePopupTRC : public engine::UIPage, public TRCElementPromptInterface {
public:
    static constexpr const char* PageName = "PopupTRC";
    explicit QvPagePopupTRC(engine::UIManager& manager) : UIPage(manager) {}

    // Brings the page up on the first user's stack when it is not there.
    void show(std::int32_t kind, const TRCTextBinding* title, const TRCTextBinding* message) override;
    // The player's answers; notices (kinds 0 and 1) answer themselves and ignore them.
    void accept();
    void back();

    std::int32_t kind() const { return kind_; }
    // The identifiers of the prompt's texts, empty when it has none.
    const std::string& titleText() const { return title_; }
    const std::string& messageText() const { return message_; }

private:
    void answer(std::int32_t event);
    std::int32_t kind_ = -1;
    std::string title_, message_;
};

class QvPageLoadProfile : public engine::UIPage {
public:
    explicit QvPageLoadProfile(engine::UIManager& manager) : UIPage(manager) {}

    void showProfiles(const QvProfileHeaderList& list, const char* heading);
    void showGhosts(const QvGhostHeaderList& list, const char* heading);
    const std::string& heading() const { return heading_; }
    // The names shown, a damaged entry's as the listing named it.
    const std::vector<std::string>& entries() const { return entries_; }
    // Sends the index (ignored past the list) or -1.
    void choose(int index);
    void back();

private:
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
    // The popup page as the prompts' interface; null without one.
    TRCElementPromptInterface* popup() const;

private:
    QvPageLoadProfile* raise(const char* page);
    engine::UIManager& manager_;
};

} // namespace game
