// The screens around the puzzle in the shipped game, played through their buttons: pause (game time
// stands still), settings (each one kept, kept across a restart, and in effect; the language too), level
// select (a replay never lowers the stored progress) and the progress lines.
#include "app/runner/Game.h"
#include "audio/AudioAccess.h"
#include "audio/SimpleHaptics.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "gameplay/settings/PlayerSettings.h"
#include "puzzle/Navigator.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/ProjectPaletteManager.h"
#include "tests/support/BotGame.h"
#include "tests/support/Files.h"
#include "tests/support/Sound.h"
#include "ui/GameScreen.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/LevelSelectScreen.h"
#include "ui/Localization.h"
#include "ui/PauseScreen.h"
#include "ui/ScreenManager.h"
#include "ui/SettingsScreen.h"
#include "ui/StartScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using TestSupport::BotGame;
using TestSupport::TempDir;

const std::string ASSETS = Vantage::Game::DefaultAssetsDir().string();

UI::Screen* Top() {
    const UI::ScreenManager* screens = UI::ScreenManager::Registered();
    return screens ? screens->GetCurrentScreen() : nullptr;
}

template <class T> T* TopAs() {
    return dynamic_cast<T*>(Top());
}

// Presses the button at a child path of the top screen ("Settings", "Grid/Cell2") as a click would.
void Press(const std::string& path) {
    UI::Screen* top = Top();
    ASSERT_NE(top, nullptr);
    Engine::GameObject* o = &top->Owner();
    size_t start = 0;
    while (o && start <= path.size()) {
        const size_t slash = path.find('/', start);
        o = o->FindChild(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        start = slash == std::string::npos ? path.size() + 1 : slash + 1;
    }
    ASSERT_NE(o, nullptr) << "no " << path << " on " << top->Owner().Name();
    auto* button = o->GetComponent<Engine::Button>();
    ASSERT_NE(button, nullptr) << path << " is not a button";
    ASSERT_TRUE(button->IsInteractable()) << path;
    button->Press();
}

// Steps (with or without the bot's finger) until `done`, at most `frames` frames.
bool StepUntil(BotGame& game, const std::function<bool()>& done, int frames, bool withBot = false) {
    for (int i = 0; i < frames; ++i) {
        if (done())
            return true;
        game.Step(withBot);
    }
    return done();
}

int StoredLevel() {
    return Engine::Prefs::GetInt("CurrentLevel", -1);
}

GameManager& Flow(BotGame& game) {
    return *game.World().FindComponent<GameManager>();
}

// The bot has started the level on screen and the character has landed: the player could drag now.
bool InPlay(BotGame& game) {
    const PlayerRotator* rotator = game.World().FindComponent<PlayerRotator>();
    return TopAs<GameScreen>() && rotator && rotator->m_ready && !rotator->m_aligned;
}

} // namespace

TEST(AroundThePuzzle, PauseStopsGameTimeAndResumeGoesOn) {
    TempDir dir("pause");
    BotGame game(dir, ASSETS);
    ASSERT_TRUE(StepUntil(
        game, [&] { return InPlay(game); }, 1200, true));
    Engine::World& world = game.World();
    const PlayerRotator* rotator = world.FindComponent<PlayerRotator>();
    const Navigator* player = Flow(game).Player();
    ASSERT_NE(player, nullptr);

    Press("Pause");
    auto* pause = TopAs<PauseScreen>();
    ASSERT_NE(pause, nullptr);
    // The level stays in view under the panel.
    EXPECT_TRUE(Flow(game).Player()->Owner().ActiveInHierarchy());
    EXPECT_EQ(world.TimeScale(), 0.0f);
    const double time = world.Time();
    const Engine::Quat turn = rotator->Owner().Rotation();
    const Engine::Vec3 at = player->Owner().Position();
    for (int i = 0; i < 240; ++i)
        game.Step(true); // the bot's finger goes on dragging: nothing moves
    EXPECT_EQ(world.Time(), time);
    EXPECT_EQ(rotator->Owner().Rotation(), turn);
    EXPECT_EQ(player->Owner().Position(), at);
    EXPECT_EQ(TopAs<PauseScreen>(), pause);
    // A second pause while one is open opens nothing.
    EXPECT_EQ(PauseScreen::Open(), nullptr);

    Press("Resume");
    EXPECT_EQ(world.TimeScale(), 1.0f);
    ASSERT_NE(TopAs<GameScreen>(), nullptr);
    for (int i = 0; i < 30; ++i)
        game.Step(true);
    EXPECT_NEAR(world.Time() - time, 30.0 / 60, 1e-6);
    // And the level plays to its end.
    EXPECT_TRUE(game.PlayLevels(1));
    EXPECT_EQ(StoredLevel(), 1);
}

