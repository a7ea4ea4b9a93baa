#include "game/ui/pages/qv_pages_points_store.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_profile.h"
#include "game/ui/core/qv_ui_audio.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace game {
namespace {

constexpr std::array<const char*, StoreItemTypeCount> TypeNames = {
    "Icon", "Helmet",  "Gear",      "Boots",      "Goggles",   "Bike",
    "ATV",  "Machine", "HillClimb", "ShortTrack", "SuperMoto", "Pro"};

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string cut(std::string text) {
    if (text.size() > std::size_t(QvStoreCatalogue::TextCapacity))
        text.resize(QvStoreCatalogue::TextCapacity);
    return text;
}

// The values of a repeated key of the selected section, in file order.
std::vector<std::string> repeatedValues(engine::ParamFile& file, std::string_view key) {
    std::vector<std::string> out;
    const int section = file.section().sectionIndex();
    std::string name, value;
    for (int k = 0; file.keyAt(section, k, name, value); ++k)
        if (equalsNoCase(name, key)) out.push_back(value);
    return out;
}

// The selected section's text key, or the default, cut to the capacity.
std::string textOf(engine::ParamFile& file, std::string_view key, const std::string& fallback) {
    const int section = file.section().sectionIndex();
    std::string name, value;
    for (int k = 0; file.keyAt(section, k, name, value); ++k)
        if (equalsNoCase(name, key)) return cut(value);
    return cut(fallback);
}

bool hasKey(engine::ParamFile& file, std::string_view key) {
    const int section = file.section().sectionIndex();
    std::string name, value;
    for (int k = 0; file.keyAt(section, k, name, value); ++k)
        if (equalsNoCase(name, key)) return true;
    return false;
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A price: a whole decimal number of 0 .. the most points a profile holds.
bool parsePrice(const std::string& text, std::int32_t& out) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    if (!*begin) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (errno || !end || *end || v < 0 || v > QvProfile::MaxStorePoints) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool readItem(engine::ParamFile& file, const std::string& section, QvStoreItem& item, std::string* error) {
    if (!file.selectSection(section)) return fail(error, "the item section \"" + section + "\" is missing");
    item.section = section;
    item.text = textOf(file, "StoreText", section);
    item.assetName = textOf(file, "AssetName", "");
    {
        const int s = file.section().sectionIndex();
        std::string name, value;
        for (int k = 0; file.keyAt(s, k, name, value); ++k)
            if (equalsNoCase(name, "AssetName") && value.size() > std::size_t(QvStoreCatalogue::TextCapacity))
                return fail(error, "the asset name of item \"" + section + "\" is too long");
    }
    if (hasKey(file, "Price") && !parsePrice(textOf(file, "Price", "0"), item.price))
        return fail(error, "the price of item \"" + section + "\" is not a number of points");
    const std::string type = textOf(file, "Type", "");
    item.type = storeItemTypeFromName(type);
    if (item.type < 0) return fail(error, "item \"" + section + "\" has no known type");
    const std::string material = textOf(file, "Material", "");
    if (!material.empty() && *storeItemTextureFolder(item.type))
        item.texture = std::string(storeItemTextureFolder(item.type)) + material;
    return true;
}

bool readGroup(engine::ParamFile& file, const std::string& section, std::string& text, std::string& texture) {
    if (!file.selectSection(section)) return false;
    text = textOf(file, "StoreText", section);
    const std::string material = textOf(file, "Material", "");
    texture = material.empty() ? std::string() : std::string("UI\\Tex\\") + material;
    return true;
}

bool readAll(engine::ParamFile& file, std::vector<QvStoreCategory>& out, std::string* error) {
    if (!file.selectSection("Categories")) return fail(error, "the section \"Categories\" is missing");
    const std::vector<std::string> cats = repeatedValues(file, "cat");
    if (int(cats.size()) > QvStoreCatalogue::MaxCategories) return fail(error, "too many categories");
    for (const std::string& c : cats) {
        QvStoreCategory category;
        category.section = c;
        if (!readGroup(file, c, category.text, category.texture))
            return fail(error, "the category section \"" + c + "\" is missing");
        const std::vector<std::string> subs = repeatedValues(file, "SubCat");
        if (int(subs.size()) > QvStoreCatalogue::MaxSubCategories)
            return fail(error, "category \"" + c + "\" has too many sub-categories");
        for (const std::string& s : subs) {
            QvStoreSubCategory sub;
            sub.section = s;
            if (!readGroup(file, s, sub.text, sub.texture))
                return fail(error, "the sub-category section \"" + s + "\" is missing");
            const std::vector<std::string> items = repeatedValues(file, "Item");
            if (int(items.size()) > QvStoreCatalogue::MaxItems)
                return fail(error, "sub-category \"" + s + "\" has too many items");
            for (const std::string& i : items) {
                QvStoreItem item;
                if (!readItem(file, i, item, error)) return false;
                sub.items.push_back(std::move(item));
            }
            category.subCategories.push_back(std::move(sub));
        }
        out.push_back(std::move(category));
    }
    return true;
}

bool isTrackType(int type) {
    return type == StoreHillClimb || type == StoreShortTrack || type == StoreSuperMoto;
}

// The activity types a track item sells.
bool sellsActivity(int itemType, int activityType) {
    switch (itemType) {
    case StoreHillClimb:
        return activityType == ActivityHillClimb || activityType == ActivityHillClimbWaypoint;
    case StoreShortTrack:
        return activityType == ActivityShortTrack;
    case StoreSuperMoto:
        return activityType == ActivitySupermoto;
    default:
        return false;
    }
}

bool bikeNeedsClass(const QvStoreItem& item, int subCategory) {
    return item.type == StoreBike && (subCategory == 0 || subCategory == 1 || subCategory == 3);
}

constexpr int SuperMotoSwitch = 14;

} // namespace

int storeItemTypeFromName(std::string_view name) {
    for (int t = 0; t < StoreItemTypeCount; ++t)
        if (equalsNoCase(name, TypeNames[std::size_t(t)])) return t;
    return -1;
}

const char* storeItemTextureFolder(int type) {
    switch (type) {
    case StoreIcon:
    case StoreHillClimb:
    case StoreShortTrack:
    case StoreSuperMoto:
        return "UI\\Tex\\";
    case StoreHelmet:
    case StoreGear:
    case StoreBoots:
    case StoreGoggles:
        return "Rider\\Tex\\";
    default:
        return "";
    }
}

bool QvStoreCatalogue::read(engine::ParamFile& file, std::string* error) {
    categories.clear();
    std::vector<QvStoreCategory> read;
    if (!readAll(file, read, error)) return false;
    categories = std::move(read);
    return true;
}

bool QvStoreCatalogue::write(std::string& out) const {
    out.clear();
    bool ok = true;
    auto text = [&ok](const std::string& value) {
        std::string quoted;
        ok = engine::paramTextValue(value, quoted) && ok;
        return quoted;
    };
    auto material = [](const std::string& texture, const char* folder) {
        const std::string f = folder;
        return texture.compare(0, f.size(), f) == 0 ? texture.substr(f.size()) : texture;
    };
    engine::ParamSectionSource list;
    for (const QvStoreCategory& c : categories)
        list.keys.emplace_back("cat", text(c.section));
    engine::writeParamSection(out, "Categories", list);
    auto group = [&](const std::string& section, const std::string& label, const std::string& texture,
                     const char* key, const std::vector<std::string>& names) {
        engine::ParamSectionSource s;
        s.set("StoreText", text(label));
        if (!texture.empty()) s.set("Material", text(material(texture, "UI\\Tex\\")));
        for (const std::string& n : names)
            s.keys.emplace_back(key, text(n));
        engine::writeParamSection(out, section, s);
    };
    for (const QvStoreCategory& c : categories) {
        std::vector<std::string> subs;
        for (const QvStoreSubCategory& s : c.subCategories)
            subs.push_back(s.section);
        group(c.section, c.text, c.texture, "SubCat", subs);
        for (const QvStoreSubCategory& s : c.subCategories) {
            std::vector<std::string> items;
            for (const QvStoreItem& i : s.items)
                items.push_back(i.section);
            group(s.section, s.text, s.texture, "Item", items);
            for (const QvStoreItem& i : s.items) {
                engine::ParamSectionSource k;
                if (!i.assetName.empty()) k.set("AssetName", text(i.assetName));
                k.set("StoreText", text(i.text));
                k.set("Price", int(i.price));
                if (!i.texture.empty())
                    k.set("Material", text(material(i.texture, storeItemTextureFolder(i.type))));
                if (i.type >= 0 && i.type < StoreItemTypeCount) k.set("Type", TypeNames[std::size_t(i.type)]);
                engine::writeParamSection(out, i.section, k);
            }
        }
    }
    return ok;
}

void QvStoreCatalogue::bind(QvAssetLibrary& assets) {
    for (QvStoreCategory& c : categories)
        for (QvStoreSubCategory& s : c.subCategories)
            for (QvStoreItem& i : s.items)
                i.entry = i.assetName.empty() ? nullptr : assets.findEntry(i.assetName);
}

const QvStoreItem* QvStoreCatalogue::findItemOfAsset(const QvAssetEntry* entry) const {
    if (!entry) return nullptr;
    for (const QvStoreCategory& c : categories)
        for (const QvStoreSubCategory& s : c.subCategories)
            for (const QvStoreItem& i : s.items)
                if (i.entry == entry) return &i;
    return nullptr;
}

std::string QvStoreCatalogue::bundleName(int category, int subCategory) const {
    if (category < 0 || category >= int(categories.size())) return {};
    const QvStoreCategory& c = categories[std::size_t(category)];
    if (subCategory < 0 || subCategory >= int(c.subCategories.size())) return {};
    return "UI\\Res\\Store_" + c.section + "_" + c.subCategories[std::size_t(subCategory)].section + ".res";
}

QvTrackInfo* QvStoreRules::trackOf(const QvStoreItem& item) {
    if (!isTrackType(item.type) || !item.entry) return nullptr;
    return dynamic_cast<QvTrackInfo*>(item.entry->getAsset());
}

bool QvStoreRules::forSale(const QvStoreItem& item) const {
    if (!item.entry) return false;
    if (item.type == StoreHillClimb || item.type == StoreShortTrack) {
        QvTrackInfo* track = trackOf(item);
        if (!track) return false;
        for (const QvActivityInfo& a : track->activities)
            if (sellsActivity(item.type, a.type)) return a.isLocked();
        return false;
    }
    return item.entry->isLocked();
}

bool QvStoreRules::classLocked(const QvStoreItem& item, int subCategory) const {
    if (!bikeNeedsClass(item, subCategory)) return false;
    const QvAssetEntry* unlock = assets_.builtIn(subCategory);
    return unlock && unlock->isLocked();
}

QvStoreRefusal QvStoreRules::refusal(const QvStoreItem& item, int subCategory, std::int32_t points) const {
    QvStoreRefusal r;
    if (!forSale(item)) {
        r.title = "STR_PURCHASE_ALREADY_HAVE_TITLE";
        r.message = "STR_PURCHASE_ALREADY_HAVE_DESC";
        r.dynamicId = "STR_DYN_ITEM_TO_BUY";
        r.dynamicText = item.text;
        return r;
    }
    if (points < item.price) {
        r.title = "STR_PURCHASE_NO_MONEY_TITLE";
        r.message = "STR_PURCHASE_NO_MONEY_DESC";
        return r;
    }
    if (classLocked(item, subCategory)) {
        r.title = "STR_STORE_CLASS_IS_LOCKED_TITLE";
        r.message = "STR_STORE_CLASS_IS_LOCKED_DESC";
        return r;
    }
    if (item.type == StoreHillClimb || item.type == StoreShortTrack) {
        QvTrackInfo* track = trackOf(item);
        if (track && track->isLocked()) {
            r.title = "STR_STORE_TRACK_IS_LOCKED_TITLE";
            r.message = "STR_STORE_TRACK_IS_LOCKED_DESC";
            r.dynamicId = "STR_DYN_TRACK_IS_LOCKED";
            r.dynamicText = track->displayName;
            return r;
        }
    }
    if (item.type == StoreSuperMoto) {
        const QvAssetEntry* unlock = assets_.builtIn(SuperMotoSwitch);
        if (unlock && unlock->isLocked()) {
            r.title = "STR_STORE_SUPERMOTO_IS_LOCKED_TITLE";
            r.message = "STR_STORE_SUPERMOTO_IS_LOCKED_DESC";
        }
    }
    return r;
}

bool QvStoreRules::purchasable(const QvStoreItem& item, int subCategory, std::int32_t points) const {
    return !refusal(item, subCategory, points).refused();
}

bool QvStoreRules::purchase(const QvStoreItem& item, int subCategory, QvProfile& profile) const {
    if (!purchasable(item, subCategory, profile.storePoints)) return false;
    profile.storePoints = std::max(0, profile.storePoints - item.price);
    if (isTrackType(item.type)) {
        QvTrackInfo* track = trackOf(item);
        for (QvActivityInfo& a : track->activities)
            if (sellsActivity(item.type, a.type)) a.setLocked(false);
        if (item.type == StoreSuperMoto) item.entry->setLocked(false);
        return true;
    }
    bool classSwitch = false;
    for (int c : {0, 1, 3})
        if (item.entry == assets_.builtIn(c)) {
            assets_.unlockReward(c);
            classSwitch = true;
        }
    if (!classSwitch) item.entry->setLocked(false);
    if (equalsNoCase(item.entry->name, "SuperMoto"))
        if (QvAssetEntry* sm = assets_.findEntry("SM01")) sm->setLocked(false);
    if (equalsNoCase(item.entry->name, "MC09") || equalsNoCase(item.entry->name, "MC10"))
        if (QvAssetList* planes = assets_.getVehicleList(2, 0))
            if (QvAssetEntry* first = planes->entryAt(0)) first->setLocked(false);
    return true;
}

int QvUIStore::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvBasicMenuPage::load(name, cfg);
    if (cfg.selectSection(name))
        kaChingSoundName = engine::readUIText(cfg, "KaChingSound", "KaChing", NameCapacity);
    kaChingSound = ui().audio().findSound(kaChingSoundName.c_str());
    engine::ParamFile file;
    engine::DataAccess* data = engine::DataAccess::current();
    if (data && data->exists(QvStoreCatalogue::FileName) && file.load(QvStoreCatalogue::FileName))
        loadCatalogue(file);
    else
        catalogue_.categories.clear();
    return loaded;
}

