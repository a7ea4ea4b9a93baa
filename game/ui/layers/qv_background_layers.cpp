#include "game/ui/layers/qv_background_layers.h"

#include "engine/core/data/async_file_loader.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/pc/xbox_camera.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_video.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/catalogues/qv_vehicle_stand.h"
#include "game/shell/qv_settings.h"
#include "game/shell/race_setup.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/widgets/qv_ui_sub_tree.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace game {

namespace {

std::vector<engine::UIComponent*> childrenOf(engine::UIComponent* component) {
    std::vector<engine::UIComponent*> out;
    if (auto* c = dynamic_cast<engine::UIContainer*>(component))
        for (int i = 0; i < c->childCount(); ++i)
            out.push_back(c->getChild(i));
    return out;
}

void setTileAlpha(engine::UIComponent* tile, float alpha) {
    if (tile) tile->setAlpha(static_cast<int>(std::clamp(alpha, 0.0f, 255.0f)));
}

QvFadingLayer* customizeBackground() {
    engine::UIManager* m = engine::UIManager::instance();
    return m ? dynamic_cast<QvFadingLayer*>(m->findLayer("QvCustomizeBackground")) : nullptr;
}

} // namespace

QvPictureSetLoader& qvPictureSetLoader() {
    static QvPictureSetLoader loader;
    return loader;
}

std::string pictureSetBundle(const std::string& set) {
    return "UI\\Res\\" + set + ".res";
}

// The slide show.

std::string QvBackgroundLayer::setName(int category, int number) {
    static constexpr const char* Sets[] = {"bkg_atv_%.2d", "bkg_qv_%.2d", "bkg_abs_%.2d"};
    char text[32];
    std::snprintf(text, sizeof text, Sets[std::clamp(category, 0, 2)], std::clamp(number, 0, 99));
    return text;
}

namespace {

// The slide shows alive: a read done after its layer went finds it gone.
std::set<const QvBackgroundLayer*>& liveSlideShows() {
    static std::set<const QvBackgroundLayer*> live;
    return live;
}

} // namespace

QvBackgroundLayer::QvBackgroundLayer() {
    liveSlideShows().insert(this);
}

QvBackgroundLayer::~QvBackgroundLayer() {
    liveSlideShows().erase(this);
    if (qvUIGlobals().background == this) qvUIGlobals().background = nullptr;
}

int QvBackgroundLayer::drawOther(int than) const {
    int c = than;
    while (c == than)
        c = randomInt(0, Categories - 1);
    return c;
}

int QvBackgroundLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    pictures_[0] = childrenOf(findComponent("Picture 1"));
    pictures_[1] = childrenOf(findComponent("Picture 2"));
    if (cfg.selectSection("General")) {
        cfg.readFloat("FreezeLength", 1.0f, &freezeLength);
        cfg.readFloat("CrossFadeLength", 1.0f, &crossFadeLength);
        totals[Atv] = engine::readParamInt(cfg, "TotalATVImages", 2);
        totals[Motocross] = engine::readParamInt(cfg, "TotalQVImages", 2);
        totals[Other] = engine::readParamInt(cfg, "TotalAbsImages", 2);
    }
    // A length of 0 (or less) cuts at once instead of dividing by it.
    if (!(crossFadeLength > 0.0f)) crossFadeLength = 0.0f;
    if (!(freezeLength >= 0.0f)) freezeLength = 0.0f;
    for (int& t : totals)
        t = std::clamp(t, 1, 99);
    if (engine::UIManager* m = engine::UIManager::instance())
        if (engine::Localization* t = m->findTextTable("FRONTEND"))
            if (const int title = t->indexOf("STR_DYN_PAGE_TITLE"); title >= 0) t->setText(title, "");
    next_ = randomInt(0, Categories - 1);
    current_ = drawOther(next_);
    for (int c = 0; c < Categories; ++c) {
        orders_[std::size_t(c)].assign(std::size_t(totals[c]), 0);
        drawRandomIntegers(orders_[std::size_t(c)].data(), totals[c], 0, totals[c] - 1, true);
        positions_[std::size_t(c)] = 0;
    }
    timer_ = 0.0f;
    return loaded;
}

