// What the game's own pieces (chunk cameras, route sets, palettes, screens) ask of the game flow
// controller. The controller sits above them all (it drives the generator, the puzzle and the screens),
// so they reach it through this interface, never through its header.
//
// Current() answers what the controller's own lookup answers (found in the scene or created on
// demand, none while the game is quitting); the flow installs that lookup when its types are
// registered. Before that, Current() answers nullptr. A caller that needs the controller asks through
// Required, which logs what is skipped when there is none.
#pragma once

#include <string_view>

class PathRoutes;

namespace Engine {
class Camera;
}

class GameFlow {
public:
    using Lookup = GameFlow* (*)();

    // The controller, or nullptr.
    static GameFlow* Current();
    // The controller, or nullptr after an error naming what is skipped without it (`skipped`, in the
    // caller's words: "PathRoutes: the level's routes are not handed over").
    static GameFlow* Required(std::string_view skipped);
    // Installed once by the flow's type registration.
    static void SetLookup(Lookup lookup);

    // Starts play of the loaded level.
    virtual void CallStartGame() = 0;
    // Cleans the level on screen; the next level follows one frame later.
    virtual void LoadNextLevel() = 0;
    // A level's route set hands its routes to the controller when it starts.
    virtual void SetRoutes(PathRoutes* routes) = 0;
    // A chunk camera becomes the canvas's camera when it starts.
    virtual void UpdateCanvasCamera(Engine::Camera* newCam) = 0;
    // The number (0-based) of the level last requested from the generator; -1 before the first.
    virtual int m_LoadedLevel() const = 0;
    // The number (0-based) of the level the screens show: the loaded one, and from LoadNextLevel on the
    // one on its way, so a screen that appears before it is loaded already shows its number.
    virtual int ShownLevel() const { return m_LoadedLevel(); }
    // The furthest level reached (0-based, the stored progress): also the number of levels completed.
    virtual int ReachedLevel() const { return m_LoadedLevel(); }
    // Plays a level reached already: a replay chosen on the level-select screen, or the level on screen
    // again (restart). The in-game screen becomes the only screen and the level is built afresh; the
    // stored progress never goes back. False, and nothing changes, when the level is not one reached or
    // the game cannot change level yet (its first level is still loading).
    virtual bool ReplayLevel(int level) {
        (void)level;
        return false;
    }

protected:
    GameFlow() = default;
    ~GameFlow() = default;
    GameFlow(const GameFlow&) = default;
    GameFlow& operator=(const GameFlow&) = default;
};
