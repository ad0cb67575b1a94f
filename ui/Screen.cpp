/*
 * Default behaviour shared by the stacked screens: back and background clicks go to the
 * ScreenManager, animations to the screen's own UIAnimator.
 */
#include "ui/Screen.h"

#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "ui/ScreenManager.h"
#include "ui/UIAnimator.h"

namespace UI {

void Screen::OnBackPressed() {
    // With a single screen on the stack, PopScreen logs an error and leaves it there.
    ScreenManager::Instance()->PopScreen();
}

void Screen::OnBlackClicked() {
    ScreenManager::Instance()->PopScreen();
}

void Screen::PlayScreenAnimation(const std::string& animationName, std::function<void()> onFinished) {
    GVCore::UI::UIAnimator* animator = m_uiAnimator.Get();
    if (!animator) {
        Engine::Log::Error("Screen: no UIAnimator is set, so \"" + animationName + "\" cannot play",
                           Owner().Name());
        return;
    }
    animator->PlayAnimation(animationName, std::move(onFinished), 0, false);
}

void Screen::Describe(Engine::Fields<Screen>& f) {
    f.Field("m_screenID", &Screen::m_screenID).Field("m_uiAnimator", &Screen::m_uiAnimator);
    // Calls through a pointer to a virtual method reach the override, so OnBackPressed on a
    // PauseScreen runs Resume.
    f.Method("OnBackPressed", &Screen::OnBackPressed).Method("OnBlackClicked", &Screen::OnBlackClicked);
}

} // namespace UI
