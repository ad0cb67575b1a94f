// The screen stack: the game's full-screen panels, created from screen templates under the root canvas.
// Only the top screen is shown.
//
//   Push     the new screen goes on top (or, pushBehind, takes the old top's drawing place); the old top
//            is deactivated but stays on the stack.
//   Replace  the top screen leaves the stack and is destroyed at the end of the frame.
//   Replace at a stack level
//            screens above the level leave the stack and are destroyed; ReplaceAllScreens is level 0.
//   Overlay  the new screen goes on top and the old top stays shown under it (a panel over the game, such
//            as the pause screen): a pop of the overlay leaves the screen below exactly as it was.
//   Pop      the top screen leaves and is destroyed; the one below stays as it was (deactivated after a
//            push, shown after an overlay).
// Drawing order is the order of the root canvas's children: later children are drawn over earlier ones,
// and a new screen is added last unless pushed behind.
//
// Errors: a resource path that is not a screen template throws std::invalid_argument, an operation that
// creates a screen before SetRootCanvas throws std::logic_error; both before anything changes. A
// replacement on an empty stack, or a pop that would leave it empty, logs an error and changes nothing.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/math/Vec2.h"
#include "engine/scene/Object.h"
#include "ui/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Canvas;
class CanvasScaler;
} // namespace Engine

namespace UI {

class ScreenManager : public GVCore::Utils::MonoSingleton<ScreenManager> {
public:
    // Screen templates are found by resource path; this is the template of a screen.
    using ScreenModel = std::shared_ptr<const Engine::Template>;

    void SetRootCanvas(Engine::Canvas* canvas);
    Engine::Canvas* GetCanvas() const;
    // The root canvas scaler's reference resolution (std::logic_error without a scaler).
    Engine::Vec2 GetCanvasRefResolution() const;
    // The current size of the root canvas's rectangle (std::logic_error without a canvas).
    Engine::Vec2 GetCanvasResolution() const;

    // Each returns the new screen.
    Screen* PushScreen(const std::string& screenName, bool pushBehind);
    Screen* PushScreen(const Engine::Template& screen, bool pushBehind);
    // Null (and nothing changes) when the stack is empty.
    Screen* ReplaceScreen(const std::string& screenName, bool pushBehind);
    Screen* ReplaceScreen(const Engine::Template& screen, bool pushBehind);
    Screen* ReplaceAllScreens(const std::string& screenName);
    Screen* ReplaceAllScreens(const Engine::Template& screen);
    void ReplaceScreenAtStackLevel(const std::string& screenName, int stackLevel);
    Screen* ReplaceScreenAtStackLevel(const Engine::Template& screen, int stackLevel);
    void PopScreen();
    // Pushes the screen over the top one without hiding it; returns the new screen.
    Screen* PushOverlay(const std::string& screenName);
    Screen* PushOverlay(const Engine::Template& screen);

    // Bottom first, the top (visible) screen last.
    const std::vector<Engine::Ref<Screen>>& GetScreenStack() const { return m_screenStack; }
    int GetScreenStackCount() const { return static_cast<int>(m_screenStack.size()); }
    // The top screen, or null when the stack is empty.
    Screen* GetCurrentScreen() const;

    // The screen template at a resource path. Throws std::invalid_argument when the path names no
    // template or one whose root object carries no Screen.
    ScreenModel GetScreenModel(const std::string& path) const;

    void Init() override {}

    static void Describe(Engine::Fields<ScreenManager>&) {}

private:
    // Throws std::invalid_argument unless the template's root carries a Screen.
    static void CheckScreenTemplate(const Engine::Template& screen);
    // A copy of the template as the last child of the root canvas, keeping its local layout.
    Screen* CreateInstance(const Engine::Template& screen);
    Screen* PopTop();
    void DoScreenSwap(Screen* prevScreen, Screen* newScreen);

    Engine::Ref<Engine::Canvas> m_canvas;
    Engine::Ref<Engine::CanvasScaler> m_canvasScaler;
    std::vector<Engine::Ref<Screen>> m_screenStack;
    std::vector<Engine::Ref<Screen>> m_screensToDestory;
};

} // namespace UI