bool QvUIStore::loadCatalogue(engine::ParamFile& file) {
    std::string error;
    if (!catalogue_.read(file, &error)) {
        platform::trace(platform::TraceLevel::Warning, "UI", "the store is empty: %s refused: %s",
                        QvStoreCatalogue::FileName, error.c_str());
        return false;
    }
    if (QvAssetLibrary* assets = QvAssetLibrary::current()) catalogue_.bind(*assets);
    return true;
}

void QvUIStore::onLoaded() {
    QvBasicMenuPage::onLoaded();
    bindLayer(mainLayer_);
}

void QvUIStore::bindLayer(engine::UILayer* layer) {
    if (!layer) return;
    auto text = [layer](const char* name) {
        return dynamic_cast<engine::UITextComponent*>(layer->findComponent(name));
    };
    items_ = dynamic_cast<QvUIDynamicList*>(layer->findComponent("Items"));
    if (items_) items_->setFormatter(this);
    totalPoints_ = text("Total Points Value");
    costLabel_ = text("Item Cost Label");
    costValue_ = text("Item Cost Value");
    lockedIcon_ = layer->findComponent("Locked Icon");
}

void QvUIStore::beginShow() {
    selectCategory(0);
    QvBasicMenuPage::beginShow();
    setCategoryMode(true);
}

