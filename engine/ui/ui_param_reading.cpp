#include "engine/ui/ui_param_reading.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_names.h"

namespace engine {

std::vector<std::string> readRepeatedValues(ParamFile& cfg, std::string_view section, std::string_view key,
                                            std::size_t capacity) {
    std::vector<std::string> out;
    if (!cfg.selectSection(section)) return out;
    const int index = cfg.section().sectionIndex();
    const int keys = cfg.keyCount(index);
    std::string name, value;
    for (int k = 0; k < keys; ++k) {
        if (!cfg.keyAt(index, k, name, value) || !sameUIName(name, key)) continue;
        if (value.size() > capacity) value.resize(capacity);
        out.push_back(value);
    }
    return out;
}

std::pair<std::string, std::string> splitUIPair(std::string_view value) {
    std::size_t at = value.find(", ");
    std::size_t skip = 2;
    if (at == std::string_view::npos) {
        at = value.find(',');
        skip = 1;
    }
    if (at == std::string_view::npos) return {std::string(value), std::string()};
    return {std::string(value.substr(0, at)), std::string(value.substr(at + skip))};
}

std::string readUIText(ParamFile& cfg, std::string_view key, const char* defaultValue, std::size_t capacity) {
    return readParamText(cfg, key, defaultValue, int(capacity));
}

bool hasUIKey(ParamFile& cfg, std::string_view key) {
    char probe[2];
    return cfg.getString(key, probe, sizeof probe) != 0;
}

} // namespace engine
