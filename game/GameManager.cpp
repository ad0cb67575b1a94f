#include "game/GameManager.h"

#include "base/GameplayEvents.h"
#include "core/CoreAccess.h"
#include "core/Umbrella.h"
#include "core/savedata/SaveDataManager.h"
#include "engine/assets/Fields.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/GameMusic.h"
#include "game/GameProgressManager.h"
#include "gameplay/progression/LevelGrades.h"
#include "level/ScenarioManager.h"
#include "puzzle/Navigator.h"
#include "puzzle/PathPoint.h"
#include "puzzle/PathRoute.h"
#include "puzzle/PathRoutes.h"
#include "puzzle/PlayerRotator.h"
#include "puzzle/StageCamera.h"
#include "ui/GameScreenManager.h"
#include "ui/KeyboardControl.h"
#include "ui/ScreenManager.h"
#include "ui/SettingsScreen.h"

#include <stdexcept>
#include <string>

void GameManager::Describe(Engine::Fields<GameManager>& f) {
    f.Field("m_canvas", &GameManager::m_canvas)
        .Field("m_playerModel", &GameManager::m_playerModel)
        .Field("m_camera", &GameManager::m_camera);
}

// ---- Lifecycle ----

void GameManager::OnCreate() {
    GameplayEvents::CameraAligned.Subscribe(this, &GameManager::GameplayEvents_CameraAligned);
    GameplayEvents::RoutingFinished.Subscribe(this, &GameManager::GameplayEvents_RoutingFinished);
}

void GameManager::OnDestroy() {
    GameplayEvents::CameraAligned.Unsubscribe(this, &GameManager::GameplayEvents_CameraAligned);
    GameplayEvents::RoutingFinished.Unsubscribe(this, &GameManager::GameplayEvents_RoutingFinished);
}

// At the start of the game:
//   1. the screens live under the root canvas;
//   2. the start screen shows first;
//   3. the current level is loaded behind it.
void GameManager::OnStart() {
    // 1, 2.
    UI::ScreenManager::Instance()->SetRootCanvas(m_canvas.Get());
    GameScreenManager::PushScreen(GameScreenManager::ScreenID::START_SCREEN, false);
    // The music starts with the start screen and plays on across levels.
    if (!Owner().GetComponent<GameMusic>())
        Owner().AddComponent<GameMusic>();
    // The keys act on the screens (Esc pauses, Enter presses, the arrows move the focus).
    if (!Owner().GetComponent<KeyboardControl>())
        Owner().AddComponent<KeyboardControl>();
    // The between-levels camera shows the palette's background until the first level's camera is
    // there: no frame is left uncleared (black).
    if (Engine::GameObject* camera = m_camera.Get())
        camera->SetActive(true);
    // The player's text size and colours from the first frame.
    UI::ApplyPlayerSettings();
    // 3.
    LoadCurrentLevel();
}

// ---- Levels ----

int GameManager::ShownLevel() const {
    return m_nextLevelPending ? GVGameplay::GameProgressManager::PlayingLevel() : m_loadedLevel;
}

int GameManager::ReachedLevel() const {
    return GVGameplay::GameProgressManager::Level();
}

bool GameManager::ReplayLevel(int level) {
    GVGameplay::GameProgressManager* progress = GVGameplay::GameProgressManager::Instance();
    if (m_firstBoot || !progress || level < 0 || level > GVGameplay::GameProgressManager::Level()) {
        Engine::Log::Error("GameManager: level " + std::to_string(level + 1) +
                               " cannot be played now (not reached, or the first level is still loading)",
                           Owner().Name());
        return false;
    }
    progress->PlayLevel(level);
    // What the level on screen still had running ends here: the character's walk (it ends with its
    // object), the drop and the level-complete screen's wait.
    StopRoutine(m_introRoutine);
    StopRoutine(m_levelCompleteRoutine);
    if (m_player)
        m_player->Owner().SetActive(false);
    UI::ScreenManager::Instance()->ReplaceAllScreens(
        std::string(GameScreenManager::GetScreenName(GameScreenManager::ScreenID::GAMEPLAY_SCREEN)));
    // A level already on its way reads the playing level when it is requested.
    if (!m_nextLevelPending)
        LoadNextLevel();
    return true;
}