TEST(AroundThePuzzle, RestartFromThePauseScreenPlaysTheSameLevelAgain) {
    TempDir dir("restart");
    BotGame game(dir, ASSETS, 5);
    ASSERT_TRUE(StepUntil(
        game, [&] { return InPlay(game); }, 1200, true));
    ASSERT_EQ(Flow(game).m_LoadedLevel(), 4);
    Press("Pause");
    Press("Restart");
    EXPECT_EQ(game.World().TimeScale(), 1.0f);
    ASSERT_NE(TopAs<GameScreen>(), nullptr);
    EXPECT_EQ(UI::ScreenManager::Registered()->GetScreenStackCount(), 1);
    // The level is built afresh and played again from its start.
    ASSERT_TRUE(StepUntil(
        game, [&] { return InPlay(game); }, 1200, true));
    EXPECT_EQ(Flow(game).m_LoadedLevel(), 4);
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_TRUE(game.PlayLevels(1));
    EXPECT_EQ(StoredLevel(), 5);
}

TEST(AroundThePuzzle, LevelSelectReplaysLevel3AfterLevel10WithoutLoweringTheProgress) {
    TempDir dir("replay");
    {
        BotGame game(dir, ASSETS, 11); // ten levels completed
        ASSERT_TRUE(StepUntil(
            game, [] { return TopAs<StartScreen>() != nullptr; }, 60));
        game.Step(false);
        auto* start = TopAs<StartScreen>();
        EXPECT_EQ(start->m_levelText->GetText(), "Level 11");
        EXPECT_EQ(start->m_progressText->GetText(), "Levels completed: 10");

        Press("Levels");
        auto* select = TopAs<LevelSelectScreen>();
        ASSERT_NE(select, nullptr);
        // Every level reached (1 to 11) has its cell; the rest of the page is empty.
        for (int slot = 0; slot < LevelSelectScreen::CELLS_PER_PAGE; ++slot)
            EXPECT_EQ(select->LevelInSlot(slot), slot <= 10 ? slot : -1) << slot;
        EXPECT_EQ(select->m_pageText->GetText(), "1 – 11");
        EXPECT_FALSE(select->m_next->ActiveSelf());
        EXPECT_FALSE(select->m_previous->ActiveSelf());

        Press("Grid/Cell2");
        ASSERT_NE(TopAs<GameScreen>(), nullptr);
        EXPECT_EQ(UI::ScreenManager::Registered()->GetScreenStackCount(), 1);
        ASSERT_TRUE(StepUntil(
            game, [&] { return InPlay(game); }, 1200, true));
        EXPECT_EQ(Flow(game).m_LoadedLevel(), 2);
        EXPECT_EQ(StoredLevel(), 10);

        // Completing the replay moves on to the level after it; the progress stays at the furthest.
        ASSERT_TRUE(game.PlayLevels(1, [] {
            if (auto* complete = TopAs<LevelCompleteScreen>()) {
                EXPECT_EQ(complete->m_progressText->GetText(), "Levels completed: 10");
            }
        }));
        EXPECT_EQ(StoredLevel(), 10);
        ASSERT_TRUE(StepUntil(
            game, [&] { return Flow(game).m_LoadedLevel() == 3; }, 1200, true));
        EXPECT_EQ(StoredLevel(), 10);
        game.Quit();
    }
    // A new run plays the furthest level reached.
    BotGame again(dir, ASSETS);
    again.Step(false);
    again.Step(false);
    EXPECT_EQ(Flow(again).m_LoadedLevel(), 10);
}

TEST(AroundThePuzzle, ALevelNotReachedCannotBeChosen) {
    TempDir dir("unreached");
    BotGame game(dir, ASSETS, 3);
    ASSERT_TRUE(StepUntil(
        game, [] { return TopAs<StartScreen>() != nullptr; }, 60));
    game.Step(false);
    EXPECT_FALSE(Flow(game).ReplayLevel(3));
    EXPECT_FALSE(Flow(game).ReplayLevel(-1));
    EXPECT_NE(TopAs<StartScreen>(), nullptr);
    EXPECT_EQ(StoredLevel(), 2);
}

