// The answers of play: what the player hears and feels when the puzzle does something.
//
//   SNAP            the content catches its target: the snap sound and a light haptic tap
//   STEP            the character reaches a waypoint: a soft step
//   LEVEL_COMPLETE  the goal is reached: a short phrase and a success haptic
//
// Sounds come from the game's sound list (entries "Snap", "Step", "LevelComplete") through the audio
// facade on the effects channel, so the effects switch silences them; an entry left out of the list, or
// no audio at all (a core-only world), plays nothing. Haptics go through SimpleHaptics and only when its
// switch is on and the device supports them.
#pragma once

namespace Feedback {

enum class Cue { SNAP, STEP, LEVEL_COMPLETE };

void Give(Cue cue);

} // namespace Feedback
