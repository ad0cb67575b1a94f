#include "engine/audio/AudioClip.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Engine {

namespace {

// Files larger than this are refused rather than read into memory.
constexpr std::uintmax_t MAX_WAV_BYTES = 256ull * 1024 * 1024;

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

[[noreturn]] void Bad(const std::string& name, const std::string& what) {
    throw std::invalid_argument("WAV file '" + name + "': " + what);
}

bool Inside(const fs::path& root, const fs::path& p) {
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q)
            return false;
    return true;
}

} // namespace

PcmData DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        Bad(name, "not a RIFF/WAVE file");
    bool haveFormat = false;
    int channels = 0, rate = 0;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const std::uint64_t size = U32(bytes.data() + at + 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body)
            Bad(name, "chunk '" + id + "' runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16)
                Bad(name, "the format chunk is too short");
            const std::uint8_t* f = bytes.data() + body;
            std::uint16_t format = U16(f);
            channels = U16(f + 2);
            const std::uint32_t sampleRate = U32(f + 4);
            const std::uint16_t bits = U16(f + 14);
            if (format == 0xFFFE && size >= 26)
                format = U16(f + 24); // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
            if (format != 1)
                Bad(name, "sample format " + std::to_string(format) + " is not PCM");
            if (bits != 16)
                Bad(name, std::to_string(bits) + "-bit samples are not supported (16-bit PCM only)");
            if (channels != 1 && channels != 2)
                Bad(name, std::to_string(channels) + " channels are not supported (1 or 2)");
            if (sampleRate < 1 || sampleRate > 384000)
                Bad(name, "sample rate " + std::to_string(sampleRate) + " is out of range");
            rate = static_cast<int>(sampleRate);
            haveFormat = true;
        } else if (id == "data") {
            data = bytes.subspan(body, static_cast<size_t>(size));
            haveData = true;
        }
        at = body + static_cast<size_t>(size) + (size & 1); // chunks are padded to even sizes
    }
    if (!haveFormat)
        Bad(name, "no format chunk");
    if (!haveData)
        Bad(name, "no data chunk");
    const size_t frameBytes = 2u * static_cast<size_t>(channels);
    const size_t frames = data.size() / frameBytes; // a trailing partial frame is dropped
    PcmData pcm;
    pcm.channels = channels;
    pcm.frequency = rate;
    pcm.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        const auto v = static_cast<std::int16_t>(U16(data.data() + 2 * i));
        pcm.samples[i] = static_cast<float>(v) / 32768.0f;
    }
    return pcm;
}

std::vector<std::uint8_t> EncodeWav(const PcmData& pcm) {
    if (pcm.channels != 1 && pcm.channels != 2)
        throw std::invalid_argument("EncodeWav: " + std::to_string(pcm.channels) + " channels (1 or 2)");
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<std::uint8_t>(c));
    PutU32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<std::uint8_t>(c));
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<std::uint16_t>(pcm.channels));
    PutU32(out, static_cast<std::uint32_t>(pcm.frequency));
    PutU32(out, static_cast<std::uint32_t>(pcm.frequency * pcm.channels * 2));
    PutU16(out, static_cast<std::uint16_t>(pcm.channels * 2));
    PutU16(out, 16);
    for (char c : std::string("data"))
        out.push_back(static_cast<std::uint8_t>(c));
    PutU32(out, dataBytes);
    for (float s : pcm.samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(c * 32768.0f, -32768.0f, 32767.0f)));
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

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
    if (frequency <= 0 || !(seconds >= 0))
        throw std::invalid_argument("AudioClip::Tone: frequency " + std::to_string(frequency) + ", seconds " +
                                    std::to_string(seconds));
    const auto frames = static_cast<size_t>(std::llround(static_cast<double>(seconds) * frequency));
    std::vector<float> s(frames);
    const double w = 2.0 * 3.14159265358979323846 * hz / frequency;
    for (size_t i = 0; i < frames; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(w * static_cast<double>(i)));
    return Create("Tone " + std::to_string(hz) + " Hz", std::move(s), 1, frequency);
}

float AudioClip::Length() const {
    if (!m_file.data || m_file.data->frequency <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(m_file.data->Frames()) / m_file.data->frequency);
}

std::span<const float> AudioClip::Samples() const {
    if (!m_file.data)
        return {};
    return std::span<const float>(m_file.data->samples);
}

void FieldCodec<AudioClipFile>::Read(const Json& j, AudioClipFile& v, const LoadContext& ctx) {
    if (!j.is_string())
        detail::FailType(ctx, "a file path below the assets folder", j);
    const std::string path = j.get<std::string>();
    if (!ctx.assets || ctx.assets->Root().empty())
        ctx.Fail("no assets folder to find \"" + path + "\" in");
    const fs::path rel = fs::path(path).lexically_normal();
    if (path.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory() ||
        (!rel.empty() && *rel.begin() == ".."))
        ctx.Fail("\"" + path + "\" is not a path inside the assets folder");
    v.path = path;
    v.data.reset();
    // A path that leads outside the folder is a fault of the data file; a sound file that is missing or
    // cannot be decoded only costs that sound: it is left out with an error naming it, and the clip
    // plays as silence.
    auto drop = [&](const std::string& why) {
        Log::Error("sound \"" + path + "\" of '" + ctx.file + "' is left out: " + why);
    };
    std::error_code ec;
    const fs::path real = fs::canonical(ctx.assets->Root() / rel, ec);
    if (ec)
        return drop("no such file inside the assets folder");
    if (!Inside(ctx.assets->Root(), real))
        ctx.Fail("no file \"" + path + "\" inside the assets folder");
    if (!fs::is_regular_file(real, ec))
        return drop("it is not a file");
    const auto size = fs::file_size(real, ec);
    if (ec || size > MAX_WAV_BYTES)
        return drop("it cannot be read or is larger than " + std::to_string(MAX_WAV_BYTES >> 20) + " MB");
    std::ifstream in(real, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return drop("it cannot be read");
    try {
        v.data = std::make_shared<const PcmData>(DecodeWav(bytes, path));
    } catch (const std::invalid_argument& e) {
        drop(e.what());
    }
}

} // namespace Engine
