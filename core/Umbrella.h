// The global facade through which game code reaches the services that the bootstrap creates: the core
// half (storage and platform adapters, Core()) and the audio half (Audio()).
//
// Both halves are none until the bootstrap fills them: Core() after the core start-up step, Audio()
// after the audio step. Include core/CoreAccess.h or audio/AudioAccess.h to use a half. The audio half
// belongs to the audio library, which sits above the core: it defines AudioAccess and
// InitialiseAudioUmbrella (audio/AudioAccess.cpp), so the core never includes it.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace GVAudio {
class AudioManager;
}

namespace GVCore {

struct CoreServices;

class Umbrella {
public:
    class CoreAccess;
    class AudioAccess;

    // The one umbrella, created with both halves empty on first access.
    static Umbrella* Instance();

    CoreAccess* Core() const { return m_coreAccess.get(); }
    AudioAccess* Audio() const { return m_audioAccess.get(); }

    // Creates the core half from the six services (core/CoreServices.h), unless one exists already (then
    // nothing changes).
    void InitialiseCoreUmbrella(const CoreServices& services);
    // Creates a new audio half for the manager, replacing any earlier one (defined by the audio library).
    void InitialiseAudioUmbrella(std::shared_ptr<GVAudio::AudioManager> audioManager);

    // Why start-up stopped ("start-up stopped at the save store: ..."), kept by the bootstrap for the calls
    // that find a half missing; empty when it did not.
    void SetStartupFailure(std::string why) { m_startupFailure = std::move(why); }
    const std::string& StartupFailure() const { return m_startupFailure; }
    // The reason a caller finds the core half missing, for its error message.
    std::string WhyNoCore() const;

    // Tests: drops the umbrella (both halves) so that the next Instance() starts empty.
    static void ResetForTests();

    Umbrella();
    ~Umbrella();
    Umbrella(const Umbrella&) = delete;
    Umbrella& operator=(const Umbrella&) = delete;

private:
    // Owned here and deleted only by ResetForTests: at process exit the umbrella is left standing,
    // because the services it holds unsubscribe from process-wide events in their destructors, and
    // those events may already be gone by then (the order of static destruction across files is not
    // fixed).
    static Umbrella* s_instance;
    // Shared so that the core can drop the audio half without knowing its type.
    std::shared_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
    std::string m_startupFailure;
};

} // namespace GVCore
