/*
 * Shows the numbers of the progression stores as text. In the counting widgets a store event sets
 * a target through SetValue, and a routine moves the shown value toward it step by step; the two
 * meet in m_value and m_followValue. The score widget does not count: it writes its values
 * directly according to its mode, and in game-over mode it also compares the score with the
 * records before committing it. Event subscriptions last until OnDestroy.
 */
#include "ui/widgets/CounterWidgets.h"

#include "engine/platform/Locale.h"
#include "engine/scene/GameObject.h"
#include "gameplay/progression/Bank.h"
#include "gameplay/progression/ScoreManager.h"
#include "ui/widgets/WidgetSound.h"

#include <stdexcept>

namespace GVGameplay {

// ---- CountingWidget ----

void CountingWidget::Describe(Engine::Fields<CountingWidget>& f) {
    f.Field("m_valueInterpSpeed", &CountingWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &CountingWidget::m_valueDelay)
        .Field("m_value", &CountingWidget::m_value)
        .Field("m_followValue", &CountingWidget::m_followValue);
}

std::string CountingWidget::FormatValue(int64_t value) const {
    return Prefix() + Engine::Locale::FormatThousands(value) + Suffix();
}

void CountingWidget::WriteText() {
    if (Engine::Text* text = Display())
        text->SetText(FormatValue(m_followValue));
}

void CountingWidget::SetValue(int64_t newValue, bool animate) {
    // Example: the widget shows 40 on its way to 100 when 150 arrives. The shown value jumps to
    // 100, the old target, and the routine counts on from there to 150.
    if (!animate)
        m_followValue = newValue;
    else if (newValue != m_value)
        m_followValue = m_value;
    // Overwritten only now, because the branch above still needs the previous target.
    m_value = newValue;
    WriteText();
}

void CountingWidget::StartCounting() {
    // OnCreate and OnEnable both lead here. The check keeps a single routine per widget; a second
    // one would step the same m_followValue and make the count run faster.
    if (!m_counting.IsRunning())
        m_counting = StartRoutine(CountRoutine());
}

void CountingWidget::OnEnable() {
    // A switch-off ends the routine with the object's others; it resumes with the object.
    if (Created())
        StartCounting();
}

Engine::Routine CountingWidget::CountRoutine() {
    for (;;) {
        // Reaching the target does not end the loop. It keeps waiting in m_valueDelay intervals,
        // so SetValue only has to change the fields and the next pass picks up the new target.
        if (m_followValue != m_value) {
            // Guards the division below against zero, and against a negative divisor that would
            // move the value away from its target. It is checked only when there is a distance to
            // cover.
            if (m_valueInterpSpeed < 1)
                throw std::invalid_argument("counter on '" + Owner().Name() + "': m_valueInterpSpeed " +
                                            std::to_string(m_valueInterpSpeed) + " must be at least 1");
            // In 128 bits: the distance between two 64-bit values can exceed the 64-bit range.
            __int128 difference = static_cast<__int128>(m_value) - m_followValue;
            // Example with divisor 4, from 0 to 10: the steps are 2, 2, 1, 1, 1, and then 3 / 4
            // truncates to 0, so the minimum step of 1 covers the rest.
            __int128 step = difference / m_valueInterpSpeed; // truncates toward zero
            // Without this, a distance smaller than the divisor would give a step of 0 and the
            // count would stop short of its target.
            if (step == 0)
                step = difference > 0 ? 1 : -1;
            m_followValue = static_cast<int64_t>(m_followValue + step); // between shown and target
            WriteText();
        }
        co_await Engine::Seconds{m_valueDelay};
    }
}

// ---- CoinWidget ----

void CoinWidget::Describe(Engine::Fields<CoinWidget>& f) {
    f.Base<CountingWidget>()
        .Field("m_currentMoney", &CoinWidget::m_currentMoney)
        .Field("m_currencySuffix", &CoinWidget::m_currencySuffix)
        .Field("m_currencyPrefix", &CoinWidget::m_currencyPrefix);
}

void CoinWidget::OnCreate() {
    SimpleBank::MoneyValueChanged.Subscribe(this, &CoinWidget::HandleMoneyEarned);
    // Sets the first value without animation, so the routine started next finds shown value and
    // target equal and has nothing to count until an event arrives.
    SetMoneyText();
    StartCounting();
}

void CoinWidget::OnDestroy() {
    SimpleBank::MoneyValueChanged.Unsubscribe(this, &CoinWidget::HandleMoneyEarned);
}

void CoinWidget::SetMoneyText() {
    SetValue(SimpleBank::Instance()->Money(), false);
}

// ---- ResourcesWidget ----

void ResourcesWidget::Describe(Engine::Fields<ResourcesWidget>& f) {
    f.Base<CountingWidget>()
        .Field("m_currentValue", &ResourcesWidget::m_currentValue)
        .Field("m_resourceSuffix", &ResourcesWidget::m_resourceSuffix)
        .Field("m_resourcePrefix", &ResourcesWidget::m_resourcePrefix)
        .Field("m_resource", &ResourcesWidget::m_resource);
}

void ResourcesWidget::OnCreate() {
    ResourcesManager::ResourceValueChanged.Subscribe(this, &ResourcesWidget::HandleResourceChanged);
    Init();
    StartCounting();
}

void ResourcesWidget::OnDestroy() {
    ResourcesManager::ResourceValueChanged.Unsubscribe(this, &ResourcesWidget::HandleResourceChanged);
}

void ResourcesWidget::Init() {
    SetValue(ResourcesManager::Instance()->GetResource(m_resource), false);
}

void ResourcesWidget::HandleResourceChanged(const std::string& resource, int64_t newAmmount) {
    // The event is shared by all resources, so this handler is also called for other ids and has
    // to filter them out.
    if (resource == m_resource)
        SetValue(newAmmount, true);
}

// ---- ScoreWidget ----

void ScoreWidget::Describe(Engine::Fields<ScoreWidget>& f) {
    f.Field("m_where", &ScoreWidget::m_where)
        .Field("m_score", &ScoreWidget::m_score)
        .Field("m_bestScore", &ScoreWidget::m_bestScore)
        .Field("m_sessionBestScore", &ScoreWidget::m_sessionBestScore)
        .Field("m_suffix", &ScoreWidget::m_suffix)
        .Field("m_useUpdatedRecords", &ScoreWidget::m_useUpdatedRecords)
        .Field("m_bestTag", &ScoreWidget::m_bestTag)
        .Field("m_dailyBestTag", &ScoreWidget::m_dailyBestTag)
        .Field("m_toDisableOnBest", &ScoreWidget::m_toDisableOnBest)
        .Field("m_toDisableOnSessionBest", &ScoreWidget::m_toDisableOnSessionBest);
}

void ScoreWidget::OnStart() {
    // Only the in-game mode follows the score live. The other modes show what RunSetUp read when
    // it last ran.
    if (m_where == TYPE::GAME)
        ScoreManager::ScoreChanged.Subscribe(this, &ScoreWidget::HandleScoreChanged);
    ScoreManager::PlacementChanged.Subscribe(this, &ScoreWidget::HandlePlacementChanged);
    RunSetUp();
    // Set after the first set-up, so an OnEnable that comes before OnStart does nothing, while
    // each later one refreshes the widget.
    m_started = true;
}

void ScoreWidget::OnEnable() {
    if (m_started)
        RunSetUp();
}

void ScoreWidget::OnDestroy() {
    ScoreManager::ScoreChanged.Unsubscribe(this, &ScoreWidget::HandleScoreChanged);
    ScoreManager::PlacementChanged.Unsubscribe(this, &ScoreWidget::HandlePlacementChanged);
}

void ScoreWidget::RunSetUp() {
    switch (m_where) {
    case TYPE::START:
        StartAsStartScreen();
        break;
    case TYPE::GAME:
        StartAsGameScreen();
        break;
    case TYPE::GAMEOVER:
        StartAsGameOverScreen();
        break;
    }
}

void ScoreWidget::SetNumber(Engine::Text* text, int value) const {
    if (text)
        text->SetText(std::to_string(value) + m_suffix);
}

void ScoreWidget::SetScore(int value) {
    SetNumber(m_score.Get(), value);
}

void ScoreWidget::SetBestScore(int value) {
    SetNumber(m_bestScore.Get(), value);
}

void ScoreWidget::SetSessionScore(int value) {
    SetNumber(m_sessionBestScore.Get(), value);
}

void ScoreWidget::StartAsStartScreen() {
    ScoreManager& scores = *ScoreManager::Instance();
    // The score text starts at 0 instead of the manager's score. In game mode, which shares this
    // set-up, ScoreChanged events then replace it.
    SetScore(0);
    SetBestScore(scores.BestScore());
    SetSessionScore(scores.BestSessionScore());
}

void ScoreWidget::StartAsGameScreen() {
    StartAsStartScreen();
}

void ScoreWidget::StartAsGameOverScreen() {
    ScoreManager& scores = *ScoreManager::Instance();
    // 1. The values before the commit.
    const int score = scores.Score();
    // Both records have to be read before UpdateScores commits the score; afterwards the
    // comparisons below could be made against records that already include it.
    const int best = scores.BestScore();
    const int runBest = scores.BestSessionScore();
    // 2. A new best: its tag and the record sound.
    const bool newBest = score > best;
    // The comparison is strict, so equalling the best is not a record. The sound sits inside the
    // tag check and plays only when m_bestTag is set.
    if (Engine::GameObject* tag = m_bestTag.Get()) {
        tag->SetActive(newBest);
        if (newBest)
            PlayListSound(&GVAudio::AudioSoundList::NewRecord);
    }
    // 3. A new best of the run that is not a new best.
    if (Engine::GameObject* tag = m_dailyBestTag.Get())
        tag->SetActive(score <= best && score > runBest);
    // 4. What a record hides.
    for (const auto& obj : m_toDisableOnBest)
        if (obj)
            obj->SetActive(score <= best);
    // Example: with score 50, best 80 and run best 40, the objects of this list are hidden and the
    // daily tag is shown, while those of m_toDisableOnBest stay visible.
    for (const auto& obj : m_toDisableOnSessionBest)
        if (obj)
            obj->SetActive(score <= runBest);
    // 5.-7. Commit before or after the texts, which show the values read in step 1 either way.
    if (m_useUpdatedRecords)
        scores.UpdateScores();
    SetScore(score);
    SetBestScore(best);
    SetSessionScore(runBest);
    if (!m_useUpdatedRecords)
        scores.UpdateScores();
}

} // namespace GVGameplay
