// Random numbers: the process-wide generator that game code re-seeds and draws from, and a value type
// with its own stream for code that must not disturb the shared one.
//
// Both use the same small generator, xorshift128 (Marsaglia), with its 128-bit state filled from the
// seed by splitmix64. It is fully specified by this code (no std:: distributions, whose output differs
// between standard libraries), so a seed gives the same sequence on every machine: levels built from
// "level + 360" are the same everywhere.
#pragma once

#include <cstdint>

namespace Engine {

class Rng {
public:
    explicit Rng(uint64_t seed);

    // The next raw 32-bit output.
    uint32_t NextUInt();
    // An integer in [min, max); min when both are equal; a value in (max, min] when max < min.
    // Uniform (no modulo bias) over the whole int range.
    int Range(int min, int max);
    // A float in [min, max], both ends included (also when max < min).
    float Range(float min, float max);
    // A float in [0, 1), with 24 random bits.
    float Value01();
    // A float in [0, 1], both ends included.
    float Value();

private:
    uint32_t m_x, m_y, m_z, m_w;
};

// The process-wide generator. At process start it is seeded from the clock. Thread-safe.
class Random {
public:
    // Re-seeds: afterwards the draws are those of Rng(seed) (a negative seed is sign-extended).
    static void InitState(int seed);
    // An integer in [min, max); min when both are equal; a value in (max, min] when max < min.
    static int Range(int min, int max);
    // A float in [min, max], both ends included.
    static float Range(float min, float max);
    // A float in [0, 1], both ends included.
    static float Value();
};

} // namespace Engine