void QvBackgroundLayer::loadSet(const std::string& set, int picture) {
    loaded_.push_back(set);
    giveSet(set, picture);
}

void QvBackgroundLayer::giveSet(const std::string& set, int picture) {
    if (const QvPictureSetLoader& loader = qvPictureSetLoader())
        if (!loader(set, pictures_[std::size_t(picture & 1)]))
            if (auto* m = dynamic_cast<QvUIManager*>(engine::UIManager::instance()))
                m->reportMissing("picture set", pictureSetBundle(set));
}

void QvBackgroundLayer::advance() {
    int& position = positions_[std::size_t(current_)];
    position = (position + 1) % std::max(totals[current_], 1);
    current_ = next_;
    picture_ ^= 1;
    next_ = drawOther(current_);
    const std::vector<int>& order = orders_[std::size_t(next_)];
    const int number =
        order.empty() ? 1 : order[std::size_t(positions_[std::size_t(next_)]) % order.size()] + 1;
    requestSet(setName(next_, number), picture_ ^ 1);
}

// The loader holds one read: ours wait in turn, and a read of another's waiting on it is
// not dropped for ours.
void QvBackgroundLayer::requestSet(const std::string& set, int picture) {
    loaded_.push_back(set);
    engine::AsyncFileLoader* loader = qvUIGlobals().asyncLoader;
    if (!loader || (waiting_.empty() && !loader->pendingPath().empty())) {
        giveSet(set, picture);
        return;
    }
    waiting_.push_back({set, picture});
    if (waiting_.size() == 1)
        loader->requestLoad(pictureSetBundle(set).c_str(), &QvBackgroundLayer::onSetRead, this);
}

void QvBackgroundLayer::onSetRead(void*, std::uint32_t, void* user) {
    auto* layer = static_cast<QvBackgroundLayer*>(user);
    if (!liveSlideShows().count(layer) || layer->waiting_.empty()) return;
    const WaitingSet done = layer->waiting_.front();
    layer->waiting_.pop_front();
    // The loader delivers no bytes: the set's bundle is mounted where it lies.
    layer->giveSet(done.set, done.picture);
    layer->readNext();
}

void QvBackgroundLayer::readNext() {
    engine::AsyncFileLoader* loader = qvUIGlobals().asyncLoader;
    // Without the loader (or with another's read on it) the rest is read at once.
    while (!waiting_.empty() && (!loader || !loader->pendingPath().empty())) {
        giveSet(waiting_.front().set, waiting_.front().picture);
        waiting_.pop_front();
    }
    if (!waiting_.empty())
        loader->requestLoad(pictureSetBundle(waiting_.front().set).c_str(), &QvBackgroundLayer::onSetRead,
                            this);
}

void QvBackgroundLayer::update(float dt) {
    QvFadingLayer::update(dt);
    // Our read dropped from the loader for another's: it is read now.
    if (engine::AsyncFileLoader* loader = qvUIGlobals().asyncLoader; !waiting_.empty()) {
        if (!loader || loader->pendingPath() != pictureSetBundle(waiting_.front().set)) {
            giveSet(waiting_.front().set, waiting_.front().picture);
            waiting_.pop_front();
            readNext();
        }
    }
    timer_ += dt;
    if (done_) {
        applyAlpha(0.0f);
        return;
    }
    if (timer_ < freezeLength)
        applyAlpha(1.0f);
    else if (timer_ < freezeLength + crossFadeLength)
        applyAlpha(1.0f - (timer_ - freezeLength) / crossFadeLength);
    else {
        done_ = true;
        applyAlpha(0.0f);
    }
}

