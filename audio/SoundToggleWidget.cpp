/*
 * Flips music and effects as a pair, then shows the stored state; without audio access nothing is
 * switched and the widget shows off.
 */
#include "audio/SoundToggleWidget.h"

#include "audio/AudioAccess.h"

namespace GVGameplay {

void SoundToggleWidget::OnMusicTooglePressed() {
    if (GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio()) {
        // Music on with effects off turns both off, so one press ends a mismatch.
        const bool on = !audio->MusicEnabled();
        audio->MusicEnabled(on);
        audio->SFXEnabled(on);
    }
    UpdateVisuals();
}

void SoundToggleWidget::UpdateVisuals() {
    GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio();
    const bool on = audio && audio->MusicEnabled();
    if (m_on)
        m_on->SetActive(on);
    if (m_off)
        m_off->SetActive(!on);
}

} // namespace GVGameplay
