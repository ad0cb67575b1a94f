// The shipped content in assets/: the boot and game scenes, the screen templates, the character, the
// palettes, the mixer and the sound list. Every test starts from fresh statics (and, where the game
// boots, a fresh data folder), as a first start on a new device would.
#include "app/runner/Game.h"
#include "audio/AudioAccess.h"
#include "audio/AudioManager.h"
#include "audio/AudioSoundList.h"
#include "audio/ProjectAudioChannels.h"
#include "base/GameplayEvents.h"
#include "core/Umbrella.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/SystemTypes.h"
#include "level/Chunks.h"
#include "level/ScenarioDifficulty.h"
#include "level/ScenarioManager.h"
#include "puzzle/Navigator.h"
#include "puzzle/ProjectPaletteManager.h"
#include "startup/Bootstrap.h"
#include "tests/support/Files.h"
#include "ui/AboutScreen.h"
#include "ui/GameOverScreen.h"
#include "ui/GameScreen.h"
#include "ui/GameScreenManager.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/LevelSelectScreen.h"
#include "ui/Localization.h"
#include "ui/PauseScreen.h"
#include "ui/ScreenManager.h"
#include "ui/SettingsScreen.h"
#include "ui/StartScreen.h"
#include "ui/UIAnimator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TestSupport::MakeTempDir;

namespace {

constexpr double FRAME = 1.0 / 60;

const fs::path ASSETS = Vantage::Game::DefaultAssetsDir();

std::string Errors(const Engine::LogCapture& log) {
    std::string s;
    for (const Engine::LogEntry& e : log.Entries())
        if (e.type == Engine::LogType::Error)
            s += "  " + e.text + (e.context.empty() ? "" : " [" + e.context + "]") + "\n";
    return s;
}

UI::Screen* TopScreen() {
    UI::ScreenManager* screens = UI::ScreenManager::Registered();
    return screens ? screens->GetCurrentScreen() : nullptr;
}

std::string LevelTextOf(UI::Screen* screen) {
    Engine::Text* text = nullptr;
    if (auto* start = dynamic_cast<StartScreen*>(screen))
        text = start->m_levelText.Get();
    else if (auto* game = dynamic_cast<GameScreen*>(screen))
        text = game->m_levelText.Get();
    return text ? text->GetText() : "(no level text)";
}

// The object at a child path below `root` ("" is the root itself, "A/B" is child A's child B).
Engine::GameObject* FindPath(Engine::GameObject& root, const std::string& path) {
    Engine::GameObject* o = &root;
    size_t start = 0;
    while (o && start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        o = o->FindChild(part);
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return o;
}

bool HasMethod(const std::string& typeName, const std::string& method) {
    const Engine::TypeInfo* info = Engine::TypeRegistry::Global().Find(typeName);
    return info && info->FindMethod(method);
}

// Everything an animator's clips touch must be there: each bound child path, a CanvasGroup for each
// "alpha" curve, and a receiver on the animator's object for each event.
void ExpectClipsBind(Engine::Animator& animator) {
    ASSERT_TRUE(animator.Controller()) << animator.Owner().Name();
    for (const Engine::AnimatorState& state : animator.Controller()->m_states) {
        SCOPED_TRACE("state " + state.m_name);
        if (!state.m_next.empty()) {
            EXPECT_NE(animator.Controller()->FindState(state.m_next), nullptr) << "next " << state.m_next;
        }
        if (!state.m_clip)
            continue;
        EXPECT_GT(state.m_clip->m_length, 0.0f);
        for (const Engine::AnimationCurveBinding& b : state.m_clip->m_curves) {
            Engine::GameObject* target = FindPath(animator.Owner(), b.m_path);
            ASSERT_NE(target, nullptr) << "no child '" << b.m_path << "'";
            if (b.m_property == "alpha") {
                EXPECT_NE(target->GetComponent<Engine::CanvasGroup>(), nullptr)
                    << "no CanvasGroup on " << b.m_path;
            }
        }
        for (const Engine::AnimationEvent& e : state.m_clip->m_events) {
            bool received = false;
            for (const auto& c : animator.Owner().Components())
                received = received || HasMethod(c->TypeName(), e.m_function);
            EXPECT_TRUE(received) << "nothing on " << animator.Owner().Name() << " receives " << e.m_function;
            EXPECT_LE(e.m_time, state.m_clip->m_length);
        }
    }
}

// Every click list in the tree reaches a component of the named type that has the named operation.
void ExpectButtonsWired(Engine::GameObject& root) {
    for (Engine::Button* button : root.GetComponentsInChildren<Engine::Button>(true)) {
        SCOPED_TRACE("button " + button->Owner().Name());
        EXPECT_FALSE(button->m_onClick.empty());
        for (const Engine::PersistentCall& call : button->m_onClick) {
            Engine::GameObject* target = call.m_target.Get();
            ASSERT_NE(target, nullptr);
            bool found = false;
            for (const auto& c : target->Components())
                found =
                    found || (c->TypeName() == call.m_component && HasMethod(c->TypeName(), call.m_method));
            EXPECT_TRUE(found) << call.m_component << "." << call.m_method << " on " << target->Name();
        }
    }
}

} // namespace

// ---- The whole game from the boot scene ----

class BootedGame : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::StaticResets::ResetAll();
        m_dataDir = MakeTempDir("boot");
        Vantage::Options options;
        options.headless = true;
        options.dataDir = m_dataDir.string();
        options.assetsDir = ASSETS.string();
        m_game = std::make_unique<Vantage::Game>(options);
    }
    void TearDown() override {
        m_game.reset();
        Engine::StaticResets::ResetAll();
        fs::remove_all(m_dataDir);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            m_game->Step(FRAME);
    }
    Engine::World& World() { return m_game->World(); }

    Engine::LogCapture m_log;
    fs::path m_dataDir;
    std::unique_ptr<Vantage::Game> m_game;
};

