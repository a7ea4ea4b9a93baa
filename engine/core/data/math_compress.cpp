#include "engine/core/data/math_compress.h"

#include <algorithm>
#include <cmath>

namespace engine {

MathCompress::MathCompress(int capacity, bool byId, bool byName)
    : slots_(std::size_t(std::max(capacity, 0))) {
    if (byId && capacity > 0) {
        byId_ = std::make_unique<HashTable>();
        if (!byId_->init(capacity, 16, hashIntText, equalValues)) byId_.reset();
    }
    if (byName && capacity > 0) {
        byName_ = std::make_unique<HashTable>();
        if (!byName_->init(capacity, 16, hashStringSum, equalStrings)) byName_.reset();
    }
}

MathCompress::~MathCompress() = default;

int MathCompress::addChannel(float initialValue, float threshold, float scale, std::uint32_t id,
                             const char* name) {
    const int capacity = int(slots_.size());
    if (capacity == 0 || scale == 0) return 0;
    for (int k = 0; k < capacity; ++k) {
        const int i = (added_ % capacity + k) % capacity;
        Slot& s = slots_[i];
        if (s.state != 0) continue;
        s.state = 2;
        s.reference = s.previous = initialValue;
        s.scale = scale;
        s.invScale = 1.0f / scale;
        s.threshold = threshold;
        ++added_;
        if (id && byId_) byId_->insert(keyFromValue(std::int32_t(id)), &s);
        if (name && byName_) {
            s.name = name;
            byName_->insert(s.name.c_str(), &s);
        }
        return 1;
    }
    return 0;
}

const MathCompress::Slot* MathCompress::slotOf(std::uint32_t id) const {
    void* value = nullptr;
    if (!byId_ || !byId_->find(keyFromValue(std::int32_t(id)), &value)) return nullptr;
    return static_cast<const Slot*>(value);
}

int MathCompress::slotOfName(const char* name) const {
    void* value = nullptr;
    if (!name || !byName_ || !byName_->find(name, &value)) return -1;
    return int(static_cast<const Slot*>(value) - slots_.data());
}

float MathCompress::reference(std::uint32_t id) const {
    const Slot* s = slotOf(id);
    return s ? s->reference : 0.0f;
}

int MathCompress::lengthOf(std::int32_t q) {
    if (q >= -128 && q <= 127) return 1;
    if (q >= -32768 && q <= 32767) return 2;
    if (q >= -8388608 && q <= 8388607) return 3;
    return 4;
}

int MathCompress::encode(float value, std::uint32_t id, void* destination, int room) {
    Slot* s = const_cast<Slot*>(slotOf(id));
    if (!s || !destination || room <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    const float delta = value - s->reference;
    if (std::fabs(delta) < s->threshold) {
        out[0] = 0;
        return 1;
    }
    const double scaled = std::clamp(double(delta) * s->scale, -2147483647.0, 2147483647.0);
    const std::int32_t q = std::int32_t(std::lround(scaled));
    const int length = lengthOf(q);
    // The reference moves only with a value that reaches the receiver.
    if (room < length) return 0;
    s->previous = s->reference;
    s->reference = s->reference + float(q) / s->scale;
    for (int i = 0; i < length; ++i)
        out[i] = std::uint8_t(std::uint32_t(q) >> (8 * i));
    return length;
}

float MathCompress::decode(const void* source, std::uint32_t id, int length) const {
    const Slot* s = slotOf(id);
    if (!s || !source || length < 1 || length > 4) return 0.0f;
    const auto* in = static_cast<const std::uint8_t*>(source);
    std::uint32_t raw = 0;
    for (int i = 0; i < length; ++i)
        raw |= std::uint32_t(in[i]) << (8 * i);
    const int shift = 32 - 8 * length;
    const std::int32_t q = std::int32_t(raw << shift) >> shift;
    return float(q) * s->invScale;
}

int MathCompress::resetChannel(float value, std::uint32_t id) {
    Slot* s = const_cast<Slot*>(slotOf(id));
    if (!s) return 0;
    s->reference = s->previous = value;
    return 1;
}

} // namespace engine
