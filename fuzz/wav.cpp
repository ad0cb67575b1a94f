// The WAV reader on arbitrary bytes: 16-bit PCM and IMA ADPCM, whatever the headers claim. Bad input
// may only ever be refused with std::invalid_argument; what decodes must be whole frames of samples in
// [-1, 1].
#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const Engine::PcmData pcm = Engine::DecodeWav(std::span<const std::uint8_t>(data, size), "fuzz.wav");
        if (pcm.channels < 1 || pcm.channels > 2 ||
            pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0)
            __builtin_trap();
        for (float s : pcm.samples)
            if (!(s >= -1.0f && s <= 1.0f))
                __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