TEST_F(BootedGame, BootSceneBringsUpTheCoreAndTheFirstLevelWithoutErrors) {
    Step(120);
    EXPECT_EQ(Errors(m_log), "");

    // The core and audio came up from the boot object's hosts: one channel per mixer group.
    ASSERT_NE(GVCore::Bootstrap::Instance(), nullptr);
    ASSERT_NE(GVCore::Umbrella::Instance()->Core(), nullptr);
    GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->Manager()->ChannelCount(), 5u);
    EXPECT_TRUE(audio->MusicEnabled());
    EXPECT_TRUE(audio->SFXEnabled());

    // The waiting objects are on, and the first level is loaded behind the start screen.
    for (const Engine::Ref<Engine::GameObject>& o : GVCore::Bootstrap::Instance()->m_sceneExecutionOrder) {
        ASSERT_NE(o.Get(), nullptr);
        EXPECT_TRUE(o->ActiveSelf()) << o->Name();
    }
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->m_LoadedLevel(), 0);
    EXPECT_NE(World().FindScene(Chunks::SimpleLevels[0]), nullptr);
    UI::Screen* top = TopScreen();
    ASSERT_NE(dynamic_cast<StartScreen*>(top), nullptr);
    EXPECT_EQ(LevelTextOf(top), "Level 1");
    // One game flow controller: nothing made a temporary one while the boot scene was built.
    EXPECT_EQ(World().FindComponents<GameManager>(true).size(), 1u);
}

TEST_F(BootedGame, ATapOnTheStartScreenStartsTheTutorialLevel) {
    Step(30);
    ASSERT_NE(dynamic_cast<StartScreen*>(TopScreen()), nullptr);
    Engine::InputState& input = Engine::Input::State();
    input.BeginTouch(1, {270, 480});
    Step(2);
    input.EndTouch(1);
    int gameStarted = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&gameStarted};
    GameplayEvents::GameStarted.Subscribe(&counter, &Counter::On);
    Step(60);
    GameplayEvents::GameStarted.Unsubscribe(&counter, &Counter::On);

    auto* screen = dynamic_cast<GameScreen*>(TopScreen());
    ASSERT_NE(screen, nullptr) << "top: " << (TopScreen() ? TopScreen()->Owner().Name() : "none");
    EXPECT_EQ(gameStarted, 1);
    EXPECT_EQ(LevelTextOf(screen), "Level 1");
    // Level 0 is a tutorial level: its left-right prompt plays and its hint shows.
    EXPECT_EQ(screen->m_uiAnimator->GetCurrentAnim(), GameScreen::ANIM_L_R_TUTORIAL);
    Engine::GameObject* hint = screen->Owner().FindChild("HintLeftRight");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->ActiveSelf());
    // The character is on screen.
    ASSERT_NE(GameManager::Instance()->Player(), nullptr);
    EXPECT_TRUE(GameManager::Instance()->Player()->Owner().ActiveInHierarchy());
    EXPECT_EQ(Errors(m_log), "");
}

