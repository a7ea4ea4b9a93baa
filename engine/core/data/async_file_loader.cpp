#include "engine/core/data/async_file_loader.h"

#include "engine/core/data/data_access.h"

#include <algorithm>
#include <cstdlib>

namespace engine {
namespace {

AsyncFileLoader* gAsyncFileLoader = nullptr;

} // namespace

AsyncFileLoader::AsyncFileLoader(bool active) : GameObject(active) {
    gAsyncFileLoader = this;
}

AsyncFileLoader::~AsyncFileLoader() {
    if (ownsBuffer_) std::free(buffer_);
    if (gAsyncFileLoader == this) gAsyncFileLoader = nullptr;
    if (DataAccess* fs = DataAccess::current()) fs->clearCompletionHook(&AsyncFileLoader::onReadDone);
}

AsyncFileLoader* AsyncFileLoader::current() {
    return gAsyncFileLoader;
}

void AsyncFileLoader::setBuffer(bool own, std::uint32_t capacity, std::uint32_t minimum, std::int32_t value1,
                                std::int32_t value2, void* externalBuffer) {
    if (externalBuffer != buffer_) {
        if (ownsBuffer_) std::free(buffer_);
        buffer_ = nullptr;
        ownsBuffer_ = false;
    }
    if (own) {
        void* grown = std::realloc(ownsBuffer_ ? buffer_ : nullptr, capacity ? capacity : 1);
        if (grown) {
            buffer_ = grown;
            ownsBuffer_ = true;
        }
    } else {
        buffer_ = externalBuffer;
    }
    capacity_ = buffer_ ? capacity : 0;
    delivered_ = 0;
    minimum_ = std::max(minimum, capacity_);
    value1_ = value1;
    value2_ = value2;
}

int AsyncFileLoader::requestLoad(const char* path, Callback callback, void* user) {
    path_ = path ? std::string(path).substr(0, 259) : std::string();
    callback_ = callback;
    user_ = user;
    return 1;
}

void AsyncFileLoader::onReadDone(int) {
    if (DataAccess* fs = DataAccess::current()) fs->clearCompletionHook(&AsyncFileLoader::onReadDone);
    if (gAsyncFileLoader) gAsyncFileLoader->delivered_ = 0;
}

int AsyncFileLoader::tick(float seconds) {
    DataAccess* fs = DataAccess::current();
    if (!path_.empty() && callback_ && (!fs || fs->pollAsync())) {
        if (fs) fs->clearCompletionHook(&AsyncFileLoader::onReadDone);
        const Callback callback = callback_;
        void* user = user_;
        const std::uint32_t delivered = delivered_;
        path_.clear();
        delivered_ = 0;
        callback_ = nullptr;
        callback(buffer_, delivered, user);
    }
    return GameObject::tick(seconds);
}

} // namespace engine
