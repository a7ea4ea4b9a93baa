#include "net/modules/network_stack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace net {

void NetworkStack::setLinkState(std::int32_t value, std::int32_t detail) {
    if (value > Idle) {
        warning_ = value;
    } else {
        setLinkState(NoWarning, 0);
        linkState_ = value;
    }
    for (Callbacks* l : std::vector<Callbacks*>(listeners_))
        l->onLinkStateChanged(value, detail);
}

void NetworkStack::addListener(Callbacks* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void NetworkStack::removeListener(Callbacks* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

namespace {

void copyText(char* out, const char* text) {
    std::snprintf(out, NetworkGameAttribute::TextSize, "%s", text ? text : "");
}

} // namespace

void NetworkGameAttribute::setName(const char* text) {
    copyText(name, text);
}

void NetworkGameAttribute::setValue(const char* text) {
    copyText(value, text);
}

NetworkGameAttribute* NetworkGameAttributeList::find(const char* name) const {
    if (!name) return nullptr;
    for (const auto& a : items_)
        if (strcasecmp(a->name, name) == 0) return a.get();
    return nullptr;
}

bool NetworkGameAttributeList::setString(const char* name, const char* text) {
    NetworkGameAttribute* a = find(name);
    if (!a) return false;
    a->setValue(text);
    return true;
}

bool NetworkGameAttributeList::setInt(const char* name, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return setString(name, text);
}

bool NetworkGameAttributeList::addString(const char* name, const char* text, std::int32_t kind) {
    if (items_.size() >= MaxAttributes) return false;
    auto a = std::make_unique<NetworkGameAttribute>();
    a->setName(name);
    a->setValue(text);
    a->kind = kind;
    items_.push_back(std::move(a));
    return true;
}

bool NetworkGameAttributeList::addInt(const char* name, std::int32_t value, std::int32_t kind) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return addString(name, text, kind);
}

void NetworkGameAttributeList::copyFrom(const NetworkGameAttributeList& other) {
    if (&other == this) return;
    items_.clear();
    for (const auto& a : other.items_)
        items_.push_back(std::make_unique<NetworkGameAttribute>(*a));
}

} // namespace net
