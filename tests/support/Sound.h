// What the audio system of a world plays, for tests that listen to it.
#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

// The next `frames` stereo frames of the world's sound (the audio system driven by hand).
inline std::vector<float> RenderSound(Engine::World& world, size_t frames) {
    std::vector<float> out(frames * 2);
    Engine::AudioSystem::Of(world).Render(out);
    return out;
}

// The largest magnitude among the samples [from, to).
inline float Peak(const std::vector<float>& buf, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, buf.size()); ++i)
        peak = std::max(peak, std::fabs(buf[i]));
    return peak;
}

} // namespace TestSupport
