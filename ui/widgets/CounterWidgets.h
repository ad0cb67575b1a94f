// Numbers of the progression stores on screen:
// - CoinWidget shows the bank's money and ResourcesWidget one resource, both counting to each new value
//   in steps (a quarter of the remaining distance, truncated, at least 1, every 0.03 s by default) and
//   written as prefix + the number grouped by the current locale + suffix;
// - ScoreWidget shows the score, the best and the run's best in one of three modes, and on the
//   game-over screen commits the score and marks new records.
#pragma once

#include "engine/assets/Fields.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GVGameplay {

// The counting shared by the coin and resource counters.
class CountingWidget : public Engine::Component {
public:
    int m_valueInterpSpeed = 4; // divisor of each step; at least 1
    float m_valueDelay = 0.03f; // seconds of game time between steps
    int64_t m_value = 0;        // the value to reach
    int64_t m_followValue = 0;  // the value shown

    // Without animation the shown value jumps to newValue. With animation a new target first finishes
    // the count in progress (the shown value jumps to the previous target) and the count then runs from
    // there; the same target again moves nothing. The text is rewritten with the shown value.
    void SetValue(int64_t newValue, bool animate = true);
    // The number as shown: prefix, grouped digits, suffix.
    std::string FormatValue(int64_t value) const;

    void OnEnable() override;

    static void Describe(Engine::Fields<CountingWidget>& f);

protected:
    virtual Engine::Text* Display() const = 0;
    virtual const std::string& Prefix() const = 0;
    virtual const std::string& Suffix() const = 0;
    void WriteText();
    // Starts the counting; it runs until the component goes (and again after a switch-off and on).
    void StartCounting();

private:
    Engine::Routine CountRoutine();
    Engine::RoutineHandle m_counting;
};

class CoinWidget : public CountingWidget {
public:
    Engine::Ref<Engine::Text> m_currentMoney;
    std::string m_currencySuffix;
    std::string m_currencyPrefix;

    void HandleMoneyEarned(int64_t newAmmount) { SetValue(newAmmount, true); }
    // Shows the bank's money at once.
    void SetMoneyText();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<CoinWidget>& f);

protected:
    Engine::Text* Display() const override { return m_currentMoney.Get(); }
    const std::string& Prefix() const override { return m_currencyPrefix; }
    const std::string& Suffix() const override { return m_currencySuffix; }
};

class ResourcesWidget : public CountingWidget {
public:
    Engine::Ref<Engine::Text> m_currentValue;
    std::string m_resourceSuffix;
    std::string m_resourcePrefix;
    std::string m_resource; // the resource id; registered before the widget is created

    // Follows changes of its own resource only.
    void HandleResourceChanged(const std::string& resource, int64_t newAmmount);
    // Shows the resource's balance at once.
    void Init();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<ResourcesWidget>& f);

protected:
    Engine::Text* Display() const override { return m_currentValue.Get(); }
    const std::string& Prefix() const override { return m_resourcePrefix; }
    const std::string& Suffix() const override { return m_resourceSuffix; }
};

class ScoreWidget : public Engine::Component {
public:
    enum class TYPE { START = 0, GAME = 1, GAMEOVER = 2 };

    TYPE m_where = TYPE::START;
    Engine::Ref<Engine::Text> m_score;
    Engine::Ref<Engine::Text> m_bestScore;
    Engine::Ref<Engine::Text> m_sessionBestScore;
    std::string m_suffix;
    // Game over: commit the score before setting the texts rather than after (the texts show the values
    // read before the commit either way).
    bool m_useUpdatedRecords = false;
    Engine::Ref<Engine::GameObject> m_bestTag;      // shown on a new best score
    Engine::Ref<Engine::GameObject> m_dailyBestTag; // shown on a new best of the run only
    std::vector<Engine::Ref<Engine::GameObject>> m_toDisableOnBest;
    std::vector<Engine::Ref<Engine::GameObject>> m_toDisableOnSessionBest;

    bool Started() const { return m_started; }

    void StartAsStartScreen();
    void StartAsGameScreen();
    void StartAsGameOverScreen();
    void SetScore(int value);
    void SetBestScore(int value);
    void SetSessionScore(int value);

    void HandleScoreChanged(int newScore) { SetScore(newScore); }
    void HandlePlacementChanged() { RunSetUp(); }

    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

    static void Describe(Engine::Fields<ScoreWidget>& f);

private:
    void RunSetUp();
    void SetNumber(Engine::Text* text, int value) const;

    bool m_started = false;
};

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::ScoreWidget::TYPE, {{"START", GVGameplay::ScoreWidget::TYPE::START},
                                                   {"GAME", GVGameplay::ScoreWidget::TYPE::GAME},
                                                   {"GAMEOVER", GVGameplay::ScoreWidget::TYPE::GAMEOVER}})
