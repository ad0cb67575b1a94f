// A world over the screen fixtures (tests/fixtures/ui) with a root canvas, for the screen stack, game
// screen and animation-driver tests.
#pragma once

#include "base/GameplayEvents.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "level/ScenarioManager.h"
#include "tests/support/Files.h"
#include "tests/support/WorldFixture.h"
#include "ui/ScreenManager.h"
#include "ui/UIAnimator.h"

#include <string>
#include <vector>

namespace TestSupport {

class UiFixture : public WorldFixture {
protected:
    void SetUp() override;

    // The screen stack on the fixture's canvas.
    UI::ScreenManager& Screens();
    // Steps for `seconds` of game time, recording every state the animator is in after a frame.
    void StepRecording(double seconds, Engine::Animator& animator, std::vector<std::string>& seen);

    Engine::Canvas* m_canvas = nullptr;
    Engine::CanvasScaler* m_scaler = nullptr;
};

// Whether the state is among those recorded.
bool Saw(const std::vector<std::string>& seen, const std::string& state);

} // namespace TestSupport
