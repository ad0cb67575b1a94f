// The engine's audio: WAV clips from the assets folder, sources, mixer groups and snapshots, and the
// software mixer's output.
#include "engine/assets/Json.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "tests/support/Files.h"
#include "tests/support/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace Engine;
using TestSupport::Peak;
namespace fs = std::filesystem;

namespace {

constexpr const char* FIXTURES = "tests/fixtures/audio";

// A world whose audio is rendered only on request, with one helper source per test.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes();
        // With rendering left to the tests, frame offsets count from a test's own first Render,
        // and a world step does not move the play positions.
        AudioSystem::Of(world).SetDriveMode(AudioDriveMode::Manual);
    }

    // The world owns the source, so the pointer lasts until the object or component is destroyed.
    // The source is not playing yet: each test calls Play itself, and sources still playing from
    // earlier in a test add to later renders.
    AudioSource* NewSource(std::shared_ptr<AudioClip> clip, float volume = 1.0f) {
        auto* src = world.CreateObject("Source")->AddComponent<AudioSource>();
        src->SetClip(std::move(clip));
        src->SetVolume(volume);
        return src;
    }
    // Renders `frames` stereo frames.
    std::vector<float> Render(size_t frames) { return TestSupport::RenderSound(world, frames); }
    // A flat signal makes an output sample show the gain directly, whatever the play position. The
    // default rate is the output rate, so no resampling takes part.
    static std::shared_ptr<AudioClip> Constant(float value, size_t frames, int rate = AUDIO_OUTPUT_RATE) {
        return AudioClip::Create("constant", std::vector<float>(frames, value), 1, rate);
    }

    World world{{.assetsRoot = FIXTURES}};
};

// ---- Clips ----

TEST_F(AudioEngineTest, ClipAssetsDecodeTheirWavFilesFromTheAssetsFolder) {
    auto click = world.Assets().Load<AudioClip>("sounds/Click");
    EXPECT_EQ(click->Channels(), 1);
    EXPECT_EQ(click->Frequency(), 44100);
    // 2205 frames at 44100 Hz give the 0.05 s below.
    EXPECT_EQ(click->Frames(), 2205u);
    EXPECT_FLOAT_EQ(click->Length(), 0.05f);
    EXPECT_FLOAT_EQ(click->Samples()[100], 0.5f);
    EXPECT_EQ(click->m_file.path, "sounds/click.wav");

    auto stereo = world.Assets().Load<AudioClip>("sounds/Stereo");
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->Frequency(), 22050);
    EXPECT_FLOAT_EQ(stereo->Length(), 0.1f);
    // Stereo samples are interleaved, so 0 and 1 are the left and right values of the first frame.
    // Their opposite signs show a swap.
    EXPECT_FLOAT_EQ(stereo->Samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(stereo->Samples()[1], -0.25f);
}

// Clip paths name files inside the assets folder only; anything else is a data error of the asset.
// A sound file that cannot be played (missing, damaged, a link that leads outside) costs only that sound: the
// clip loads without data and the error names the sound and the asset.
TEST(AudioClipFiles, PathsOutsideTheAssetsFolderAreRefusedAndBadFilesLeftOut) {
    RegisterAudioTypes();
    // The process id keeps two runs at the same time out of each other's folder; the removal
    // clears what a stopped run with the same id left behind.
    const fs::path root = fs::temp_directory_path() / ("vantage-audio-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "sounds");
    auto write = [](const fs::path& file, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    {
        // A real file outside the folder, so the refusals of paths leading to it cannot come from
        // a missing file.
        std::ofstream(root / "outside.wav", std::ios::binary) << "RIFF";
        auto good = EncodeWav(PcmData{1, 44100, {0.5f, -0.5f}});
        write(root / "assets" / "sounds" / "ok.wav", good);
        std::ofstream(root / "assets" / "sounds" / "junk.wav", std::ios::binary) << "not a wave file at all";
        auto huge = good; // the data chunk claims 2 GB
        // Bytes 40 to 43 hold the data chunk's size, lowest byte first, and become 0x7fffffff
        // while only 4 bytes of samples follow.
        huge[40] = huge[41] = huge[42] = 0xff;
        huge[43] = 0x7f;
        write(root / "assets" / "sounds" / "huge.wav", huge);
        // Two samples take 4 bytes and one is left, while the header still claims 4. The whole
        // copy was written as ok.wav before this.
        good.resize(good.size() - 3); // the last sample and a half are missing
        write(root / "assets" / "sounds" / "cut.wav", good);
    }
    // The flag separates two outcomes: a bad path makes the load throw a DataError, while a proper
    // path to an unusable file gives an empty clip and one logged error.
    struct Case {
        const char* asset;
        const char* file;
        const char* message;
        bool dataError;
    };
    // Sneaky starts inside the folder and then climbs out: sounds/../../outside.wav comes to
    // ../outside.wav, so a look at the beginning of the path would not catch it. Link has a proper
    // path and leads outside only through the file system, so it counts as a bad file and not as a
    // bad path.
    const Case cases[] = {
        {"Up", "../outside.wav", "not a path inside the assets folder", true},
        {"Sneaky", "sounds/../../outside.wav", "not a path inside the assets folder", true},
        {"Absolute", "/etc/passwd", "not a path inside the assets folder", true},
        {"Link", "sounds/link.wav", "a link to a file outside the assets folder", false},
        {"Missing", "sounds/none.wav", "no such file", false},
        {"Folder", "sounds", "is not a file", false},
        {"Junk", "sounds/junk.wav", "not a RIFF/WAVE file", false},
        {"Huge", "sounds/huge.wav", "past the end", false},
        {"Cut", "sounds/cut.wav", "past the end", false},
    };
    fs::create_symlink(root / "outside.wav", root / "assets" / "sounds" / "link.wav");
    for (auto& c : cases)
        std::ofstream(root / "assets" / "sounds" / (std::string(c.asset) + ".asset.json"))
            << R"({"type": "AudioClip", "fields": {"m_file": ")" << c.file << R"("}})";
    std::ofstream(root / "assets" / "sounds" / "Ok.asset.json")
        << R"({"type": "AudioClip", "fields": {"m_file": "sounds/ok.wav"}})";

    AssetDatabase db(root / "assets");
    EXPECT_EQ(db.Load<AudioClip>("sounds/Ok")->Frames(), 2u);
    for (auto& c : cases) {
        SCOPED_TRACE(c.asset);
        const std::string asset = std::string("sounds/") + c.asset;
        // A fresh capture for each case, so the count of one error below belongs to this clip
        // alone.
        LogCapture log;
        std::string what;
        try {
            auto clip = db.Load<AudioClip>(asset);
            EXPECT_FALSE(c.dataError) << "loaded";
            EXPECT_EQ(clip->Frames(), 0u);
            EXPECT_EQ(clip->Length(), 0.0f);
            ASSERT_EQ(log.Count(LogType::Error), 1);
            what = log.Entries().at(0).text;
            EXPECT_NE(what.find(std::string("\"") + c.file + "\""), std::string::npos) << what;
        } catch (const DataError& e) {
            EXPECT_TRUE(c.dataError) << e.what();
            what = e.what();
            // The thrown error names the field, the logged one the quoted sound file. Both must
            // give the reason and the asset's file name, which is checked after the try block.
            EXPECT_NE(what.find("m_file"), std::string::npos) << what;
        }
        EXPECT_NE(what.find(c.message), std::string::npos) << what;
        EXPECT_NE(what.find(std::string(c.asset) + ".asset.json"), std::string::npos) << what;
    }

    // A scene whose source plays a broken sound loads, and the source plays nothing.
    {
        // The source is set to play on awake, so loading the scene also tries to start a clip that
        // has no frames.
        World world{{.assetsRoot = root / "assets"}};
        world.Assets().AddSceneDocument(
            "Boot", Json::parse(R"({"objects": [{"id": 1, "name": "Speaker", "components": [
                {"type": "AudioSource", "fields": {"m_clip": "sounds/Huge", "m_playOnAwake": true}}]}]})"));
        LogCapture log;
        world.LoadSceneNow("Boot");
        EXPECT_TRUE(log.Contains(LogType::Error, "sounds/huge.wav"));
        EXPECT_NE(world.FindObject("Speaker"), nullptr);
    }
    fs::remove_all(root);
}

