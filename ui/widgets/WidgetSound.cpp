/*
 * Looks the entry up afresh on each call, so callers need no pointer into the list.
 */
#include "ui/widgets/WidgetSound.h"

#include "audio/AudioAccess.h"

namespace GVGameplay {

bool PlayListSound(SoundListEntry entry) {
    GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio();
    if (!audio)
        return false;
    // This shared_ptr keeps the list alive until PlaySFX returns.
    std::shared_ptr<GVAudio::AudioSoundList> list = audio->AudioSoundList();
    if (!list || !((*list).*entry))
        return false;
    audio->PlaySFX(*((*list).*entry));
    return true;
}

} // namespace GVGameplay
