// The audio components of scenes: the automatic button click and the sound toggle.
#include "tests/support/Audio.h"

#include "audio/AudioAutoButton.h"
#include "audio/SoundToggleWidget.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

#include <gtest/gtest.h>

#include <functional>

using TestSupport::AudioTestWorld;

using namespace GVAudio;

namespace {

// Selects an object in the update phase (after the event system has looked at the pointer), so the
// tests control the selection without hit-testing.
class Selector : public Engine::Component {
public:
    Engine::GameObject* target = nullptr;
    void OnUpdate() override { Engine::EventSystem::Current(GetWorld()).SetSelectedGameObject(target); }
};

class AudioAutoButtonTest : public AudioTestWorld {
protected:
    void SetUp() override {
        AudioTestWorld::SetUp();
        manager.Initialise(host);
        StartAudioFacade();
        world->CreateObject("Clicker")->AddComponent<AudioAutoButton>();
        button = world->CreateObject("Button");
        button->AddComponent<Engine::Button>();
        selector = world->CreateObject("Selector")->AddComponent<Selector>();
        selector->target = button;
        sfx = manager.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
        sfx->SetPitch(2.0f);
    }
    // One frame in which the pointer goes down; true if the click was played.
    bool Press() {
        Engine::Input::State().SetButton(true);
        world->Step(1.0 / 60);
        const bool clicked = sfx->OneShotCount() > 0;
        Engine::Input::State().SetButton(false);
        world->Step(1.0 / 60);
        Render(44100); // let the click end
        return clicked;
    }

    Engine::GameObject* button = nullptr;
    Selector* selector = nullptr;
    Engine::AudioSource* sfx = nullptr;
};

TEST_F(AudioAutoButtonTest, APressOnASelectableControlPlaysTheClickOnTheEffectsChannel) {
    ASSERT_TRUE(Press());
    EXPECT_FLOAT_EQ(sfx->Pitch(), 1.0f);
    // The click at the list's volume (0.8) × 1.0: heard at 0.5 × 0.8.
    Engine::Input::State().SetButton(true);
    world->Step(1.0 / 60);
    EXPECT_FLOAT_EQ(Peak(Render(100)), 0.4f);
}

TEST_F(AudioAutoButtonTest, EachConditionStopsTheClick) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"effects off", [&] { manager.SFXEnabled(false); }},
        {"no AutoButton entry",
         [&] {
             auto list = std::make_shared<AudioSoundList>();
             list->Talk = host->m_audioSoundList->Talk;
             host->m_audioSoundList = list;
         }},
        {"no sound list", [&] { host->m_audioSoundList = nullptr; }},
        {"nothing selected", [&] { selector->target = nullptr; }},
        {"not a selectable", [&] { selector->target = world->CreateObject("Plain"); }},
        {"tagged", [&] { button->SetTag(AudioAutoButton::DONT_TRIGGER_AUTO_SOUND_TAG); }},
        {"no audio facade", [&] { GVCore::Umbrella::Instance()->InitialiseAudioUmbrella(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto savedList = host->m_audioSoundList;
        c.breakIt();
        EXPECT_FALSE(Press());
        // Put the world back.
        host->m_audioSoundList = savedList;
        manager.SFXEnabled(true);
        selector->target = button;
        button->SetTag("");
        StartAudioFacade();
        EXPECT_TRUE(Press());
    }
}

TEST_F(AudioAutoButtonTest, TheConditionsAreTestedInOrder) {
    // With effects off the sound list is not even asked for.
    manager.SFXEnabled(false);
    const int before = host->soundListCalls;
    Press();
    EXPECT_EQ(host->soundListCalls, before);
    // With effects on the list is consulted every frame, pressed or not.
    manager.SFXEnabled(true);
    world->Step(1.0 / 60);
    world->Step(1.0 / 60);
    EXPECT_EQ(host->soundListCalls, before + 2);
    // A held pointer is no new press.
    Engine::Input::State().SetButton(true);
    world->Step(1.0 / 60);
    Render(44100);
    world->Step(1.0 / 60);
    EXPECT_EQ(sfx->OneShotCount(), 0u);
}

class SoundToggleWidgetTest : public AudioTestWorld {
protected:
    void SetUp() override {
        AudioTestWorld::SetUp();
        manager.Initialise(host);
        StartAudioFacade();
        auto* obj = world->CreateObject("Toggle");
        on = world->CreateObject("On", obj);
        off = world->CreateObject("Off", obj);
        widget = obj->AddComponent<GVGameplay::SoundToggleWidget>();
        widget->m_on = on;
        widget->m_off = off;
    }
    Engine::GameObject* on = nullptr;
    Engine::GameObject* off = nullptr;
    GVGameplay::SoundToggleWidget* widget = nullptr;
};

TEST_F(SoundToggleWidgetTest, OnePressSetsBothSwitchesToTheOppositeOfMusic) {
    manager.SFXEnabled(false);
    world->Step(1.0 / 60); // the first frame shows the state
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());

    ASSERT_TRUE(Engine::InvokeMethod(*widget, "OnMusicTooglePressed"));
    EXPECT_FALSE(manager.MusicEnabled());
    EXPECT_FALSE(manager.SFXEnabled());
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    EXPECT_FALSE(SavedSwitch("MUSIC_ENABLED"));
    EXPECT_FALSE(SavedSwitch("SFX_ENABLED"));

    widget->OnMusicTooglePressed();
    EXPECT_TRUE(manager.MusicEnabled());
    EXPECT_TRUE(manager.SFXEnabled());
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
}

} // namespace

namespace {

// The host and the sound list as the boot scene's data file gives them.
TEST_F(SoundToggleWidgetTest, TheAudioInterfaceAndSoundListComeFromDataFiles) {
    world->Assets().AddSceneDocument("AudioBoot", Engine::Json::parse(R"({"objects": [
        {"id": 1, "name": "Boot", "components": [{"type": "GVAudio.Interface.AudioInterface", "fields": {
            "m_audioMixer": "audio/Main", "m_allSnapshot": "audio/All", "m_noneSnapshot": "audio/None",
            "m_musicSnapshot": "audio/Music", "m_sfxSnapshot": "audio/SFX",
            "m_audioSoundList": "audio/Sounds"}}]}]})"));
    world->LoadSceneNow("AudioBoot");
    Engine::GameObject* boot = nullptr;
    for (auto* obj : world->AllObjects())
        if (obj->Name() == "Boot" && obj->GetComponent<Interface::AudioInterface>() && obj != &host->Owner())
            boot = obj;
    ASSERT_NE(boot, nullptr);
    auto* loaded = boot->GetComponent<Interface::AudioInterface>();
    EXPECT_EQ(loaded->GetAudioMixer(), host->m_audioMixer); // the same cached assets
    EXPECT_EQ(loaded->GetSFXSnapshot(), host->m_sfxSnapshot);

    auto list = loaded->GetAudioSoundList();
    ASSERT_TRUE(list->AutoButton.has_value());
    EXPECT_FLOAT_EQ(list->AutoButton->volume, 0.8f);
    EXPECT_EQ(list->AutoButton->audioClip->Frames(), 2205u);
    ASSERT_TRUE(list->Talk.has_value());
    EXPECT_FLOAT_EQ(list->Talk->volume, 1.0f);
    EXPECT_FALSE(list->MusicMain.has_value()); // null
    EXPECT_FALSE(list->Example.has_value());   // left out
}

} // namespace
