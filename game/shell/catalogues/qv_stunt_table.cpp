#include "game/shell/catalogues/qv_stunt_table.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace game {

namespace {

constexpr int MaxKeyMapping = 16;

// The depreciation keys as a file gives them, brought into what the rule can use: a
// restore count below one would divide by zero, a percentage outside 0..1 would raise a
// repeated stunt's worth.
void deriveFactors(QvStuntTable& t) {
    if (!std::isfinite(t.depreciationPct)) t.depreciationPct = 0.8f;
    t.depreciationPct = std::clamp(t.depreciationPct, 0.0f, 1.0f);
    t.numStuntsToRestoreOne = std::max<std::int32_t>(t.numStuntsToRestoreOne, 1);
    t.numStuntsToMaxDepletion = std::clamp<std::int32_t>(t.numStuntsToMaxDepletion, 0, 1000);
    t.restoreFactor =
        1.0f - (1.0f / static_cast<float>(t.numStuntsToRestoreOne)) * (1.0f - t.depreciationPct);
    t.minimumMultiplier = std::pow(t.depreciationPct, static_cast<float>(t.numStuntsToMaxDepletion));
}

float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

} // namespace

std::uint8_t parseStuntKeyFlags(std::string_view text) {
    std::uint8_t flags = 0;
    const std::size_t n = std::min<std::size_t>(text.size(), MaxKeyMapping);
    for (std::size_t i = 0; i < n; ++i) {
        switch (text[i]) {
        case 'C':
            flags |= StuntKeyC;
            break;
        case 'T':
            flags |= StuntKeyT;
            break;
        case '1':
            flags |= StuntKey1;
            break;
        case '2':
            flags |= StuntKey2;
            break;
        case 'L':
            flags |= StuntKeyL;
            break;
        case 'R':
            flags |= StuntKeyR;
            break;
        case 'U':
            flags |= StuntKeyU;
            break;
        case 'D':
            flags |= StuntKeyD;
            break;
        default:
            break;
        }
    }
    return flags;
}

const char* stuntTableFileName(int kind) {
    switch (kind) {
    case QvStuntTable::Motocross:
        return "QV_Rider_Stunts.ini";
    case QvStuntTable::Freestyle:
        return "QVF_Rider_Stunts.ini";
    case QvStuntTable::Atv:
        return "ATV_Rider_Stunts.ini";
    default:
        return nullptr;
    }
}

QvStuntTable::QvStuntTable() {
    for (int i = 0; i < StuntCount; ++i) {
        infos_[static_cast<std::size_t>(i)].index = static_cast<std::uint8_t>(i);
        entries_[static_cast<std::size_t>(i)].info = &infos_[static_cast<std::size_t>(i)];
    }
}

QvStuntTable::QvStuntTable(const QvStuntTable& other) {
    *this = other;
}

QvStuntTable& QvStuntTable::operator=(const QvStuntTable& other) {
    if (this == &other) return *this;
    enabled = other.enabled;
    restoreFactor = other.restoreFactor;
    depreciationPct = other.depreciationPct;
    minimumMultiplier = other.minimumMultiplier;
    numStuntsToRestoreOne = other.numStuntsToRestoreOne;
    numStuntsToMaxDepletion = other.numStuntsToMaxDepletion;
    infos_ = other.infos_;
    entries_ = other.entries_;
    const QvStuntInfo* first = other.infos_.data();
    for (QvStuntEntry& e : entries_)
        if (e.info >= first && e.info < first + StuntCount) e.info = infos_.data() + (e.info - first);
    return *this;
}

int QvStuntTable::load(std::string_view fileName, int /*tableIndex*/,
                       std::array<std::uint8_t, KeyedStunts>* defaultKeys) {
    const std::string name = "Rider\\Anim\\" + std::string(fileName);
    engine::DataAccess* data = engine::DataAccess::current();
    if (!data || !data->exists(name)) return 0;
    engine::ParamFile file;
    if (!file.load(name)) return 0;
    read(file, defaultKeys);
    return 1;
}

void QvStuntTable::read(engine::ParamFile& file, std::array<std::uint8_t, KeyedStunts>* defaultKeys) {
    file.selectSection("Depreciation");
    depreciationPct = engine::readParamFloat(file, "DepreciationPct", 0.8f);
    numStuntsToRestoreOne = engine::readParamInt(file, "NumStuntsToRestoreOne", 4);
    numStuntsToMaxDepletion = engine::readParamInt(file, "NumStuntsToMaxDepletion", 4);
    deriveFactors(*this);

    for (int i = 0; i < StuntCount; ++i) {
        QvStuntInfo& info = infos_[static_cast<std::size_t>(i)];
        QvStuntEntry& entry = entries_[static_cast<std::size_t>(i)];
        info = QvStuntInfo{};
        info.index = static_cast<std::uint8_t>(i);
        entry.info = &info;
        entry.multiplier = 1.0f;
        entry.keyFlags = 0;
        char section[16];
        std::snprintf(section, sizeof section, "Stunt%02d", i + 1);
        if (file.selectSection(section)) {
            const std::string n = engine::readParamText(file, "Name", "", sizeof info.name - 1);
            const std::string d = engine::readParamText(file, "DisplayName", "", sizeof info.displayName - 1);
            std::snprintf(info.name, sizeof info.name, "%s", n.c_str());
            std::snprintf(info.displayName, sizeof info.displayName, "%s", d.c_str());
            info.holdTime = finiteOr(engine::readParamFloat(file, "HoldTime", 0.0f), 0.0f);
            info.safeTime = finiteOr(engine::readParamFloat(file, "SafeTime", 0.0f), 0.0f);
            info.duration = finiteOr(engine::readParamFloat(file, "Duration", 0.0f), 0.0f);
            info.linkModTime = finiteOr(engine::readParamFloat(file, "LinkModTime", 0.0f), 0.0f);
            info.pointValue = finiteOr(engine::readParamFloat(file, "PointValue", 1000.0f), 1000.0f);
            info.holdPointValue = finiteOr(engine::readParamFloat(file, "HoldPointValue", 1000.0f), 1000.0f);
            info.usedForBike = engine::readParamInt(file, "UsedForBike", 1) != 0 ? 1 : 0;
            info.hasAnimation = engine::readParamInt(file, "HasAnimation", 1) != 0 ? 1 : 0;
            entry.keyFlags =
                parseStuntKeyFlags(engine::readParamText(file, "DefaultKeyMapping", "", MaxKeyMapping));
        }
        if (i < KeyedStunts && defaultKeys) (*defaultKeys)[static_cast<std::size_t>(i)] = entry.keyFlags;
    }
}

