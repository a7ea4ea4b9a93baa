#include "engine/pc/save_set_record.h"

#include <algorithm>

namespace pc {

SaveSetRecord& SaveSetRecord::clear() {
    *this = SaveSetRecord{};
    return *this;
}

void SaveSetRecord::setName(std::string_view setName, std::int32_t count) {
    // The name ends at a NUL, as the text it is copied from does.
    name = std::string(setName.substr(0, std::min(setName.find('\0'), MaxNameLength)));
    number = count * 2;
}

} // namespace pc