TEST(AudioClipFiles, WavDecodingRefusesWhatIsNotSixteenBitPcm) {
    const auto good = EncodeWav(PcmData{2, 8000, {0.5f, -0.25f, 0.0f, 1.0f}});
    PcmData back = DecodeWav(good, "good");
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.frequency, 8000);
    ASSERT_EQ(back.samples.size(), 4u);
    EXPECT_FLOAT_EQ(back.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(back.samples[1], -0.25f);
    // The largest 16-bit sample is 32767 / 32768, about 0.99997, so full scale comes back slightly
    // low. 0.5 and -0.25 are exact.
    EXPECT_NEAR(back.samples[3], 1.0f, 1e-4);

    // Overwrites bytes in a copy of the good file. In its 44-byte header the format tag is at 20,
    // the channel count at 22, the bits per sample at 34, the data chunk's name at 36 and its size
    // at 40.
    auto with = [&](size_t offset, std::vector<std::uint8_t> bytes) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(offset));
        return copy;
    };
    auto truncated = good;
    // Cuts inside the format chunk: its 16 bytes start at offset 20 and only 10 remain.
    truncated.resize(30);
    auto noData = good;
    noData[36] = 'x'; // the data chunk is renamed away
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE"},
        {"float samples", with(20, {3, 0}), "not PCM"},
        {"8-bit", with(34, {8, 0}), "8-bit"},
        {"three channels", with(22, {3, 0}), "3 channels"},
        {"chunk past the end", with(40, {0xff, 0xff, 0xff, 0x7f}), "past the end"},
        {"truncated format", truncated, "past the end"},
        {"no data", noData, "no data chunk"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeWav(c.bytes, "x.wav");
            ADD_FAILURE() << "decoded";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// ---- IMA ADPCM ----

namespace {

// The codec's step sizes, picked by a step index from 0 to 88. The tests keep a table of their
// own, so a wrong entry in the decoder's would show as a difference.
const int IMA_STEPS[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// How far the step index moves after a code, looked up by the code's low three bits. Small changes
// (0 to 3) shrink the step by one place, larger ones (4 to 7) raise it by 2 to 8.
const int IMA_INDEX_MOVES[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// An IMA ADPCM WAV built field by field, so a test can damage any one of them.
struct ImaWav {
    int channels = 1;
    std::uint32_t rate = 8000;
    // Bytes in a whole block, with the headers and codes of its channels together.
    std::uint16_t blockAlign = 0;
    // Samples of one channel in a block, counting the one stored in the header. The decoder checks
    // it against the block align, so the two have to agree in a good file.
    std::uint16_t samplesPerBlock = 0;
    std::uint16_t bits = 4;
    bool extension = true; // the fmt chunk's cbSize and samples-per-block fields
    // The frame count of the fact chunk; when empty, no such chunk is written and the padding at
    // the end cannot be told from sound.
    std::optional<std::uint32_t> factFrames;
    std::vector<std::uint8_t> data;
    std::vector<int> decoded; // what the encoder's own decoder made of the source, interleaved

    // Writes the fields as they stand without checking them, so a damaged value reaches the
    // decoder unchanged.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> fmt, out;
        // Appends the low n bytes of a number, lowest byte first, as WAV files store them.
        auto put = [](std::vector<std::uint8_t>& v, std::uint32_t x, int n) {
            for (int i = 0; i < n; ++i)
                v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
        };
        auto chunk = [&](const char* id, const std::vector<std::uint8_t>& body) {
            out.insert(out.end(), id, id + 4);
            put(out, static_cast<std::uint32_t>(body.size()), 4);
            out.insert(out.end(), body.begin(), body.end());
            // Chunks start on even offsets, so an odd body gets a zero byte that its size field
            // does not count.
            if (body.size() % 2)
                out.push_back(0);
        };
        put(fmt, 0x11, 2);
        put(fmt, static_cast<std::uint32_t>(channels), 2);
        put(fmt, rate, 4);
        // The average byte rate. The lower limit of 1 keeps a header without samples per block
        // from dividing by zero.
        put(fmt, rate * blockAlign / std::max<int>(samplesPerBlock, 1), 4);
        put(fmt, blockAlign, 2);
        put(fmt, bits, 2);
        if (extension) {
            put(fmt, 2, 2);
            put(fmt, samplesPerBlock, 2);
        }
        out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
        chunk("fmt ", fmt);
        if (factFrames) {
            std::vector<std::uint8_t> fact;
            put(fact, *factFrames, 4);
            chunk("fact", fact);
        }
        chunk("data", data);
        // The RIFF size covers what follows its own 8 bytes and is known only once the chunks are
        // written, so it is filled in last.
        const auto riff = static_cast<std::uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(riff >> (8 * i));
        return out;
    }
};

// A plain IMA ADPCM encoder: the first sample of each block goes in its header as it is, the step index
// runs on from block to block, and the last block holds only the runs its samples need (the last run
// padded with the final sample). `pcm` is interleaved int16 values.
ImaWav EncodeIma(const std::vector<int>& pcm, int channels, std::uint16_t blockAlign) {
    const size_t ch = static_cast<size_t>(channels);
    // Mono codes follow one another byte by byte, two samples each. Stereo alternates four bytes
    // of left and four of right, so a run holds 8 samples of each channel.
    const size_t perChannelRun = channels == 1 ? 1 : 4; // bytes of one channel in a run
    const size_t perRun = 2 * perChannelRun;            // samples of one channel in a run
    ImaWav wav;
    wav.channels = channels;
    wav.blockAlign = blockAlign;
    // One sample from the header plus two a byte: 256 bytes of mono give 1 + 252 × 2 = 505, and 72
    // bytes of stereo give 1 + 64 / 8 × 8 = 65. The block align must be at least the 4 header
    // bytes a channel, or the unsigned subtraction wraps.
    wav.samplesPerBlock =
        static_cast<std::uint16_t>(1 + (blockAlign - 4 * ch) / (perChannelRun * ch) * perRun);
    const size_t frames = pcm.size() / ch;
    wav.factFrames = static_cast<std::uint32_t>(frames);
    // Kept outside the block loop because the step index carries over, while the predictor starts
    // afresh from each block's header.
    int index[2] = {0, 0};
    for (size_t start = 0; start < frames; start += wav.samplesPerBlock) {
        const size_t n = std::min<size_t>(wav.samplesPerBlock, frames - start);
        // Rounds up to whole runs after taking off the header's sample. In stereo, 2000 frames
        // leave 485 for the fourth block: 484 codes a channel need 61 runs of 8, so the last 4
        // codes are padding.
        const size_t runs = (n - 1 + perRun - 1) / perRun;
        std::vector<int> predictor(ch);
        const size_t blockAt = wav.data.size();
        // The new bytes are zero, which the code packing below depends on, as it only sets bits.
        // The fourth header byte of each channel also stays zero.
        wav.data.resize(blockAt + 4 * ch + runs * perChannelRun * ch);
        const size_t decodedAt = wav.decoded.size();
        wav.decoded.resize(decodedAt + (1 + runs * perRun) * ch);
        for (size_t c = 0; c < ch; ++c) {
            predictor[c] = pcm[start * ch + c];
            const auto first = static_cast<std::uint16_t>(predictor[c] & 0xFFFF);
            wav.data[blockAt + 4 * c] = static_cast<std::uint8_t>(first);
            wav.data[blockAt + 4 * c + 1] = static_cast<std::uint8_t>(first >> 8);
            wav.data[blockAt + 4 * c + 2] = static_cast<std::uint8_t>(index[c]);
            wav.decoded[decodedAt + c] = predictor[c];
            for (size_t k = 0; k < runs * perRun; ++k) {
                // Past the end of the source this stays on the final frame, which makes the
                // padding.
                const size_t frame = std::min(start + 1 + k, frames - 1);
                // Picks the code by halving. With step 7 and a difference of 20, 7 fits (bit 4, 13
                // left), then 3 (bit 2, 10 left), then 1 (bit 1): code 7 and a move of 0 + 7 + 3 +
                // 1 = 11. Bit 8 holds the sign.
                const int step = IMA_STEPS[index[c]];
                int diff = pcm[frame * ch + c] - predictor[c];
                unsigned code = diff < 0 ? 8 : 0;
                diff = std::abs(diff);
                // The decoder adds an eighth of the step whatever the code, so the encoder has to
                // count it too; otherwise the two would drift apart.
                int delta = step >> 3;
                if (diff >= step) {
                    code |= 4;
                    diff -= step;
                    delta += step;
                }
                if (diff >= step >> 1) {
                    code |= 2;
                    diff -= step >> 1;
                    delta += step >> 1;
                }
                if (diff >= step >> 2) {
                    code |= 1;
                    delta += step >> 2;
                }
                // Goes on from the rebuilt value and not from the source, so the next difference
                // includes this sample's error and errors do not pile up.
                predictor[c] =
                    std::clamp(code & 8 ? predictor[c] - delta : predictor[c] + delta, -32768, 32767);
                index[c] = std::clamp(index[c] + IMA_INDEX_MOVES[code & 7], 0, 88);
                // Skips the headers, then whole runs, then the channels before this one. For the
                // right channel of a stereo block, k = 9 lies in run 1: 8 + 8 + 4 + 0 = byte 20.
                // An odd k goes into the high half of the byte.
                const size_t byte = blockAt + 4 * ch + (k / perRun) * perChannelRun * ch + c * perChannelRun +
                                    (k % perRun) / 2;
                wav.data[byte] = static_cast<std::uint8_t>(wav.data[byte] | (code << (4 * (k % 2))));
                wav.decoded[decodedAt + (1 + k) * ch + c] = predictor[c];
            }
        }
    }
    // The sample rate is still the default 8000; a caller that needs another sets it before asking
    // for the bytes.
    return wav;
}

// Interleaved int16 sines, a different pitch on each channel (so swapped channels show).
std::vector<int> Sines(int channels, size_t frames, int rate) {
    std::vector<int> pcm;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // The louder channel peaks at half of full scale, so neither sine clips.
            const double hz = c == 0 ? 440.0 : 660.0, amp = c == 0 ? 0.5 : 0.3;
            pcm.push_back(static_cast<int>(std::lround(
                32767.0 * amp * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / rate))));
        }
    return pcm;
}

} // namespace

