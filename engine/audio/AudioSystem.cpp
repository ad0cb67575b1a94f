/*
 * Mixes registered sources into interleaved stereo and moves their playback on by the number of
 * frames rendered. Render, Skip and the per-frame OnPhase all end in Mix, which runs each voice
 * through VoiceMixer, retires sources with nothing left to play and then advances the tracked
 * mixer transitions. A null output buffer takes the same path but moves positions only. Sources
 * are held as raw pointers, so OnComponentDestroyed must remove them before the next mix.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {

// Mixes one voice into `out` (null: positions only) for `frames` frames. Returns false once the voice
// has ended.
struct VoiceMixer {
    // `position` counts clip frames and `rate` is clip frames per output frame; both `position`
    // and `delay` are updated in place so the next call goes on from there. Samples are added to
    // `out`, so the caller clears it first.
    static bool Run(const AudioClip& clip, double& position, std::uint64_t& delay, bool loop, float gain,
                    double rate, float* out, size_t frames) {
        const size_t n = clip.Frames();
        if (n == 0)
            return false;
        size_t i = 0;
        if (delay > 0) {
            // The delay is spent in output frames, whatever the rate. With 100 left and a 60-frame
            // buffer, 40 remain and the voice stays silent but alive.
            const auto d = static_cast<size_t>(std::min<std::uint64_t>(delay, frames));
            delay -= d;
            i = d;
        }
        if (i == frames)
            return true;
        const double len = static_cast<double>(n);
        // Needs only the clip's length, so a clip that kept its file's shape without samples still
        // advances and ends.
        if (!out) {
            position += static_cast<double>(frames - i) * rate;
            if (position >= len) {
                if (!loop)
                    return false;
                position = std::fmod(position, len);
            }
            return true;
        }
        const float* s = clip.Samples().data();
        const int channels = clip.Channels();
        while (i < frames) {
            if (position >= len) {
                if (!loop)
                    return false;
                // fmod keeps the overshoot, so the loop stays in time: position 105 in a 100-frame
                // clip becomes 5. It also copes with a rate that jumps several clip lengths at
                // once.
                position = std::fmod(position, len);
            }
            size_t count = frames - i;
            if (rate > 0) {
                // Output frames until the position reaches the clip's end. At position 95 of 100
                // with rate 2 this is ceil(2.5) = 3, for frames 95, 97 and 99; the next pass wraps
                // 101 to 1 or ends the voice. The comparison is made in double because a tiny rate
                // can give a value too large for size_t. At rate 0 the end is never reached, so
                // the pass takes the whole rest of the buffer.
                const double left = std::ceil((len - position) / rate);
                if (left < static_cast<double>(count))
                    count = std::max<size_t>(1, static_cast<size_t>(left));
            }
            float* o = out + 2 * i;
            if (rate == 1.0 && position == std::floor(position)) {
                // Same rate, whole-frame position: a straight copy.
                const size_t start = static_cast<size_t>(position);
                if (channels == 1) {
                    const float* src = s + start;
                    for (size_t k = 0; k < count; ++k) {
                        const float v = src[k] * gain;
                        o[2 * k] += v;
                        o[2 * k + 1] += v;
                    }
                } else {
                    const float* src = s + 2 * start;
                    for (size_t k = 0; k < 2 * count; ++k)
                        o[k] += src[k] * gain;
                }
            } else {
                size_t k = 0;
                // Frames whose next sample is inside the clip: fixed-point stepping (32.32), no branches.
                if (rate > 0 && n >= 2 && position < len - 1) {
                    // Output frames that still have a following clip frame to blend with. At
                    // position 95 of 100 with rate 2 there are two, 95 and 97; 99 is left to the
                    // loop below.
                    const size_t safe =
                        std::min(count, static_cast<size_t>(std::ceil((len - 1 - position) / rate)));
                    const auto base = static_cast<size_t>(position);
                    // The upper 32 bits of `p` count clip frames past `base` and the lower 32 hold
                    // the fraction. At rate 1.5, one step from 0 gives frame 1 and fraction 0.5.
                    // `step` is truncated, but `position` is advanced separately in double, so the
                    // error does not carry into the next pass.
                    std::uint64_t p =
                        static_cast<std::uint64_t>((position - static_cast<double>(base)) * 4294967296.0);
                    const auto step = static_cast<std::uint64_t>(rate * 4294967296.0);
                    constexpr float toFrac = 1.0f / 4294967296.0f;
                    if (channels == 1) {
                        for (; k < safe; ++k, p += step) {
                            // The clamp to n - 2 keeps a + 1 inside the clip.
                            const size_t a = std::min(base + static_cast<size_t>(p >> 32), n - 2);
                            const float frac = static_cast<float>(p & 0xffffffffu) * toFrac;
                            const float v = (s[a] + (s[a + 1] - s[a]) * frac) * gain;
                            o[2 * k] += v;
                            o[2 * k + 1] += v;
                        }
                    } else {
                        for (; k < safe; ++k, p += step) {
                            const size_t a = std::min(base + static_cast<size_t>(p >> 32), n - 2);
                            const float frac = static_cast<float>(p & 0xffffffffu) * toFrac;
                            // f[0] and f[1] are the left and right samples of frame `a`, f[2] and
                            // f[3] those of the frame after it.
                            const float* f = s + 2 * a;
                            o[2 * k] += (f[0] + (f[2] - f[0]) * frac) * gain;
                            o[2 * k + 1] += (f[1] + (f[3] - f[1]) * frac) * gain;
                        }
                    }
                }
                // The last frame of the clip: its next sample wraps (looping) or repeats.
                for (; k < count; ++k) {
                    const double p = position + static_cast<double>(k) * rate;
                    size_t a = std::min(static_cast<size_t>(p), n - 1);
                    const float frac = static_cast<float>(p - static_cast<double>(a));
                    const size_t b = a + 1 < n ? a + 1 : (loop ? 0 : a);
                    if (channels == 1) {
                        const float v = (s[a] + (s[b] - s[a]) * frac) * gain;
                        o[2 * k] += v;
                        o[2 * k + 1] += v;
                    } else {
                        o[2 * k] += (s[2 * a] + (s[2 * b] - s[2 * a]) * frac) * gain;
                        o[2 * k + 1] += (s[2 * a + 1] + (s[2 * b + 1] - s[2 * a + 1]) * frac) * gain;
                    }
                }
            }
            position += static_cast<double>(count) * rate;
            i += count;
        }
        // A clip that ends exactly with the buffer is reported now, not one call later. A looping
        // voice may keep a position at or past the end, which the next call wraps.
        if (position >= len && !loop)
            return false;
        return true;
    }
};

} // namespace

AudioSystem::~AudioSystem() = default;

void AudioSystem::Add(AudioSource* source) {
    // Each Play or PlayOneShot registers again; a second entry would mix the source twice per
    // buffer.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void AudioSystem::Track(std::shared_ptr<AudioMixer> mixer) {
    if (!mixer)
        return;
    // A mixer listed twice would be advanced twice per buffer and finish its transition early.
    for (auto& m : m_transitions)
        if (m == mixer)
            return;
    m_transitions.push_back(std::move(mixer));
}

void AudioSystem::Render(std::span<float> out) {
    if (out.size() % 2 != 0)
        throw std::invalid_argument("AudioSystem::Render: " + std::to_string(out.size()) +
                                    " floats are not whole stereo frames");
    std::fill(out.begin(), out.end(), 0.0f);
    Mix(out.data(), out.size() / 2);
}

void AudioSystem::Skip(size_t frames) {
    Mix(nullptr, frames);
}

void AudioSystem::Mix(float* out, size_t frames) {
    if (frames == 0)
        return;
    // Collected first and finished after the loop, because Finish erases from m_sources, which
    // would invalidate the iteration.
    std::vector<AudioSource*> ended;
    for (AudioSource* src : m_sources) {
        // A paused source stays registered with its positions and delays untouched, so UnPause
        // resumes in place.
        if (src->m_paused)
            continue;
        const float groupGain = src->m_output ? src->m_output->EffectiveGain() : 1.0f;
        const float gain = src->m_volume * groupGain;
        const double pitch =
            std::isnan(src->m_pitch) ? 0.0 : std::max(0.0, static_cast<double>(src->m_pitch));
        auto& main = src->m_main;
        if (main.active && main.clip) {
            // A 22050 Hz clip at pitch 1 gives 0.5, so each clip frame spans two output frames.
            const double rate = pitch * main.clip->Frequency() / AUDIO_OUTPUT_RATE;
            if (!VoiceMixer::Run(*main.clip, main.position, main.delay, src->m_loop, gain, rate, out,
                                 frames)) {
                main.active = false;
                main.clip.reset();
            }
        } else {
            main.active = false;
        }
        auto& shots = src->m_oneShots;
        for (auto& v : shots) {
            const double rate = pitch * v.clip->Frequency() / AUDIO_OUTPUT_RATE;
            v.active =
                VoiceMixer::Run(*v.clip, v.position, v.delay, false, gain * v.volumeScale, rate, out, frames);
        }
        shots.erase(std::remove_if(shots.begin(), shots.end(), [](const auto& v) { return !v.active; }),
                    shots.end());
        // One-shots keep a source registered after its main clip has ended.
        if (!main.active && shots.empty())
            ended.push_back(src);
    }
    for (AudioSource* src : ended)
        Finish(src);
    const float seconds = static_cast<float>(static_cast<double>(frames) / AUDIO_OUTPUT_RATE);
    // Advanced after the voices, so the whole buffer was mixed at the levels from before this
    // step; levels change between buffers, not within one.
    for (auto& m : m_transitions)
        m->Advance(seconds);
    // Dropping a finished mixer also gives up the shared pointer that kept it alive during the
    // transition.
    m_transitions.erase(std::remove_if(m_transitions.begin(), m_transitions.end(),
                                       [](const auto& m) { return !m->InTransition(); }),
                        m_transitions.end());
    m_framesDone += frames;
}

void AudioSystem::Finish(AudioSource* source) {
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
    // m_destroyWhenDone is set by PlayClipAtPoint, whose object exists just for that one clip.
    if (source->m_destroyWhenDone && source->OwnerPtr())
        m_world->Destroy(source->OwnerPtr());
}

void AudioSystem::OnPhase(FramePhase phase, float /*deltaTime*/) {
    if (phase != FramePhase::LateUpdate || m_mode != AudioDriveMode::Stepped)
        return;
    // The fraction of a frame is carried over so that rounding down does not make sound lag behind
    // the world's time. At 0.0101 s a frame, 445.41 frames are wanted: two updates render 445, and
    // by the third the carry brings it to 446.23, so 446 are rendered.
    const double want = static_cast<double>(m_world->UnscaledDeltaTime()) * AUDIO_OUTPUT_RATE + m_carry;
    const double whole = std::floor(want);
    m_carry = want - whole;
    const auto frames = static_cast<size_t>(whole);
    if (frames == 0)
        return;
    if (m_sink) {
        // Zeroed because Mix adds to the buffer.
        m_scratch.assign(2 * frames, 0.0f);
        Mix(m_scratch.data(), frames);
        // The span views m_scratch, which the next update overwrites, so a sink that needs the
        // samples later must copy them.
        m_sink(std::span<const float>(m_scratch));
    } else {
        // Without a sink, playback still advances, so clips end and transitions finish on time.
        Mix(nullptr, frames);
    }
}

void AudioSystem::OnComponentDestroyed(Component* component) {
    // Compares addresses only, so a component that is not a registered source is simply not found.
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), component), m_sources.end());
}

} // namespace Engine