void QvUIStore::pointAtMenuRow(int row) {
    if (!items_ || row < 0 || row >= items_->visibleRows()) return;
    const int item = items_->scrollOffset() + row;
    if (item >= itemCount() || (!categoryMode_ && item == itemRow_)) return;
    itemRow_ = item;
    items_->selectItem(itemRow_);
    setCategoryMode(false);
}

const QvStoreSubCategory* QvUIStore::shownSubCategory() const {
    if (category_ < 0 || category_ >= int(catalogue_.categories.size())) return nullptr;
    const QvStoreCategory& c = catalogue_.categories[std::size_t(category_)];
    if (subCategory_ < 0 || subCategory_ >= int(c.subCategories.size())) return nullptr;
    return &c.subCategories[std::size_t(subCategory_)];
}

int QvUIStore::itemCount() const {
    const QvStoreSubCategory* s = shownSubCategory();
    return s ? int(s->items.size()) : 0;
}

const QvStoreItem* QvUIStore::currentItem() const {
    const QvStoreSubCategory* s = shownSubCategory();
    if (categoryMode_ || !s || itemRow_ < 0 || itemRow_ >= int(s->items.size())) return nullptr;
    return &s->items[std::size_t(itemRow_)];
}

void QvUIStore::selectCategory(int index) {
    const int count = int(catalogue_.categories.size());
    category_ = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    subCategory_ = -1;
    selectSubCategory(0);
}

