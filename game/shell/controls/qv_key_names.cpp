#include "game/shell/controls/qv_key_names.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_manager.h"
#include "game/shell/saves/qv_save_engine.h"
#include "platform/input/direct_input_manager.h"

namespace game {

int registerKeyNames(const engine::UIManager& texts, platform::DirectInputManager* input, TRCEngine* saves) {
    int found = 0;
    if (saves) {
        const int table = texts.findTextTableIndex(PromptFieldTable);
        engine::Localization* fields = texts.findTextTable(PromptFieldTable);
        for (int field = 0; field < static_cast<int>(PromptFieldIds.size()); ++field) {
            const int row = fields ? fields->indexOf(PromptFieldIds[static_cast<std::size_t>(field)]) : -1;
            // A field the table lacks is bound to no row and writes nothing.
            saves->bindPromptField(field, row >= 0 ? table : -1, row);
            if (row >= 0) ++found;
        }
    }
    engine::Localization* names = texts.findTextTable(KeyNameTable);
    if (!input || !names) return found;
    const auto give = [&](const char* id, auto&& set) {
        const int row = names->indexOf(id);
        if (row < 0) return;
        if (const char* text = names->text(row); text && set(text)) ++found;
    };
    for (const QvKeyNameId& key : KeyNameIds)
        give(key.id, [&](const char* text) { return input->setKeyName(key.code, text); });
    for (int i = 0; i < static_cast<int>(MouseNameIds.size()); ++i)
        give(MouseNameIds[static_cast<std::size_t>(i)],
             [&](const char* text) { return input->setMouseName(i, text); });
    for (int i = 0; i < static_cast<int>(PadNameIds.size()); ++i)
        give(PadNameIds[static_cast<std::size_t>(i)],
             [&](const char* text) { return input->setPadName(i, text); });
    return found;
}

} // namespace game
