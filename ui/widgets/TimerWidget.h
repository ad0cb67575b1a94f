// A count-up or count-down clock. While running it advances by the frame time in its per-frame update
// and writes the time to its display (if any): "MM:SS", whole seconds, or whole seconds + 1 (so a
// count-down shows 3, 2, 1 and never 0 while running). A count-down stops at 0 and calls its callback;
// a stopped clock does not rewrite its display.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <functional>
#include <optional>
#include <string>

namespace GVGameplay {

class TimerWidget : public Engine::Component {
public:
    enum class Format { MINUTES_SECONDS = 0, SECONDS = 1, SECONDS_PLUS_1 = 2 };
    using Callback = std::function<void()>;

    Engine::Ref<Engine::Text> m_display; // optional
    Format m_displayFormat = Format::MINUTES_SECONDS;
    float m_timer = 0; // the current time, seconds
    bool m_running = false;
    bool m_countDown = false;
    float m_time = 0; // the start time of the last count-down
    Callback m_countDownFinishedCallback;

    void SetDisplay(Engine::Text* text) { m_display = text; }
    bool IsRunning() const { return m_running; }
    float GetTime() const { return m_timer; }

    // Counting up from 0.
    void StartTimer();
    // Counting down from `seconds`; the callback (may be none) is kept until the next count-down, so a
    // resume after the end calls it again.
    void StartCountDown(float seconds, Callback callback = {});
    void PauseTimer() { m_running = false; }
    void ResumeTimer() { m_running = true; }
    // Back to the start value (m_time counting down, 0 counting up); running or not stays as it is.
    void Reset();
    // Adds (or, negative, subtracts) time in either direction.
    void AddTime(float seconds) { m_timer += seconds; }

    // The time as the format shows it; an unknown format gives nothing (and the display is not written).
    static std::optional<std::string> FormatTime(float time, Format format);

    void OnUpdate() override;

    static void Describe(Engine::Fields<TimerWidget>& f);
};

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::TimerWidget::Format,
                   {{"MINUTES_SECONDS", GVGameplay::TimerWidget::Format::MINUTES_SECONDS},
                    {"SECONDS", GVGameplay::TimerWidget::Format::SECONDS},
                    {"SECONDS_PLUS_1", GVGameplay::TimerWidget::Format::SECONDS_PLUS_1}})
