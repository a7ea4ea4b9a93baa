#include "net/online/service_http.h"

namespace online {

namespace {

std::string pathOf(const char* url) {
    std::string p = url ? url : "";
    while (!p.empty() && p.front() == '/')
        p.erase(p.begin());
    return p;
}

} // namespace

std::int32_t ServiceNetworkModuleHTTP::open(void* listener, std::int32_t value) {
    const std::int32_t id = nextId_;
    nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
    requests.push_back(Request{id, listener, value});
    return id;
}

void ServiceNetworkModuleHTTP::finish(std::int32_t id, std::int32_t result, const std::string& body) {
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        if (it->id != id) continue;
        const Request r = *it;
        requests.erase(it);
        if (auto* l = static_cast<HttpListener*>(r.listener))
            l->onComplete(result, reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), r.value);
        return;
    }
    // Cancelled: nobody waits for it.
}

std::int32_t ServiceNetworkModuleHTTP::getWithValue(const char* url, void* listener, std::int32_t value) {
    const std::string path = pathOf(url);
    if (path.empty()) return 0;
    const std::int32_t id = open(listener, value);
    service_->httpGet(path, [this, id, alive = std::weak_ptr<bool>(alive_)](Status s, std::string body) {
        if (alive.expired()) return;
        finish(id, static_cast<std::int32_t>(s), s == Status::Ok ? body : std::string());
    });
    return id;
}

std::int32_t ServiceNetworkModuleHTTP::postWithValue(const char* url, const char* body, void* listener,
                                                     std::int32_t value) {
    const std::string path = pathOf(url);
    if (path.empty()) return 0;
    const std::int32_t id = open(listener, value);
    service_->httpPost(path, body ? body : "", [this, id, alive = std::weak_ptr<bool>(alive_)](Status s) {
        if (alive.expired()) return;
        finish(id, static_cast<std::int32_t>(s), std::string());
    });
    return id;
}

std::int32_t ServiceNetworkModuleHTTP::requestState(std::int32_t id) const {
    for (const Request& r : requests)
        if (r.id == id) return Waiting;
    return Unknown;
}

std::int32_t ServiceNetworkModuleHTTP::cancel(std::int32_t id) {
    for (auto it = requests.begin(); it != requests.end(); ++it)
        if (it->id == id) {
            requests.erase(it);
            return 1;
        }
    return 0;
}

int ServiceNetworkModuleHTTP::tick(float seconds) {
    service_->update();
    return NetworkModuleHTTP::tick(seconds);
}

} // namespace online