QvStuntEntry* QvStuntTable::getStunt(int index) {
    if (index < 0 || index >= StuntCount) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

const QvStuntEntry* QvStuntTable::getStunt(int index) const {
    if (index < 0 || index >= StuntCount) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

int QvStuntTable::findStunt(std::string_view name, int* outIndex) const {
    for (int i = 0; i < StuntCount; ++i) {
        const QvStuntInfo* info = entries_[static_cast<std::size_t>(i)].info;
        if (!info) continue;
        const std::size_t len = std::strlen(info->name);
        if (len == name.size() && strncasecmp(info->name, name.data(), len) == 0) {
            if (outIndex) *outIndex = i;
            return 1;
        }
    }
    return 0;
}

int QvStuntTable::findByKeyFlags(std::uint8_t flags, int* outIndex) const {
    for (int i = 0; i < StuntCount; ++i) {
        if (entries_[static_cast<std::size_t>(i)].keyFlags == flags) {
            if (outIndex) *outIndex = i;
            return 1;
        }
    }
    return 0;
}

void QvStuntTable::resetMultipliers() {
    for (QvStuntEntry& e : entries_)
        e.multiplier = 1.0f;
}

void QvStuntTable::copyEntries(const QvStuntTable& other) {
    entries_ = other.entries_;
}

void QvStuntTable::perform(int index) {
    if (!enabled || index < 0 || index >= StuntCount) return;
    QvStuntEntry& stunt = entries_[static_cast<std::size_t>(index)];
    if (stunt.multiplier == 1.0f) {
        for (QvStuntEntry& e : entries_)
            e.multiplier = std::min(e.multiplier / restoreFactor, 1.0f);
    }
    stunt.multiplier = std::max(stunt.multiplier * depreciationPct, minimumMultiplier);
}

int QvStuntTable::exportKeys(std::uint8_t* out) const {
    for (int i = 0; i < KeyedStunts; ++i) {
        const std::uint8_t k = entries_[static_cast<std::size_t>(i)].keyFlags;
        out[i] = k == 0 ? 255 : k;
    }
    return KeyedStunts;
}

int QvStuntTable::importKeys(const std::uint8_t* in) {
    for (int i = 0; i < KeyedStunts; ++i)
        entries_[static_cast<std::size_t>(i)].keyFlags = in[i] == 255 ? 0 : in[i];
    return KeyedStunts;
}

std::string writeStuntTableFile(const QvStuntTable& table) {
    static constexpr char Letters[8] = {'C', 'T', '1', '2', 'L', 'R', 'U', 'D'};
    std::string out;
    engine::writeParamSection(out, "Depreciation",
                              engine::ParamSectionSource{}
                                  .set("DepreciationPct", table.depreciationPct)
                                  .set("NumStuntsToRestoreOne", table.numStuntsToRestoreOne)
                                  .set("NumStuntsToMaxDepletion", table.numStuntsToMaxDepletion));
    for (int i = 0; i < QvStuntTable::StuntCount; ++i) {
        const QvStuntEntry* e = table.getStunt(i);
        if (!e->info || !e->info->name[0]) continue;
        const QvStuntInfo& info = *e->info;
        std::string name, display;
        if (!engine::paramTextValue(info.name, name) || !engine::paramTextValue(info.displayName, display))
            continue;
        engine::ParamSectionSource keys;
        keys.set("Name", name)
            .set("DisplayName", display)
            .set("SafeTime", info.safeTime)
            .set("HoldTime", info.holdTime)
            .set("Duration", info.duration)
            .set("LinkModTime", info.linkModTime)
            .set("PointValue", info.pointValue)
            .set("HoldPointValue", info.holdPointValue)
            .set("UsedForBike", int(info.usedForBike))
            .set("HasAnimation", int(info.hasAnimation));
        if (i < QvStuntTable::KeyedStunts && e->keyFlags) {
            std::string mapping;
            for (int b = 0; b < 8; ++b)
                if (e->keyFlags & (1u << b)) mapping += Letters[b];
            keys.set("DefaultKeyMapping", mapping);
        }
        char section[16];
        std::snprintf(section, sizeof section, "Stunt%02d", i + 1);
        engine::writeParamSection(out, section, keys);
    }
    return out;
}

} // namespace game