TEST_F(BootedGame, TheStartScreenSettingsSwitchMusicAndEffectsApart) {
    Step(10);
    auto* start = dynamic_cast<StartScreen*>(TopScreen());
    ASSERT_NE(start, nullptr);
    Engine::GameObject* open = start->Owner().FindChild("Settings");
    ASSERT_NE(open, nullptr);
    open->GetComponent<Engine::Button>()->Press();
    // Opening the settings does not start the game; the start screen stays under them.
    EXPECT_FALSE(start->m_started);
    EXPECT_TRUE(start->Owner().ActiveInHierarchy());
    auto* settings = dynamic_cast<SettingsScreen*>(TopScreen());
    ASSERT_NE(settings, nullptr);
    GVCore::Umbrella::AudioAccess* audio = GVCore::Umbrella::Instance()->Audio();
    ASSERT_NE(audio, nullptr);
    auto press = [&](const char* row) {
        settings->Owner().FindChild(row)->GetComponent<Engine::Button>()->Press();
    };

    press("Music");
    EXPECT_FALSE(audio->MusicEnabled());
    EXPECT_TRUE(audio->SFXEnabled());
    press("Effects");
    EXPECT_FALSE(audio->SFXEnabled());
    press("Music");
    EXPECT_TRUE(audio->MusicEnabled());
    EXPECT_FALSE(audio->SFXEnabled());
    EXPECT_EQ(settings->m_musicValue->GetText(), "On");
    EXPECT_EQ(settings->m_effectsValue->GetText(), "Off");
    EXPECT_EQ(Errors(m_log), "");
}

// ---- The game scene, on a world of its own ----

class GameSceneWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::StaticResets::ResetAll();
        Vantage::RegisterSystemTypes();
        m_store = Engine::PrefsStore::InMemory();
        Engine::Prefs::Install(m_store.get());
        m_world = std::make_unique<Engine::World>(Engine::WorldOptions{ASSETS.string()});
    }
    void TearDown() override {
        m_world.reset();
        Engine::Prefs::Install(nullptr);
        Engine::StaticResets::ResetAll();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            m_world->Step(FRAME);
    }
    void LoadGame() {
        ASSERT_TRUE(m_world->LoadScene("Game", Engine::LoadSceneMode::Single));
        Step(1);
    }
    Engine::GameObject& Canvas() { return GameManager::Instance()->m_canvas->Owner(); }

    std::unique_ptr<Engine::PrefsStore> m_store;
    std::unique_ptr<Engine::World> m_world;
    Engine::LogCapture m_log;
};

TEST_F(GameSceneWorld, GameSceneRunsOnItsOwnAndShowsTheStoredLevel) {
    struct Case {
        int stored; // -1: a fresh store
        std::string label;
    };
    for (const Case& c : {Case{-1, "Level 1"}, Case{3, "Level 4"}}) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        if (c.stored >= 0)
            Engine::Prefs::SetInt("CurrentLevel", c.stored);
        LoadGame();
        Step(119);
        EXPECT_EQ(Errors(m_log), "");
        EXPECT_EQ(LevelTextOf(TopScreen()), c.label);
        EXPECT_NE(m_world->FindScene(Chunks::SimpleLevels[c.stored < 0 ? 0 : c.stored]), nullptr);
        m_log.Clear();
    }
}

