// The whole game, booted on fresh data folders and played by the autoplay bot: the vantage executable
// run as a player's machine would run it, plus in-process runs where the test must look inside
// (the start screen's text, the chunk scenes the generator loaded).
//
// Fixtures: tests/fixtures/e2e/game (boot scene with the core's bootstrap, thirty levels named as the
// level list, loop buffer 5) and tests/fixtures/e2e/stuck (one level that can never be aligned).
#include "app/bot/AutoplayBot.h"
#include "app/runner/EventStream.h"
#include "app/runner/Game.h"
#include "audio/SimpleHaptics.h"
#include "core/CoreAccess.h"
#include "core/Umbrella.h"
#include "core/savedata/PrefsDump.h"
#include "core/stats/UseStatsManager.h"
#include "engine/assets/Fields.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/GameProgressManager.h"
#include "gameplay/progression/Bank.h"
#include "gameplay/progression/ScoreManager.h"
#include "level/Chunks.h"
#include "level/ScenarioManager.h"
#include "tests/support/BotGame.h"
#include "tests/support/Files.h"
#include "ui/ScreenManager.h"
#include "ui/StartScreen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using TestSupport::TempDir;

namespace {

const std::string GAME_ASSETS = std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/e2e/game";
const std::string STUCK_ASSETS = std::string(VANTAGE_SOURCE_DIR) + "/tests/fixtures/e2e/stuck";
// The shipped assets hold the game once the boot scene brings up the game flow and every level of the
// list has its chunk scene.
bool ShippedGameLanded() {
    std::ifstream boot(TestSupport::AssetsDir() + "/scenes/Boot.scene.json");
    const std::string text((std::istreambuf_iterator<char>(boot)), std::istreambuf_iterator<char>());
    if (text.find("\"GameManager\"") == std::string::npos)
        return false;
    for (const std::string& name : Chunks::SimpleLevels)
        if (!fs::exists(TestSupport::AssetsDir() + "/scenes/levels/" + name + ".scene.json"))
            return false;
    return true;
}

struct Outcome {
    int code = -1;
    std::string out; // stdout (with stderr too when asked for)
};

Outcome RunVantage(const std::string& args, bool withStderr = false) {
    const std::string cmd =
        std::string(VANTAGE_BINARY_DIR) + "/app/vantage " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    Outcome run;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Play(const TempDir& dir, int levels, const std::string& extra = "",
                 const std::string& assets = GAME_ASSETS) {
    return "--headless --autoplay --quiet --assets " + assets + " --data-dir " + dir.Str() + " --levels " +
           std::to_string(levels) + " " + extra;
}

// The store of the data folder as `vantage --dump-prefs` prints it (one JSON object).
nlohmann::json DumpPrefs(const TempDir& dir) {
    const Outcome run = RunVantage("--dump-prefs --data-dir " + dir.Str());
    EXPECT_EQ(run.code, 0);
    return nlohmann::json::parse(run.out, nullptr, false);
}

struct Event {
    long long frame;
    double time;
    std::string event;
    int level;
};

std::vector<Event> ParseEvents(const std::string& out) {
    std::vector<Event> events;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        const Engine::Json j = Engine::Json::parse(line);
        EXPECT_EQ(j.size(), 4u) << line;
        events.push_back({j.at("frame").get<long long>(), j.at("time").get<double>(),
                          j.at("event").get<std::string>(), j.at("level").get<int>()});
    }
    return events;
}

// The number of puzzle stages of a level (below 30), read from its chunk scene.
int StagesOf(int level, const std::string& assets) {
    const std::string& name = Chunks::SimpleLevels.at(static_cast<size_t>(level));
    std::ifstream in(assets + "/scenes/levels/" + name + ".scene.json");
    const Engine::Json scene = Engine::Json::parse(in);
    for (const Engine::Json& object : scene.at("objects"))
        for (const Engine::Json& component : object.value("components", Engine::Json::array()))
            if (component.at("type") == "PlayerRotator")
                return static_cast<int>(component.at("fields").at("m_alignedEulers").size());
    return -1;
}

// Levels first .. first + count - 1 in the order of the life of a level: loaded, started, one
// alignment and walk per stage, complete on the last walk's frame.
void ExpectLivesOfLevels(const std::vector<Event>& events, int first, int count, double fps,
                         const std::string& assets = GAME_ASSETS) {
    size_t i = 0;
    auto expect = [&](const std::string& name, int level) -> const Event* {
        if (i >= events.size()) {
            ADD_FAILURE() << "the stream ends before " << name << " of level " << level;
            return nullptr;
        }
        const Event& e = events[i++];
        EXPECT_EQ(e.event, name) << "event " << i - 1;
        EXPECT_EQ(e.level, level) << "event " << i - 1 << " (" << e.event << ")";
        return &e;
    };
    for (int level = first; level < first + count; ++level) {
        expect("LevelLoaded", level);
        expect("GameStarted", level);
        const Event* walked = nullptr;
        for (int stage = 0; stage < StagesOf(level, assets); ++stage) {
            expect("CameraAligned", level);
            walked = expect("RoutingFinished", level);
        }
        const Event* complete = expect("LevelComplete", level);
        if (walked && complete) {
            EXPECT_EQ(complete->frame, walked->frame) << "level " << level;
        }
    }
    EXPECT_EQ(i, events.size()) << "events after the last level asked for";
    for (size_t k = 0; k < events.size(); ++k) {
        EXPECT_NEAR(events[k].time, static_cast<double>(events[k].frame) / fps, 1e-3) << "event " << k;
        if (k > 0) {
            EXPECT_GE(events[k].frame, events[k - 1].frame);
        }
    }
}

// ---- In-process runs ----

// The game as the executable runs it, in this process: boot scene, bot and event count.
class InProcessGame : public TestSupport::BotGame {
public:
    explicit InProcessGame(const TempDir& dir, const std::string& assets = GAME_ASSETS)
        : BotGame(dir, assets) {}
};

} // namespace

