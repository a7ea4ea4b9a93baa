// The points store's catalogue and its rules: "UI\Store.dat" arranged in categories,
// sub-categories and items, what of it is for sale and can be bought with the player's store
// points, why a purchase is refused, and what a purchase unlocks. The store page shows this;
// everything here works without a window.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ParamFile;
class UITextComponent;
} // namespace engine

namespace game {

class QvAssetLibrary;
class QvProfile;
struct QvAssetEntry;
struct QvTrackInfo;

enum QvStoreItemType : int {
    StoreIcon = 0,
    StoreHelmet = 1,
    StoreGear = 2,
    StoreBoots = 3,
    StoreGoggles = 4,
    StoreBike = 5,
    StoreAtv = 6,
    StoreMachine = 7,
    StoreHillClimb = 8,
    StoreShortTrack = 9,
    StoreSuperMoto = 10,
    StorePro = 11,
    StoreItemTypeCount = 12,
};

// The type of a "Type" value (without regard to case), -1 for none.
int storeItemTypeFromName(std::string_view name);
// The folder an item type's "Material" lies in; empty for the types without pictures.
const char* storeItemTextureFolder(int type);

struct QvStoreItem {
    std::string section;
    std::string text;
    std::string assetName;
    // The texture's path (the type's folder, then "Material"); empty for none.
    std::string texture;
    std::int32_t price = 0;
    std::int32_t type = StoreIcon;
    // What the item sells, found by its asset name when the catalogue was bound; null for none.
    QvAssetEntry* entry = nullptr;
};

struct QvStoreSubCategory {
    std::string section;
    std::string text;
    std::string texture;
    std::vector<QvStoreItem> items;
};

struct QvStoreCategory {
    std::string section;
    std::string text;
    std::string texture;
    std::vector<QvStoreSubCategory> subCategories;
};

struct QvStoreCatalogue {
    static constexpr const char* FileName = "UI\\Store.dat";
    static constexpr int MaxCategories = 32;
    static constexpr int MaxSubCategories = 16;
    static constexpr int MaxItems = 128;
    static constexpr int TextCapacity = 80;

    std::vector<QvStoreCategory> categories;

    // Reads a loaded Store.dat. A damaged catalogue (a list naming a missing section, more
    // categories, sub-categories or items than the bounds, an asset name longer than the
    // text capacity, a price that is no number or outside 0 .. the most points a profile
    // holds, an unknown item type) leaves the store empty and gives the reason. Texts longer
    // than the capacity are cut.
    bool read(engine::ParamFile& file, std::string* error);
    // The catalogue as Store.dat text that reads back to it (texture paths as their
    // "Material" below the type's folder); false for a text no parameter file can hold.
    bool write(std::string& out) const;
    // Looks every item's entry up in the library (null where the library has none).
    void bind(QvAssetLibrary& assets);
    // The item that sells the entry, or null.
    const QvStoreItem* findItemOfAsset(const QvAssetEntry* entry) const;
    // The resource bundle of a category's sub-category: "UI\Res\Store_<cat>_<sub>.res".
    std::string bundleName(int category, int subCategory) const;
};

// Why a purchase is refused: the popup's title and message ids ("FRONTEND"), and the dynamic
// entry the message names (an item's or a track's name), when it has one.
struct QvStoreRefusal {
    const char* title = nullptr;
    const char* message = nullptr;
    const char* dynamicId = nullptr;
    std::string dynamicText;
    bool refused() const { return title != nullptr; }
};

class QvStoreRules {
public:
    explicit QvStoreRules(QvAssetLibrary& assets) : assets_(assets) {}

    // The item's entry (or, for the track types, what the track sells) is still locked.
    bool forSale(const QvStoreItem& item) const;
    // For sale, affordable, and its prerequisite unlocked (a bike's class in sub-categories
    // 0, 1 and 3; the track of a hill-climb or short-track item; supermoto itself).
    bool purchasable(const QvStoreItem& item, int subCategory, std::int32_t points) const;
    // What refuses buying the item now, in the order the store asks: already owned, too few
    // points, a locked class, a locked track, supermoto locked. Not refused: it can be bought.
    QvStoreRefusal refusal(const QvStoreItem& item, int subCategory, std::int32_t points) const;
    // Takes the price from the profile and unlocks what the item sells; false (and nothing
    // changed) when refused.
    bool purchase(const QvStoreItem& item, int subCategory, QvProfile& profile) const;

    // The track a track item sells, or null.
    static QvTrackInfo* trackOf(const QvStoreItem& item);

private:
    bool classLocked(const QvStoreItem& item, int subCategory) const;
    QvAssetLibrary& assets_;
};

// "Store": the catalogue's categories and sub-categories over the item list "Items", each
// row coloured by what the player may do with it, the item's cost and the points left, and
// the purchase asked first and refused with its reason.
class QvUIStore : public QvBasicMenuPage, public QvUIDynamicListFormatter, public QvPopupListener {
public:
    static constexpr int RowTextCapacity = 30;
    static constexpr int Yes = QvPagePopup::ResultFirst;

    explicit QvUIStore(QvUIManager& manager) : QvBasicMenuPage(manager) {}

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    int getType() const override { return 20; }
    bool isType(int type) const override {
        return type == 14 || type == 20 || type == 21 || type == 22 || type == engine::UITypePage;
    }
    void beginShow() override;
    void pointAtMenuRow(int row) override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    // The catalogue from a loaded Store.dat; a damaged one leaves the store empty and traces
    // its reason. False for a damaged one.
    bool loadCatalogue(engine::ParamFile& file);
    // Finds the components in the layer (the page's main layer once loaded).
    void bindLayer(engine::UILayer* layer);

    void selectCategory(int index);
    void selectSubCategory(int index);
    // Focus on the category lines (no current item), or on the item list.
    void setCategoryMode(bool on);
    // One step through the item list: up from the first row back to the categories, down
    // from the last row around to the first; down from the categories into the list.
    void move(bool up);
    void refreshItemInfo();

    const QvStoreCatalogue& catalogue() const { return catalogue_; }
    bool categoryMode() const { return categoryMode_; }
    int category() const { return category_; }
    int subCategory() const { return subCategory_; }
    int itemRow() const { return itemRow_; }
    // Null in category mode or without items.
    const QvStoreItem* currentItem() const;
    // The bundle open for the sub-category shown; empty for none.
    const std::string& openBundle() const { return bundle_; }
    // Whether a popup the page opened is waiting for its answer.
    bool ready() const { return ready_; }

    // Player one's profile, whose store points the page spends; nothing is sold without it.
    QvProfile* profile = nullptr;
    std::string kaChingSoundName = "KaChing";
    int kaChingSound = 0;

private:
    const QvStoreSubCategory* shownSubCategory() const;
    int itemCount() const;
    void showItems();
    void showRefusal(const QvStoreRefusal& refusal);
    void setDynamicText(const char* id, const std::string& text);
    QvUIDynamicList* items() const { return items_; }

    QvStoreCatalogue catalogue_;
    QvUIDynamicList* items_ = nullptr;
    engine::UITextComponent* totalPoints_ = nullptr;
    engine::UITextComponent* costLabel_ = nullptr;
    engine::UITextComponent* costValue_ = nullptr;
    engine::UIComponent* lockedIcon_ = nullptr;
    bool categoryMode_ = true;
    bool ready_ = true;
    bool confirming_ = false;
    int category_ = 0;
    int subCategory_ = 0;
    int itemRow_ = 0;
    std::string bundle_;
};

} // namespace game