namespace {

// What a settings row does, seen from outside the screen.
struct SettingCase {
    const char* row;
    std::function<bool()> stored; // the setting as kept (true: changed from its default)
};

float Loudness(Engine::World& world) {
    return TestSupport::Peak(TestSupport::RenderSound(world, 44100 / 2));
}

float AttractSpin(BotGame& game) {
    const PlayerRotator* rotator = game.World().FindComponent<PlayerRotator>();
    const float before = rotator->Owner().EulerAngles().y;
    for (int i = 0; i < 30; ++i)
        game.Step(false);
    return std::fabs(rotator->Owner().EulerAngles().y - before);
}

Engine::Rgba Background(BotGame& game) {
    for (const Engine::Camera* camera : game.World().FindComponents<Engine::Camera>())
        return camera->m_backgroundColor;
    return {};
}

// Some text of the world reads `text`.
bool Shows(BotGame& game, const std::string& text) {
    for (const Engine::Text* t : game.World().FindComponents<Engine::Text>(true))
        if (t->GetText() == text)
            return true;
    return false;
}

bool IsColourBlindBackground(const Engine::Rgba& c) {
    for (const auto& palette : ProjectPaletteManager::Instance()->m_colourBlindPalettes)
        if (palette->background == c)
            return true;
    return false;
}

} // namespace

TEST(AroundThePuzzle, EachSettingIsKeptSurvivesARestartAndTakesEffect) {
    TempDir dir("settings");
    auto audio = [] { return GVCore::Umbrella::Instance()->Audio(); };
    const std::vector<SettingCase> cases = {
        {"Music", [&] { return !audio()->MusicEnabled(); }},
        {"Effects", [&] { return !audio()->SFXEnabled(); }},
        {"Haptics",
         [] { return !GVGameplay::SimpleHaptics::Switch() && Engine::Prefs::GetInt("HAPTICS", 1) == 0; }},
        {"Motion", [] { return GVGameplay::PlayerSettings::ReduceMotion(); }},
        {"TextSize", [] { return GVGameplay::PlayerSettings::LargeText(); }},
        {"Colours", [] { return GVGameplay::PlayerSettings::ColourBlindPalettes(); }},
    };
    {
        BotGame game(dir, ASSETS);
        ASSERT_TRUE(StepUntil(
            game, [] { return TopAs<StartScreen>() != nullptr; }, 60));
        for (int i = 0; i < 30; ++i)
            game.Step(false);
        // Before: music plays on the start screen, the cluster spins, stage colours are the usual ones.
        EXPECT_GT(Loudness(game.World()), 0.01f);
        EXPECT_GT(AttractSpin(game), 1.0f);
        EXPECT_FALSE(IsColourBlindBackground(Background(game)));

        Press("Settings");
        auto* settings = TopAs<SettingsScreen>();
        ASSERT_NE(settings, nullptr);
        EXPECT_FALSE(settings->m_fullscreenRow->ActiveSelf()) << "no fullscreen without a window";
        for (const SettingCase& c : cases) {
            SCOPED_TRACE(c.row);
            EXPECT_FALSE(c.stored());
            Engine::Text* value =
                settings->Owner().FindChild(c.row)->FindChild("Value")->GetComponent<Engine::Text>();
            const std::string before = value->GetText();
            Press(c.row);
            EXPECT_TRUE(c.stored());
            EXPECT_NE(value->GetText(), before);
            // Music alone off: the music channel goes quiet while effects stay on (the start screen
            // plays nothing but music).
            if (std::string(c.row) == "Music") {
                EXPECT_LT(Loudness(game.World()), 1e-4f);
            }
        }
        EXPECT_EQ(settings->m_musicValue->GetText(), "Off");
        EXPECT_EQ(settings->m_textSizeValue->GetText(), "Large");
        // The language row: the next shipped language, kept, and every text on screen follows.
        ASSERT_EQ(UI::Localization::Current(), "en");
        Press("Language");
        EXPECT_EQ(Engine::Prefs::GetString(UI::Localization::LANGUAGE_KEY), "de");
        EXPECT_EQ(settings->m_musicValue->GetText(), "Aus");
        Press("Back");
        EXPECT_NE(TopAs<StartScreen>(), nullptr);
        EXPECT_TRUE(Shows(game, "Tippe irgendwo, um zu starten"));

        // In effect at once.
        EXPECT_LT(Loudness(game.World()), 1e-4f);
        EXPECT_EQ(AttractSpin(game), 0.0f);
        EXPECT_TRUE(IsColourBlindBackground(Background(game)));
        EXPECT_EQ(UI::ScreenManager::Registered()->GetCanvas()->TextScale(),
                  GVGameplay::PlayerSettings::LARGE_TEXT_SCALE);
        game.Quit();
    }
    // Kept across a restart, and in effect from the first frames.
    BotGame again(dir, ASSETS);
    ASSERT_TRUE(StepUntil(
        again, [] { return TopAs<StartScreen>() != nullptr; }, 60));
    for (int i = 0; i < 30; ++i)
        again.Step(false);
    for (const SettingCase& c : cases)
        EXPECT_TRUE(c.stored()) << c.row;
    EXPECT_EQ(UI::Localization::Current(), "de");
    EXPECT_TRUE(Shows(again, "Tippe irgendwo, um zu starten"));
    EXPECT_LT(Loudness(again.World()), 1e-4f);
    EXPECT_EQ(AttractSpin(again), 0.0f);
    EXPECT_TRUE(IsColourBlindBackground(Background(again)));
    EXPECT_EQ(UI::ScreenManager::Registered()->GetCanvas()->TextScale(),
              GVGameplay::PlayerSettings::LARGE_TEXT_SCALE);
    // The bot still plays the level (the settings change nothing it relies on).
    EXPECT_TRUE(again.PlayLevels(1));
}

