/*
 * Links one asset type and five component types to string names in the global type registry.
 */
#include "audio/AudioTypes.h"

#include "audio/AudioAutoButton.h"
#include "audio/AudioChannel.h"
#include "audio/AudioInterface.h"
#include "audio/AudioSoundList.h"
#include "audio/SimpleHaptics.h"
#include "audio/SoundToggleWidget.h"
#include "engine/assets/Fields.h"

namespace Vantage {

void RegisterAudioTypes() {
    auto& registry = Engine::TypeRegistry::Global();
    // The string is what a data file has to match, so changing it cuts off files that carry the
    // old name, while the class can be renamed without touching them.
    registry.RegisterAsset<GVAudio::AudioSoundList>("GVAudio.AudioSoundList");
    registry.RegisterComponent<GVAudio::AudioChannel>("GVAudio.AudioChannel");
    registry.RegisterComponent<GVAudio::Interface::AudioInterface>("GVAudio.Interface.AudioInterface");
    registry.RegisterComponent<GVAudio::AudioAutoButton>("GVAudio.AudioAutoButton");
    registry.RegisterComponent<GVGameplay::SoundToggleWidget>("GVGameplay.SoundToggleWidget");
    registry.RegisterComponent<GVGameplay::AutoHaptic>("GVGameplay.AutoHaptic");
}

} // namespace Vantage
