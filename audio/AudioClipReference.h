// A clip as the editor hands it to the audio library: the clip and its own loudness factor.
#pragma once

#include "engine/audio/AudioClip.h"

#include <memory>
#include <optional>

namespace GVAudio {

struct AudioClipReference {
    std::shared_ptr<Engine::AudioClip> audioClip; // may be empty: every play ignores it then
    float volume = 1.0f;                          // multiplied into every play

    static void Describe(Engine::Fields<AudioClipReference>& f) {
        f.Field("audioClip", &AudioClipReference::audioClip).Field("volume", &AudioClipReference::volume);
    }
};

} // namespace GVAudio

// A sound-list entry that may be unset: null (or left out) in the data file reads as none.
template <> struct Engine::FieldCodec<std::optional<GVAudio::AudioClipReference>> {
    static void Read(const Json& j, std::optional<GVAudio::AudioClipReference>& v, const LoadContext& ctx) {
        if (Engine::detail::IsNull(j)) {
            v.reset();
            return;
        }
        GVAudio::AudioClipReference r;
        FieldCodec<GVAudio::AudioClipReference>::Read(j, r, ctx);
        v = std::move(r);
    }
    static void Write(const std::optional<GVAudio::AudioClipReference>& v, Json& out,
                      const SaveContext& ctx) {
        if (!v)
            Engine::detail::WriteNull(out);
        else
            FieldCodec<GVAudio::AudioClipReference>::Write(*v, out, ctx);
    }
};