TEST(AudioClipFiles, ImaAdpcmDecodesToWhatItsEncoderReconstructedCloseToTheSource) {
    struct Case {
        const char* name;
        int channels;
        std::uint16_t blockAlign;
        size_t frames; // not whole blocks: the last block is short
        bool fact;
    };
    const Case cases[] = {
        {"mono", 1, 256, 2000, true},
        {"stereo", 2, 512, 2000, true},
        {"mono without a fact chunk", 1, 256, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = Sines(c.channels, c.frames, 22050);
        // The encoder never sees the sample rate the sines were made for, so it is set on the
        // result by hand.
        ImaWav wav = EncodeIma(source, c.channels, c.blockAlign);
        wav.rate = 22050;
        if (!c.fact)
            wav.factFrames.reset();
        const PcmData pcm = DecodeWav(wav.Bytes(), "adpcm.wav");
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.frequency, 22050);
        // Without a fact chunk the padding of the last run is decoded too.
        ASSERT_EQ(pcm.samples.size(), c.fact ? source.size() : wav.decoded.size());
        double worst = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            // Exact equality is meant: a 16-bit value over 32768 fits a float without rounding, so
            // a difference of one unit in the decoder fails here. The distance to the source is
            // measured apart from this.
            ASSERT_EQ(pcm.samples[i], static_cast<float>(wav.decoded[i]) / 32768.0f) << "sample " << i;
            // The step starts at its smallest and needs a dozen samples to grow to the sine's slope
            // (up to 0.06 of full scale a sample); from then on the error stays a fraction of a step.
            if (i >= 16 * static_cast<size_t>(c.channels))
                worst = std::max(worst, std::abs(pcm.samples[i] - source[i] / 32767.0));
        }
        EXPECT_LT(worst, 0.02);
    }
}

