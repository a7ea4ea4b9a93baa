#include "game/shell/world/qv_name_numbers.h"

#include "engine/core/data/data_access.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/material_string_table.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/texture_map.h"
#include "engine/render/texture_map_string_table.h"
#include "engine/ui/screen_text_font.h"
#include "game/shell/world/step_bundle.h"
#include "platform/gfx/texture.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace game {
namespace {

// The pixels of level 0, row after row without the pitch's padding; only 32-bit textures.
class LevelLock {
public:
    explicit LevelLock(platform::Texture& t, std::uint32_t flags) : texture_(t) {
        const platform::Format f = t.format();
        if (f != platform::Format::A8R8G8B8 && f != platform::Format::X8R8G8B8) return;
        ok_ = platform::succeeded(t.lockRect(0, &rect_, nullptr, flags));
    }
    ~LevelLock() {
        if (ok_) texture_.unlockRect(0);
    }
    LevelLock(const LevelLock&) = delete;
    LevelLock& operator=(const LevelLock&) = delete;
    bool ok() const { return ok_; }
    std::uint8_t* row(std::uint32_t y) const {
        return static_cast<std::uint8_t*>(rect_.bits) + std::size_t(y) * rect_.pitch;
    }
    std::size_t rowBytes() const { return std::size_t(texture_.width()) * 4; }

private:
    platform::Texture& texture_;
    platform::LockedRect rect_{};
    bool ok_ = false;
};

void forEachModel(engine::GameObject* node, int depth, const auto& visit) {
    // A vehicle's models hang a few levels below it at most; the depth keeps a cycle out.
    if (!node || depth > 8) return;
    if (auto* model = dynamic_cast<engine::RenderableObject*>(node)) visit(*model);
    for (engine::GameObject* c = node->firstChild(); c; c = c->nextSibling())
        forEachModel(c, depth + 1, visit);
}

std::string incomplete(const char* bundle, const std::string& what) {
    return std::string("The game's data is incomplete: ") + bundle + " (in Common.pak) " + what +
           "; build the content again.";
}

platform::Texture* deviceTexture(engine::BaseTextureMap* map) {
    auto* device = dynamic_cast<pc::XboxTextureMap*>(map);
    return device ? dynamic_cast<platform::Texture*>(device->deviceTexture()) : nullptr;
}

} // namespace

bool NameNumberCopies::restoreOrKeep(platform::Texture& texture) {
    const LevelLock lock(texture, 0);
    if (!lock.ok()) return false;
    const std::uint32_t height = texture.height();
    const std::size_t row = lock.rowBytes();
    auto [copy, first] = copies_.try_emplace(&texture);
    std::vector<std::uint8_t>& pixels = copy->second;
    if (first || pixels.size() != row * height) {
        pixels.resize(row * height);
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[y * row], lock.row(y), row);
        return true;
    }
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(lock.row(y), &pixels[y * row], row);
    return true;
}

bool drawNameNumberTexture(platform::Texture& texture,
                           const std::array<const engine::ScreenTextFont*, 3>& fonts, const std::string& name,
                           int number, NameNumberCopies* copies) {
    for (const engine::ScreenTextFont* f : fonts)
        if (!f) return false;
    if (copies && !copies->restoreOrKeep(texture)) return false;
    const std::string digits = std::to_string(number);
    bool drew = fonts[0]->drawTextToTexture(&texture, name.c_str(), NameNumberLayout::NameX,
                                            NameNumberLayout::NameY, 0, 0) == 1;
    drew = fonts[1]->drawTextToTexture(&texture, digits.c_str(), NameNumberLayout::NumberX,
                                       NameNumberLayout::NumberY, 0, 0) == 1 &&
           drew;
    for (int y : NameNumberLayout::PlateY)
        drew =
            fonts[2]->drawTextToTexture(&texture, digits.c_str(), NameNumberLayout::PlateX, y, 0, 0) == 1 &&
            drew;
    return drew;
}