void QvBackgroundLayer::applyAlpha(float b) {
    blend_ = std::clamp(b, 0.0f, 1.0f);
    for (engine::UIComponent* tile : pictures_[std::size_t(picture_)])
        setTileAlpha(tile, blend_ * 255.0f * alpha_);
    for (engine::UIComponent* tile : pictures_[std::size_t(picture_ ^ 1)])
        setTileAlpha(tile, (255.0f - blend_ * 255.0f) * alpha_);
}

void QvBackgroundLayer::onPageActivated() {
    UILayer::onPageActivated();
    clearPending();
    if (!started_ || (timer_ == 0.0f && done_)) {
        started_ = true;
        advance();
        advance();
        done_ = false;
        applyAlpha(1.0f);
    }
}

void QvBackgroundLayer::refresh() {
    UILayer::refresh();
    if (!done_ || !(alpha_ > 0.0f)) return;
    timer_ = 0.0f;
    advance();
    done_ = false;
    applyAlpha(1.0f);
}

void QvBackgroundLayer::buildResources() {
    const int hidden = picture_ ^ 1;
    for (int n = 1; n <= 2; ++n)
        loadSet(setName(Other, n), hidden);
    for (int n = 1; n <= totals[Atv]; ++n)
        loadSet(setName(Atv, n), hidden);
    for (int n = 1; n <= totals[Motocross]; ++n)
        loadSet(setName(Motocross, n), hidden);
    loadSet(setName(Motocross, 2), hidden);
    for (int n = 1; n <= totals[Other]; ++n)
        loadSet(setName(Other, n), hidden);
    loadSet(setName(current_, 1), hidden);
    loadSet(setName(next_, 1), hidden);
}

// Customize and pro-rider backgrounds.

int QvLayerProRider::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    tiles_.clear();
    char text[32];
    for (int i = 1; i <= 6; ++i) {
        std::snprintf(text, sizeof text, "Background %d", i);
        tiles_.push_back(findComponent(text));
    }
    return loaded;
}

void QvLayerProRider::update(float dt) {
    QvFadingLayer::update(dt);
    applyAlpha(alpha_);
}

void QvLayerProRider::applyAlpha(float alpha) {
    if (auto* root = dynamic_cast<engine::UIContainer*>(root_))
        for (int i = 0; i < root->childCount(); ++i)
            setTileAlpha(root->getChild(i), alpha * 255.0f);
}

void QvLayerProRider::onPageActivated() {
    UILayer::onPageActivated();
    clearPending();
}

void QvLayerProRider::loadBackground(const char* set, int number) {
    char text[64];
    if (number >= 0)
        std::snprintf(text, sizeof text, "%s%.2d", set ? set : "", std::min(number, 99));
    else
        std::snprintf(text, sizeof text, "%s", set ? set : "");
    last_ = text;
    if (const QvPictureSetLoader& loader = qvPictureSetLoader()) loader(last_, tiles_);
}

void QvLayerProRider::buildResources() {
    loadCustomizeBackground();
    for (int n = 1; n <= 24; ++n)
        loadBikeRiderBackground(n);
    loadCustomizeBackground();
}

// Jersey frame.

int QvJerseyFrame::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    stretch_ = findComponent("Generic Left Frame 2 Stretch");
    end_ = findComponent("Generic Left Frame 2 End");
    title_ = dynamic_cast<engine::UITextComponent*>(findComponent("Title"));
    if (stretch_) stretchWidth_ = stretch_->getWidth();
    return loaded;
}

void QvJerseyFrame::setTitle(const char* text) {
    t_ = 0.0f;
    direction_ = 1;
    if (title_) {
        title_->setTextRaw(text ? text : "");
        targetWidth_ = title_->line().width();
    }
}

void QvJerseyFrame::close() {
    if (stretch_) stretchWidth_ = stretch_->getWidth();
    t_ = 0.0f;
    direction_ = -1;
}