TEST(AudioClipFiles, ImaAdpcmStereoCodesAlternateInRunsOfFourBytesLowNibbleFirst) {
    // One stereo block: both headers (sample 0, step index 0), then 4 bytes of the left channel's codes,
    // all 7 (the largest rise), and 4 bytes of the right channel's, all 0 (a step of 7 >> 3: no change).
    ImaWav wav;
    wav.channels = 2;
    wav.blockAlign = 16;
    wav.samplesPerBlock = 9;
    // 8 header bytes, then 8 codes a channel; with the header's sample that makes the 9 frames.
    wav.data = {0, 0, 0, 0, 0, 0, 0, 0, 0x77, 0x77, 0x77, 0x77, 0, 0, 0, 0};
    const PcmData pcm = DecodeWav(wav.Bytes(), "pinned.wav");
    // Code 7 moves by step / 8 + step + step / 2 + step / 4 and raises the index by 8. Steps 7, 16
    // and 34 give moves of 11, 30 and 63, hence 11, 41 and 104.
    const int left[9] = {0, 11, 41, 104, 240, 533, 1164, 2521, 5431};
    ASSERT_EQ(pcm.samples.size(), 18u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(pcm.samples[2 * i], left[i] / 32768.0f) << i;
        EXPECT_EQ(pcm.samples[2 * i + 1], 0.0f) << i;
    }
}

