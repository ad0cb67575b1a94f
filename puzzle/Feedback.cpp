/*
 * Turns a cue into a haptic first and a sound second, so the early returns for missing audio
 * cannot cost the haptic.
 */
#include "puzzle/Feedback.h"

#include "audio/AudioAccess.h"
#include "audio/AudioSoundList.h"
#include "audio/SimpleHaptics.h"

namespace Feedback {

void Give(Cue cue) {
    using Haptics = GVGameplay::SimpleHaptics;
    if (cue != Cue::STEP && Haptics::Enabled())
        Haptics::Trigger(cue == Cue::SNAP ? Haptics::Type::LIGHT : Haptics::Type::SUCCESS);

    GVCore::Umbrella* umbrella = GVCore::Umbrella::Instance();
    GVCore::Umbrella::AudioAccess* audio = umbrella ? umbrella->Audio() : nullptr;
    if (!audio || !audio->Manager())
        return;
    // Held until the call ends, since entry below refers into the list.
    const std::shared_ptr<GVAudio::AudioSoundList> list = audio->AudioSoundList();
    if (!list)
        return;
    // Any cue but SNAP and STEP lands on LevelComplete, so a new one needs its own branch.
    const GVAudio::AudioSoundList::Entry& entry = cue == Cue::SNAP   ? list->Snap
                                                  : cue == Cue::STEP ? list->Step
                                                                     : list->LevelComplete;
    if (entry && entry->audioClip)
        audio->PlayOneShotSFX(*entry);
}

} // namespace Feedback