void GameManager::LoadCurrentLevel() {
    m_nextLevelPending = false;
    const int level = GVGameplay::GameProgressManager::PlayingLevel();
    // Each level is placed after the previous one. The callback holds a handle, so a controller that
    // is gone by then is not called.
    GVGameplay::ScenarioManager::Instance()->GenerateScenario(
        level,
        [self = Engine::Ref<GameManager>(this)] {
            if (GameManager* live = self.Get())
                live->ScenarioLoaded();
        },
        false);
    m_loadedLevel = level;
    // Receivers see the new number, but none of the new level's objects yet.
    GameplayEvents::SendLevelLoaded();
}

void GameManager::ScenarioLoaded() {
    // The level left on screen while this one loaded goes at the end of this frame.
    if (m_levelToClean >= 0) {
        GVGameplay::ScenarioManager::Instance()->CleanScenario(m_levelToClean, nullptr);
        m_levelToClean = -1;
    }
    // The level's camera takes over; a level without one keeps the between-levels camera on, so the
    // screen still shows the background.
    const Engine::Canvas* canvas = m_canvas.Get();
    const Engine::Camera* levelCamera = canvas ? canvas->WorldCamera() : nullptr;
    if (Engine::GameObject* camera = m_camera.Get();
        camera && levelCamera && &levelCamera->Owner() != camera && levelCamera->IsActiveAndEnabled())
        camera->SetActive(false);
    if (!m_player) {
        if (!m_playerModel)
            throw std::logic_error("GameManager: no player model is set, so there is no player character");
        Engine::GameObject* copy = GetWorld().Instantiate(*m_playerModel);
        Navigator* player = copy ? copy->GetComponent<Navigator>() : nullptr;
        if (!player)
            throw std::logic_error("GameManager: the player model has no Navigator");
        m_player = player;
    }
    // Hidden until the intro.
    m_player->Owner().SetActive(false);
    if (m_firstBoot) {
        // The start screen calls CallStartGame when the player taps it.
        m_firstBoot = false;
        return;
    }
    CallStartGame();
}

void GameManager::CallStartGame() {
    // A level is played: the screen stays awake (where the platform can keep it so).
    Engine::Application::KeepScreenAwake(true);
    GameplayEvents::SendGameStartedEvent();
    m_introRoutine = StartRoutine(PlayerIntro());
}

// The character's entrance:
//   1. the character is switched on;
//   2. its landing point is the first point of the first route;
//   3. it drops from 30 units above that point towards it, one step a frame (the first in this frame);
//   4. until the summed frame times reach one second;
//   5. it stands on the landing point and bounces.
Engine::Routine GameManager::PlayerIntro() {
    if (!m_player)
        throw std::logic_error("GameManager::PlayerIntro: there is no player character");
    // 1.
    m_player->Owner().SetActive(true);
    // 2. The landing point: the first point of the first route.
    PathRoutes* routes = m_currentRoutes.Get();
    if (!routes || routes->Routes().empty() || !routes->Routes().front() ||
        routes->Routes().front()->Path().empty() || !routes->Routes().front()->Path().front())
        throw std::logic_error(
            "GameManager::PlayerIntro: the level has no route with a first point to land on");
    const Engine::Vec3 pot = routes->Routes().front()->Path().front()->Owner().Position();
    const Engine::Vec3 topPot = pot + Engine::Vec3{0, 30, 0};
    const float time = 1.0f;
    float timer = 0;
    // 3, 4. One step per frame, the first in this frame, until the summed frame times reach `time`.
    do {
        timer += Engine::Time::DeltaTime();
        Navigator* player = m_player.Get();
        if (!player)
            co_return;
        player->Owner().SetPosition(Engine::Vec3::Lerp(topPot, pot, Engine::Clamp01(timer / time)));
        co_await Engine::NextFrame{};
    } while (timer < time);
    // 5.
    Navigator* player = m_player.Get();
    if (!player)
        co_return;
    player->Owner().SetPosition(pot);
    player->PlayBounceAnim();
}

void GameManager::GameplayEvents_CameraAligned() {
    PathRoutes* routes = m_currentRoutes.Get();
    const int count = routes ? static_cast<int>(routes->Routes().size()) : 0;
    if (m_currentRoute >= count || m_currentRoute < 0) {
        // More puzzle stages than routes: there is nothing left to walk.
        Engine::Log::Error("GameManager: CameraAligned with no route left to walk (route " +
                               std::to_string(m_currentRoute) + " of " + std::to_string(count) + ")",
                           Owner().Name());
        return;
    }
    PathRoute* route = routes->Routes()[static_cast<size_t>(m_currentRoute)].Get();
    if (!m_player)
        throw std::logic_error("GameManager: CameraAligned before the player character exists");
    m_player->NavigatePath(route);
    m_currentRoute += 1;
}

