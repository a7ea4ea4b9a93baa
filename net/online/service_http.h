// Web requests on the online service's small file store: a GET reads a file, a POST writes
// one below the player's own folder. The address is the file's path on the service ("u/7/
// ghost.txt"; a leading "/" is dropped). Each request ends once, in a later tick, with its
// listener's onComplete, unless it was cancelled before.
#pragma once

#include "net/modules/service_modules.h"
#include "net/online/online_service.h"

#include <memory>
#include <string>

namespace online {

class HttpListener {
public:
    virtual ~HttpListener() = default;
    virtual void onProgress(std::int32_t /*id*/, std::size_t /*received*/) {}
    virtual void onPostProgress(std::int32_t /*id*/, std::size_t /*sent*/) {}
    // result 0 on success, else the service's status; data and size the body (GET only).
    virtual void onComplete(std::int32_t result, const std::uint8_t* data, std::size_t size,
                            std::int32_t value) = 0;
};

class ServiceNetworkModuleHTTP final : public net::NetworkModuleHTTP {
public:
    // The request's states.
    static constexpr std::int32_t Unknown = -1, Waiting = 1;

    explicit ServiceNetworkModuleHTTP(std::shared_ptr<OnlineService> service)
        : service_(std::move(service)) {}
    ~ServiceNetworkModuleHTTP() override { *alive_ = false; }

    // The listener is an HttpListener (or null); the request's id, 0 when it cannot start.
    std::int32_t get(const char* url, void* listener) override { return getWithValue(url, listener, 0); }
    std::int32_t post(const char* url, const char* body, void* listener) override {
        return postWithValue(url, body, listener, 0);
    }
    std::int32_t getWithValue(const char* url, void* listener, std::int32_t value);
    std::int32_t postWithValue(const char* url, const char* body, void* listener, std::int32_t value);
    std::int32_t requestState(std::int32_t id) const override;
    std::int32_t cancel(std::int32_t id) override;
    int tick(float seconds) override;

private:
    std::int32_t open(void* listener, std::int32_t value);
    void finish(std::int32_t id, std::int32_t result, const std::string& body);
    std::shared_ptr<OnlineService> service_;
    std::int32_t nextId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace online