TEST_F(GameSceneWorld, GameSceneSettings) {
    LoadGame();
    GVGameplay::ScenarioManager* generator = GVGameplay::ScenarioManager::Instance();
    EXPECT_EQ(generator->GetLoader(), GVGameplay::Loader::LOAD_SHIPPED);
    // Every scene the game can play is in the asset index: the shipped list and the top-difficulty chunks.
    for (int n = 0; n < Chunks::SHIPPED_LEVEL_COUNT; ++n)
        EXPECT_TRUE(m_world->CanLoadScene(Chunks::ShippedLevel(n))) << "level " << n;
    for (const std::string& name : Chunks::TopDifficultyChunks)
        EXPECT_TRUE(m_world->CanLoadScene(name)) << name;
    // The designer's table is there for the difficulty-override mode.
    const std::shared_ptr<ScenarioDifficulty>& table = generator->GetScenarioDifficulty();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->Levels.size(), Chunks::SimpleLevels.size());
    for (const LevelDifficulty& level : table->Levels)
        EXPECT_FALSE(level.m_chunkDifficulties.empty());

    // The controller's editor references.
    GameManager* game = GameManager::Instance();
    ASSERT_NE(game->m_canvas.Get(), nullptr);
    ASSERT_NE(game->m_camera.Get(), nullptr);
    ASSERT_NE(game->m_playerModel, nullptr);
    // The between-levels camera carries a Recolour; it waits switched off for the controller, so that
    // no palette lookup runs while the scene is built, and the controller's first frame switches it on
    // (the screen shows the palette's background until the level's camera is there).
    EXPECT_TRUE(game->m_camera->ActiveSelf());
    EXPECT_EQ(m_world->FindComponents<GameManager>(true).size(), 1u);
}

TEST_F(GameSceneWorld, EightPalettesWithTheirLevelThreshold) {
    LoadGame();
    ProjectPaletteManager* palettes = ProjectPaletteManager::Instance();
    ASSERT_NE(palettes, nullptr);
    ASSERT_GE(palettes->m_palettes.size(), 8u);
    EXPECT_GT(palettes->m_numPalettes, 0);
    std::set<std::vector<float>> backgrounds;
    for (size_t i = 0; i < palettes->m_palettes.size(); ++i) {
        std::shared_ptr<ProjectPalette> p = palettes->GetPalette(static_cast<int>(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->background.a, 1.0f);
        EXPECT_NE(p->background, p->gradient);
        backgrounds.insert({p->background.r, p->background.g, p->background.b});
    }
    EXPECT_EQ(backgrounds.size(), palettes->m_palettes.size()) << "two palettes share a background";
}

// Each screen template, made under the game's canvas: its identity, the states its code plays listed
// in its UIAnimator and known to its animator, clips that bind, and buttons that reach their receivers.
TEST_F(GameSceneWorld, ScreenTemplatesInstantiateWithTheirStates) {
    using ScreenId = GameScreenManager::ScreenID;
    struct Case {
        ScreenId id;
        std::function<bool(UI::Screen*)> isType;
        std::vector<std::string> states;
    };
    const std::vector<Case> cases = {
        {ScreenId::START_SCREEN,
         [](UI::Screen* s) { return dynamic_cast<StartScreen*>(s) != nullptr; },
         {std::string(StartScreen::ANIM_OUT)}},
        {ScreenId::GAMEPLAY_SCREEN,
         [](UI::Screen* s) { return dynamic_cast<GameScreen*>(s) != nullptr; },
         {std::string(GameScreen::ANIM_4WAY_TUTORIAL), std::string(GameScreen::ANIM_L_R_TUTORIAL),
          std::string(GameScreen::ANIM_STOP_TUTORIAL), std::string(GameScreen::ANIM_U_D_TUTORIAL)}},
        {ScreenId::LEVEL_COMPLETE,
         [](UI::Screen* s) { return dynamic_cast<LevelCompleteScreen*>(s) != nullptr; },
         {std::string(LevelCompleteScreen::ANIM_OUT)}},
        {ScreenId::GAME_OVER, [](UI::Screen* s) { return dynamic_cast<GameOverScreen*>(s) != nullptr; }, {}},
        {ScreenId::LEVEL_SELECT,
         [](UI::Screen* s) { return dynamic_cast<LevelSelectScreen*>(s) != nullptr; },
         {}},
        {ScreenId::PAUSE, [](UI::Screen* s) { return dynamic_cast<PauseScreen*>(s) != nullptr; }, {}},
        {ScreenId::SETTINGS, [](UI::Screen* s) { return dynamic_cast<SettingsScreen*>(s) != nullptr; }, {}},
        {ScreenId::ABOUT, [](UI::Screen* s) { return dynamic_cast<AboutScreen*>(s) != nullptr; }, {}},
    };
    LoadGame();
    for (const Case& c : cases) {
        const std::string path(GameScreenManager::GetScreenName(c.id));
        SCOPED_TRACE(path);
        std::shared_ptr<const Engine::Template> tmpl = m_world->Assets().LoadTemplate(path);
        ASSERT_NE(tmpl, nullptr);
        Engine::GameObject* root = m_world->Instantiate(*tmpl, &Canvas());
        ASSERT_NE(root, nullptr);
        auto* screen = root->GetComponent<UI::Screen>();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(c.isType(screen));
        GVCore::UI::UIAnimator* driver = screen->m_uiAnimator.Get();
        ASSERT_NE(driver, nullptr);
        Engine::Animator* animator = driver->GetAnimator();
        ASSERT_NE(animator, nullptr);
        // Every listed state is one the animator has; the screen's own states are listed.
        ASSERT_FALSE(driver->m_animStates.empty());
        for (const auto& s : driver->m_animStates)
            EXPECT_TRUE(animator->HasState(0, Engine::Animator::StringToHash(s.animationName)))
                << s.animationName;
        for (const std::string& s : c.states)
            EXPECT_TRUE(driver->HasAnimationStateWithName(s)) << s;
        // The default state is listed too, so that the driver follows the screen from its first frame.
        ASSERT_NE(animator->Controller()->DefaultState(), nullptr);
        EXPECT_TRUE(driver->HasAnimationStateWithName(animator->Controller()->DefaultState()->m_name));
        ExpectClipsBind(*animator);
        ExpectButtonsWired(*root);
        m_world->Destroy(root);
    }
    // The level-complete exit ends by asking for the next level.
    auto complete =
        m_world->Assets().LoadTemplate(GameScreenManager::GetScreenName(ScreenId::LEVEL_COMPLETE));
    Engine::GameObject* root = m_world->Instantiate(*complete, &Canvas());
    const Engine::AnimatorState* out =
        root->GetComponent<Engine::Animator>()->Controller()->FindState(LevelCompleteScreen::ANIM_OUT);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out->m_clip, nullptr);
    ASSERT_EQ(out->m_clip->m_events.size(), 1u);
    EXPECT_EQ(out->m_clip->m_events[0].m_function, "ReplaceScreenAndLoadNext");
    EXPECT_FLOAT_EQ(out->m_clip->m_events[0].m_time, out->m_clip->m_length);
    Step(3);
    EXPECT_EQ(Errors(m_log), "");
}

