// The engine's audio: WAV clips from the assets folder, sources, mixer groups and snapshots, and the
// software mixer's output.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/scene/World.h"
#include "tests/support/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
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
        AudioSystem::Of(world).SetDriveMode(AudioDriveMode::Manual);
    }

    AudioSource* NewSource(std::shared_ptr<AudioClip> clip, float volume = 1.0f) {
        auto* src = world.CreateObject("Source")->AddComponent<AudioSource>();
        src->SetClip(std::move(clip));
        src->SetVolume(volume);
        return src;
    }
    // Renders `frames` stereo frames.
    std::vector<float> Render(size_t frames) { return TestSupport::RenderSound(world, frames); }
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
    EXPECT_EQ(click->Frames(), 2205u);
    EXPECT_FLOAT_EQ(click->Length(), 0.05f);
    EXPECT_FLOAT_EQ(click->Samples()[100], 0.5f);
    EXPECT_EQ(click->m_file.path, "sounds/click.wav");

    auto stereo = world.Assets().Load<AudioClip>("sounds/Stereo");
    EXPECT_EQ(stereo->Channels(), 2);
    EXPECT_EQ(stereo->Frequency(), 22050);
    EXPECT_FLOAT_EQ(stereo->Length(), 0.1f);
    EXPECT_FLOAT_EQ(stereo->Samples()[0], 0.25f);
    EXPECT_FLOAT_EQ(stereo->Samples()[1], -0.25f);
}

// Clip files are looked up inside the assets folder only; anything else is a data error of the asset.
TEST(AudioClipFiles, PathsOutsideTheAssetsFolderAndBadFilesAreRefused) {
    RegisterAudioTypes();
    const fs::path root = fs::temp_directory_path() / ("vantage-audio-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "sounds");
    {
        std::ofstream(root / "outside.wav", std::ios::binary) << "RIFF";
        auto good = EncodeWav(PcmData{1, 44100, {0.5f, -0.5f}});
        std::ofstream(root / "assets" / "sounds" / "ok.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
        std::ofstream(root / "assets" / "sounds" / "junk.wav", std::ios::binary) << "not a wave file at all";
    }
    struct Case {
        const char* asset;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"Up", "../outside.wav", "not a path inside the assets folder"},
        {"Sneaky", "sounds/../../outside.wav", "not a path inside the assets folder"},
        {"Absolute", "/etc/passwd", "not a path inside the assets folder"},
        {"Missing", "sounds/none.wav", "no file"},
        {"Folder", "sounds", "is not a file"},
        {"Junk", "sounds/junk.wav", "not a RIFF/WAVE file"},
        {"Link", "sounds/link.wav", "no file \"sounds/link.wav\" inside the assets folder"},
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
        try {
            db.Load<AudioClip>(std::string("sounds/") + c.asset);
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_NE(what.find(std::string(c.asset) + ".asset.json"), std::string::npos) << what;
            EXPECT_NE(what.find("m_file"), std::string::npos) << what;
        }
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
    EXPECT_NEAR(back.samples[3], 1.0f, 1e-4);

    auto with = [&](size_t offset, std::vector<std::uint8_t> bytes) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(offset));
        return copy;
    };
    auto truncated = good;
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

// ---- The software mixer ----

TEST_F(AudioEngineTest, ASineAtVolumeVMixesToPeakVOnBothChannels) {
    // 441 Hz: exactly 100 frames a period, so the peak sample is in the clip.
    auto* src = NewSource(AudioClip::Tone(441.0f, 0.1f, 1.0f), 0.3f);
    src->Play();
    auto out = Render(2000);
    EXPECT_NEAR(Peak(out), 0.3f, 1e-5);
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
    EXPECT_FLOAT_EQ(both[10], 0.25f + 0.125f);
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FLOAT_EQ(Render(100)[10], 0.125f);
    b->Stop();
    EXPECT_EQ(Peak(Render(100)), 0.0f);
    EXPECT_EQ(AudioSystem::Of(world).SourceCount(), 0u);
}

TEST_F(AudioEngineTest, ADelayInSamplesIsHonoured) {
    auto* src = NewSource(Constant(0.5f, 44100));
    src->Play(4410); // 0.1 s
    EXPECT_TRUE(src->IsPlaying());
    auto out = Render(8820);
    EXPECT_EQ(Peak(out, 0, 2 * 4410), 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 4410], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 8819 + 1], 0.5f);
    EXPECT_EQ(src->TimeSamples(), 4410u);

    // A delay longer than one render carries over to the next.
    src->Play(1000);
    EXPECT_EQ(Peak(Render(600)), 0.0f);
    auto next = Render(600);
    EXPECT_EQ(Peak(next, 0, 2 * 400), 0.0f);
    EXPECT_FLOAT_EQ(next[2 * 400], 0.5f);
}

