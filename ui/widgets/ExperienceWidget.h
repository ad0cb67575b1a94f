// The player's level, the next level and a progress bar of the experience manager. The bar glides to
// each new progress value in steps (a quarter of the distance, at least m_stepValue, every 0.03 s by
// default) and lands exactly on it; a falling value and a level-up are shown at once.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace GVGameplay {

class ExperienceWidget : public Engine::Component {
public:
    Engine::Ref<Engine::Text> m_levelText;     // optional
    Engine::Ref<Engine::Text> m_nextLevelText; // optional
    Engine::Ref<Engine::Image> m_progressImage;
    std::string m_suffix;
    std::string m_prefix;
    int m_valueInterpSpeed = 4; // divisor of each step; at least 1
    float m_valueDelay = 0.03f; // seconds of game time between steps
    float m_stepValue = 0.02f;  // smallest step, and the distance under which the bar snaps
    float m_value = 0;          // the progress to reach
    float m_followValue = 0;    // the progress shown

    // Redraws the level texts ("<prefix> <level + 1> <suffix>", the next level likewise) and shows the
    // manager's progress at once.
    void Init();
    // The counters' rule: no animation jumps; the same target (approximately) moves nothing; a new
    // target first jumps to the previous one.
    void SetValue(float newValue, bool animate = true);
    std::string LevelLabel(long long shownLevel) const;

    void HandleXPChanged(float value) { SetValue(value, true); }
    void HandleLevelUp(int /*level*/) { Init(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<ExperienceWidget>& f);

private:
    void ShowFill();
    Engine::Routine BarRoutine();
    Engine::RoutineHandle m_bar;
};

} // namespace GVGameplay
