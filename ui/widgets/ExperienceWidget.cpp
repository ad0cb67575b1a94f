/*
 * Shows the level and progress held by the experience manager. Progress events set a target
 * through SetValue, and a routine moves the fill toward it; m_value holds the target and
 * m_followValue the fill on screen. A level-up goes through Init instead, which rewrites the level
 * texts and places the bar without animation. The routine starts at creation and again on enabling
 * if it is no longer running.
 */
#include "ui/widgets/ExperienceWidget.h"

#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "gameplay/progression/Experience.h"

#include <algorithm>
#include <stdexcept>

namespace GVGameplay {

void ExperienceWidget::Describe(Engine::Fields<ExperienceWidget>& f) {
    f.Field("m_levelText", &ExperienceWidget::m_levelText)
        .Field("m_nextLevelText", &ExperienceWidget::m_nextLevelText)
        .Field("m_progressImage", &ExperienceWidget::m_progressImage)
        .Field("m_suffix", &ExperienceWidget::m_suffix)
        .Field("m_prefix", &ExperienceWidget::m_prefix)
        .Field("m_valueInterpSpeed", &ExperienceWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &ExperienceWidget::m_valueDelay)
        .Field("m_stepValue", &ExperienceWidget::m_stepValue)
        .Field("m_value", &ExperienceWidget::m_value)
        .Field("m_followValue", &ExperienceWidget::m_followValue);
}

void ExperienceWidget::OnCreate() {
    ExperienceManager::XPChanged.Subscribe(this, &ExperienceWidget::HandleXPChanged);
    ExperienceManager::LevelUp.Subscribe(this, &ExperienceWidget::HandleLevelUp);
    Init();
    m_bar = StartRoutine(BarRoutine());
}

void ExperienceWidget::OnEnable() {
    // A switch-off ends the routine with the object's others; it resumes with the object.
    if (Created() && !m_bar.IsRunning())
        m_bar = StartRoutine(BarRoutine());
}

void ExperienceWidget::OnDestroy() {
    ExperienceManager::XPChanged.Unsubscribe(this, &ExperienceWidget::HandleXPChanged);
    ExperienceManager::LevelUp.Unsubscribe(this, &ExperienceWidget::HandleLevelUp);
}

std::string ExperienceWidget::LevelLabel(long long shownLevel) const {
    return m_prefix + " " + std::to_string(shownLevel) + " " + m_suffix;
}

void ExperienceWidget::Init() {
    ExperienceManager& manager = *ExperienceManager::Instance();
    const long long level = manager.Level();
    // The manager's level is shown one higher: level 0 reads as 1 here and as 2 in the next-level
    // text.
    if (Engine::Text* text = m_levelText.Get())
        text->SetText(LevelLabel(level + 1));
    if (Engine::Text* text = m_nextLevelText.Get())
        text->SetText(LevelLabel(level + 2));
    SetValue(manager.CurrentXPNormalized(), false);
}

void ExperienceWidget::ShowFill() {
    if (Engine::Image* image = m_progressImage.Get())
        image->SetFillAmount(m_followValue);
}

void ExperienceWidget::SetValue(float newValue, bool animate) {
    // Example: with the fill at 0.3 on its way to 0.5, a new target of 0.7 first moves the fill to
    // 0.5.
    if (!animate)
        m_followValue = newValue;
    else if (!Engine::Approximately(newValue, m_value))
        m_followValue = m_value;
    m_value = newValue;
    ShowFill();
}

Engine::Routine ExperienceWidget::BarRoutine() {
    for (;;) {
        // The difference is signed, so a falling value also lands here: from 0.8 to 0.1 it is
        // -0.7, below m_stepValue, and the bar snaps down. A rise from 0.49 to 0.5 snaps too.
        if (Engine::Approximately(m_followValue, m_value) || m_value - m_followValue < m_stepValue) {
            m_followValue = m_value;
        } else {
            if (m_valueInterpSpeed < 1)
                throw std::invalid_argument("ExperienceWidget on '" + Owner().Name() +
                                            "': m_valueInterpSpeed " + std::to_string(m_valueInterpSpeed) +
                                            " must be at least 1");
            // Example with the defaults, from 0 to 0.4: the first step is 0.1, the next 0.075.
            // Once a quarter of the distance falls below 0.02, m_stepValue takes over. It cannot
            // overshoot, since the distance is at least m_stepValue in this branch.
            m_followValue +=
                std::max((m_value - m_followValue) / static_cast<float>(m_valueInterpSpeed), m_stepValue);
        }
        ShowFill();
        co_await Engine::Seconds{m_valueDelay};
    }
}

} // namespace GVGameplay
