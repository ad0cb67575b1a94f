// Audio clips: decoded sample data shared by every source that plays it.
//
// A clip is a data asset ("AudioClip") whose one field, `m_file`, names a WAV file relative to the
// assets folder ("sounds/click.wav"). The file is resolved inside the assets folder only: an absolute
// path or a path that climbs out with ".." is refused with a DataError
// naming the asset file and the field, exactly like any other malformed field. The WAV holds
// 16-bit PCM or 4-bit IMA ADPCM (a quarter of the size, which matters for the web build's download)
// with one or two channels; it is decoded once, at load, into floats in [-1, 1). The clip's length is
// computed from the decoded frames. A sound file that is missing, too large, truncated or not such a WAV only
// loses that sound: the error is logged naming the sound and the asset file, and the clip loads without data
// (it plays as silence), so the scenes that use it still load. So does one that is a link to a file outside
// the assets folder, and one that would take the decoded sounds past their budget (SetSoundBudget).
//
// Tests and tools make clips in code: Create (given samples) or Tone (a sine wave).
#pragma once

#include "engine/assets/AssetDatabase.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// The output format of the engine's mixer: interleaved stereo floats at 44 100 frames a second.
inline constexpr int AUDIO_OUTPUT_RATE = 44100;
inline constexpr int AUDIO_OUTPUT_CHANNELS = 2;

// Decoded sample data: interleaved floats, `channels` per frame.
struct PcmData {
    int channels = 1;
    int frequency = AUDIO_OUTPUT_RATE;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Decodes a RIFF/WAVE image holding 16-bit PCM or 4-bit IMA ADPCM (1 or 2 channels, any rate from 1 Hz
// to 384 kHz). Throws std::invalid_argument with a message naming `displayName` and the problem for
// anything else (truncated chunks, another sample format, no data chunk, ADPCM blocks that do not
// match their format fields or hold a step index out of range, more samples than a PCM file of the
// largest size read would hold).
// At most maxSamples samples are decoded: a file that holds more is refused the same way.
PcmData DecodeWav(std::span<const std::uint8_t> bytes, const std::string& displayName,
                  std::uint64_t maxSamples = UINT64_MAX);

// What a WAV file holds, read from its chunks without decoding the samples: the checks of DecodeWav
// but those of the sample data itself (an ADPCM step index), the same errors, the same length.
struct WavShape {
    int channels = 1;
    int frequency = AUDIO_OUTPUT_RATE;
    std::uint64_t frames = 0;
};
WavShape InspectWav(std::span<const std::uint8_t> bytes, const std::string& displayName,
                    std::uint64_t maxSamples = UINT64_MAX);

// Whether clips read from files are decoded (on by default). A run that plays no sound (headless)
// switches it off before loading: its clips keep the length, channels and rate of their files, which
// is all the mixer's play positions need, and take no sample memory.
void SetSoundDecoding(bool decode);
bool SoundDecoding();

// Every clip decoded from a file and still in use counts against one budget (of decoded bytes): a clip
// that would pass it is left out (an error names it, it plays as silence) until others are let go.
inline constexpr std::uint64_t DEFAULT_SOUND_BUDGET_BYTES = 256ull << 20;
void SetSoundBudget(std::uint64_t bytes);
// What the clips decoded from files take now.
std::uint64_t DecodedSoundBytes();
// Encodes 16-bit PCM WAV (samples clamped to [-1, 1]); the tests' and tools' way to make fixtures.
std::vector<std::uint8_t> EncodeWav(const PcmData& pcm);

// The `m_file` field of a clip: the path as written in the data file and the samples it decoded to;
// without sound decoding, the file's shape instead (no samples).
struct AudioClipFile {
    std::string path;
    std::shared_ptr<const PcmData> data;
    WavShape shape{1, AUDIO_OUTPUT_RATE, 0};
};

class AudioClip : public Asset {
public:
    AudioClipFile m_file;

    // A clip made in code from interleaved samples. Throws std::invalid_argument for a channel count
    // other than 1 or 2, a frequency <= 0, or a sample count that is not a whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency = AUDIO_OUTPUT_RATE);
    // A mono sine wave of `hz` at `amplitude`, `seconds` long.
    static std::shared_ptr<AudioClip> Tone(float hz, float seconds, float amplitude = 1.0f,
                                           int frequency = AUDIO_OUTPUT_RATE);

    // The name given in code, else the asset path.
    const std::string& Name() const { return m_name.empty() ? AssetPath() : m_name; }
    // Length in seconds (frames / frequency); 0 for a clip without data (a file that was not decoded
    // has its file's length).
    float Length() const;
    int Channels() const { return m_file.data ? m_file.data->channels : m_file.shape.channels; }
    int Frequency() const { return m_file.data ? m_file.data->frequency : m_file.shape.frequency; }
    size_t Frames() const {
        return m_file.data ? m_file.data->Frames() : static_cast<size_t>(m_file.shape.frames);
    }
    // Interleaved samples (empty without data, and for a file that was not decoded).
    std::span<const float> Samples() const;

    static void Describe(Fields<AudioClip>& f) { f.Field("m_file", &AudioClip::m_file); }

private:
    std::string m_name;
};

// Reads `m_file`: the path, resolved inside the assets folder of the database that loads the asset,
// and decodes the file.
template <> struct FieldCodec<AudioClipFile> {
    static void Read(const Json& j, AudioClipFile& v, const LoadContext& ctx);
    static void Write(const AudioClipFile& v, Json& out, const SaveContext&) {
        detail::WriteString(out, v.path);
    }
};

} // namespace Engine
