#include "ui/ScreenManager.h"

#include "engine/assets/Json.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <stdexcept>

namespace UI {

// ---- The root canvas ----

void ScreenManager::SetRootCanvas(Engine::Canvas* canvas) {
    m_canvas = Engine::Ref<Engine::Canvas>(canvas);
    m_canvasScaler = Engine::Ref<Engine::CanvasScaler>(
        canvas ? canvas->Owner().GetComponent<Engine::CanvasScaler>() : nullptr);
}

Engine::Canvas* ScreenManager::GetCanvas() const {
    return m_canvas.Get();
}

Engine::Vec2 ScreenManager::GetCanvasRefResolution() const {
    if (!m_canvasScaler)
        throw std::logic_error("ScreenManager::GetCanvasRefResolution: the root canvas has no CanvasScaler");
    return m_canvasScaler->ReferenceResolution();
}

Engine::Vec2 ScreenManager::GetCanvasResolution() const {
    if (!m_canvas)
        throw std::logic_error("ScreenManager::GetCanvasResolution: no root canvas is set");
    return m_canvas->Size();
}

// ---- Templates ----

ScreenManager::ScreenModel ScreenManager::GetScreenModel(const std::string& path) const {
    ScreenModel model = GetWorld().Assets().LoadTemplate(path);
    if (!model)
        throw std::invalid_argument("ScreenManager: no screen template at resource path \"" + path + "\"");
    CheckScreenTemplate(*model);
    return model;
}

void ScreenManager::CheckScreenTemplate(const Engine::Template& screen) {
    // The root is the one object without a parent; a screen template carries a Screen on it. Types are
    // told apart by creating a bare (unattached) component of each listed type.
    const Engine::Json& objects = screen.Document().at("objects");
    for (const Engine::Json& object : objects) {
        if (object.value("parent", 0LL) != 0)
            continue;
        for (const Engine::Json& component : object.value("components", Engine::Json::array())) {
            const Engine::TypeInfo* info =
                Engine::TypeRegistry::Global().Find(component.value("type", std::string()));
            if (!info || !info->create)
                continue;
            std::unique_ptr<Engine::Object> probe = info->create();
            if (dynamic_cast<Screen*>(probe.get()))
                return;
        }
        break;
    }
    throw std::invalid_argument("ScreenManager: the template \"" + screen.File() +
                                "\" is not a screen template (its root object has no Screen)");
}

Screen* ScreenManager::CreateInstance(const Engine::Template& screen) {
    Engine::Canvas* canvas = m_canvas.Get();
    if (!canvas)
        throw std::logic_error("ScreenManager: no root canvas is set, so no screen can be created");
    Engine::World& world = canvas->GetWorld();
    Engine::GameObject* root = world.Instantiate(screen, &canvas->Owner());
    Screen* instance = root ? root->GetComponent<Screen>() : nullptr;
    if (!instance) {
        if (root)
            world.Destroy(root);
        throw std::logic_error("ScreenManager: the copy of \"" + screen.File() +
                               "\" has no Screen on its root");
    }
    return instance;
}

// ---- Stack operations ----

Screen* ScreenManager::PushScreen(const std::string& screenName, bool pushBehind) {
    return PushScreen(*GetScreenModel(screenName), pushBehind);
}

// Pushing a screen:
//   1. copy the template under the root canvas, keeping its local layout;
//   2. prev is the current top screen (none on an empty stack);
//   3. the copy goes on top of the stack;
//   4. with pushBehind, the copy takes prev's place among the canvas's children (drawn behind it);
//   5. swap from prev to the copy (DoScreenSwap);
//   6. answer the copy.
Screen* ScreenManager::PushScreen(const Engine::Template& screen, bool pushBehind) {
    CheckScreenTemplate(screen);
    // 1.
    Screen* instance = CreateInstance(screen);
    // 2, 3.
    Screen* prev = GetCurrentScreen();
    m_screenStack.emplace_back(instance);
    // 4. Drawn behind the screen it covers.
    if (pushBehind && prev)
        instance->Owner().SetSiblingIndex(prev->Owner().SiblingIndex());
    // 5, 6.
    DoScreenSwap(prev, instance);
    return instance;
}

Screen* ScreenManager::PushOverlay(const std::string& screenName) {
    return PushOverlay(*GetScreenModel(screenName));
}

Screen* ScreenManager::PushOverlay(const Engine::Template& screen) {
    CheckScreenTemplate(screen);
    Screen* instance = CreateInstance(screen);
    m_screenStack.emplace_back(instance);
    // The covered screen stays shown; screens waiting to be destroyed go as at every swap.
    DoScreenSwap(nullptr, instance);
    return instance;
}

Screen* ScreenManager::ReplaceScreen(const std::string& screenName, bool pushBehind) {
    return ReplaceScreen(*GetScreenModel(screenName), pushBehind);
}

// Replacing the top screen:
//   1. copy the template under the root canvas, as a push does;
//   2. pop the top screen into prev;
//   3. with pushBehind, the copy takes prev's drawing-order place;
//   4. prev waits in m_screensToDestory; the copy goes on top;
//   5. swap from prev to the copy and answer the copy.
Screen* ScreenManager::ReplaceScreen(const Engine::Template& screen, bool pushBehind) {
    CheckScreenTemplate(screen);
    if (m_screenStack.empty()) {
        Engine::Log::Error("ScreenManager: cannot replace the top screen: the screen stack is empty",
                           Owner().Name());
        return nullptr;
    }
    // 1, 2.
    Screen* instance = CreateInstance(screen);
    Screen* prev = PopTop();
    // 3.
    if (pushBehind && prev)
        instance->Owner().SetSiblingIndex(prev->Owner().SiblingIndex());
    // 4.
    m_screensToDestory.emplace_back(prev);
    m_screenStack.emplace_back(instance);
    // 5.
    DoScreenSwap(prev, instance);
    return instance;
}

Screen* ScreenManager::ReplaceAllScreens(const std::string& screenName) {
    return ReplaceAllScreens(*GetScreenModel(screenName));
}

Screen* ScreenManager::ReplaceAllScreens(const Engine::Template& screen) {
    return ReplaceScreenAtStackLevel(screen, 0);
}

void ScreenManager::ReplaceScreenAtStackLevel(const std::string& screenName, int stackLevel) {
    ReplaceScreenAtStackLevel(*GetScreenModel(screenName), stackLevel);
}

// Replacing every screen above a stack level:
//   1. copy the template under the root canvas;
//   2. prev is the current top screen;
//   3. while the stack holds more than stackLevel screens, the top one is popped into
//      m_screensToDestory;
//   4. the copy goes on top; swap from prev to the copy and answer the copy.
Screen* ScreenManager::ReplaceScreenAtStackLevel(const Engine::Template& screen, int stackLevel) {
    CheckScreenTemplate(screen);
    if (m_screenStack.empty()) {
        Engine::Log::Error("ScreenManager: cannot replace screens at stack level " +
                               std::to_string(stackLevel) + ": the screen stack is empty",
                           Owner().Name());
        return nullptr;
    }
    // 1, 2.
    Screen* instance = CreateInstance(screen);
    Screen* prev = GetCurrentScreen();
    // 3. A negative level removes every screen, as level 0 does.
    const size_t keep = static_cast<size_t>(std::max(stackLevel, 0));
    while (m_screenStack.size() > keep)
        m_screensToDestory.emplace_back(PopTop());
    // 4.
    m_screenStack.emplace_back(instance);
    DoScreenSwap(prev, instance);
    return instance;
}

void ScreenManager::PopScreen() {
    if (m_screenStack.size() < 2) {
        Engine::Log::Error("ScreenManager: cannot pop the top screen: the screen stack holds " +
                               std::to_string(m_screenStack.size()) + " screen(s) and must keep one",
                           Owner().Name());
        return;
    }
    Screen* prev = PopTop();
    Screen* newTop = GetCurrentScreen();
    m_screensToDestory.emplace_back(prev);
    DoScreenSwap(prev, newTop);
}

Screen* ScreenManager::GetCurrentScreen() const {
    return m_screenStack.empty() ? nullptr : m_screenStack.back().Get();
}

Screen* ScreenManager::PopTop() {
    Screen* top = m_screenStack.back().Get();
    m_screenStack.pop_back();
    return top;
}

// The swap from one top screen to the next:
//   1. prev's object is switched off;
//   2. every screen in m_screensToDestory is destroyed, in list order (at the end of the frame);
//   3. the list is emptied.
void ScreenManager::DoScreenSwap(Screen* prevScreen, [[maybe_unused]] Screen* newScreen) {
    // 1. The covered or replaced screen is no longer drawn or updated.
    if (prevScreen)
        prevScreen->Owner().SetActive(false);
    // 2, 3. The new screen is not activated here: a fresh copy is active already, and a screen
    // uncovered by a pop stays as it was.
    std::vector<Engine::Ref<Screen>> doomed;
    doomed.swap(m_screensToDestory);
    for (const Engine::Ref<Screen>& screen : doomed)
        if (Screen* s = screen.Get())
            s->GetWorld().Destroy(&s->Owner());
}

} // namespace UI