TEST_F(GameSceneWorld, LevelCompleteButtonLeadsToTheNextLevelThroughItsExitAnimation) {
    LoadGame();
    Step(30);
    UI::Screen* complete =
        GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
    ASSERT_NE(complete, nullptr);
    Step(40); // its entry animation
    Engine::Button* button = complete->Owner().GetComponentInChildren<Engine::Button>();
    ASSERT_NE(button, nullptr);
    int loaded = 0;
    struct Counter {
        int* n;
        void On() { ++*n; }
    } counter{&loaded};
    GameplayEvents::LevelLoaded.Subscribe(&counter, &Counter::On);
    button->Press();
    button->Press(); // a second press during the exit animation changes nothing
    Step(60);
    GameplayEvents::LevelLoaded.Unsubscribe(&counter, &Counter::On);
    EXPECT_NE(dynamic_cast<GameScreen*>(TopScreen()), nullptr);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(Errors(m_log), "");
}

TEST_F(GameSceneWorld, CharacterTemplate) {
    LoadGame();
    std::shared_ptr<const Engine::Template> model = GameManager::Instance()->m_playerModel;
    ASSERT_NE(model, nullptr);
    Engine::GameObject* player = m_world->Instantiate(*model);
    auto* navigator = player->GetComponent<Navigator>();
    ASSERT_NE(navigator, nullptr);
    // Fast enough to cross a level in a few seconds, slow enough to follow.
    EXPECT_GE(navigator->m_speed, 1.0f);
    EXPECT_LE(navigator->m_speed, 10.0f);
    Engine::Animator* animator = navigator->m_animator.Get();
    ASSERT_NE(animator, nullptr);
    for (std::string_view state : {Navigator::BOUNCE_ANIM, Navigator::PULSE_ANIM, Navigator::HAPPY_ANIM})
        EXPECT_TRUE(animator->HasState(0, Engine::Animator::StringToHash(state))) << state;
    ExpectClipsBind(*animator);
    bool body = false;
    for (Engine::MeshRenderer* r : player->GetComponentsInChildren<Engine::MeshRenderer>())
        body = body || (r->m_mesh == "Sphere" && !r->SharedMaterials().empty() && r->SharedMaterial());
    EXPECT_TRUE(body) << "no visible body";
    navigator->PlayBounceAnim();
    Step(40);
    EXPECT_EQ(Errors(m_log), "");
}

