/*
 * Puts a canvas into a fixture world, hands it to the screen stack, and records an animator's
 * states as a list of changes.
 */
#include "tests/support/ScreenFixture.h"

#include <algorithm>

namespace TestSupport {

void UiFixture::SetUp() {
    WorldFixture::SetUp();
    CreateWorld(FixtureRoot("ui"));
    Engine::GameObject* canvasObject = m_world->CreateObject("Canvas");
    m_canvas = canvasObject->AddComponent<Engine::Canvas>();
    m_scaler = canvasObject->AddComponent<Engine::CanvasScaler>();
}

UI::ScreenManager& UiFixture::Screens() {
    UI::ScreenManager* manager = UI::ScreenManager::Instance();
    manager->SetRootCanvas(m_canvas);
    return *manager;
}

void UiFixture::StepRecording(double seconds, Engine::Animator& animator, std::vector<std::string>& seen) {
    // The small margin keeps rounding in the summed time from adding a frame.
    const double end = m_world->Time() + seconds - 1e-9;
    while (m_world->Time() < end) {
        Step();
        const std::string state = animator.CurrentStateName();
        // A state held for many frames is stored once, also across calls sharing `seen`.
        if (seen.empty() || seen.back() != state)
            seen.push_back(state);
    }
}

bool Saw(const std::vector<std::string>& seen, const std::string& state) {
    return std::find(seen.begin(), seen.end(), state) != seen.end();
}

} // namespace TestSupport
