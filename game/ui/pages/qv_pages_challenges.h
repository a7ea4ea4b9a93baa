// The challenges page's list: the available challenges of the catalogue in its order, the
// one shown made current as the player moves, and the title, description and glyph of each.
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <string>
#include <vector>

namespace engine {
class UITextComponent;
}

namespace game {

class QvAssetChallenge;
class QvAssetLibrary;

class QvChallengeList {
public:
    static constexpr std::size_t TitleCapacity = 80;
    static constexpr std::size_t DescriptionCapacity = 520;

    // Every challenge that is not locked (forced available ones, and all of them with the
    // unlock-everything switch), in catalogue order; the first becomes current. With none
    // the list is empty and the current challenge is cleared.
    void collect(QvAssetLibrary& assets);
    int count() const { return static_cast<int>(listed_.size()); }
    // Null outside the list.
    QvAssetChallenge* at(int row) const;
    // Makes the row's challenge current (nothing outside the list).
    void select(int row);

    // The row texts: the name, and "6" for a completed challenge, else "4"; both empty
    // outside the list.
    std::string rowName(int row, const TextLookup& lookup = {}) const;
    std::string rowGlyph(int row) const;
    // A catalogue text: an id of the text tables ("STR_...") by its text, anything else as it
    // stands (a catalogue of older words); without a lookup as it stands.
    static std::string textOf(const std::string& value, const TextLookup& lookup);
    // The name in upper case, cut to the title's capacity.
    static std::string title(const QvAssetChallenge& c, const TextLookup& lookup = {});
    // The two description parts as one sentence and a line break, then the "STR_COMPLETED"
    // text when completed; cut to the description's capacity.
    static std::string description(const QvAssetChallenge& c, const TextLookup& lookup);

private:
    std::vector<QvAssetChallenge*> listed_;
};

// "Challenge List": the list "Menu" of the available challenges, the selected one's
// "Challenge Title" and "Challenge Description"; accepting starts the one shown.
class QvPageChallenges : public QvBasicMenuPage, public QvUIDynamicListFormatter {
public:
    explicit QvPageChallenges(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    void onLoaded() override;
    void beginShow() override;
    void refresh() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void saveSettings() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    // Finds the list and the texts in the layer (the page's main layer once loaded).
    void bindLayer(engine::UILayer* layer);
    const QvChallengeList& challenges() const { return list_; }

private:
    void showTexts(bool on);

    QvChallengeList list_;
    QvUIDynamicList* list() const;
    engine::UITextComponent* title_ = nullptr;
    engine::UITextComponent* description_ = nullptr;
    // Said instead of the list while no challenge is open.
    engine::UIComponent* none_ = nullptr;
};

} // namespace game