void GameManager::GameplayEvents_RoutingFinished() {
    PathRoutes* routes = m_currentRoutes.Get();
    if (!routes) {
        Engine::Log::Error("GameManager: RoutingFinished while the level has no route set", Owner().Name());
        return;
    }
    if (m_currentRoute < static_cast<int>(routes->Routes().size()))
        return; // the rotation puzzle sets up its next stage on the same event
    GameplayEvents::SendLevelCompleteEvent();
    GVGameplay::GameProgressManager::Instance()->LevelCompleted();
    // The level's grade, kept with the progress it belongs to.
    if (const PlayerRotator* rotator = GetWorld().FindComponent<PlayerRotator>())
        if (const int grade = rotator->Grade(); grade > 0 && m_loadedLevel >= 0)
            GVGameplay::LevelGrades::Record(m_loadedLevel, grade);
    CommitProgress();
    Engine::Application::KeepScreenAwake(false);
    m_levelCompleteRoutine = StartRoutine(ShowLevelCompleteScreen());
}

void GameManager::CommitProgress() {
    // What the completed level changed (its number, what the event's listeners counted) goes to the
    // disk now, so that a crash or a kill later loses at most the level being played. The buckets are
    // written into the store here; the store's file is written on its own thread, so that the disk's
    // sync does not hold up this frame. A failed save is logged by the store and tried again by the
    // next one.
    GVCore::Umbrella* umbrella = GVCore::Umbrella::Instance();
    GVCore::Umbrella::CoreAccess* core = umbrella ? umbrella->Core() : nullptr;
    if (GVCore::SaveData::SaveDataManager* saves = core ? core->GetSaveDataManager() : nullptr)
        saves->SaveToDisk();
    Engine::Prefs::SaveInBackground();
}

Engine::Routine GameManager::ShowLevelCompleteScreen() {
    co_await Engine::Seconds{LEVEL_COMPLETE_SCREEN_DELAY};
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
}

void GameManager::LoadNextLevel() {
    m_nextLevelPending = true;
    if (Engine::GameObject* camera = m_camera.Get())
        camera->SetActive(true);
    GVGameplay::ScenarioManager* generator = GVGameplay::ScenarioManager::Instance();
    const int next = GVGameplay::GameProgressManager::PlayingLevel();
    if (m_loadedLevel >= 0 && next != m_loadedLevel &&
        generator->NameKey(next) != generator->NameKey(m_loadedLevel)) {
        // The next level is asked for now and the old one cleaned when it has arrived: the old
        // level's objects last until the frame that first shows the new ones, so every picture holds
        // the cluster of one of the two levels. (Cleaning first left two frames with neither, only the
        // between-levels camera's backdrop.)
        m_levelToClean = m_loadedLevel;
        LoadCurrentLevel();
        return;
    }
    // Levels that share their scenes' records (past the end of a list that does not loop) cannot be
    // loaded side by side: clean first, request the next one frame later.
    UnloadCurrentLevel();
}

void GameManager::UnloadCurrentLevel() {
    GVGameplay::ScenarioManager::Instance()->CleanScenario(m_loadedLevel,
                                                           [self = Engine::Ref<GameManager>(this)] {
                                                               if (GameManager* live = self.Get())
                                                                   live->ScenarioUnloaded();
                                                           });
}

void GameManager::ScenarioUnloaded() {
    // The level progress now holds the next number.
    LoadCurrentLevel();
}

void GameManager::SetRoutes(PathRoutes* routes) {
    m_currentRoute = 0;
    m_currentRoutes = routes;
}

void GameManager::UpdateCanvasCamera(Engine::Camera* newCam) {
    // The level's camera keeps its puzzle framed on any screen.
    if (newCam && !newCam->Owner().GetComponent<StageCamera>())
        newCam->Owner().AddComponent<StageCamera>();
    Engine::Canvas* canvas = m_canvas.Get();
    if (!canvas) {
        Engine::Log::Error("GameManager: no canvas is set, so the chunk camera cannot show the screens",
                           Owner().Name());
        return;
    }
    canvas->SetWorldCamera(newCam);
    canvas->SetPlaneDistance(CANVAS_PLANE_DIST);
}
