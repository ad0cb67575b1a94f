// Where the audio switches are kept: the save store, through the core facade.
#pragma once

#include <string>

namespace GVAudio::AudioSettings {

// The switch saved under `key`, or `fallback` when nothing is saved or the core facade does not exist.
bool ReadSwitch(const std::string& key, bool fallback);
// Saves the switch (nothing when the core facade does not exist).
void WriteSwitch(const std::string& key, bool value);

} // namespace GVAudio::AudioSettings
