/*
 * Enters the audio clip, mixer, snapshot and source types into the one global type registry, each
 * under its own name as a string.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/assets/Fields.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace Engine {

void RegisterAudioTypes() {
    auto& registry = TypeRegistry::Global();
    registry.RegisterAsset<AudioClip>("AudioClip");
    registry.RegisterAsset<AudioMixer>("AudioMixer");
    registry.RegisterAsset<AudioMixerSnapshot>("AudioMixerSnapshot");
    registry.RegisterComponent<AudioSource>("AudioSource");
}

} // namespace Engine