TEST(AudioClipFiles, DamagedImaAdpcmIsRefusedNamingTheFile) {
    const ImaWav good = EncodeIma(Sines(2, 300, 8000), 2, 72); // 65 frames a block, the last one short
    // The undamaged file must decode, or the refusals below would prove nothing about the single
    // field each of them changes.
    ASSERT_NO_THROW(DecodeWav(good.Bytes(), "good.wav"));
    auto with = [&](auto change) {
        ImaWav w = good;
        change(w);
        return w.Bytes();
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // Block 1 starts at byte 72, and byte 6 of its header is the right channel's step index. Of
    // the 336 data bytes, four whole blocks take 288; keeping 5 more leaves the last block short
    // of its 8 header bytes. The blocks hold 4 × 65 + 41 = 301 frames, fewer than the 400 claimed.
    const Case cases[] = {
        {"8-bit codes", with([](ImaWav& w) { w.bits = 8; }), "8-bit IMA ADPCM"},
        {"no samples-per-block field", with([](ImaWav& w) { w.extension = false; }), "no samples-per-block"},
        {"samples per block disagree", with([](ImaWav& w) { w.samplesPerBlock = 64; }),
         "64 samples per block"},
        {"block align smaller than the headers", with([](ImaWav& w) { w.blockAlign = 8; }), "block align 8"},
        {"block align not whole runs", with([](ImaWav& w) { w.blockAlign = 76; }), "block align 76"},
        {"step index out of range", with([](ImaWav& w) { w.data[72 + 6] = 89; }), "step index 89 in block 1"},
        {"last block cut in its header", with([](ImaWav& w) { w.data.resize(w.data.size() / 72 * 72 + 5); }),
         "cut short inside its header"},
        {"fact counts more than the blocks hold", with([](ImaWav& w) { w.factFrames = 400; }),
         "fact chunk counts 400 frames"},
        // 4 bits a sample: this much data would decode to more samples than a 256 MB PCM file holds.
        {"too long", with([](ImaWav& w) {
             // The header is consistent (1 + 1020 × 2 = 2041), so only the length can be refused.
             // 65800 blocks give 134,297,800 samples, or 268,595,600 bytes at 16 bits, just over
             // the 268,435,456 of 256 MB. The frame count is dropped because it belongs to the
             // short file.
             w.channels = 1;
             w.blockAlign = 1024;
             w.samplesPerBlock = 2041;
             w.factFrames.reset();
             w.data.assign(65800u * 1024u, 0);
         }),
         "more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeWav(c.bytes, "sounds/bad.wav");
            ADD_FAILURE() << "decoded";
        } catch (const std::invalid_argument& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("'sounds/bad.wav'"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

// ---- The software mixer ----

TEST_F(AudioEngineTest, ASineAtVolumeVMixesToPeakVOnBothChannels) {
    // 441 Hz: exactly 100 frames a period, so the peak sample is in the clip.
    auto* src = NewSource(AudioClip::Tone(441.0f, 0.1f, 1.0f), 0.3f);
    src->Play();
    auto out = Render(2000);
    EXPECT_NEAR(Peak(out), 0.3f, 1e-5);
    // The output is interleaved: frame times 2 is the left sample and one more is the right. Frame
    // 25 is the crest and frame 75 the trough.
    EXPECT_NEAR(out[2 * 25], 0.3f, 1e-5);     // left, a quarter period in
    EXPECT_NEAR(out[2 * 25 + 1], 0.3f, 1e-5); // right
    EXPECT_NEAR(out[2 * 75], -0.3f, 1e-5);
}

TEST_F(AudioEngineTest, TwoSourcesSumAndAStoppedSourceIsSilent) {
    auto* a = NewSource(Constant(0.5f, 44100), 0.5f);
    auto* b = NewSource(Constant(0.5f, 44100), 0.25f);
    a->Play();
    b->Play();
    auto both = Render(100);
    // Each source gives clip level times volume, 0.5 × 0.5 and 0.5 × 0.25. Once the first stops,
    // only 0.125 is left.
    EXPECT_FLOAT_EQ(both[10], 0.25f + 0.125f);
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(Render(100)[10], 0.125f);
    b->Stop();
    EXPECT_EQ(Peak(Render(100)), 0.0f);
    // After both have stopped, neither is left in the system's list of sources.
    EXPECT_EQ(AudioSystem::Of(world).SourceCount(), 0u);
}

TEST_F(AudioEngineTest, ADelayInSamplesIsHonoured) {
    auto* src = NewSource(Constant(0.5f, 44100));
    src->Play(4410); // 0.1 s
    // A source waiting out its delay already counts as playing.
    EXPECT_TRUE(src->IsPlaying());
    auto out = Render(8820);
    // The range is in single samples and not in frames, hence the factor of 2.
    EXPECT_EQ(Peak(out, 0, 2 * 4410), 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 4410], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 8819 + 1], 0.5f);
    // The position counts clip frames alone: of the 8820 rendered, 4410 went to the delay.
    EXPECT_EQ(src->TimeSamples(), 4410u);

    // A delay longer than one render carries over to the next.
    src->Play(1000);
    // This render uses up 600 of the 1000 frames of delay. The next is silent for the other 400,
    // and the sound starts at its frame 400.
    EXPECT_EQ(Peak(Render(600)), 0.0f);
    auto next = Render(600);
    EXPECT_EQ(Peak(next, 0, 2 * 400), 0.0f);
    EXPECT_FLOAT_EQ(next[2 * 400], 0.5f);
}

TEST_F(AudioEngineTest, ClipsEndOrLoopAndPausingHoldsThePosition) {
    auto* once = NewSource(Constant(0.5f, 100));
    once->Play();
    auto out = Render(150);
    // Frame 99 is the clip's last and frame 100 must be exact silence. The source stops by itself
    // inside the render.
    EXPECT_FLOAT_EQ(out[2 * 99], 0.5f);
    EXPECT_EQ(out[2 * 100], 0.0f);
    EXPECT_FALSE(once->IsPlaying());

    auto* looped = NewSource(Constant(0.5f, 100));
    looped->SetLoop(true);
    looped->Play();
    EXPECT_FLOAT_EQ(Render(1000)[2 * 999], 0.5f);
    EXPECT_TRUE(looped->IsPlaying());

    looped->Pause();
    EXPECT_FALSE(looped->IsPlaying());
    EXPECT_EQ(Peak(Render(100)), 0.0f);
    // Read after the silent render; UnPause has to go on from here and not start the clip again.
    const auto held = looped->TimeSamples();
    looped->UnPause();
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(looped->TimeSamples(), held);
    EXPECT_FLOAT_EQ(Render(10)[0], 0.5f);
}

TEST_F(AudioEngineTest, OtherRatesAndPitchesAreResampled) {
    // 22.05 kHz stereo lasts 0.1 s: 4410 output frames, each channel kept apart.
    auto stereo = world.Assets().Load<AudioClip>("sounds/Stereo");
    auto* src = NewSource(stereo);
    src->Play();
    auto out = Render(5000);
    EXPECT_FLOAT_EQ(out[2 * 4000], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 4000 + 1], -0.25f);
    // 2205 frames at 22050 Hz fill output frames 0 to 4409, so 4410 is the first silent one.
    EXPECT_EQ(out[2 * 4410], 0.0f);
    EXPECT_FALSE(src->IsPlaying());

    // Pitch 2 plays a 1000-frame clip in 500 frames; a ramp is interpolated between samples.
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 1000.0f;
    auto* fast = NewSource(AudioClip::Create("ramp", ramp, 1));
    // Output frame n reads clip frame 2n: 100 reads 200 (0.2) and 499 reads 998 (0.998). Frame 500
    // would read past the end and is silent.
    fast->SetPitch(2.0f);
    fast->Play();
    auto f = Render(600);
    EXPECT_NEAR(f[2 * 100], 0.2f, 1e-6);
    EXPECT_NEAR(f[2 * 499], 0.998f, 1e-6);
    EXPECT_EQ(f[2 * 500], 0.0f);
    // The two sources before this one have run out, so the mix holds only the slow one.
    auto* slow = NewSource(AudioClip::Create("ramp", ramp, 1));
    slow->SetPitch(0.5f);
    slow->Play();
    auto s = Render(4);
    EXPECT_NEAR(s[2 * 1], 0.0005f, 1e-7); // halfway between samples 0 and 1
}

TEST_F(AudioEngineTest, OneShotsPlayBesideTheClipAtTheSourceVolumeTimesTheirScale) {
    auto* src = NewSource(Constant(0.5f, 44100), 0.5f);
    src->Play();
    src->PlayOneShot(Constant(0.5f, 10), 0.5f);
    EXPECT_EQ(src->OneShotCount(), 1u);
    auto out = Render(20);
    // The one-shot gives 0.5 × scale 0.5 × source volume 0.5 = 0.125 on top of the clip's 0.25. It
    // lasts 10 frames, so frame 10 has the clip alone.
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.125f);
    EXPECT_FLOAT_EQ(out[2 * 10], 0.25f);
    EXPECT_EQ(src->OneShotCount(), 0u);

    // A one-shot alone keeps the source registered until it ends; IsPlaying ignores it.
    src->Stop();
    src->PlayOneShot(Constant(0.5f, 10), 1.0f);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FLOAT_EQ(Render(5)[0], 0.25f);
}

TEST_F(AudioEngineTest, GroupsScaleTheirSoundAndSnapshotsMoveTheirLevels) {
    auto mixer = world.Assets().Load<AudioMixer>("audio/Main");
    // The filter is compared with the path from the top group down: Master/M finds Music, though
    // its bare name does not contain that text.
    auto groups = mixer->FindMatchingGroups("");
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0]->Name(), "Master");
    EXPECT_EQ(groups[2]->Path(), "Master/SFX");
    ASSERT_EQ(mixer->FindMatchingGroups("Example").size(), 2u);
    EXPECT_EQ(mixer->FindMatchingGroups("Master/M")[0]->Name(), "Music");

    auto* sfx = NewSource(Constant(0.5f, 44100));
    sfx->SetOutputAudioMixerGroup(mixer->FindGroup("SFX"));
    auto* music = NewSource(Constant(0.25f, 44100));
    music->SetOutputAudioMixerGroup(mixer->FindGroup("Music"));
    sfx->Play();
    music->Play();
    // With both groups at full level the two sounds simply add up, 0.5 + 0.25. The Music snapshot
    // then leaves 0.25, so it silences SFX and keeps Music.
    EXPECT_FLOAT_EQ(Render(10)[0], 0.75f);

    world.Assets().Load<AudioMixerSnapshot>("audio/Music")->TransitionTo(0);
    EXPECT_FLOAT_EQ(Render(10)[0], 0.25f);
    world.Assets().Load<AudioMixerSnapshot>("audio/None")->TransitionTo(0);
    EXPECT_EQ(Peak(Render(10)), 0.0f);
    mixer->FindGroup("Master"); // the master level is not in the snapshots
    EXPECT_FLOAT_EQ(mixer->FindGroup("Master")->Level(), 1.0f);

    // A timed transition advances with rendered sound: halfway after half its time.
    world.Assets().Load<AudioMixerSnapshot>("audio/All")->TransitionTo(0.1f);
    // 2205 frames are 0.05 s, half of the 0.1 s. The None snapshot left SFX at 0, so halfway to 1
    // is 0.5.
    Render(2205);
    EXPECT_NEAR(mixer->FindGroup("SFX")->Level(), 0.5f, 1e-3);
    Render(2205);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFX")->Level(), 1.0f);
    EXPECT_FALSE(mixer->InTransition());
}

