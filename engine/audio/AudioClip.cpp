/*
 * Decodes WAV bytes (16-bit PCM and 4-bit IMA ADPCM) to interleaved float samples, encodes samples
 * as 16-bit PCM, and builds clips from samples or from a sound file named in asset data. ParseWav
 * checks the chunks and works out the length first; InspectWav stops there, while DecodeWav goes
 * on to the samples. Malformed bytes raise std::invalid_argument, which the field codec at the end
 * turns into a logged error and a clip without samples. That codec also charges each decoded file
 * to a process-wide count of live samples, which its shared data gives back on destruction.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/Json.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Engine {

namespace {

// Files larger than this are refused rather than read into memory.
constexpr std::uintmax_t MAX_WAV_BYTES = 256ull * 1024 * 1024;

// Builds the value from little-endian bytes, whatever the byte order or alignment of the host.
// Each byte is widened before the shift, because a promoted int would overflow at << 24 for bytes
// from 0x80 up. The caller makes sure that 4 bytes are there.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// FieldCodec<AudioClipFile>::Read catches exactly this exception type to drop a sound, so a new
// check on the file's contents should fail through here.
[[noreturn]] void Bad(const std::string& name, const std::string& what) {
    throw std::invalid_argument("WAV file '" + name + "': " + what);
}

// The most samples (over all channels) a compressed file may decode to: what the largest PCM file that
// is read at all would hold, so a 4-bit file cannot cost more memory than a 16-bit one.
constexpr std::uint64_t MAX_DECODED_SAMPLES = MAX_WAV_BYTES / 2;

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_IMA_ADPCM = 0x11;

// IMA ADPCM: the quantiser's step sizes, and how each 4-bit code moves the index into them.
constexpr int IMA_STEPS[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int IMA_INDEX_MOVES[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One channel's decoder state: the last sample (always within int16) and the step index (0..88).
struct ImaChannel {
    int predictor = 0;
    int index = 0;

    // Bits 0 to 2 of the code add a quarter, a half and the whole of the step to a base of one
    // eighth; bit 3 subtracts the sum instead of adding it. At index 8 the step is 16, so code 5
    // gives 2 + 4 + 16 = 22 and moves the index to 12, and code 13 moves by -22.
    int Next(unsigned code) {
        const int step = IMA_STEPS[index];
        int diff = step >> 3;
        if (code & 1)
            diff += step >> 2;
        if (code & 2)
            diff += step >> 1;
        if (code & 4)
            diff += step;
        predictor = std::clamp((code & 8) ? predictor - diff : predictor + diff, -32768, 32767);
        // The clamp keeps the next lookup inside the 89 entries of IMA_STEPS.
        index = std::clamp(index + IMA_INDEX_MOVES[code & 7], 0, 88);
        return predictor;
    }
};

float Sample16(int v) {
    // Dividing by a power of two is exact in float: -32768 becomes -1.0, and 32767 ends just below
    // 1.0.
    return static_cast<float>(v) / 32768.0f;
}

// The format chunk's fields that decoding needs.
struct WavFormat {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;      // IMA ADPCM: bytes in one block, all channels
    int samplesPerBlock = 0; // IMA ADPCM: frames one whole block decodes to
};

// The codes come in runs that hold the same number of samples of every channel: a byte (2 samples)
// for one channel, 4 bytes each (8 samples) for two.
size_t ImaRunPerChannel(size_t channels) {
    return channels == 1 ? 1 : 4;
}

// The frames the IMA ADPCM blocks of `data` decode to, after the checks of their layout (see
// DecodeImaAdpcm); refuses more than maxSamples samples, and a fact chunk counting more than that.
std::uint64_t ImaAdpcmFrames(std::span<const std::uint8_t> data, const WavFormat& f,
                             std::optional<std::uint32_t> factFrames, const std::string& name,
                             std::uint64_t maxSamples) {
    const size_t channels = static_cast<size_t>(f.channels);
    const size_t header = 4 * channels;
    const size_t run = ImaRunPerChannel(channels) * channels;
    const size_t perRun = 2 * ImaRunPerChannel(channels);
    const size_t align = static_cast<size_t>(f.blockAlign);
    // A block must hold its headers and at least one whole run. Testing `align <= header` first
    // keeps the subtraction from wrapping, and it also rules out the zero align that would break
    // the divisions below.
    if (align <= header || (align - header) % run != 0)
        Bad(name, "block align " + std::to_string(f.blockAlign) + " does not fit " +
                      std::to_string(f.channels) + " channel(s) of IMA ADPCM");
    // The 1 is the sample stored in the header. One channel with align 256 gives 1 + 252 * 2 = 505
    // frames; two channels with align 256 give 1 + 248 / 8 * 8 = 249.
    const size_t perBlock = 1 + (align - header) / run * perRun;
    if (static_cast<size_t>(f.samplesPerBlock) != perBlock)
        Bad(name, std::to_string(f.samplesPerBlock) + " samples per block do not match block align " +
                      std::to_string(f.blockAlign) + " (" + std::to_string(perBlock) + " expected)");
    const size_t whole = data.size() / align;
    const size_t rest = data.size() % align;
    // A rest of exactly the header size is accepted and yields one frame.
    if (rest != 0 && rest < header)
        Bad(name, "the last block is cut short inside its header");
    // With one channel, align 256 and 600 data bytes there are 2 whole blocks and 88 bytes left: 2
    // * 505 + 1 + 84 * 2 = 1179 frames.
    const std::uint64_t frames =
        static_cast<std::uint64_t>(whole) * perBlock + (rest ? 1 + (rest - header) / run * perRun : 0);
    // The limit counts samples over all channels, and it is tested before DecodeImaAdpcm allocates
    // its output.
    if (frames * channels > std::min(maxSamples, MAX_DECODED_SAMPLES))
        Bad(name, "the sound decodes to more than " +
                      std::to_string(std::min(maxSamples, MAX_DECODED_SAMPLES)) + " samples");
    // The fact count may shorten the sound but not lengthen it, so the final resize in
    // DecodeImaAdpcm cannot append silence.
    if (factFrames && *factFrames > frames)
        Bad(name, "the fact chunk counts " + std::to_string(*factFrames) +
                      " frames but the blocks hold only " + std::to_string(frames));
    return frames;
}

// Decodes IMA ADPCM blocks as WAV files lay them out: each block starts with a 4-byte header per channel
// (the first sample as int16, the step index, a reserved byte), then the codes, 4 bits a sample, low
// nibble first; with two channels the codes alternate in runs of 4 bytes (8 samples) per channel. The
// last block may be shorter than the others: it decodes as far as whole runs go (a cut inside the
// headers is refused). `factFrames`, when the file gives it, is the true length: the padding at the end
// of the last block is cut off.
PcmData DecodeImaAdpcm(std::span<const std::uint8_t> data, const WavFormat& f,
                       std::optional<std::uint32_t> factFrames, const std::string& name,
                       std::uint64_t maxSamples) {
    const std::uint64_t frames = ImaAdpcmFrames(data, f, factFrames, name, maxSamples);
    const size_t channels = static_cast<size_t>(f.channels);
    const size_t header = 4 * channels;
    const size_t runPerChannel = ImaRunPerChannel(channels);
    const size_t run = runPerChannel * channels;
    const size_t perRun = 2 * runPerChannel;
    const size_t align = static_cast<size_t>(f.blockAlign);
    PcmData pcm;
    pcm.channels = f.channels;
    pcm.frequency = f.rate;
    // Sized for everything the blocks hold, padding included, since the loop below writes whole
    // runs and the cut to the fact count comes last.
    pcm.samples.resize(static_cast<size_t>(frames) * channels);
    size_t frame = 0;
    for (size_t at = 0; at < data.size(); at += align) {
        const auto block = data.subspan(at, std::min(align, data.size() - at));
        // The state starts anew from the headers of each block, so blocks decode independently of
        // each other. Two entries are enough because ParseWav admits one or two channels.
        ImaChannel state[2];
        for (size_t c = 0; c < channels; ++c) {
            const std::uint8_t* h = block.data() + 4 * c;
            const int first = static_cast<int>(U16(h));
            // Reads the 16 bits as two's complement: 65535 becomes -1 and 32768 becomes -32768.
            state[c].predictor = first >= 32768 ? first - 65536 : first;
            // The index comes straight from the file, and Next uses it for a table lookup before
            // its own clamp applies.
            if (h[2] > 88)
                Bad(name, "step index " + std::to_string(h[2]) + " in block " + std::to_string(at / align) +
                              " is out of range (0..88)");
            state[c].index = h[2];
            pcm.samples[frame * channels + c] = Sample16(state[c].predictor);
        }
        ++frame;
        // Rounds down just as ImaAdpcmFrames does for a short last block. The two must agree, or
        // the writes below would run past the sized buffer.
        const size_t runs = (block.size() - header) / run;
        for (size_t r = 0; r < runs; ++r) {
            for (size_t c = 0; c < channels; ++c) {
                // With two channels, the second run of channel 1 starts at byte 8 + 1 * 8 + 4 = 20
                // of the block.
                const std::uint8_t* codes = block.data() + header + r * run + runPerChannel * c;
                for (size_t k = 0; k < perRun; ++k) {
                    // A byte 0xA3 gives code 3 first, then 0xA.
                    const unsigned code = (codes[k / 2] >> (4 * (k % 2))) & 0xFu;
                    pcm.samples[(frame + k) * channels + c] = Sample16(state[c].Next(code));
                }
            }
            // Moves on after all channels of the run are written, because they fill the same
            // frames side by side.
            frame += perRun;
        }
    }
    if (factFrames)
        pcm.samples.resize(static_cast<size_t>(*factFrames) * channels);
    return pcm;
}

// A file's chunks as decoding needs them, checked up to the samples themselves.
struct ParsedWav {
    WavFormat format;
    std::optional<std::uint32_t> factFrames;
    // A view into the bytes given to ParseWav, which must outlive it.
    std::span<const std::uint8_t> data;
    // The length to report: for IMA ADPCM the fact count if there is one, otherwise what the data
    // holds.
    std::uint64_t frames = 0;
};

// Walks the chunks in whatever order they come, skips unknown ones and lets a repeated chunk
// replace the earlier one. Step indexes inside IMA ADPCM blocks are not looked at here, so
// DecodeWav can still refuse a file that passes.
ParsedWav ParseWav(std::span<const std::uint8_t> bytes, const std::string& name, std::uint64_t maxSamples) {
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        Bad(name, "not a RIFF/WAVE file");
    bool haveFormat = false;
    WavFormat format;
    std::optional<std::uint32_t> factFrames;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header and are ignored.
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const std::uint64_t size = U32(bytes.data() + at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees that `body` is within the file, so the subtraction cannot
        // wrap; comparing this way also avoids adding an untrusted size to an offset.
        if (size > bytes.size() - body)
            Bad(name, "chunk '" + id + "' runs past the end of the file");
        if (id == "fmt ") {
            // The fields read below reach up to byte 15; those further in have size checks of
            // their own.
            if (size < 16)
                Bad(name, "the format chunk is too short");
            const std::uint8_t* f = bytes.data() + body;
            std::uint16_t tag = U16(f);
            const int channels = U16(f + 2);
            const std::uint32_t sampleRate = U32(f + 4);
            const std::uint16_t bits = U16(f + 14);
            if (tag == 0xFFFE && size >= 26)
                tag = U16(f + 24); // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
            if (tag != FORMAT_PCM && tag != FORMAT_IMA_ADPCM)
                Bad(name, "sample format " + std::to_string(tag) + " is not PCM or IMA ADPCM");
            if (tag == FORMAT_PCM && bits != 16)
                Bad(name, std::to_string(bits) + "-bit samples are not supported (16-bit PCM only)");
            if (tag == FORMAT_IMA_ADPCM && bits != 4)
                Bad(name, std::to_string(bits) + "-bit IMA ADPCM is not supported (4-bit only)");
            if (channels != 1 && channels != 2)
                Bad(name, std::to_string(channels) + " channels are not supported (1 or 2)");
            if (sampleRate < 1 || sampleRate > 384000)
                Bad(name, "sample rate " + std::to_string(sampleRate) + " is out of range");
            format = WavFormat{tag, channels, static_cast<int>(sampleRate), U16(f + 12), 0};
            if (tag == FORMAT_IMA_ADPCM) {
                // Bytes 16 and 17 give the length of the extension, which needs 2 bytes for the
                // samples-per-block value at 18. The size test comes first so that neither read
                // leaves the chunk.
                if (size < 20 || U16(f + 16) < 2)
                    Bad(name, "the IMA ADPCM format chunk has no samples-per-block field");
                format.samplesPerBlock = U16(f + 18);
            }
            haveFormat = true;
        } else if (id == "fact" && size >= 4) {
            factFrames = U32(bytes.data() + body);
        } else if (id == "data") {
            data = bytes.subspan(body, static_cast<size_t>(size));
            haveData = true;
        }
        // A body at 20 with size 5 ends at 25, and the next chunk starts at 26.
        at = body + static_cast<size_t>(size) + (size & 1); // chunks are padded to even sizes
    }
    // Tested after the walk because the data chunk may come before the format chunk.
    if (!haveFormat)
        Bad(name, "no format chunk");
    if (!haveData)
        Bad(name, "no data chunk");
    ParsedWav parsed{format, factFrames, data, 0};
    if (format.tag == FORMAT_IMA_ADPCM) {
        const std::uint64_t blockFrames = ImaAdpcmFrames(data, format, factFrames, name, maxSamples);
        parsed.frames = factFrames ? *factFrames : blockFrames;
        return parsed;
    }
    const size_t frameBytes = 2u * static_cast<size_t>(format.channels);
    // With two channels a frame is 4 bytes, so 10 bytes of data give 2 frames.
    parsed.frames = data.size() / frameBytes; // a trailing partial frame is dropped
    if (parsed.frames * static_cast<std::uint64_t>(format.channels) > maxSamples)
        Bad(name, "the sound decodes to more than " + std::to_string(maxSamples) + " samples");
    return parsed;
}

} // namespace

// Applies the same chunk checks and sample limit as DecodeWav, without allocating memory for
// samples.
WavShape InspectWav(std::span<const std::uint8_t> bytes, const std::string& name, std::uint64_t maxSamples) {
    const ParsedWav parsed = ParseWav(bytes, name, maxSamples);
    return WavShape{parsed.format.channels, parsed.format.rate, parsed.frames};
}

PcmData DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name, std::uint64_t maxSamples) {
    const ParsedWav parsed = ParseWav(bytes, name, maxSamples);
    const WavFormat& format = parsed.format;
    const std::span<const std::uint8_t> data = parsed.data;
    if (format.tag == FORMAT_IMA_ADPCM)
        return DecodeImaAdpcm(data, format, parsed.factFrames, name, maxSamples);
    PcmData pcm;
    pcm.channels = format.channels;
    pcm.frequency = format.rate;
    // Sized from whole frames, so the loop leaves a trailing partial frame unread.
    pcm.samples.resize(static_cast<size_t>(parsed.frames) * static_cast<size_t>(format.channels));
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        const auto v = static_cast<std::int16_t>(U16(data.data() + 2 * i));
        pcm.samples[i] = static_cast<float>(v) / 32768.0f;
    }
    return pcm;
}

std::vector<std::uint8_t> EncodeWav(const PcmData& pcm) {
    if (pcm.channels != 1 && pcm.channels != 2)
        throw std::invalid_argument("EncodeWav: " + std::to_string(pcm.channels) + " channels (1 or 2)");
    // Each float sample is stored as a 2-byte integer.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<std::uint8_t>(c));
    // The RIFF size counts what follows it, apart from the samples: 4 bytes for WAVE, 24 for the
    // format chunk and 8 for the data chunk's header make 36.
    PutU32(out, 36 + dataBytes);
    // Writes the form type and the first chunk's id in one go; the 16 after it is the length of
    // that chunk's body.
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<std::uint8_t>(c));
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(pcm.channels));
    PutU32(out, static_cast<std::uint32_t>(pcm.frequency));
    // Bytes per second: 44100 Hz with two channels gives 176400.
    PutU32(out, static_cast<std::uint32_t>(pcm.frequency * pcm.channels * 2));
    PutU16(out, static_cast<std::uint16_t>(pcm.channels * 2));
    PutU16(out, 16);
    for (char c : std::string("data"))
        out.push_back(static_cast<std::uint8_t>(c));
    PutU32(out, dataBytes);
    for (float s : pcm.samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32768 mirrors the decoder, so a decoded 16-bit sample encodes back to the
        // same value. A sample of 1.0 would become 32768, which int16 cannot hold, hence the
        // second clamp.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(c * 32768.0f, -32768.0f, 32767.0f)));
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

// Checks the channel count first, since the whole-frame test divides by it. An empty sample list
// is accepted. Clips made here do not count towards the sound budget.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(channels) +
                                    " channels (1 or 2)");
    if (frequency <= 0)
        throw std::invalid_argument("AudioClip '" + name + "': frequency " + std::to_string(frequency));
    if (samples.size() % static_cast<size_t>(channels) != 0)
        throw std::invalid_argument("AudioClip '" + name + "': " + std::to_string(samples.size()) +
                                    " samples are not whole frames of " + std::to_string(channels));
    auto pcm = std::make_shared<PcmData>();
    pcm->channels = channels;
    pcm->frequency = frequency;
    pcm->samples = std::move(samples);
    auto clip = std::make_shared<AudioClip>();
    clip->m_name = std::move(name);
    clip->m_file.data = std::move(pcm);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Tone(float hz, float seconds, float amplitude, int frequency) {
    // Written as a negated comparison so that a NaN duration is refused as well; zero seconds
    // gives an empty clip.
    if (frequency <= 0 || !(seconds >= 0))
        throw std::invalid_argument("AudioClip::Tone: frequency " + std::to_string(frequency) + ", seconds " +
                                    std::to_string(seconds));
    // Half a second at 44100 Hz gives 22050 frames.
    const auto frames = static_cast<size_t>(std::llround(static_cast<double>(seconds) * frequency));
    std::vector<float> s(frames);
    // The phase advance per frame in radians. Each sample multiplies it by its index instead of
    // summing it up, so rounding errors do not build up over a long tone.
    const double w = 2.0 * 3.14159265358979323846 * hz / frequency;
    for (size_t i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(w * static_cast<double>(i)));
    return Create("Tone " + std::to_string(hz) + " Hz", std::move(s), 1, frequency);
}

float AudioClip::Length() const {
    if (Frequency() <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(Frames()) / Frequency());
}

// The view points into the clip's shared data and holds only as long as that data lives. It is
// empty for a clip whose file was dropped or merely inspected.
std::span<const float> AudioClip::Samples() const {
    if (!m_file.data)
        return {};
    return std::span<const float>(m_file.data->samples);
}

namespace {

// The samples of every clip decoded from a file that is still alive, against the budget.
std::atomic<std::uint64_t> s_liveSamples{0};
// Kept in samples, not bytes, so that it compares directly with s_liveSamples and the decoder's
// limit.
std::atomic<std::uint64_t> s_budgetSamples{DEFAULT_SOUND_BUDGET_BYTES / sizeof(float)};
std::atomic<bool> s_decode{true};

} // namespace

void SetSoundDecoding(bool decode) {
    s_decode = decode;
}

bool SoundDecoding() {
    return s_decode.load();
}

// Affects later loads; sounds already decoded stay, even when they exceed the new budget.
void SetSoundBudget(std::uint64_t bytes) {
    s_budgetSamples = bytes / sizeof(float);
}

std::uint64_t DecodedSoundBytes() {
    return s_liveSamples.load() * sizeof(float);
}

void FieldCodec<AudioClipFile>::Read(const Json& j, AudioClipFile& v, const LoadContext& ctx) {
    if (!j.is_string())
        detail::FailType(ctx, "a file path below the assets folder", j);
    const std::string path = j.get<std::string>();
    if (!ctx.assets || ctx.assets->Root().empty())
        ctx.Fail("no assets folder to find \"" + path + "\" in");
    // Normalising folds inner ".." parts, so "a/../../b" becomes "../b" and is caught by the test
    // of the first element.
    const fs::path rel = fs::path(path).lexically_normal();
    if (path.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory() ||
        (!rel.empty() && *rel.begin() == ".."))
        ctx.Fail("\"" + path + "\" is not a path inside the assets folder");
    // Set before any step that can drop the sound, so a dropped one keeps its path but holds no
    // samples or shape from an earlier read.
    v.path = path;
    v.data.reset();
    v.shape = WavShape{};
    // A path that leads outside the folder is a fault of the data file; a sound file that is missing or
    // cannot be decoded only costs that sound: it is left out with an error naming it, and the clip
    // plays as silence.
    auto drop = [&](const std::string& why) {
        Log::Error("sound \"" + path + "\" of '" + ctx.file + "' is left out: " + why);
    };
    std::error_code ec;
    // Resolves symbolic links, which the test on the path's text cannot see; the inside check is
    // then repeated on the real location.
    const fs::path real = fs::canonical(ctx.assets->Root() / rel, ec);
    if (ec)
        return drop("no such file inside the assets folder");
    if (!Files::IsInside(ctx.assets->Root(), real))
        return drop("it is a link to a file outside the assets folder");
    if (!fs::is_regular_file(real, ec))
        return drop("it is not a file");
    // The size is checked before the buffer for the whole file is allocated.
    const auto size = fs::file_size(real, ec);
    if (ec || size > MAX_WAV_BYTES)
        return drop("it cannot be read or is larger than " + std::to_string(MAX_WAV_BYTES >> 20) + " MB");
    std::ifstream in(real, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return drop("it cannot be read");
    // With decoding off, the clip gets its channels, rate and length but no samples, and nothing
    // is charged to the budget.
    if (!s_decode.load()) {
        try {
            v.shape = InspectWav(bytes, path);
        } catch (const std::invalid_argument& e) {
            drop(e.what());
        }
        return;
    }
    const std::uint64_t budget = s_budgetSamples.load();
    const std::uint64_t live = s_liveSamples.load();
    // The budget may have been lowered below what is in use; the comparison gives 0 then, where an
    // unsigned subtraction would wrap to a huge number.
    const std::uint64_t room = budget > live ? budget - live : 0;
    try {
        auto* pcm = new PcmData(DecodeWav(bytes, path, room));
        const std::uint64_t samples = pcm->samples.size();
        s_liveSamples += samples;
        // The deleter gives back exactly the count added above, once the last owner lets go. If
        // creating the shared_ptr itself throws, the standard has it call the deleter, so the
        // count stays balanced then too.
        v.data = std::shared_ptr<const PcmData>(pcm, [samples](const PcmData* gone) {
            s_liveSamples -= samples;
            delete gone;
        });
    } catch (const std::invalid_argument& e) {
        drop(std::string(e.what()) + "; the sounds may take " + std::to_string(budget * sizeof(float) >> 20) +
             " MB decoded, and " + std::to_string(room * sizeof(float) >> 20) + " MB of it are left");
    }
}

} // namespace Engine
