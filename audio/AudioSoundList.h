// The game's list of interface sounds and music, made in the editor ("GVAudio.AudioSoundList" asset).
// An entry left out (or null) in the data file is unset; whoever plays it checks first.
#pragma once

#include "audio/AudioClipReference.h"
#include "engine/assets/AssetDatabase.h"

#include <optional>

namespace GVAudio {

class AudioSoundList : public Engine::Asset {
public:
    using Entry = std::optional<AudioClipReference>;
    Entry Example;
    Entry ButtonPositive;
    Entry ButtonNegative; // closing a core pop-up
    Entry AutoButton;     // the click of AudioAutoButton
    Entry Talk;           // the typewriter text
    Entry NewRecord;      // the score widget's new best score
    Entry MusicMain;
    Entry MusicMenu;
    Entry Snap;          // the puzzle catches its target
    Entry Step;          // the character reaches a waypoint
    Entry LevelComplete; // the goal is reached

    static void Describe(Engine::Fields<AudioSoundList>& f) {
        f.Field("Example", &AudioSoundList::Example)
            .Field("ButtonPositive", &AudioSoundList::ButtonPositive)
            .Field("ButtonNegative", &AudioSoundList::ButtonNegative)
            .Field("AutoButton", &AudioSoundList::AutoButton)
            .Field("Talk", &AudioSoundList::Talk)
            .Field("NewRecord", &AudioSoundList::NewRecord)
            .Field("MusicMain", &AudioSoundList::MusicMain)
            .Field("MusicMenu", &AudioSoundList::MusicMenu)
            .Field("Snap", &AudioSoundList::Snap)
            .Field("Step", &AudioSoundList::Step)
            .Field("LevelComplete", &AudioSoundList::LevelComplete);
    }
};

} // namespace GVAudio