TEST(AudioMixerGroups, BadGroupListsAndLevelsAreRefused) {
    // Create takes a bad list without complaint and the first use of the groups refuses it, so
    // only that use stands inside the try.
    auto check = [](std::vector<AudioMixerGroupDesc> groups, const char* message) {
        SCOPED_TRACE(message);
        auto m = AudioMixer::Create(std::move(groups));
        try {
            m->FindMatchingGroups("");
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    };
    check({{"A", "", 1}, {"A", "", 1}}, "two groups are named 'A'");
    // B is in the list but after A: a parent has to come before its children.
    check({{"A", "B", 1}, {"B", "", 1}}, "parent 'B' of group 'A'");
    check({{"", "", 1}}, "has no name");
    check({{"A", "", -1}}, "negative volume");

    auto mixer = AudioMixer::Create({{"Master", "", 1}});
    // Here too the error comes no later than the transition. An unknown group and a negative level
    // are bad arguments, while a snapshot without a mixer is a logic error.
    EXPECT_THROW(AudioMixerSnapshot::Create(mixer, {{"Nope", 0}})->TransitionTo(0), std::invalid_argument);
    EXPECT_THROW(AudioMixerSnapshot::Create(mixer, {{"Master", -1}})->TransitionTo(0), std::invalid_argument);
    EXPECT_THROW(AudioMixerSnapshot::Create(nullptr, {})->TransitionTo(0), std::logic_error);
}

TEST_F(AudioEngineTest, AClipPlayedAtAPointFeedsNoGroupAndRemovesItsObject) {
    auto mixer = world.Assets().Load<AudioMixer>("audio/Main");
    // Brings the mixer's groups to silence first, so hearing 0.25 afterwards shows that this
    // source goes past them.
    world.Assets().Load<AudioMixerSnapshot>("audio/None")->TransitionTo(0);
    AudioSource* src = AudioSource::PlayClipAtPoint(Constant(0.5f, 100), Vec3{1, 2, 3}, 0.5f);
    ASSERT_NE(src, nullptr);
    // A checked reference and not a plain pointer, so the test can see it turn null once the
    // object is destroyed.
    Ref<GameObject> obj(&src->Owner());
    EXPECT_EQ(obj->Name(), "One shot audio");
    EXPECT_EQ(obj->Position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(src->OutputAudioMixerGroup(), nullptr);
    // Rendering 200 frames runs past the 100-frame clip, after which the object is due for
    // removal.
    EXPECT_FLOAT_EQ(Render(200)[0], 0.25f);
    EXPECT_TRUE(obj != nullptr); // destruction completes at the end of a frame
    world.Step(1.0 / 60);
    EXPECT_TRUE(obj == nullptr);
    // Without a clip there is nothing to play, and the call returns null.
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, Vec3{}), nullptr);
}

