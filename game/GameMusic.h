// The game's music: the menu loop on the music channel from the start screen on, the main loop from
// the first level's start (cross-faded over CROSS_FADE seconds: the menu loop goes on from where it was
// on a second source of its own, fading out, while the main loop fades in), kept playing across levels (a
// later level's start leaves it alone, so there is no gap), paused while the application is paused. The music
// switch of the sound toggle silences the music channel through the mixer; the loop goes on underneath, so
// switching the music back on resumes it where it is.
//
// The game flow controller adds it to its own object (which survives scene loads) on its first frame.
// Without an audio manager or a sound list (a core-only test world), nothing plays.
#pragma once

#include "audio/AudioClipReference.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <optional>

namespace Engine {
class AudioSource;
template <class T> class Fields;
} // namespace Engine

class GameMusic : public Engine::Component {
public:
    enum class Loop { NONE, MENU, MAIN };
    static constexpr float CROSS_FADE = 1.2f;

    // The loop playing now.
    Loop Playing() const { return m_playing; }

    void GameplayEvents_GameStarted();

    void OnCreate() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    static void Describe(Engine::Fields<GameMusic>&) {}

private:
    void PlayLoop(Loop loop);
    // The outgoing loop, on the fading source, from where the music channel has it, fading out.
    void FadeOutCurrent();
    Engine::Routine FadeOut(float seconds);

    Engine::Ref<Engine::AudioSource> m_fading;

    Loop m_playing = Loop::NONE;
    bool m_pausedByApp = false;
};
