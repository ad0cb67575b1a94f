// Plays the interface click whenever a press lands on a selectable control, after every frame's
// updates. Controls tagged "DontTriggerAutoButtonSound" stay quiet.
#pragma once

#include "engine/scene/Component.h"

namespace GVAudio {

class AudioAutoButton : public Engine::Component {
public:
    static inline const char* const DONT_TRIGGER_AUTO_SOUND_TAG = "DontTriggerAutoButtonSound";

    // Plays the sound list's AutoButton entry as a one-shot on the effects channel when, tested in this
    // order: the effects switch is on; the sound list has that entry; the primary pointer went down
    // this frame; the event system has a selected object; it carries a selectable control; its tag is
    // not DONT_TRIGGER_AUTO_SOUND_TAG. Without the audio facade nothing happens.
    void OnLateUpdate() override;
};

} // namespace GVAudio
