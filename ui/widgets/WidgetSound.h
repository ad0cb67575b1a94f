// Interface sounds of the HUD widgets: an entry of the game's sound list played on the effects channel
// with the default settings, through the audio half of the core facade.
#pragma once

#include "audio/AudioSoundList.h"

namespace GVGameplay {

using SoundListEntry = GVAudio::AudioSoundList::Entry GVAudio::AudioSoundList::*;

// Plays the entry with PlaySFX and its defaults. Does nothing when there is no audio facade yet (the
// bootstrap has not run), no sound list, or the entry is unset. Returns whether it asked for the sound.
bool PlayListSound(SoundListEntry entry);

} // namespace GVGameplay
