#include "engine/pc/save_set_record.h"

namespace pc {

SaveSetRecord& SaveSetRecord::clear() {
    *this = SaveSetRecord{};
    return *this;
}

void SaveSetRecord::setName(std::string_view setName, std::int32_t count) {
    name = std::string(setName.substr(0, MaxNameLength));
    number = count * 2;
}

} // namespace pc
