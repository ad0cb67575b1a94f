// The game as the executable runs it, in this process: the boot scene on a data folder, the autoplay
// bot's finger and the gameplay events counted, stepped one 60 Hz frame at a time.
#pragma once

#include "app/bot/AutoplayBot.h"
#include "app/runner/EventStream.h"
#include "app/runner/Game.h"
#include "engine/platform/StaticResets.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace TestSupport {

class BotGame {
public:
    // `startLevel`: the level (as the game shows it) stored before the game starts, as --level does.
    explicit BotGame(const TempDir& dir, const std::string& assets,
                     std::optional<long long> startLevel = {}) {
        Engine::StaticResets::ResetAll();
        Vantage::Options options;
        options.headless = true;
        options.dataDir = dir.Str();
        options.assetsDir = assets;
        options.startLevel = startLevel;
        m_game.emplace(options);
        m_events.emplace(m_game->World(), nullptr);
        m_bot.emplace(m_game->World());
    }
    ~BotGame() {
        m_bot.reset();
        m_events.reset();
        m_game.reset();
        Engine::StaticResets::ResetAll();
    }
    BotGame(const BotGame&) = delete;
    BotGame& operator=(const BotGame&) = delete;

    Engine::World& World() { return m_game->World(); }
    Vantage::EventStream& Events() { return *m_events; }
    void Step(bool withBot = true) {
        if (withBot)
            m_bot->BeforeFrame(1.0 / 60);
        m_game->Step(1.0 / 60);
        if (withBot)
            m_bot->AfterFrame();
    }
    // Plays until `levels` more levels are complete, calling `each` after every frame; false (and a
    // failure) if the bot gave up or took more than a minute of game time a level.
    bool PlayLevels(int levels, const std::function<void()>& each = {}) {
        const int target = m_events->LevelsCompleted() + levels;
        for (int frame = 0; m_events->LevelsCompleted() < target; ++frame) {
            Step();
            if (each)
                each();
            if (m_bot->Stalled() || frame > levels * 3600) {
                ADD_FAILURE() << "the bot did not finish: " << m_bot->StallReason();
                return false;
            }
        }
        return true;
    }
    void Quit() { m_game->Quit(); }

private:
    std::optional<Vantage::Game> m_game;
    std::optional<Vantage::EventStream> m_events;
    std::optional<Vantage::AutoplayBot> m_bot;
};

} // namespace TestSupport
