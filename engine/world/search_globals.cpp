#include "engine/world/search_globals.h"

namespace engine {

SearchGlobals& searchGlobals() {
    static SearchGlobals globals;
    return globals;
}

} // namespace engine
