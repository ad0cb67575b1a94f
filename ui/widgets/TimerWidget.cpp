#include "ui/widgets/TimerWidget.h"

#include "engine/scene/World.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace GVGameplay {

namespace {

// The floor of a time as a whole number, held to the 64-bit range (NaN reads as 0), so that no
// conversion of an out-of-range float is undefined.
long long FloorToWhole(double value) {
    if (std::isnan(value))
        return 0;
    double floored = std::floor(value);
    constexpr double LIMIT = 9.2e18;
    if (floored >= LIMIT)
        return std::numeric_limits<long long>::max();
    if (floored <= -LIMIT)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(floored);
}

// The number format "00": at least two digits, the sign in front.
std::string TwoDigits(long long value) {
    std::string digits = std::to_string(value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value));
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

void TimerWidget::Describe(Engine::Fields<TimerWidget>& f) {
    f.Field("m_display", &TimerWidget::m_display)
        .Field("m_displayFormat", &TimerWidget::m_displayFormat)
        .Field("m_timer", &TimerWidget::m_timer)
        .Field("m_running", &TimerWidget::m_running)
        .Field("m_countDown", &TimerWidget::m_countDown)
        .Field("m_time", &TimerWidget::m_time);
}

void TimerWidget::StartTimer() {
    m_timer = 0;
    m_countDown = false;
    m_running = true;
}

void TimerWidget::StartCountDown(float seconds, Callback callback) {
    m_time = seconds;
    m_timer = seconds;
    m_countDown = true;
    m_running = true;
    m_countDownFinishedCallback = std::move(callback);
}

void TimerWidget::Reset() {
    m_timer = m_countDown ? m_time : 0;
}

std::optional<std::string> TimerWidget::FormatTime(float time, Format format) {
    switch (format) {
    case Format::MINUTES_SECONDS:
        // The remainder keeps the sign of the time, as the minutes' floor does.
        return TwoDigits(FloorToWhole(time / 60.0f)) + ":" + TwoDigits(FloorToWhole(std::fmod(time, 60.0f)));
    case Format::SECONDS:
        return std::to_string(FloorToWhole(time));
    case Format::SECONDS_PLUS_1:
        return std::to_string(FloorToWhole(time + 1.0f));
    }
    return std::nullopt;
}

void TimerWidget::OnUpdate() {
    if (!m_running)
        return;
    const float dt = GetWorld().DeltaTime();
    if (m_countDown) {
        m_timer -= dt;
        if (m_timer <= 0) {
            m_timer = 0;
            m_running = false;
            if (m_countDownFinishedCallback) {
                Callback callback = m_countDownFinishedCallback; // it may start another count-down
                callback();
            }
        }
    } else {
        m_timer += dt;
    }
    if (Engine::Text* display = m_display.Get())
        if (auto text = FormatTime(m_timer, m_displayFormat))
            display->SetText(*text);
}

} // namespace GVGameplay