void QvUIStore::selectSubCategory(int index) {
    const int count = category_ < int(catalogue_.categories.size())
                          ? int(catalogue_.categories[std::size_t(category_)].subCategories.size())
                          : 0;
    const int chosen = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    if (chosen == subCategory_) return;
    subCategory_ = chosen;
    // Exactly one sub-category's bundle is open while it shows.
    const std::string next = catalogue_.bundleName(category_, subCategory_);
    if (next != bundle_) {
        engine::DataAccess* data = engine::DataAccess::current();
        if (data && !bundle_.empty()) data->unmount(bundle_, true);
        bundle_ = next;
        if (data && !bundle_.empty() && data->exists(bundle_)) data->mount(bundle_);
    }
    itemRow_ = 0;
    showItems();
}

void QvUIStore::showItems() {
    if (items_) items_->setItemCount(itemCount());
    refreshItemInfo();
}

void QvUIStore::setCategoryMode(bool on) {
    categoryMode_ = on || itemCount() == 0;
    if (items_) {
        items_->formatRows();
        if (!categoryMode_) items_->selectItem(itemRow_);
    }
    refreshItemInfo();
}

void QvUIStore::move(bool up) {
    const int count = itemCount();
    if (categoryMode_) {
        if (up || count == 0) return;
        itemRow_ = 0;
        setCategoryMode(false);
        return;
    }
    if (up) {
        if (itemRow_ == 0) {
            setCategoryMode(true);
            return;
        }
        --itemRow_;
    } else {
        itemRow_ = itemRow_ + 1 >= count ? 0 : itemRow_ + 1;
    }
    if (items_) {
        items_->selectItem(itemRow_);
        items_->formatRows();
    }
    refreshItemInfo();
}