TEST(WholeGame, ThreeLevelsFromTheFirstBoot) {
    TempDir dir;
    const Outcome run = RunVantage(Play(dir, 3, "--events"));
    ASSERT_EQ(run.code, 0);
    ExpectLivesOfLevels(ParseEvents(run.out), 0, 3, 60);
    EXPECT_EQ(DumpPrefs(dir)["CurrentLevel"], 3);
}

TEST(WholeGame, ARestartShowsLevel4AndCarriesOn) {
    TempDir dir;
    ASSERT_EQ(RunVantage(Play(dir, 3)).code, 0);
    {
        InProcessGame game(dir);
        game.Step(false);
        game.Step(false);
        const UI::Screen* top = UI::ScreenManager::Registered()->GetCurrentScreen();
        ASSERT_NE(dynamic_cast<const StartScreen*>(top), nullptr);
        EXPECT_EQ(top->Owner().FindChild("LevelText")->GetComponent<Engine::Text>()->GetText(), "Level 4");
        EXPECT_EQ(game.World().FindComponent<GameManager>()->m_LoadedLevel(), 3);
        EXPECT_TRUE(game.PlayLevels(2));
        game.Quit();
    }
    EXPECT_EQ(DumpPrefs(dir)["CurrentLevel"], 5);
    // And the executable carries on from there as well.
    const Outcome next = RunVantage(Play(dir, 1, "--events"));
    ASSERT_EQ(next.code, 0);
    ExpectLivesOfLevels(ParseEvents(next.out), 5, 1, 60);
}

// Two games one after another in this process, as the tests and the benchmarks run them: every
// singleton starts the second game as a new process would (its Init runs again), so the second reads
// all the first stored: the level, the bank, the best score, the haptics switch, the boots.
TEST(WholeGame, ASecondGameInTheSameProcessReadsWhatTheFirstStored) {
    TempDir dir;
    {
        InProcessGame game(dir);
        ASSERT_TRUE(game.PlayLevels(2));
        GVGameplay::SimpleBank::Instance()->AddMoney(345);
        GVGameplay::ScoreManager::Instance()->AddScore(812);
        GVGameplay::ScoreManager::Instance()->UpdateScores();
        GVGameplay::SimpleHaptics::Enabled(false);
        game.Quit();
    }
    InProcessGame game(dir);
    game.Step(false);
    EXPECT_EQ(GVGameplay::GameProgressManager::Level(), 2);
    EXPECT_EQ(game.World().FindComponent<GameManager>()->m_LoadedLevel(), 2);
    EXPECT_EQ(GVGameplay::SimpleBank::Instance()->Money(), 345);
    EXPECT_EQ(GVGameplay::ScoreManager::Instance()->BestScore(), 812);
    EXPECT_FALSE(GVGameplay::SimpleHaptics::Switch());
    const GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core();
    ASSERT_NE(core, nullptr) << "the second game's bootstrap started the core again";
    EXPECT_EQ(core->GetUseStats()->GetNumberOfBoots(), 2);
}

TEST(WholeGame, ThirtyLevelsFromAnEmptyFolderThenTheLoopBuffer) {
    TempDir dir;
    const Outcome run = RunVantage(Play(dir, 30, "--events"));
    ASSERT_EQ(run.code, 0);
    ExpectLivesOfLevels(ParseEvents(run.out), 0, 30, 60);
    EXPECT_EQ(DumpPrefs(dir)["CurrentLevel"], 30);

    // Past the end of the list the last five scenes come round again (loop buffer 5), and each level
    // leaves only its own record behind (the previous level's goes when the next one has arrived,
    // before it starts).
    InProcessGame game(dir);
    std::vector<std::string> scenes;
    game.Events().onEvent = [&](const std::string& event) {
        if (event != "GameStarted")
            return;
        const auto& names = GVGameplay::ScenarioManager::Registered()->LoadedChunkNames();
        const int level = game.World().FindComponent<GameManager>()->m_LoadedLevel();
        EXPECT_EQ(names.size(), 1u) << "level " << level;
        scenes.push_back(names.count(level) ? names.at(level).at(0) : "?");
    };
    ASSERT_TRUE(game.PlayLevels(8));
    game.Quit();
    const std::vector<std::string> expected = {"B17", "B14", "B15", "B13", "B18", "B17", "B14", "B15"};
    EXPECT_EQ(scenes, expected);
}