namespace {

// The signed way from `from` to `to` in degrees, the short way round.
float Towards(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180)
        d -= 360;
    if (d < -180)
        d += 360;
    return d;
}

} // namespace

// Level 1 played with the keyboard alone, through the input layer: Enter starts it from the start
// screen, the arrow keys turn the cluster (held to come near, tapped to nudge into the snap window) until
// it snaps and the character walks every stage; Esc pauses and resumes on the way.
TEST(AroundThePuzzle, ArrowKeysSolveLevel1) {
    TempDir dir("keys");
    BotGame game(dir, ASSETS);
    Engine::InputState& input = game.World().Service<Engine::InputState>();
    auto tap = [&](Engine::Key key) {
        input.SetKey(key, true);
        game.Step(false);
        input.SetKey(key, false);
        game.Step(false);
    };
    ASSERT_TRUE(StepUntil(
        game, [] { return TopAs<StartScreen>() != nullptr; }, 60));
    for (int i = 0; i < 20; ++i)
        game.Step(false);
    tap(Engine::Key::Enter);
    ASSERT_TRUE(StepUntil(
        game, [&] { return InPlay(game); }, 600));

    tap(Engine::Key::Escape);
    ASSERT_NE(TopAs<PauseScreen>(), nullptr);
    tap(Engine::Key::Escape);
    ASSERT_NE(TopAs<GameScreen>(), nullptr);
    EXPECT_EQ(game.World().TimeScale(), 1.0f);

    bool holding = false;
    Engine::Key held = Engine::Key::Right;
    for (int frame = 0; frame < 60 * 60 && game.Events().LevelsCompleted() == 0; ++frame) {
        bool wanted = false, nudge = false;
        Engine::Key want = Engine::Key::Right;
        if (InPlay(game)) {
            PlayerRotator* rotator = game.World().FindComponent<PlayerRotator>();
            const Engine::Vec3 at = rotator->Owner().EulerAngles();
            const Engine::Vec3 target = rotator->CurrentTarget();
            const float dy = rotator->m_lockYCompletely ? 0 : Towards(at.y, target.y);
            const float dx = rotator->m_lockXCompletely ? 0 : Towards(at.x, target.x);
            const float near = rotator->m_acceptableRange * 0.5f;
            if (std::fabs(dy) > near) {
                wanted = true;
                want = dy > 0 ? Engine::Key::Right : Engine::Key::Left;
                nudge = std::fabs(dy) < 6;
            } else if (std::fabs(dx) > near) {
                wanted = true;
                want = dx > 0 ? Engine::Key::Down : Engine::Key::Up;
                nudge = std::fabs(dx) < 6;
            }
        }
        // Far off the key is held; near the window it is tapped, one frame down and one up.
        if (holding && (!wanted || want != held || nudge)) {
            input.SetKey(held, false);
            holding = false;
        } else if (wanted && !holding) {
            input.SetKey(want, true);
            held = want;
            holding = true;
        }
        game.Step(false);
    }
    EXPECT_EQ(game.Events().LevelsCompleted(), 1);
    EXPECT_EQ(StoredLevel(), 1);
}
