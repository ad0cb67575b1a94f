// The software mixer: renders every playing source of a world into interleaved stereo float frames at
// 44 100 frames a second.
//
// The audio system is a world service (world.Service<AudioSystem>()). Sources register themselves
// when they start playing. Two ways of driving it:
//   Stepped (the default): after the frame's late updates the system renders the frame's unscaled
//     duration (fractions of a frame are carried to the next frame). With a sink installed the frames
//     go to the sink (the window queues them on the sound device, the page on its audio context); without one
//     nothing is computed but the play positions, so headless runs pay almost nothing.
//   Manual: frames pass only through explicit Render calls (tests, offline rendering).
// Rendering is the one clock of playback: positions, delays, the end of clips and timed snapshot
// transitions all advance by the frames rendered (or skipped).
//
// Mixing: out[frame] += sample × source volume × one-shot scale × group gain. Mono clips feed both
// channels; stereo clips feed left and right. The sum is not limited: the device (or the caller)
// clips it.
#pragma once

#include "engine/scene/World.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Engine {

class AudioMixer;
class AudioSource;

enum class AudioDriveMode { Stepped, Manual };

class AudioSystem : public WorldService {
public:
    using Sink = std::function<void(std::span<const float> interleavedStereo)>;

    explicit AudioSystem(World& world) : m_world(&world) {}
    ~AudioSystem() override;

    // The system of the world, created on first use.
    static AudioSystem& Of(World& world) { return world.Service<AudioSystem>(); }

    void SetDriveMode(AudioDriveMode mode) { m_mode = mode; }
    AudioDriveMode DriveMode() const { return m_mode; }
    void SetSink(Sink sink) { m_sink = std::move(sink); }

    // Mixes the next out.size() / 2 frames into `out` (overwritten) and advances playback. Throws
    // std::invalid_argument when the size is odd.
    void Render(std::span<float> out);
    // Advances playback by `frames` without computing sound.
    void Skip(size_t frames);

    // Frames rendered or skipped so far.
    unsigned long long FramesRendered() const { return m_framesDone; }
    // Sources registered (playing, paused or holding one-shots).
    size_t SourceCount() const { return m_sources.size(); }

    // Engine bookkeeping: sources and mixers in a timed transition.
    void Add(AudioSource* source);
    void Track(std::shared_ptr<AudioMixer> mixer);

    void OnPhase(FramePhase phase, float deltaTime) override;
    void OnComponentDestroyed(Component* component) override;

private:
    void Mix(float* out, size_t frames); // out null: positions only
    void Finish(AudioSource* source);

    World* m_world;
    AudioDriveMode m_mode = AudioDriveMode::Stepped;
    Sink m_sink;
    std::vector<AudioSource*> m_sources;
    std::vector<std::shared_ptr<AudioMixer>> m_transitions;
    std::vector<float> m_scratch;
    double m_carry = 0; // fraction of a frame not yet rendered
    unsigned long long m_framesDone = 0;
};

} // namespace Engine
