#include "tools/content_build/content_files.h"

namespace content {

ContentFile textFile(std::string name, const std::string& text, std::vector<std::string> formats) {
    return {std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()), std::move(formats)};
}

} // namespace content