void QvJerseyFrame::update(float dt) {
    QvFadingLayer::update(dt);
    if (direction_ == 0 || t_ > 1.0f) return;
    if (direction_ < 0) {
        if (title_) title_->setAlpha(int((1.0f - t_) * 255.0f));
    } else {
        if (stretch_ && title_) {
            float tx = 0, ty = 0, sx = 0, sy = 0;
            title_->getPosition(&tx, &ty);
            stretch_->getPosition(&sx, &sy);
            const float width = std::max(0.0f, tx + targetWidth_ - sx - 1.0f);
            float h = 0;
            stretch_->getSize(nullptr, &h);
            stretch_->setSize(width, h);
            if (end_) {
                float ex = 0, ey = 0;
                end_->getPosition(&ex, &ey);
                end_->setPosition(sx + width, ey);
            }
        }
        if (title_) title_->setAlpha(int(t_ * 255.0f));
    }
    t_ = std::clamp(t_ + dt * 3.0f, 0.0f, 1.0f);
    // Once the end is shown the frame rests.
    if (t_ >= 1.0f) {
        if (direction_ < 0 && title_) title_->setAlpha(0);
        if (direction_ > 0 && title_) title_->setAlpha(255);
        direction_ = 0;
    }
}

// Track preview.

int QvTrackPreviewLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    preview_ = findComponent("Track Preview");
    if (preview_) preview_->setVisible(0);
    return loaded;
}

namespace {

engine::Camera* interfaceCamera() {
    engine::UIManager* m = engine::UIManager::instance();
    engine::UI3DScene* scene = m ? m->scene3D() : nullptr;
    return scene ? scene->camera() : nullptr;
}

} // namespace

// The preview's models are seen wider than the showroom's; the page after it gets the
// camera back as it was.
void QvTrackPreviewLayer::onPageActivated() {
    UILayer::onPageActivated();
    if (preview_) preview_->setVisible(1);
    if (engine::Camera* camera = interfaceCamera(); camera && !savedFieldOfView_) {
        savedFieldOfView_ = camera->fieldOfView;
        camera->setFieldOfView(PreviewFieldOfView);
    }
    timer_ = 0.0f;
    cycle_ = 0.0f;
    if (count_ > 0) show(0);
}

void QvTrackPreviewLayer::show(int picture) {
    shown_ = picture;
    auto* shown = dynamic_cast<engine::UIBltComponent*>(preview_);
    if (!shown) return;
    // Nothing covers the preview while another track's pictures come: the track before is
    // not shown for the one chosen.
    const bool uncovered = waiting_ && !customizeBackground();
    engine::UIBltComponent* held =
        picture < count_ && !uncovered ? held_[std::size_t(picture)].get() : nullptr;
    shown->setTexture(held ? held->texture() : nullptr);
}

void QvTrackPreviewLayer::onPageDeactivated() {
    UILayer::onPageDeactivated();
    if (preview_) preview_->setVisible(0);
    if (engine::Camera* camera = interfaceCamera(); camera && savedFieldOfView_)
        camera->setFieldOfView(*savedFieldOfView_);
    savedFieldOfView_.reset();
}

bool QvTrackPreviewLayer::loadPreview(const char* trackName) {
    std::string checked;
    std::string reason;
    if (!trackName || !userTrackNameFromArchive(std::string(trackName) + ".pak", checked, &reason)) {
        platform::trace(platform::TraceLevel::Warning, "ui", "track preview refused: %s", reason.c_str());
        return false;
    }
    const std::string path = "UI\\Res\\prev_" + checked + ".res";
    if (engine::sameUIName(path, path_)) return true;
    if (QvFadingLayer* cover = customizeBackground()) cover->startFade(1);
    path_ = path;
    picture_ = userTrackMode ? std::string("custom") : checked;
    waiting_ = true;
    timer_ = 0.0f;
    show(shown_);
    return true;
}

