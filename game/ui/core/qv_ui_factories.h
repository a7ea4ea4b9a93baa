// The vocabulary that ties the UI data to the game's classes: which page name or page type,
// layer name, component type and component layout type builds which class. A row whose class
// is not here yet has no maker and counts as a row no table lists, so that the name falls
// through to the later rows and tables and at last to the framework's own; adding the class
// is giving its row a maker.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class UIComponent;
class UIComponentLayout;
class UILayer;
class UIPage;
} // namespace engine

namespace game {

class QvUIManager;

enum QvUIMode : int { QvUIModeFrontEnd = 1, QvUIModeRace = 2, QvUIModeNone = 3 };

using QvPageMaker = std::unique_ptr<engine::UIPage> (*)(QvUIManager& manager, int playerSlot);
struct QvPageRow {
    const char* name;      // a page name or a "Type" value
    const char* className; // what the row builds, when its maker is given
    QvPageMaker make = nullptr;
    int playerSlot = 0; // the activity pages' construction argument
    bool exactCase = false;
};
struct QvPageTable {
    std::vector<QvPageRow> names;
    std::vector<QvPageRow> types;
};

// The pages standing in for the front end's and the save flows' until theirs arrive; they
// are consulted first, in every mode.
const QvPageTable& qvStandInPageTable();
const QvPageTable& qvFrontEndPageTable();
const QvPageTable& qvInRacePageTable();
const QvPageTable& qvCommonPageTable();

// The row a page section builds in a UI mode, in the order of consultation: the mode's table
// (names, then types), then the common table (names, then types). Null for the framework's
// plain page. With pending, rows whose class is not here yet match as well (their vocabulary).
const QvPageRow* findPageRow(int uiMode, std::string_view name, std::string_view type, bool pending = false);

using QvLayerMaker = std::unique_ptr<engine::UILayer> (*)();
struct QvLayerRow {
    const char* name;
    const char* className;
    QvLayerMaker make = nullptr;
};
// The front-end, special and in-race tables, in that order whatever the mode; null for a
// plain layer.
const QvLayerRow* findLayerRow(std::string_view name, bool pending = false);
const std::vector<QvLayerRow>& qvLayerTable();

using QvWidgetMaker = std::unique_ptr<engine::UIComponent> (*)();
struct QvWidgetRow {
    const char* type;
    const char* className;
    QvWidgetMaker make = nullptr;
};
const QvWidgetRow* findWidgetRow(std::string_view type, bool pending = false);
const std::vector<QvWidgetRow>& qvWidgetTable();

using QvLayoutMaker = std::unique_ptr<engine::UIComponentLayout> (*)(std::string_view componentName);
struct QvLayoutRow {
    const char* type;
    const char* className;
    QvLayoutMaker make = nullptr;
};
const QvLayoutRow* findLayoutRow(std::string_view type, bool pending = false);
const std::vector<QvLayoutRow>& qvLayoutTable();

// The menus' congratulations for a bike class a visit unlocked: the one-button popup, through
// the popups' own call (they are made here by name like every page).
void showBikeClassPopup(QvUIManager& ui);

} // namespace game