void QvUIStore::onUpDown(engine::UIInputEvent*, int up) {
    move(up != 0);
}

void QvUIStore::onLeftRight(engine::UIInputEvent*, int left) {
    const int step = left ? -1 : 1;
    const int categories = int(catalogue_.categories.size());
    if (categories == 0) return;
    const int subs = int(catalogue_.categories[std::size_t(category_)].subCategories.size());
    // With several sub-categories the arrows go through them; else through the categories.
    if (subs > 1) {
        selectSubCategory((subCategory_ + step + subs) % subs);
    } else {
        selectCategory((category_ + step + categories) % categories);
    }
    setCategoryMode(true);
}

void QvUIStore::formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    const QvStoreSubCategory* s = shownSubCategory();
    if (!s || dataIndex < 0 || dataIndex >= int(s->items.size())) {
        text->setTextRaw("");
        return;
    }
    const QvStoreItem& item = s->items[std::size_t(dataIndex)];
    std::string shown = item.text.substr(0, RowTextCapacity);
    for (char& c : shown)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    text->setTextRaw(shown.c_str());
    QvAssetLibrary* assets = QvAssetLibrary::current();
    const char* style = "style:Menu Color";
    if (assets) {
        const QvStoreRules rules(*assets);
        const std::int32_t points = profile ? profile->storePoints : 0;
        if (!rules.forSale(item))
            style = "style:Purchased Color";
        else if (!rules.purchasable(item, subCategory_, points))
            style = "style:Menu Unselected Color";
        else if (!categoryMode_ && rowIndex == (items_ ? items_->selectedIndex() : -1))
            style = "style:Menu Selected Color";
    }
    std::uint32_t color = 0xFFFFFFFFu;
    const engine::UIManager* manager = engine::UIManager::instance();
    if (engine::parseUIColor(style, &color, manager ? manager->styleSheet() : nullptr, nullptr, nullptr))
        text->setColor(color);
}