// The same on the shipped game: all thirty levels from an empty folder, then on past the end of the
// list following the shipped loop buffer.
TEST(WholeGame, TheShippedGameThirtyLevelsAndOnPastTheEnd) {
    if (!ShippedGameLanded())
        GTEST_SKIP() << "the shipped assets do not hold the whole game yet";
    TempDir dir;
    const Outcome run = RunVantage(Play(dir, 30, "--events", TestSupport::AssetsDir()));
    ASSERT_EQ(run.code, 0);
    ExpectLivesOfLevels(ParseEvents(run.out), 0, 30, 60, TestSupport::AssetsDir());
    EXPECT_EQ(DumpPrefs(dir)["CurrentLevel"], 30);

    InProcessGame game(dir, TestSupport::AssetsDir());
    std::vector<std::string> scenes;
    game.Events().onEvent = [&](const std::string& event) {
        if (event != "GameStarted")
            return;
        const GVGameplay::ScenarioManager* generator = GVGameplay::ScenarioManager::Registered();
        const int level = game.World().FindComponent<GameManager>()->m_LoadedLevel();
        const auto& names = generator->LoadedChunkNames();
        EXPECT_EQ(names.size(), 1u) << "level " << level;
        scenes.push_back(names.count(level) ? names.at(level).at(0) : "?");
    };
    ASSERT_TRUE(game.PlayLevels(3));
    game.Quit();
    // Past the thirtieth level the game goes on with the next levels of the list, never back to easier ones.
    std::vector<std::string> expected;
    for (int level = 30; level < 30 + static_cast<int>(scenes.size()); ++level)
        expected.push_back(Chunks::ShippedLevel(level));
    EXPECT_EQ(scenes, expected);
}

TEST(WholeGame, TheUseStatisticsCountEveryBoot) {
    TempDir dir;
    for (int boot = 0; boot < 3; ++boot)
        ASSERT_EQ(
            RunVantage("--headless --frames 3 --quiet --assets " + GAME_ASSETS + " --data-dir " + dir.Str())
                .code,
            0);
    const auto store = Engine::PrefsStore::Open(dir.Path() / "prefs.sqlite3");
    const GVCore::Table prefs = GVCore::SaveData::PreferenceStoreAsTable(*store);
    ASSERT_TRUE(prefs.Contains("BUCKET_USE_STATS"));
    EXPECT_EQ(prefs.At("BUCKET_USE_STATS").AsTable().At("stats_boot_count").AsInt(), 3);
}

TEST(WholeGame, TheSameSeedAndFrameRateGiveTheSameEvents) {
    TempDir a, b, c, d;
    const Outcome first = RunVantage(Play(a, 3, "--events --seed 7"));
    const Outcome second = RunVantage(Play(b, 3, "--events --seed 7"));
    ASSERT_EQ(first.code, 0);
    ASSERT_EQ(second.code, 0);
    EXPECT_FALSE(first.out.empty());
    EXPECT_EQ(first.out, second.out);
    // The bot's own choices follow the seed; any seed and rate still play the levels through.
    const Outcome other = RunVantage(Play(c, 3, "--events --seed 8"));
    ASSERT_EQ(other.code, 0);
    EXPECT_NE(other.out, first.out);
    const Outcome slower = RunVantage(Play(d, 2, "--events --fps 30"));
    ASSERT_EQ(slower.code, 0);
    ExpectLivesOfLevels(ParseEvents(slower.out), 0, 2, 30);
    // The bot plays at every rate the options accept, up to the fastest.
    for (int fps : {300, 1000, 10000}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        TempDir fast;
        const Outcome run = RunVantage(Play(fast, 2, "--events --fps " + std::to_string(fps)));
        ASSERT_EQ(run.code, 0);
        ExpectLivesOfLevels(ParseEvents(run.out), 0, 2, fps);
    }
}

TEST(WholeGame, TheBotGivesUpOnALevelItCannotSolveAndSaysWhy) {
    TempDir dir;
    const Outcome run = RunVantage("--headless --autoplay --quiet --levels 1 --assets " + STUCK_ASSETS +
                                       " --data-dir " + dir.Str(),
                                   true);
    EXPECT_EQ(run.code, Vantage::EXIT_STALLED);
    EXPECT_NE(run.out.find("stage 0 of 'J01' never snapped"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("target (0.00, 150.00)"), std::string::npos) << run.out;
    // It still quit cleanly: the boot was saved.
    EXPECT_TRUE(DumpPrefs(dir).contains("BUCKET_USE_STATS"));
}
