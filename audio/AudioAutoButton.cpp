/*
 * Runs a chain of early exits each late update and reaches the click only when every condition
 * holds; it keeps no state.
 */
#include "audio/AudioAutoButton.h"

#include "audio/AudioAccess.h"
#include "audio/AudioManager.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace GVAudio {

void AudioAutoButton::OnLateUpdate() {
    GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio();
    if (!audio)
        return;
    if (!audio->SFXEnabled())
        return;
    // This shared pointer keeps the list alive until its entry has been played below.
    auto list = audio->AudioSoundList();
    if (!list || !list->AutoButton)
        return;
    if (!Engine::Input::GetMouseButtonDown(0))
        return;
    // The test uses the current selection, not what lies under the pointer.
    Engine::GameObject* selected = Engine::EventSystem::Current(GetWorld()).CurrentSelectedGameObject();
    if (!selected)
        return;
    if (!selected->GetComponent<Engine::Selectable>())
        return;
    if (selected->CompareTag(DONT_TRIGGER_AUTO_SOUND_TAG))
        return;
    audio->PlayOneShotSFX(*list->AutoButton, 1.0f, AudioManager::CHANNEL_SFX, 1.0f);
}

} // namespace GVAudio
