// What the stunt mapping pages edit: which of the 41 mappable stunts each of the 24 stunt
// button combinations performs, on a working copy of one vehicle table's key bytes. A stunt
// given a combination that another stunt held hands the displaced combination on to the next
// free stunt of that combination's row, where the player goes on choosing.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

class QvStuntMappingModel {
public:
    static constexpr int Combos = 24;
    static constexpr int Stunts = 41;
    // The list's rows in order: direction bit in the high nibble, stunt buttons in the low.
    static constexpr std::array<std::uint8_t, Combos> ComboBytes = {
        0x41, 0x81, 0x11, 0x21, 0x42, 0x82, 0x12, 0x22, 0x43, 0x83, 0x13, 0x23,
        0x45, 0x85, 0x15, 0x25, 0x46, 0x86, 0x16, 0x26, 0x47, 0x87, 0x17, 0x27};

    // The working copy, from the table's saved key bytes; leaves choose mode.
    void setKeys(const std::array<std::uint8_t, Stunts>& keys);
    const std::array<std::uint8_t, Stunts>& keys() const { return keys_; }
    // The stunt whose key is the row's combination, -1 for none (or a row out of range).
    int stuntOfRow(int row) const;
    // The row of a combination byte, -1 for none.
    static int rowOfCombo(std::uint8_t combo);

    bool choosing() const { return choosing_; }
    int row() const { return row_; }
    int remembered() const { return remembered_; }
    bool changed() const { return changed_; }

    // Choose mode on the row, the stunt it shows remembered.
    void beginChoosing(int row, int shownStunt);
    // Leaves choose mode with the stunt the row shows. True when the player is left choosing
    // on the displaced combination's row (row() and remembered() tell where).
    bool confirm(int shownStunt);
    // Back in choose mode: nothing changes; the stunt the row is to show again.
    int cancel();
    // The defaults of the table replace the working copy (nothing is saved until accept).
    void useDefaults(const std::array<std::uint8_t, Stunts>& defaults);

private:
    std::array<std::uint8_t, Stunts> keys_{};
    bool choosing_ = false;
    int row_ = 0;
    int remembered_ = -1;
    bool changed_ = false;
};

// The buttons of a combination's low nibble as the list shows them: "+" before the display
// name of each action's first binding, in the order the nibble names (1: stunt brake, 2: stunt,
// 3: both, 5: modifier and brake, 6: modifier and stunt, 7: brake, stunt and modifier). Empty
// for a nibble that names no buttons.
std::string qvStuntButtonText(std::uint8_t combo, const std::string& brake, const std::string& stunt,
                              const std::string& modifier);
// The text scale of a button text: 1 below 18 characters, else 17 / length.
float qvStuntButtonTextScale(std::size_t length);

// The vehicle whose stunts are mapped: "QV" the motocross bikes (table 0), "Fast Fifty" the
// 50 cc bikes (table 1, only once their class is unlocked), "Atv" the ATVs (table 2).
class QvStuntMappingVehicle : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Stunt Mapping Vehicle";
    explicit QvStuntMappingVehicle(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    // The stunt table of a row's name: "Fast Fifty" 1, "QV" 0, any other 2.
    static int tableOfItem(std::string_view item);
};

// The mapping list: a row a combination, its buttons and the stunt it performs. Accept (or
// Y) on a row chooses its stunt with left and right, and again gives it the combination;
// accept in the list keeps the changes, back drops them; X asks for the table's defaults.
class QvStuntMapping : public QvOptionPage, public QvUIDynamicListFormatter, public QvPopupListener {
public:
    static constexpr const char* PageName = "Stunt Mappings Config";
    explicit QvStuntMapping(QvUIManager& manager) : QvOptionPage(manager) {}
    void onLoaded() override;
    void beginShow() override;
    void loadSettings() override;
    void saveSettings() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onButtonX(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The stunt's name as the rows show it (upper case), empty for none.
    std::string stuntName(int stunt) const;
    const QvStuntMappingModel& model() const { return model_; }
    int table() const { return table_; }
    // The stunt the choosing row shows.
    int shown() const { return shown_; }

private:
    // Choose mode on the selected row, or the stunt shown given its combination.
    void toggleMode();
    void redraw();
    QvUIDynamicList* list() const;
    QvStuntMappingModel model_;
    int table_ = 0;
    int shown_ = -1;
};

} // namespace game
