// The scenario generator: builds a level out of chunk scenes.
//
// Given a level number it decides which chunk scenes make up the level, loads them additively, records
// what it loaded, lets every arriving chunk place itself after the previous one (RegisterChunk), calls
// its caller back one frame later, and on request unloads exactly what it loaded for that level.
//
// Which scenes make up a level follows the configured mode (Loader). In both difficulty modes the fixed
// lists of Chunks::LevelOverride take precedence for the levels they cover.
//
// Only one generation should be in progress at a time: the level being generated and the placement
// position are shared by every registration.
#pragma once

#include "base/MonoSingleton.h"
#include "engine/assets/Fields.h"
#include "engine/math/Vec3.h"
#include "level/ScenarioDifficulty.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GVGameplay {

class Chunk;

// The generation modes.
enum class Loader : int {
    // One chunk per entry of the designer's difficulty table for the level, drawn from that difficulty.
    OVERRIDE_DIFFICULTY = 0,
    // The one scene Chunks::SimpleLevels[n], looping past the end of the list.
    LOAD_SIMPLE = 1,
    // Chunks::ScenarioSizes chunks of random difficulty around n / 5, drawn from that difficulty.
    SCALE_DIFFICULTY = 2,
    // The game's own: the shipped list (Chunks::ShippedLevel) one scene a level, then, past its end,
    // one chunk of the top difficulty a level (TopDifficultyChunk). The growing difficulty n / 5 of
    // SCALE_DIFFICULTY is past the hardest list from level 20 on, so every level after the list is of
    // the top difficulty; the levels never loop back to easier ones.
    LOAD_SHIPPED = 3,
};

class ScenarioManager : public GVCore::Utils::MonoSingleton<ScenarioManager> {
public:
    using Callback = std::function<void()>;

    // ---- Building and cleaning levels ----
    // Builds level `scenarioIndex`; `scenarioLoaded` (may be empty) is called once, one frame later,
    // when the requested scenes have arrived. With `resetPosition` the level is placed at the origin,
    // otherwise where the previous level ended. A negative level number throws std::out_of_range.
    void GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition);
    // A level made of the one named scene, with no start offset and no starter, in-between or final
    // chunk.
    void GenerateSceneByName(int scenarioIndex, const std::string& sceneName, Callback scenarioLoaded,
                             bool resetPosition);
    // Destroys the level's chunks and requests the unloads of its scenes now, forgets the level, and
    // calls `callback` (may be empty) one frame later, while the unloads may still be running.
    void CleanScenario(int index, Callback callback);
    // The same for every level still recorded.
    void CleanAll(Callback callback);
    // The immediate part of the clean-up: chunk objects destroyed, scene unloads requested.
    void UnloadScenario(int index);
    // Records the scene under the level and requests its additive load; an empty name does nothing.
    void LoadChunk(const std::string& sceneName, int scenarioIndex);
    // Called by every chunk at its creation, after it has moved itself to NextChunkPosition().
    void RegisterChunk(Chunk* newChunk);

    // ---- Placement ----
    // Where the next chunk will be placed: the registered generator's position, read without creating
    // a generator (one that does not exist yet would start at the origin).
    static Engine::Vec3 NextChunkPosition();
    // Where the level being generated began (same rule).
    static Engine::Vec3 CurrentChunkPosition();

    // ---- Settings ----
    const std::shared_ptr<ScenarioDifficulty>& GetScenarioDifficulty() const { return m_difficultyOverride; }
    void Configure(Loader loader, std::shared_ptr<ScenarioDifficulty> difficulty, bool assureEveryChunk);
    // Valid values are -1 (no loop: the last level is replayed) and 1 to the length of
    // Chunks::SimpleLevels. Any other value is rejected with a logged error and -1 is used instead.
    void SetLoopedLevelBuffer(int loopedLevelBuffer);
    Loader GetLoader() const { return m_loader; }
    bool AssureEveryChunk() const { return m_assureEveryChunk; }
    int LoopedLevelBuffer() const { return m_loopedLevelbuffer; }

    // ---- The rules of level composition ----
    int GetLevelSize(int scenarioIndex) const;
    int GetTotalDifficulty(int scenarioIndex) const;
    // The scene index played at level `levelIndex` past the end of Chunks::SimpleLevels: the last
    // `buffer` scenes are replayed in order. With the no-loop buffer (-1) it is the last scene.
    // Throws std::out_of_range for a level inside the list.
    int GetLoopedLevel(int levelIndex) const;
    void GenerateDifficultyArray(int scenarioIndex);
    // The chunk of level `levelIndex` past the shipped list: Chunks::TopDifficultyChunks in an order of
    // their own for every round through them, so each is played once a round and never twice in a row.
    // Touches no random generator (the same on every platform). Throws std::out_of_range for a level of
    // the list.
    static const std::string& TopDifficultyChunk(int levelIndex);

    // ---- Records ----
    // Both throw std::out_of_range when the level is not recorded.
    int GetScenarioSize(int index) const;
    const std::vector<Engine::Ref<Chunk>>& GetChunksForLevel(int levelIndex) const;
    // Fraction of a vertical position within the current level; 0 when the level has no height.
    float CalculateProgress(float position) const;

    const std::map<int, std::vector<std::string>>& LoadedChunkNames() const { return m_loadedChunkNames; }
    const std::map<int, std::vector<Engine::Ref<Chunk>>>& LoadedChunkRoots() const {
        return m_loadedChunkRoots;
    }
    // The chosen-chunk counts of the MAX_RECORDED_SIZES levels generated nearest the last one (by
    // number); the counts of levels farther away are dropped.
    const std::map<int, int>& LevelSizes() const { return m_levelSizes; }
    static constexpr size_t MAX_RECORDED_SIZES = 16;
    const std::vector<int>& DifficultyArray() const { return m_difficultyArray; }
    int LoadingScenario() const { return m_loadingScenario; }
    // The key under which a level's scene names are recorded (levels past the end of a list that does
    // not loop share the last level's).
    int NameKey(int index) const;

    void OnCreate() override;

    static void Describe(Engine::Fields<ScenarioManager>& f);

