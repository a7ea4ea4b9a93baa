#include "engine/race/game/ai_character_writer.h"

#include "engine/core/data/bundle_writer.h"

namespace engine {

std::string writeAICharacterFile(const AICharacterFileSource& source) {
    std::string out;
    if (source.hasALODDefaults) writeParamSection(out, "DefaultALODSettings", source.alodDefaults);
    for (const auto& [index, keys] : source.characters)
        writeParamSection(out, "AI_" + std::to_string(index), keys);
    return out;
}

std::string aiCharacterFileName(const std::string& dataPathPrefix) {
    return dataPathPrefix + "AIChrctr.aip";
}

std::vector<std::uint8_t>
writeAIParameterBundle(const std::string& characterText, const std::string& dataPathPrefix,
                       const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& extraItems) {
    BundleWriter bundle;
    if (!bundle.add(aiCharacterFileName(dataPathPrefix),
                    std::vector<std::uint8_t>(characterText.begin(), characterText.end())))
        return {};
    for (const auto& [name, bytes] : extraItems)
        if (!bundle.add(name, bytes)) return {};
    return bundle.build(BundleOptions{});
}

} // namespace engine
