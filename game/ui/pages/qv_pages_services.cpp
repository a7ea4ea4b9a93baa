#include "game/ui/pages/qv_pages_services.h"

namespace game {

QvPagesServices& qvPagesServices() {
    static QvPagesServices services;
    return services;
}

} // namespace game
