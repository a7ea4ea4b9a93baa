#include "platform/gfx/query.h"

#include "platform/gfx/device.h"
#include "platform/gfx/gl.h"

namespace platform {

Query::Query(Device* device, QueryType type) : Resource(device, Pool::Default), type_(type) {}

Query::~Query() = default;

bool Query::createGl() {
    clearGlErrors();
    glGenQueries(1, &name_);
    return name_ != 0 && noGlErrors();
}

void Query::destroyGl() {
    if (counting_) glEndQuery(GL_SAMPLES_PASSED);
    if (device_ && device_->countingQuery_ == this) device_->countingQuery_ = nullptr;
    counting_ = false;
    if (name_) glDeleteQueries(1, &name_);
    name_ = 0;
}

Result Query::issue(uint32_t flags) {
    if (!device_) return Result::InvalidCall;
    Device::Guard guard(*device_);
    if (!name_) return Result::InvalidCall;
    if (flags & issue::Begin) {
        if (device_->countingQuery_ && device_->countingQuery_ != this) return Result::InvalidCall;
        if (counting_) glEndQuery(GL_SAMPLES_PASSED);
        glBeginQuery(GL_SAMPLES_PASSED, name_);
        counting_ = true;
        device_->countingQuery_ = this;
    }
    if (flags & issue::End) {
        if (!counting_) return Result::InvalidCall;
        glEndQuery(GL_SAMPLES_PASSED);
        counting_ = false;
        ended_ = true;
        device_->countingQuery_ = nullptr;
    }
    return Result::Ok;
}

Result Query::getData(uint32_t* samples, bool wait) {
    if (!device_ || !samples) return Result::InvalidCall;
    Device::Guard guard(*device_);
    if (!name_ || !ended_ || counting_) return Result::InvalidCall;
    if (!wait) {
        GLuint available = 0;
        glGetQueryObjectuiv(name_, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) {
            glFlush();
            return Result::StillDrawing;
        }
    }
    // Blocks until the count is in.
    GLuint count = 0;
    glGetQueryObjectuiv(name_, GL_QUERY_RESULT, &count);
    *samples = count;
    return Result::Ok;
}

} // namespace platform