void QvTrackPreviewLayer::clearPreview() {
    path_.clear();
    picture_.clear();
    waiting_ = false;
    count_ = 0;
    for (auto& held : held_)
        if (held) held->setTexture(nullptr);
    show(0);
}

bool qvPreviewTrack(engine::UIManager& ui, const std::string& trackFile, bool userTrack) {
    auto* preview = dynamic_cast<QvTrackPreviewLayer*>(ui.findLayer("QvTrackPreview"));
    if (!preview) return false;
    if (trackFile.empty()) {
        preview->clearPreview();
        return false;
    }
    preview->userTrackMode = userTrack;
    return preview->loadPreview(trackFile.c_str());
}

void QvTrackPreviewLayer::update(float dt) {
    UILayer::update(dt);
    if (!waiting_) {
        if (count_ < 2 || !preview_ || !preview_->visible || !std::isfinite(dt) || dt <= 0.0f) return;
        cycle_ += dt;
        if (cycle_ < PictureSeconds) return;
        // A long frame moves on by the pictures it spans.
        const float steps = std::floor(cycle_ / PictureSeconds);
        cycle_ = std::clamp(cycle_ - steps * PictureSeconds, 0.0f, PictureSeconds);
        show(int((float(shown_) + std::fmod(steps, float(count_)))) % count_);
        platform::trace(platform::TraceLevel::Info, "UI", "the track preview shows %s picture %d",
                        picture_.c_str(), shown_ + 1);
        return;
    }
    QvFadingLayer* cover = customizeBackground();
    // Without the cover the pictures change at once.
    if (cover && !(cover->alpha() == 1.0f)) return;
    if (timer_ <= SwapDelay) {
        timer_ += dt;
        if (timer_ <= SwapDelay) return;
    }
    waiting_ = false;
    timer_ = 0.0f;
    std::vector<engine::UIComponent*> tiles;
    for (auto& held : held_) {
        if (!held) held = std::make_unique<engine::UIBltComponent>();
        tiles.push_back(held.get());
    }
    bool swapped = true;
    // The pictures are the track's bundle's, mounted around the lookups and let go after them.
    engine::DataAccess* files = engine::DataAccess::current();
    const bool mounted = files && files->exists(path_) && files->mount(path_);
    if (const QvPictureSetLoader& loader = qvPictureSetLoader())
        swapped = loader(picture_ + "_preview_0", tiles);
    if (mounted) files->unmount(path_, false);
    // The pictures before the first missing one are the track's; those after it, another's.
    count_ = 0;
    while (count_ < PictureCount && held_[std::size_t(count_)]->texture())
        ++count_;
    for (int i = count_; i < PictureCount; ++i)
        held_[std::size_t(i)]->setTexture(nullptr);
    cycle_ = 0.0f;
    show(0);
    platform::trace(platform::TraceLevel::Info, "UI", "the track preview shows %s%s", picture_.c_str(),
                    swapped ? "" : " (no pictures)");
    ++swaps_;
    if (swapped && cover) cover->startFade(-1);
}

// Showroom.

const char* QvRiderVehicleLayer::kindName(int type) {
    static constexpr const char* Kinds[] = {"BiPlane",    "Helicopter", "Buggy",    "Monster Truck",
                                            "Baja Truck", "Golfcart",   "Sand Rail"};
    return type >= BiPlane && type <= SandRail ? Kinds[type - BiPlane] : nullptr;
}

// The race's models of our machines: the showroom shows what the race drives.
std::string QvRiderVehicleLayer::modelName(int type, int index) {
    if (!kindName(type) || index < 0 || index > 98) return {};
    for (const QvVehicleKind& kind : QvVehicleKinds)
        if (int(kind.type) == type) return index == 0 ? kind.model : kind.model + std::to_string(index + 1);
    return {};
}

