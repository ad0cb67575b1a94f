// The game flow controller: runs the life of a level, from the first frame of the game to the loading
// of the next level.
//
//   Boot      first frame: root canvas to the screen stack, start screen pushed, level requested,
//             LevelLoaded raised.
//   Loading   chunk scenes arrive; each chunk places itself, its route set calls SetRoutes, its camera
//             calls UpdateCanvasCamera.
//   Loaded    (the generator's callback, one frame later) between-levels camera off, player character
//             created once and hidden; the first level of a run waits for the start screen, later
//             levels go on at once (CallStartGame).
//   Intro     GameStarted raised; the character drops from 30 units above the first point in 1 s.
//   Stage k   each CameraAligned walks route k; each RoutingFinished after the last route completes
//             the level: LevelComplete, level number stored, level-complete screen 1.5 s later.
//   Next      LoadNextLevel: camera on, the next level requested; the old one is cleaned when the new
//             one has arrived (Loaded), so no frame shows neither. Levels that share scene records are
//             cleaned first and the next one requested one frame later.
//
// It talks to the puzzle only through the gameplay event hub and the route set the level hands it.
#pragma once

#include "base/GameFlow.h"
#include "base/MonoSingleton.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Object.h"

#include <memory>

namespace Engine {
class Camera;
class Canvas;
class GameObject;
template <class T> class Fields;
} // namespace Engine

class Navigator;
class PathRoutes;

class GameManager : public GVCore::Utils::MonoSingleton<GameManager>, public GameFlow {
public:
    // Distance from a chunk camera at which the screen canvas is drawn.
    static constexpr float CANVAS_PLANE_DIST = 5.0f;
    // Seconds between the level's completion and the level-complete screen.
    static constexpr float LEVEL_COMPLETE_SCREEN_DELAY = 1.5f;

    // Starts play of the loaded level: GameStarted, then the character's drop.
    void CallStartGame() override;
    // Requests the next level (the stored number); the level on screen is cleaned once it has arrived.
    void LoadNextLevel() override;
    // Called by a level's route set when it starts: these become the level's routes, from route 0.
    void SetRoutes(PathRoutes* routes) override;
    // Called by each chunk camera when it starts: it becomes the canvas's camera, at plane distance 5.
    void UpdateCanvasCamera(Engine::Camera* newCam) override;
    // The number (0-based) of the level last requested from the generator; -1 before the first.
    int m_LoadedLevel() const override { return m_loadedLevel; }
    // The loaded level, or while the next one is on its way (LoadNextLevel until it is requested), the
    // level progress's number.
    int ShownLevel() const override;
    int ReachedLevel() const override;
    bool ReplayLevel(int level) override;

    // Read access for tools and tests.
    PathRoutes* CurrentRoutes() const { return m_currentRoutes.Get(); }
    Navigator* Player() const { return m_player.Get(); }
    int CurrentRoute() const { return m_currentRoute; }
    bool FirstBoot() const { return m_firstBoot; }

    // Only subscribes to the events: the instance is registered, kept across scene loads and
    // initialised by the first Instance() access.
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    void GameplayEvents_CameraAligned();
    void GameplayEvents_RoutingFinished();

    static void Describe(Engine::Fields<GameManager>& f);

    // Editor settings.
    Engine::Ref<Engine::Canvas> m_canvas;
    std::shared_ptr<const Engine::Template> m_playerModel;
    Engine::Ref<Engine::GameObject> m_camera;

protected:
    void Init() override {}

private:
    void LoadCurrentLevel();
    void UnloadCurrentLevel();
    void ScenarioLoaded();
    void ScenarioUnloaded();
    Engine::Routine PlayerIntro();
    Engine::Routine ShowLevelCompleteScreen();
    // Writes the store to disk (the buckets and the preference store) as a pause does, without waiting
    // for the disk.
    void CommitProgress();

    Engine::Ref<PathRoutes> m_currentRoutes;
    Engine::Ref<Navigator> m_player;
    int m_loadedLevel = -1;
    int m_currentRoute = 0;
    bool m_firstBoot = true;
    bool m_nextLevelPending = false; // from LoadNextLevel until the next level is requested
    Engine::RoutineHandle m_introRoutine;
    Engine::RoutineHandle m_levelCompleteRoutine;
    int m_levelToClean = -1; // the level left on screen while the next one loads
};