TEST_F(AudioEngineTest, ClipsEndOrLoopAndPausingHoldsThePosition) {
    auto* once = NewSource(Constant(0.5f, 100));
    once->Play();
    auto out = Render(150);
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
    EXPECT_EQ(out[2 * 4410], 0.0f);
    EXPECT_FALSE(src->IsPlaying());

    // Pitch 2 plays a 1000-frame clip in 500 frames; a ramp is interpolated between samples.
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) / 1000.0f;
    auto* fast = NewSource(AudioClip::Create("ramp", ramp, 1));
    fast->SetPitch(2.0f);
    fast->Play();
    auto f = Render(600);
    EXPECT_NEAR(f[2 * 100], 0.2f, 1e-6);
    EXPECT_NEAR(f[2 * 499], 0.998f, 1e-6);
    EXPECT_EQ(f[2 * 500], 0.0f);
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
    EXPECT_FLOAT_EQ(Render(10)[0], 0.75f);

    world.Assets().Load<AudioMixerSnapshot>("audio/Music")->TransitionTo(0);
    EXPECT_FLOAT_EQ(Render(10)[0], 0.25f);
    world.Assets().Load<AudioMixerSnapshot>("audio/None")->TransitionTo(0);
    EXPECT_EQ(Peak(Render(10)), 0.0f);
    mixer->FindGroup("Master"); // the master level is not in the snapshots
    EXPECT_FLOAT_EQ(mixer->FindGroup("Master")->Level(), 1.0f);

    // A timed transition advances with rendered sound: halfway after half its time.
    world.Assets().Load<AudioMixerSnapshot>("audio/All")->TransitionTo(0.1f);
    Render(2205);
    EXPECT_NEAR(mixer->FindGroup("SFX")->Level(), 0.5f, 1e-3);
    Render(2205);
    EXPECT_FLOAT_EQ(mixer->FindGroup("SFX")->Level(), 1.0f);
    EXPECT_FALSE(mixer->InTransition());
}

TEST(AudioMixerGroups, BadGroupListsAndLevelsAreRefused) {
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
    check({{"A", "B", 1}, {"B", "", 1}}, "parent 'B' of group 'A'");
    check({{"", "", 1}}, "has no name");
    check({{"A", "", -1}}, "negative volume");

    auto mixer = AudioMixer::Create({{"Master", "", 1}});
    EXPECT_THROW(AudioMixerSnapshot::Create(mixer, {{"Nope", 0}})->TransitionTo(0), std::invalid_argument);
    EXPECT_THROW(AudioMixerSnapshot::Create(mixer, {{"Master", -1}})->TransitionTo(0), std::invalid_argument);
    EXPECT_THROW(AudioMixerSnapshot::Create(nullptr, {})->TransitionTo(0), std::logic_error);
}

TEST_F(AudioEngineTest, AClipPlayedAtAPointFeedsNoGroupAndRemovesItsObject) {
    auto mixer = world.Assets().Load<AudioMixer>("audio/Main");
    world.Assets().Load<AudioMixerSnapshot>("audio/None")->TransitionTo(0);
    AudioSource* src = AudioSource::PlayClipAtPoint(Constant(0.5f, 100), Vec3{1, 2, 3}, 0.5f);
    ASSERT_NE(src, nullptr);
    Ref<GameObject> obj(&src->Owner());
    EXPECT_EQ(obj->Name(), "One shot audio");
    EXPECT_EQ(obj->Position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(src->OutputAudioMixerGroup(), nullptr);
    EXPECT_FLOAT_EQ(Render(200)[0], 0.25f);
    EXPECT_TRUE(obj != nullptr); // destruction completes at the end of a frame
    world.Step(1.0 / 60);
    EXPECT_TRUE(obj == nullptr);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, Vec3{}), nullptr);
}

TEST(AudioSteppedMode, EachFrameRendersItsDurationIntoTheSinkOrIntoNothing) {
    RegisterAudioTypes();
    World world;
    auto* src = world.CreateObject("S")->AddComponent<AudioSource>();
    src->SetClip(AudioClip::Create("c", std::vector<float>(4410, 0.5f), 1)); // 0.1 s
    src->Play();
    auto& audio = AudioSystem::Of(world);
    for (int i = 0; i < 5; ++i)
        world.Step(1.0 / 60);
    EXPECT_EQ(audio.FramesRendered(), 5u * 735u);
    EXPECT_TRUE(src->IsPlaying());
    world.Step(1.0 / 60); // 4410 frames: the clip is over
    EXPECT_FALSE(src->IsPlaying());

    std::vector<float> heard;
    audio.SetSink(
        [&](std::span<const float> frames) { heard.insert(heard.end(), frames.begin(), frames.end()); });
    src->Play();
    world.Step(0.01); // 441 frames
    ASSERT_EQ(heard.size(), 2u * 441u);
    EXPECT_FLOAT_EQ(heard[0], 0.5f);
    // Fractions of a frame carry over: three steps of 1/3 ms make 44 frames, not 3 × 14.
    for (int i = 0; i < 3; ++i)
        world.Step(1.0 / 3000);
    EXPECT_EQ(heard.size(), 2u * (441u + 44u));
}

TEST_F(AudioEngineTest, DisablingOrDestroyingASourceSilencesIt) {
    auto* a = NewSource(Constant(0.5f, 44100));
    a->Play();
    a->Owner().SetActive(false);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(Peak(Render(10)), 0.0f);
    a->Play(); // refused while switched off
    a->PlayOneShot(Constant(0.5f, 10));
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->OneShotCount(), 0u);
    a->Owner().SetActive(true);
    a->m_playOnAwake = true;
    a->SetEnabled(false);
    a->SetEnabled(true); // switching on a source that plays on awake starts it
    EXPECT_TRUE(a->IsPlaying());
    a->Stop();

    auto* b = NewSource(Constant(0.5f, 44100));
    b->Play();
    const size_t registered = AudioSystem::Of(world).SourceCount();
    world.DestroyComponent(b);
    EXPECT_EQ(AudioSystem::Of(world).SourceCount(), registered - 1);
    EXPECT_EQ(Peak(Render(10)), 0.0f);
    std::vector<float> odd(3);
    EXPECT_THROW(AudioSystem::Of(world).Render(odd), std::invalid_argument);
}

} // namespace