bool makeNameNumberTextures(std::vector<NameNumberRacer>& racers, bool draw, NameNumberCopies* copies,
                            std::string& error) {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    if (!tables) draw = false;

    // Every racer's three fonts, each read once; they go when the step is done.
    std::map<std::string, std::unique_ptr<engine::ScreenTextFont>> fonts;
    {
        const StepBundle bundle(NameNumberFontBundle);
        if (!bundle.mounted()) {
            error = incomplete(NameNumberFontBundle, "is missing or damaged");
            return false;
        }
        for (const NameNumberRacer& r : racers)
            for (const std::string* name : {&r.fonts.name, &r.fonts.number, &r.fonts.plate}) {
                if (fonts.count(*name)) continue;
                auto font = std::make_unique<engine::ScreenTextFont>(*name);
                const std::string cel = *name + ".cel";
                const bool read = font->load(cel.c_str(), draw ? name->c_str() : nullptr, 0) == 1 &&
                                  font->glyphCount() > 0 &&
                                  (!draw || tables->textures.texture(font->textureRow()) != nullptr);
                if (!read) {
                    error = incomplete(NameNumberFontBundle, "has no font " + *name + " or it is damaged");
                    return false;
                }
                fonts.emplace(*name, std::move(font));
            }
    }

    const StepBundle bundle(NameNumberMaterialBundle);
    if (!bundle.mounted()) {
        error = incomplete(NameNumberMaterialBundle, "is missing or damaged");
        return false;
    }
    engine::DataAccess* data = engine::DataAccess::current();
    int slot = 0;
    char name[64];
    for (NameNumberRacer& r : racers) {
        r.material.clear();
        r.printed = false;
        const bool numbered = r.number >= 0 && r.number <= 99;
        // Racers past the blank plates take the printed plate of their number.
        if (!r.printedPlate && slot < NameNumberSlots)
            std::snprintf(name, sizeof name, "%sNameDefault%d", NameNumberFolder, slot++);
        else if (numbered)
            std::snprintf(name, sizeof name, "%sNN%02d", NameNumberFolder, r.number);
        else
            continue; // no plate of that number: the blank one stays
        const std::string file = std::string(name) + ".dxm";
        if (!data || !data->exists(file)) {
            error = incomplete(NameNumberMaterialBundle, "has no plate " + file);
            return false;
        }
        r.material = name;
    }
    if (!draw) return true;

    engine::MaterialStringTable& materials = tables->materials;
    const int blank = materials.find(VehicleNumberMaterial);
    for (NameNumberRacer& r : racers) {
        if (r.material.empty() || blank < 0) continue;
        int row = materials.find(r.material.c_str());
        if (row < 0) row = materials.add(r.material.c_str(), nullptr);
        if (row < 0) continue;
        for (engine::GameObject* carrier : {r.vehicle, r.rider})
            forEachModel(carrier, 0,
                         [&](engine::RenderableObject& model) { model.replaceMaterial(blank, row); });
        if (materials.useCount(row) > 0 && !materials.material(row)) materials.loadMaterial(row);
    }
    tables->textures.loadReferencedTextures();
    for (NameNumberRacer& r : racers) {
        if (r.material.empty() || r.printedPlate || r.material.find("NameDefault") == std::string::npos)
            continue;
        const int row = tables->textures.find(r.material.c_str());
        engine::BaseTextureMap* map = row >= 0 ? tables->textures.texture(row) : nullptr;
        platform::Texture* texture = deviceTexture(map);
        if (!texture) continue;
        const std::array<const engine::ScreenTextFont*, 3> set = {
            fonts[r.fonts.name].get(), fonts[r.fonts.number].get(), fonts[r.fonts.plate].get()};
        r.printed = drawNameNumberTexture(*texture, set, r.name, r.number, copies);
        // The smaller levels show the print too, as the plate is seen from afar.
        if (r.printed)
            if (auto* file = dynamic_cast<engine::TextureMap*>(map)) file->buildMipLevels();
    }
    return true;
}

} // namespace game