TEST(AudioSteppedMode, EachFrameRendersItsDurationIntoTheSinkOrIntoNothing) {
    RegisterAudioTypes();
    World world;
    auto* src = world.CreateObject("S")->AddComponent<AudioSource>();
    src->SetClip(AudioClip::Create("c", std::vector<float>(4410, 0.5f), 1)); // 0.1 s
    src->Play();
    auto& audio = AudioSystem::Of(world);
    // A step of 1/60 s is 735 frames. Five make 3675 of the clip's 4410, and the sixth reaches its
    // end exactly. There is no sink yet, but the sound still moves on.
    for (int i = 0; i < 5; ++i)
        world.Step(1.0 / 60);
    EXPECT_EQ(audio.FramesRendered(), 5u * 735u);
    EXPECT_TRUE(src->IsPlaying());
    world.Step(1.0 / 60); // 4410 frames: the clip is over
    EXPECT_FALSE(src->IsPlaying());

    std::vector<float> heard;
    // The sink receives interleaved stereo, so it collects two floats a frame.
    audio.SetSink(
        [&](std::span<const float> frames) { heard.insert(heard.end(), frames.begin(), frames.end()); });
    src->Play();
    world.Step(0.01); // 441 frames
    ASSERT_EQ(heard.size(), 2u * 441u);
    EXPECT_FLOAT_EQ(heard[0], 0.5f);
    // Fractions of a frame carry over: three steps of 1/3 ms make 44 frames, not 3 × 14.
    for (int i = 0; i < 3; ++i)
        world.Step(1.0 / 3000);
    // A step of 1/3000 s is 14.7 frames and three are 44.1: 44 are rendered and the rest waits.
    EXPECT_EQ(heard.size(), 2u * (441u + 44u));
}

TEST_F(AudioEngineTest, DisablingOrDestroyingASourceSilencesIt) {
    auto* a = NewSource(Constant(0.5f, 44100));
    a->Play();
    // Switching the object off stops the sound, just as disabling the component would silence it.
    a->Owner().SetActive(false);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(Peak(Render(10)), 0.0f);
    a->Play(); // refused while switched off
    a->PlayOneShot(Constant(0.5f, 10));
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->OneShotCount(), 0u);
    a->Owner().SetActive(true);
    // The flag is set before the component is switched off and on, because it is the switching on
    // that reads it.
    a->m_playOnAwake = true;
    a->SetEnabled(false);
    a->SetEnabled(true); // switching on a source that plays on awake starts it
    EXPECT_TRUE(a->IsPlaying());
    a->Stop();

    auto* b = NewSource(Constant(0.5f, 44100));
    b->Play();
    // Compared with the count just before, so the test does not depend on which other sources are
    // registered.
    const size_t registered = AudioSystem::Of(world).SourceCount();
    world.DestroyComponent(b);
    EXPECT_EQ(AudioSystem::Of(world).SourceCount(), registered - 1);
    EXPECT_EQ(Peak(Render(10)), 0.0f);
    // Output is stereo, so a buffer with an odd number of samples cannot hold whole frames and is
    // refused.
    std::vector<float> odd(3);
    EXPECT_THROW(AudioSystem::Of(world).Render(odd), std::invalid_argument);
}

} // namespace