// ---- Data assets ----

class ContentAssets : public ::testing::Test {
protected:
    void SetUp() override { Vantage::RegisterSystemTypes(); }
    Engine::AssetDatabase m_assets{ASSETS};
};

// Every word a screen template shows comes from the string table: a Text with letters in it carries no
// wording of its own but a UI.LocalizedText whose key the table has.
TEST_F(ContentAssets, EveryWordOfTheScreensComesFromTheStringTable) {
    auto table = m_assets.Load<UI::StringTable>(UI::StringTable::ASSET_PATH);
    EXPECT_EQ(table->Problems(), std::vector<std::string>{});
    int localized = 0;
    for (const std::string& path : m_assets.TemplatePaths()) {
        for (const Engine::Json& object : m_assets.LoadTemplate(path)->Document()["objects"]) {
            const std::string where = path + ", object " + object.value("name", std::string("?"));
            bool hasText = false, hasKey = false;
            for (const Engine::Json& component : object.value("components", Engine::Json::array())) {
                const Engine::Json fields = component.value("fields", Engine::Json::object());
                const std::string type = component.value("type", std::string());
                if (type == "Text") {
                    hasText = true;
                    const std::string own = fields.value("m_text", std::string());
                    EXPECT_FALSE(
                        std::any_of(own.begin(), own.end(), [](unsigned char c) { return std::isalnum(c); }))
                        << where << " shows \"" << own << "\" of its own";
                } else if (type == "UI.LocalizedText") {
                    hasKey = true;
                    ++localized;
                    const std::string key = fields.value("m_key", std::string());
                    EXPECT_NE(table->Find(key), nullptr) << where << ": the table has no \"" << key << "\"";
                }
            }
            EXPECT_TRUE(hasText || !hasKey) << where << ": a LocalizedText without a Text";
        }
    }
    EXPECT_GT(localized, 10);
}

TEST_F(ContentAssets, SoundListHasEveryEntryWithClipsOfTheirKind) {
    auto sounds = m_assets.Load<GVAudio::AudioSoundList>("audio/SoundList");
    ASSERT_NE(sounds, nullptr);
    struct Entry {
        const char* name;
        const GVAudio::AudioSoundList::Entry* entry;
        float minSeconds, maxSeconds;
    };
    const std::vector<Entry> entries = {
        {"Example", &sounds->Example, 0.05f, 2},
        {"ButtonPositive", &sounds->ButtonPositive, 0.02f, 0.5f},
        {"ButtonNegative", &sounds->ButtonNegative, 0.02f, 0.5f},
        {"AutoButton", &sounds->AutoButton, 0.01f, 0.2f},
        {"Talk", &sounds->Talk, 0.01f, 0.15f},
        {"NewRecord", &sounds->NewRecord, 0.5f, 3},
        {"MusicMain", &sounds->MusicMain, 4, 60},
        {"MusicMenu", &sounds->MusicMenu, 4, 60},
    };
    std::set<const Engine::AudioClip*> clips;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(e.entry->has_value());
        const auto& clip = (*e.entry)->audioClip;
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->Frames(), 0u);
        EXPECT_GE(clip->Length(), e.minSeconds);
        EXPECT_LE(clip->Length(), e.maxSeconds);
        EXPECT_GT((*e.entry)->volume, 0.0f);
        EXPECT_LE((*e.entry)->volume, 1.0f);
        // Sound that is there, never clipped flat at full scale.
        float peak = 0;
        for (float s : clip->Samples())
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 0.99f);
        clips.insert(clip.get());
    }
    EXPECT_EQ(clips.size(), entries.size()) << "two entries share a clip";
}