void QvUIStore::refreshItemInfo() {
    const QvStoreItem* item = currentItem();
    QvAssetLibrary* assets = QvAssetLibrary::current();
    const bool forSale = item && assets && QvStoreRules(*assets).forSale(*item);
    engine::Localization* frontEnd = ui().findTextTable("FRONTEND");
    auto text = [frontEnd](const char* id) {
        return frontEnd && frontEnd->indexOf(id) >= 0 ? std::string(frontEnd->getText(id)) : std::string();
    };
    if (costLabel_)
        costLabel_->setTextRaw(
            !item ? "" : text(forSale ? "STR_STORE_STORE_ITEM_COST_LABEL" : "STR_STORE_PURCHASED").c_str());
    if (costValue_) costValue_->setTextRaw(item && forSale ? std::to_string(item->price).c_str() : "");
    if (totalPoints_) totalPoints_->setTextRaw(std::to_string(profile ? profile->storePoints : 0).c_str());
    if (lockedIcon_) lockedIcon_->setVisible(forSale);
}

void QvUIStore::setDynamicText(const char* id, const std::string& text) {
    engine::Localization* frontEnd = ui().findTextTable("FRONTEND");
    const int row = frontEnd ? frontEnd->indexOf(id) : -1;
    if (row >= 0 && frontEnd->setText(row, text.c_str())) ui().refreshStyles("FRONTEND");
}

void QvUIStore::showRefusal(const QvStoreRefusal& refusal) {
    if (refusal.dynamicId) setDynamicText(refusal.dynamicId, refusal.dynamicText);
    ready_ = false;
    confirming_ = false;
    showPopupMessage(ui(), refusal.title, refusal.message, this, "STR_OK", "FRONTEND");
}

void QvUIStore::onAccept(engine::UIInputEvent*) {
    const QvStoreItem* item = currentItem();
    QvAssetLibrary* assets = QvAssetLibrary::current();
    if (!ready_ || !item || !assets || !profile) return;
    const QvStoreRefusal refusal = QvStoreRules(*assets).refusal(*item, subCategory_, profile->storePoints);
    if (refusal.refused()) {
        showRefusal(refusal);
        return;
    }
    setDynamicText("STR_DYN_ITEM_TO_BUY", item->text);
    ready_ = false;
    confirming_ = true;
    showPopupQuestion(ui(), "STR_PURCHASE_CONFIRM_TITLE", "STR_PURCHASE_CONFIRM_DESC", this, "STR_YES",
                      "STR_NO", "FRONTEND");
}

void QvUIStore::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) {
        popup->removeListener(this);
        if (ui().getTopPage(0) == popup) ui().popPage(0, 0, nullptr);
    }
    ready_ = true;
    const bool buy = confirming_ && result == Yes;
    confirming_ = false;
    if (buy)
        if (const QvStoreItem* item = currentItem(); item && profile)
            if (QvAssetLibrary* assets = QvAssetLibrary::current();
                assets && QvStoreRules(*assets).purchase(*item, subCategory_, *profile))
                playSound(kaChingSound);
    if (items_) items_->formatRows();
    refreshItemInfo();
    updateNavigationBar();
}

} // namespace game
