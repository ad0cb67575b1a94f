// Audio sources: components that play clips into a mixer group (or straight to the output).
//
// A source has one main clip (Play / Stop / Pause / UnPause, the loop flag, IsPlaying) and any number of
// one-shot overlays (PlayOneShot) that play once beside it. Everything it plays is scaled by its volume
// and by the gain of its output group, and runs at its pitch (a rate factor; values below 0 count as 0,
// which holds the position). Clips at another sample rate are resampled to the output rate.
//
// Playback advances with rendered sound (AudioSystem): in a normal frame the world's audio system
// renders the frame's duration, so a non-looping clip stops playing once its length has been rendered.
//
// "AudioSource" fields in data files: m_clip (asset path), m_volume (1), m_pitch (1), m_loop (false),
// m_playOnAwake (false: when true the clip starts when the source is switched on). The output group is
// set in code (SetOutputAudioMixerGroup). Switching the source or its object off stops it.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class AudioSystem;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = false;

    std::shared_ptr<AudioClip> Clip() const { return m_clip; }
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    float Volume() const { return m_volume; }
    void SetVolume(float volume); // negative (or NaN) counts as 0; above 1 amplifies
    float Pitch() const { return m_pitch; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    const std::shared_ptr<AudioMixerGroup>& OutputAudioMixerGroup() const { return m_output; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { m_output = std::move(group); }

    // Starts the clip from its beginning after `delaySamples` frames of output at 44 100 a second. A
    // paused source is un-paused. Without a clip, or while the source or its object is switched off,
    // nothing happens.
    void Play(std::uint64_t delaySamples = 0);
    // Plays `clip` once over whatever the source plays, at the source's volume × volumeScale (not while
    // switched off).
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Ends the main clip and every one-shot.
    void Stop();
    // Holds everything the source plays; UnPause goes on from the same place.
    void Pause();
    void UnPause();

    // The main clip is started and not paused (waiting for its delay counts); one-shots do not count.
    bool IsPlaying() const { return m_main.active && !m_paused; }
    bool IsPaused() const { return m_paused; }
    // One-shots still sounding.
    size_t OneShotCount() const { return m_oneShots.size(); }
    // Position of the main clip, in seconds of the clip and in its frames.
    float Time() const;
    std::uint64_t TimeSamples() const;
    // Moves a playing main clip to frame `frame` (wrapped round a looping clip, else kept before its
    // end); a source that plays nothing is left alone.
    void SetTimeSamples(std::uint64_t frame);

    // Plays `clip` once through a new source on a new object ("One shot audio") at `position`, at
    // `volume`, feeding no group; the object is destroyed once the clip has been rendered. Returns the
    // source (null for no clip). Uses the current world.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vec3& position,
                                        float volume = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(Fields<AudioSource>& f) {
        f.Field("m_clip", &AudioSource::m_clip)
            .Field("m_volume", &AudioSource::m_volume)
            .Field("m_pitch", &AudioSource::m_pitch)
            .Field("m_loop", &AudioSource::m_loop)
            .Field("m_playOnAwake", &AudioSource::m_playOnAwake);
    }

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;     // in frames of the clip
        std::uint64_t delay = 0; // output frames still to wait
        float volumeScale = 1.0f;
        bool active = false;
    };
    void Register();

    std::shared_ptr<AudioMixerGroup> m_output;
    Voice m_main;
    std::vector<Voice> m_oneShots;
    bool m_paused = false;
    bool m_destroyWhenDone = false;
};

} // namespace Engine