// The decoded sounds have one budget: a clip that would pass it is left out with an error naming it and
// the budget, and there is room again once clips are let go.
TEST(AudioClipFiles, TheDecodedSoundsStayWithinTheirBudget) {
    RegisterAudioTypes();
    const TestSupport::TempDir root("sound-budget");
    fs::create_directories(root.Path() / "sounds");
    // 100000 samples at 4 bytes each as floats. The three assets name the same file, yet each clip
    // counts in full.
    const auto wav = EncodeWav(PcmData{1, 44100, std::vector<float>(100000, 0.25f)}); // 400 kB decoded
    TestSupport::WriteBytes(root.Path() / "sounds" / "big.wav", std::string(wav.begin(), wav.end()));
    for (const char* name : {"A", "B", "C"})
        TestSupport::WriteBytes(root.Path() / "sounds" / (std::string(name) + ".asset.json"),
                                R"({"type": "AudioClip", "fields": {"m_file": "sounds/big.wav"}})");
    // 1,048,576 bytes: two clips take 800,000 and a third would need 1,200,000. The budget holds
    // for the whole process, so the default is put back at the end for the tests that follow.
    Engine::SetSoundBudget(1 << 20);
    // Clips kept alive elsewhere may already count, so the checks look at the change and not at a
    // total.
    const std::uint64_t before = Engine::DecodedSoundBytes();
    {
        AssetDatabase db(root.Path());
        LogCapture log;
        EXPECT_EQ(db.Load<AudioClip>("sounds/A")->Frames(), 100000u);
        EXPECT_EQ(db.Load<AudioClip>("sounds/B")->Frames(), 100000u);
        EXPECT_EQ(db.Load<AudioClip>("sounds/C")->Frames(), 0u);
        EXPECT_TRUE(log.Contains(LogType::Error, "sound \"sounds/big.wav\" of '"))
            << log.Entries().at(0).text;
        EXPECT_TRUE(log.Contains(LogType::Error, "the sounds may take 1 MB decoded"));
        // The clip that was left out takes nothing from the budget. The database keeps the other
        // two alive, and closing its scope brings the count back.
        EXPECT_EQ(Engine::DecodedSoundBytes(), before + 800000);
    }
    EXPECT_EQ(Engine::DecodedSoundBytes(), before);
    Engine::SetSoundBudget(Engine::DEFAULT_SOUND_BUDGET_BYTES);
}

// A run that plays no sound decodes none: its clips keep what their files hold (length, channels,
// rate: all the play positions need), take no sample memory, and a bad file is still left out by name.
TEST(AudioClipFiles, WithoutDecodingClipsKeepTheirFilesShapeAndTakeNoSamples) {
    RegisterAudioTypes();
    const TestSupport::TempDir root("sound-shape");
    fs::create_directories(root.Path() / "sounds");
    const auto pcm = EncodeWav(PcmData{1, 22050, std::vector<float>(30001, 0.25f)});
    TestSupport::WriteBytes(root.Path() / "sounds" / "pcm.wav", std::string(pcm.begin(), pcm.end()));
    // The 32000 only sets the pitch of the sines; the file itself says 8000 Hz, the encoder's
    // default.
    const auto adpcm = EncodeIma(Sines(2, 2000, 32000), 2, 512).Bytes();
    TestSupport::WriteBytes(root.Path() / "sounds" / "adpcm.wav", std::string(adpcm.begin(), adpcm.end()));
    // Has the right signature but no whole chunk after it, so the failure comes from reading the
    // file's structure.
    TestSupport::WriteBytes(root.Path() / "sounds" / "bad.wav", "RIFF....WAVEjunk");
    for (const char* name : {"pcm", "adpcm", "bad"})
        TestSupport::WriteBytes(root.Path() / "sounds" / (std::string(name) + ".asset.json"),
                                std::string(R"({"type": "AudioClip", "fields": {"m_file": "sounds/)") + name +
                                    R"(.wav"}})");
    // Decoding is a switch for the whole process, so it is turned back on before returning. A new
    // database for each call keeps a clip cached by an earlier load from being handed out again.
    auto load = [&](const char* name, bool decode) {
        Engine::SetSoundDecoding(decode);
        AssetDatabase db(root.Path());
        auto clip = db.Load<AudioClip>(std::string("sounds/") + name);
        Engine::SetSoundDecoding(true);
        return clip;
    };
    for (const char* name : {"pcm", "adpcm"}) {
        SCOPED_TRACE(name);
        const auto decoded = load(name, true);
        // Taken while the decoded clip is alive, so its samples are in the figure and any change
        // comes from the second load.
        const std::uint64_t before = Engine::DecodedSoundBytes();
        const auto shaped = load(name, false);
        EXPECT_EQ(Engine::DecodedSoundBytes(), before);
        EXPECT_TRUE(shaped->Samples().empty());
        ASSERT_GT(decoded->Frames(), 0u);
        // Without samples to count, the frame number has to come from the file. For the ADPCM file
        // that is the 2000 frames of its fact chunk, without the padding.
        EXPECT_EQ(shaped->Frames(), decoded->Frames());
        EXPECT_EQ(shaped->Channels(), decoded->Channels());
        EXPECT_EQ(shaped->Frequency(), decoded->Frequency());
        EXPECT_EQ(shaped->Length(), decoded->Length());
    }
    LogCapture log;
    // The bad file is found even though no samples are wanted, because the shape must be read from
    // it.
    EXPECT_EQ(load("bad", false)->Frames(), 0u);
    EXPECT_TRUE(log.Contains(LogType::Error, "sound \"sounds/bad.wav\" of '"));
}
