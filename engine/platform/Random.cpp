#include "engine/platform/Random.h"

#include <chrono>
#include <cstdint>
#include <mutex>

namespace Engine {

namespace {

uint64_t SplitMix64(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A uniform integer in [0, bound) for bound > 0, by Lemire's multiply-and-reject method.
template <typename Next> uint32_t Below(uint32_t bound, Next&& next) {
    uint64_t product = static_cast<uint64_t>(next()) * bound;
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
        while (low < threshold) {
            product = static_cast<uint64_t>(next()) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

} // namespace

Rng::Rng(uint64_t seed) {
    uint64_t state = seed;
    const uint64_t a = SplitMix64(state);
    const uint64_t b = SplitMix64(state);
    m_x = static_cast<uint32_t>(a);
    m_y = static_cast<uint32_t>(a >> 32);
    m_z = static_cast<uint32_t>(b);
    m_w = static_cast<uint32_t>(b >> 32);
    // xorshift must never hold the all-zero state (it would stay there).
    if ((m_x | m_y | m_z | m_w) == 0) {
        m_w = 0x6C078965u;
    }
}

uint32_t Rng::NextUInt() {
    const uint32_t t = m_x ^ (m_x << 11);
    m_x = m_y;
    m_y = m_z;
    m_z = m_w;
    m_w = m_w ^ (m_w >> 19) ^ t ^ (t >> 8);
    return m_w;
}

int Rng::Range(int min, int max) {
    if (min == max) {
        return min;
    }
    // The span fits in 32 bits unsigned for any two ints; the arithmetic is done in 64 bits.
    const auto lo = static_cast<int64_t>(min);
    const auto hi = static_cast<int64_t>(max);
    if (hi > lo) {
        const auto span = static_cast<uint32_t>(hi - lo);
        return static_cast<int>(lo + Below(span, [this] { return NextUInt(); }));
    }
    // max < min: a value in (max, min], counted down from min.
    const auto span = static_cast<uint32_t>(lo - hi);
    return static_cast<int>(lo - Below(span, [this] { return NextUInt(); }));
}

float Rng::Range(float min, float max) {
    // In double so that neither the span nor the rounding can step outside [min, max].
    const double t = static_cast<double>(NextUInt()) / 4294967295.0;
    const double value = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
    const auto result = static_cast<float>(value);
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    if (result < lo) {
        return lo;
    }
    if (result > hi) {
        return hi;
    }
    return result;
}

float Rng::Value01() {
    return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f);
}

float Rng::Value() {
    // Divided in double so that the float result never exceeds 1.
    return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0);
}

namespace {

struct SharedRandom {
    std::mutex mutex;
    Rng rng{static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

SharedRandom& Shared() {
    static SharedRandom s_shared;
    return s_shared;
}

} // namespace

void Random::InitState(int seed) {
    SharedRandom& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.rng = Rng(static_cast<uint64_t>(static_cast<int64_t>(seed)));
}

int Random::Range(int min, int max) {
    SharedRandom& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.rng.Range(min, max);
}

float Random::Range(float min, float max) {
    SharedRandom& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.rng.Range(min, max);
}

float Random::Value() {
    SharedRandom& shared = Shared();
    std::lock_guard lock(shared.mutex);
    return shared.rng.Value();
}

} // namespace Engine