QvRiderVehicleLayer::QvRiderVehicleLayer() {
    qvUIGlobals().riderVehicleLayer = this;
}

QvRiderVehicleLayer::~QvRiderVehicleLayer() {
    if (qvUIGlobals().riderVehicleLayer == this) qvUIGlobals().riderVehicleLayer = nullptr;
    // The container does not own its children: the machines leave it before they go.
    if (auto* container = dynamic_cast<engine::UIContainer*>(vehicles_))
        for (const auto& machine : owned_)
            container->removeChild(machine.get());
}

int QvRiderVehicleLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    bike_ = findComponent("QV");
    atv_ = findComponent("Atv");
    rider_ = findComponent("Rider");
    vehicles_ = findComponent("Vehicles");
    makeMachines();
    return loaded;
}

// One static model a machine of the library, loaded when it is first shown.
void QvRiderVehicleLayer::makeMachines() {
    auto* container = dynamic_cast<engine::UIContainer*>(vehicles_);
    QvAssetLibrary* assets = QvAssetLibrary::current();
    if (!container || !assets || !owned_.empty()) return;
    for (int type = BiPlane; type <= SandRail; ++type) {
        QvAssetList* list = assets->getVehicleList(type, 2);
        for (int i = 0; list && i < list->count() && i < 99; ++i) {
            auto machine = std::make_unique<engine::UIStatic3DComponent>();
            machine->init(std::string(kindName(type)) + " " + std::to_string(i + 1), modelName(type, i),
                          nullptr, nullptr, nullptr, 1, 1);
            machine->setGeometryDirectory(StandGeometryFolder);
            machine->setTextureDirectory(StandTextureFolder);
            machine->setAnimationDirectory("Veh\\Anim\\");
            machine->setVisible(0);
            container->addChild(machine.get());
            owned_.push_back(std::move(machine));
        }
    }
}

void QvRiderVehicleLayer::onPageActivated() {
    UILayer::onPageActivated();
    if (auto* rider = dynamic_cast<engine::UI3DComponent*>(rider_); rider && !rider->isLoaded())
        rider->setModel(nullptr);
}

engine::UIComponent* QvRiderVehicleLayer::vehicleComponent(int type, int index) const {
    if (type == Bike) return bike_;
    if (type == Atv) return atv_;
    const char* kind = kindName(type);
    if (!kind || index < 0 || !vehicles_) return nullptr;
    char text[48];
    std::snprintf(text, sizeof text, "%s %d", kind, index + 1);
    return vehicles_->findComponent(text);
}

void QvRiderVehicleLayer::showVehicle(int type, int index, int variant, bool restart) {
    for (engine::UIComponent* c : childrenOf(vehicles_))
        if (c) c->setVisible(0);
    if (bike_) bike_->setVisible(0);
    if (atv_) atv_->setVisible(0);
    auto* before = dynamic_cast<engine::UI3DComponent*>(shown_);
    const float turn = before && keepRotation ? before->getAngle() : 0.0f;
    if (auto* machine = dynamic_cast<engine::UIStatic3DComponent*>(before)) machine->unloadModel();
    shown_ = nullptr;
    layoutApplied_.clear();
    type_ = std::clamp(type, 0, int(None));
    index_ = index;
    variant_ = variant;
    if (rider_) rider_->setVisible(0);
    if (type_ == None) return;
    shown_ = vehicleComponent(type_, index);
    if (!shown_) return;
    shown_->setVisible(1);
    if (rider_ && withRider && (type_ == Bike || type_ == Atv)) rider_->setVisible(1);
    std::string vehicleName;
    QvAssetLibrary* assets = QvAssetLibrary::current();
    if (auto* machine = dynamic_cast<engine::UIStatic3DComponent*>(shown_)) {
        machine->setModel(nullptr);
        QvAssetList* list = assets ? assets->getVehicleList(type_, 2) : nullptr;
        if (const char* name = list ? list->getName(index) : nullptr) vehicleName = name;
    } else if (auto* moto = dynamic_cast<QvUIMotoSharedComponent*>(shown_); moto && assets) {
        QvVehicleChoice choice;
        choice.vehicleType = type_;
        choice.bikeClass = 2;
        if (auto* record = dynamic_cast<QvMotoSharedAsset*>(assets->findVehicleAsset(&choice, index))) {
            moto->setVehicle(*record, true);
            if (record->entry) vehicleName = record->entry->name;
        }
    }
    if (restart)
        if (auto* animated = dynamic_cast<engine::UIAnimated3DComponent*>(shown_))
            animated->restartAnimation();
    applyShownLayout(vehicleName);
    // A machine of any size looks as large as the others where the layout puts it.
    if (auto* machine = dynamic_cast<engine::UIStatic3DComponent*>(shown_)) fitOnStand(*machine);
    if (auto* now = dynamic_cast<engine::UI3DComponent*>(shown_); now && keepRotation) {
        now->angle = turn;
        now->updateObjectTransform(turn);
    }
    if (auto* m = dynamic_cast<QvUIManager*>(engine::UIManager::instance()); m && m->onModelsLoaded)
        m->onModelsLoaded();
}