TEST_F(ContentAssets, MixerGroupsAndSnapshots) {
    auto mixer = m_assets.Load<Engine::AudioMixer>("audio/Mixer");
    ASSERT_NE(mixer, nullptr);
    const auto groups = mixer->FindMatchingGroups("");
    ASSERT_EQ(groups.size(), 5u);
    // Channel numbers are positions in this list.
    EXPECT_EQ(groups[GVAudio::AudioManager::CHANNEL_MASTER]->Name(), "Master");
    EXPECT_EQ(groups[GVAudio::AudioManager::CHANNEL_MUSIC]->Name(), "Music");
    EXPECT_EQ(groups[GVAudio::AudioManager::CHANNEL_SFX]->Name(), "SFX");
    EXPECT_EQ(groups[GVAudio::ProjectAudioChannels::CHANNEL_EXAMPLE]->Name(), "Example");
    EXPECT_EQ(groups[GVAudio::ProjectAudioChannels::CHANNEL_EXAMPLE2]->Name(), "Example2");

    struct Case {
        const char* path;
        bool music, sfx;
    };
    for (const Case& c :
         {Case{"audio/snapshots/All", true, true}, Case{"audio/snapshots/None", false, false},
          Case{"audio/snapshots/Music", true, false}, Case{"audio/snapshots/SFX", false, true}}) {
        SCOPED_TRACE(c.path);
        auto snapshot = m_assets.Load<Engine::AudioMixerSnapshot>(c.path);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->Mixer(), mixer.get()) << "the snapshot drives another mixer";
        snapshot->TransitionTo(0);
        const float musicGain = mixer->FindGroup("Music")->EffectiveGain();
        const float sfxGain = mixer->FindGroup("SFX")->EffectiveGain();
        EXPECT_EQ(musicGain > 0, c.music);
        EXPECT_EQ(sfxGain > 0, c.sfx);
        // The game's own channels follow the effects switch.
        EXPECT_EQ(mixer->FindGroup("Example")->EffectiveGain() > 0, c.sfx);
        EXPECT_EQ(mixer->FindGroup("Example2")->EffectiveGain() > 0, c.sfx);
    }
}

// The boot scene holds the game scene's objects (the bootstrap loads no further scene): both files
// must list the same game objects, and only the boot scene's bootstrap switches them on.
TEST(ContentScenes, BootSceneCarriesTheGameSceneObjects) {
    auto boot = Engine::AssetDatabase::ReadJsonFile(ASSETS / "scenes/Boot.scene.json", "Boot");
    auto game = Engine::AssetDatabase::ReadJsonFile(ASSETS / "scenes/Game.scene.json", "Game");
    std::map<long long, Engine::Json> bootObjects;
    long long bootstrapId = 0;
    Engine::Json order;
    for (const Engine::Json& o : boot.at("objects")) {
        for (const Engine::Json& c : o.at("components"))
            if (c.at("type") == "GVCore.Bootstrap") {
                bootstrapId = o.at("id").get<long long>();
                order = c.at("fields").at("m_sceneExecutionOrder");
            }
        bootObjects[o.at("id").get<long long>()] = o;
    }
    ASSERT_NE(bootstrapId, 0);
    ASSERT_EQ(bootObjects.size(), game.at("objects").size() + 1);
    for (Engine::Json o : game.at("objects")) {
        const long long id = o.at("id").get<long long>();
        SCOPED_TRACE(o.at("name").get<std::string>());
        ASSERT_TRUE(bootObjects.count(id));
        Engine::Json b = bootObjects[id];
        // Every game object waits switched off in the boot scene.
        EXPECT_FALSE(b.value("active", true));
        b.erase("active");
        const bool activeInGame = o.value("active", true);
        o.erase("active");
        EXPECT_EQ(b, o);
        // Switched on by the bootstrap exactly when it is on in the game scene.
        bool listed = false;
        for (const Engine::Json& entry : order)
            listed = listed || entry.get<long long>() == id;
        EXPECT_EQ(listed, activeInGame);
    }
}
