#include "game/shell/world/qv_name_textures.h"

#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_profile.h"

#include <cstring>

namespace game {

namespace {

int numberLength(const char* number) {
    const std::size_t n = strnlen(number, 4);
    return n == 3 || n == 2 ? static_cast<int>(n) : 0;
}

} // namespace

void generateRiderNameTextures(QvSettings& settings, QvProfile& profile, QvAssetLibrary& library,
                               QvNameTextureSet& set, bool raceWorld) {
    QvParticipantTable& table = settings.participants;
    for (int n = 0; n < table.count(); ++n) {
        QvPlayerInfo* p = table.getAt(n);
        if (!p) continue;
        QvParticipantRider& rider = p->rider;
        const QvVehicleChoice* choice = p->vehicleSetup ? &p->vehicleSetup->choice : nullptr;
        const int type = choice ? choice->vehicleType : 9;
        std::string nameFont = DefaultNameFont, numberFont = DefaultNumberFont;
        if (p->kind == QvPlayerInfo::Local) {
            const QvRiderCustomization& c = settings.customization[p->key == 1 ? 1 : 0];
            if (!profile.usesCustomRider(c.vehicle.vehicleType, c.vehicle.bikeClass)) {
                const int kind = profile.proRiderKind;
                if (auto* pro = dynamic_cast<QvRiderAsset*>(
                        library.getProRider(profile.getProRiderSelection(kind), kind)))
                    rider.look.jerseyStyle = pro->nameNumberTextureIndex;
                continue;
            }
            QvAssetList* jerseys = library.getList(QvAssetLibrary::Jerseys);
            if (auto* jersey =
                    jerseys ? dynamic_cast<QvJerseyAsset*>(jerseys->getAsset(profile.gear[1])) : nullptr) {
                nameFont = jersey->nameFont;
                numberFont = jersey->numberFont;
            }
        }
        copyField(rider.nameTexture, set.nameTexture(rider.look.riderName, nameFont, NameTextureWidth));
        const int length = numberLength(rider.look.riderNumber);
        const std::string_view number(rider.look.riderNumber, strnlen(rider.look.riderNumber, 4));
        copyField(rider.numberTexture, set.numberTexture(number, numberFont, length));
        QvAssetList* vehicles =
            (type == 0 || type == 1) && choice ? library.getVehicleList(type, choice->bikeClass) : nullptr;
        QvAssetEntry* entry = vehicles ? vehicles->find(choice->vehicleName) : nullptr;
        auto* moto = entry ? dynamic_cast<QvMotoSharedAsset*>(entry->getAsset()) : nullptr;
        copyField(rider.plateTexture,
                  moto ? set.plateTexture(number, moto->plateNumberFont, length) : DefaultPlateTexture);
    }
    if (raceWorld) set.finish();
}

} // namespace game