// The first of the names that one of the page's layouts defines places the vehicle.
void QvRiderVehicleLayer::applyShownLayout(const std::string& vehicleName) {
    engine::UIPage* page = this->page();
    if (!page || !shown_) return;
    std::vector<std::string> names;
    if (!vehicleName.empty()) names.push_back(vehicleName);
    names.push_back(shown_->name());
    if (const char* kind = kindName(type_)) names.push_back(std::string(kind) + " 1");
    for (const std::string& name : names)
        for (int i = 0; i < page->layerCount(); ++i)
            if (engine::UILayout* layout = page->getLayout(i))
                if (engine::UIComponentLayout* record = layout->findLayout(name)) {
                    shown_->applyLayout(record);
                    layoutApplied_ = name;
                    return;
                }
}

void QvRiderVehicleLayer::showVehicleFor(const QvVehicleChoice* selection, bool restart) {
    if (!selection) {
        QvRiderCustomization* current = QvSettings::currentCustomization();
        selection = current ? &current->vehicle : nullptr;
    }
    if (!selection) return;
    // The vehicle's place in its type's list, by the name the selection keeps.
    int index = 0;
    if (QvAssetLibrary* assets = QvAssetLibrary::current())
        if (QvAsset* asset = assets->findVehicleAsset(selection, -1))
            if (QvAssetList* list = assets->getVehicleList(selection->vehicleType, selection->bikeClass))
                for (int i = 0; i < list->count(); ++i)
                    if (list->getAsset(i) == asset) index = i;
    const bool machine = selection->vehicleType >= BiPlane && selection->vehicleType <= SandRail;
    showVehicle(selection->vehicleType, index, machine ? 2 : selection->variant, machine ? false : restart);
}

void QvRiderVehicleLayer::setAlpha(float a) {
    if (shown_) shown_->setAlpha(int(std::clamp(a, 0.0f, 1.0f) * 255.0f));
}

// Training movies.

int QvLayerTrainingMovie::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    movies_ = engine::readRepeatedValues(cfg, "General", "Movie", 80);
    movie_ = findComponent("Movie");
    return loaded;
}

bool QvLayerTrainingMovie::playMovie(int i) {
    auto* video = dynamic_cast<engine::UIVideoComponent*>(movie_);
    if (!video || i < 0 || i >= int(movies_.size())) return false;
    // Closed first, so that the same movie again starts from its beginning; playing it opens
    // and starts it (a second start would stop it again).
    video->stop();
    video->closeMovie();
    video->playMovie(movies_[std::size_t(i)].c_str());
    return true;
}

} // namespace game
