// The game's own channels, after master (0), music (1) and effects (2): the mixer lists its groups in
// that order, then these.
#pragma once

namespace GVAudio {

struct ProjectAudioChannels {
    static constexpr int CHANNEL_EXAMPLE = 3;
    static constexpr int CHANNEL_EXAMPLE2 = 4;
};

} // namespace GVAudio
