#include "engine/scene/toy_object.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/velmiran_object.h"

namespace engine {

ToyKindTable& toyKindTable() {
    static ToyKindTable table;
    return table;
}

namespace {

std::uint32_t plainToyBit() {
    static const std::uint32_t bit = toyKindTable().getMask("Toy");
    return bit;
}

} // namespace

ToyObject::ToyObject(bool active) : GameObject(active), kindBits(plainToyBit()) {}

ToyObject::~ToyObject() {
    for (ToyLink* link : links_)
        link->toy_ = nullptr;
    if (manager_) manager_->removeToy(this);
}

void ToyLink::set(ToyObject* toy) {
    if (toy_ == toy) return;
    if (toy_) std::erase(toy_->links_, this);
    toy_ = toy;
    if (toy_) toy_->links_.push_back(this);
}

ToyObject* ToyObject::load(ParamFile* file) {
    if (file) {
        char text[MaxName + 1] = {};
        file->readString("Name", "", text, sizeof text);
        name_ = text;
        int flag = 1;
        file->readBool("StartEnabled", 1, &flag);
        startEnabled = flag;
        enabled = flag;
    }
    if (ToyManager::current) {
        index = ToyManager::current->toyCount();
        ToyManager::current->addToy(this);
    }
    return this;
}

void ToyObject::reset() {
    enabled = startEnabled;
    setEnabled(enabled);
}

VelmiranObject* ToyObject::findObject(const char* text) {
    if (!text) return nullptr;
    for (int i = 0; i < getObjectCount(); ++i) {
        VelmiranObject* object = getObject(i);
        if (object && object->getName() && stristr(object->getName(), text)) return object;
    }
    return nullptr;
}

} // namespace engine
