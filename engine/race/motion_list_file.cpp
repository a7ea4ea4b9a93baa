#include "engine/race/motion_list_file.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"

#include <cmath>

namespace engine {
namespace {

constexpr const char* SectionPrefix = "Motion";
// The longest motion name and file name kept.
constexpr int MaxName = 63;
constexpr int MaxFileName = 259;

struct EffectName {
    const char* name;
    std::int32_t effect;
};
constexpr EffectName EffectNames[] = {{"fade", MotionListFade},
                                      {"crossfade", MotionListCrossFade},
                                      {"motionblur", MotionListMotionBlur},
                                      {"depthoffield", MotionListDepthOfField}};

bool finiteTimes(const MotionListEntry& e) {
    return std::isfinite(e.effectTime) && std::isfinite(e.effectDuration) && std::isfinite(e.effectPercent) &&
           std::isfinite(e.messageTime);
}

} // namespace

std::int32_t motionListEffect(const char* name) {
    if (!name) return MotionListNoEffect;
    for (const EffectName& e : EffectNames)
        if (equalsNoCase(name, e.name)) return e.effect;
    return MotionListNoEffect;
}

const char* motionListEffectName(std::int32_t effect) {
    if (effect == MotionListNoEffect) return "none";
    for (const EffectName& e : EffectNames)
        if (e.effect == effect) return e.name;
    return nullptr;
}

int readMotionListEntry(ParamFile& file, int number, MotionListEntry& out, std::string* error) {
    const std::string section = SectionPrefix + std::to_string(number);
    if (!file.selectSection(section)) {
        if (error) *error = "no section " + section;
        return 0;
    }
    MotionListEntry e;
    e.name = readParamText(file, "Name", section.c_str(), MaxName);
    e.motionFile = readParamText(file, "MOTfile", section.c_str(), MaxFileName);
    e.effect = motionListEffect(readParamText(file, "FX", "none", MaxName).c_str());
    e.effectTime = readParamFloat(file, "FXTime", 0.0f);
    e.effectDuration = readParamFloat(file, "FXDuration", 0.0f);
    e.effectPercent = readParamFloat(file, "FXPct", 50.0f);
    e.messageTime = readParamFloat(file, "MessageTime", 0.0f);
    e.message = readParamText(file, "Message", "", int(MaxMotionListMessage));
    if (!finiteTimes(e)) {
        if (error) *error = "section " + section + " holds a number that is not finite";
        return 0;
    }
    out = std::move(e);
    return 1;
}

int readMotionListFile(ParamFile& file, std::vector<MotionListEntry>& out, std::string* error) {
    std::vector<MotionListEntry> read(std::size_t(countNumberedSections(file, SectionPrefix)));
    for (std::size_t n = 0; n < read.size(); ++n)
        if (!readMotionListEntry(file, int(n + 1), read[n], error)) return 0;
    out = std::move(read);
    return 1;
}

bool writeMotionListFile(const std::vector<MotionListEntry>& entries, std::string& out, std::string* error) {
    out.clear();
    std::vector<ParamSectionSource> sections;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const MotionListEntry& e = entries[n];
        const std::string where = "motion " + std::to_string(n + 1);
        const auto fail = [&](const char* what) {
            if (error) *error = where + ": " + what;
            return false;
        };
        std::string name, file, message;
        if (e.name.empty() || e.name.size() > std::size_t(MaxName) || !paramTextValue(e.name, name))
            return fail("the name cannot be written");
        if (e.motionFile.empty() || e.motionFile.size() > std::size_t(MaxFileName) ||
            !paramTextValue(e.motionFile, file))
            return fail("the motion file cannot be written");
        if (e.message.size() > MaxMotionListMessage || !paramTextValue(e.message, message))
            return fail("the message cannot be written");
        const char* effect = motionListEffectName(e.effect);
        if (!effect) return fail("the effect has no name in the file");
        if (!finiteTimes(e)) return fail("a number is not finite");
        ParamSectionSource s;
        s.set("Name", name)
            .set("MOTfile", file)
            .set("FX", effect)
            .set("FXTime", e.effectTime)
            .set("FXDuration", e.effectDuration)
            .set("FXPct", e.effectPercent)
            .set("MessageTime", e.messageTime);
        if (!e.message.empty()) s.set("Message", message);
        sections.push_back(std::move(s));
    }
    writeNumberedParamSections(out, SectionPrefix, sections);
    return true;
}

} // namespace engine