protected:
    void Init() override {}

private:
    static bool IsValidLoopBuffer(int buffer);
    bool NoLoop() const;
    // Rejects an invalid loop buffer (logged, replaced by -1).
    void CheckLoopBuffer();
    void ChooseScaledChunks(int n);
    Engine::Routine AfterSceneLoadedActions(Callback scenarioLoaded);
    Engine::Routine CleanRoutine(int index, Callback callback);

    // Settings.
    Loader m_loader = Loader::OVERRIDE_DIFFICULTY;
    std::shared_ptr<ScenarioDifficulty> m_difficultyOverride;
    bool m_assureEveryChunk = false;
    // -1: an instance made on demand has no loop (0 is not a valid buffer).
    int m_loopedLevelbuffer = -1;

    // State.
    Engine::Vec3 m_lastPosition{0, 0, 0};
    Engine::Vec3 m_firsPosition{0, 0, 0};
    std::map<int, std::vector<std::string>> m_loadedChunkNames;
    std::map<int, std::vector<Engine::Ref<Chunk>>> m_loadedChunkRoots;
    std::map<int, int> m_levelSizes;
    std::vector<int> m_difficultyArray;
    int m_loadingScenario = 0;
};

} // namespace GVGameplay

VANTAGE_ENUM_NAMES(GVGameplay::Loader, {
                                           {"OVERRIDE_DIFFICULTY", GVGameplay::Loader::OVERRIDE_DIFFICULTY},
                                           {"LOAD_SIMPLE", GVGameplay::Loader::LOAD_SIMPLE},
                                           {"SCALE_DIFFICULTY", GVGameplay::Loader::SCALE_DIFFICULTY},
                                           {"LOAD_SHIPPED", GVGameplay::Loader::LOAD_SHIPPED},
                                       })
