#include "level/ScenarioManager.h"

#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/World.h"
#include "level/Chunk.h"
#include "level/Chunks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <stdexcept>

namespace GVGameplay {

namespace {

constexpr int SIMPLE_LEVEL_COUNT = static_cast<int>(Chunks::SimpleLevels.size());

// The engine's process-wide generator: an integer in [min, max), min when both are equal.
int Draw(int min, int max) {
    return Engine::Random::Range(min, max);
}

// The order of the top-difficulty chunks in round `round`: a Fisher-Yates shuffle driven by SplitMix64
// from the round's number, so that every platform plays the same levels.
std::vector<size_t> RoundOrder(long long round) {
    const size_t count = Chunks::TopDifficultyChunks.size();
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::uint64_t state = static_cast<std::uint64_t>(round) + Chunks::RandomSeedFudge;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    for (size_t m = count; m > 1; --m)
        std::swap(order[m - 1], order[static_cast<size_t>(next() % m)]);
    return order;
}

} // namespace

const std::string& ScenarioManager::TopDifficultyChunk(int levelIndex) {
    if (levelIndex < Chunks::SHIPPED_LEVEL_COUNT)
        throw std::out_of_range("ScenarioManager::TopDifficultyChunk: level " + std::to_string(levelIndex) +
                                " is in the shipped list");
    const long long count = static_cast<long long>(Chunks::TopDifficultyChunks.size());
    const long long past = static_cast<long long>(levelIndex) - Chunks::SHIPPED_LEVEL_COUNT;
    const long long round = past / count;
    std::vector<size_t> order = RoundOrder(round);
    // A round never begins with the chunk that the one before ended with.
    if (round > 0 && count > 1 && RoundOrder(round - 1).back() == order.front())
        std::swap(order[0], order[1]);
    return Chunks::TopDifficultyChunks[order[static_cast<size_t>(past % count)]];
}

void ScenarioManager::Describe(Engine::Fields<ScenarioManager>& f) {
    f.Field("m_loader", &ScenarioManager::m_loader)
        .Field("m_difficultyOverride", &ScenarioManager::m_difficultyOverride)
        .Field("m_assureEveryChunk", &ScenarioManager::m_assureEveryChunk)
        .Field("m_loopedLevelbuffer", &ScenarioManager::m_loopedLevelbuffer);
}

void ScenarioManager::OnCreate() {
    // The editor's settings have been read by now: refuse a loop buffer outside the list.
    CheckLoopBuffer();
    MonoSingleton<ScenarioManager>::OnCreate();
}

// ---- Settings ----

bool ScenarioManager::IsValidLoopBuffer(int buffer) {
    return buffer == -1 || (buffer >= 1 && buffer <= SIMPLE_LEVEL_COUNT);
}

bool ScenarioManager::NoLoop() const {
    // A buffer that slipped past the checks behaves as no loop too.
    return m_loopedLevelbuffer == -1 || !IsValidLoopBuffer(m_loopedLevelbuffer);
}

void ScenarioManager::CheckLoopBuffer() {
    if (IsValidLoopBuffer(m_loopedLevelbuffer))
        return;
    Engine::Log::Error("ScenarioManager: looped level buffer " + std::to_string(m_loopedLevelbuffer) +
                           " is not valid (use -1 for no loop, or 1 to " +
                           std::to_string(SIMPLE_LEVEL_COUNT) + "); using -1",
                       OwnerPtr() ? Owner().Name() : std::string());
    m_loopedLevelbuffer = -1;
}

void ScenarioManager::Configure(Loader loader, std::shared_ptr<ScenarioDifficulty> difficulty,
                                bool assureEveryChunk) {
    m_loader = loader;
    m_difficultyOverride = std::move(difficulty);
    m_assureEveryChunk = assureEveryChunk;
    CheckLoopBuffer();
}

void ScenarioManager::SetLoopedLevelBuffer(int loopedLevelBuffer) {
    m_loopedLevelbuffer = loopedLevelBuffer;
    CheckLoopBuffer();
}

// ---- Placement ----

Engine::Vec3 ScenarioManager::NextChunkPosition() {
    const ScenarioManager* generator = Registered();
    return generator ? generator->m_lastPosition : Engine::Vec3{0, 0, 0};
}

Engine::Vec3 ScenarioManager::CurrentChunkPosition() {
    const ScenarioManager* generator = Registered();
    return generator ? generator->m_firsPosition : Engine::Vec3{0, 0, 0};
}

void ScenarioManager::RegisterChunk(Chunk* newChunk) {
    if (!newChunk)
        throw std::invalid_argument("ScenarioManager::RegisterChunk: the chunk is null");
    // 1. Where this chunk ends; 2. the next chunk starts there (plus the offsets); 3. file the chunk
    // under the level being generated.
    const Engine::Vec3 end = newChunk->Owner().Position() + newChunk->EndPoint();
    m_lastPosition = end + Chunks::CHUNK_BETWEEN_OFFSET + Chunks::CHUNK_START_OFFSET;
    m_loadedChunkRoots[m_loadingScenario].push_back(Engine::Ref<Chunk>(newChunk));
}

// ---- Composition rules ----

int ScenarioManager::GetLevelSize(int scenarioIndex) const {
    if (scenarioIndex < 0)
        throw std::out_of_range("ScenarioManager::GetLevelSize: level " + std::to_string(scenarioIndex) +
                                " is negative");
    const int last = static_cast<int>(Chunks::ScenarioSizes.size()) - 1;
    return Chunks::ScenarioSizes[static_cast<size_t>(std::min(scenarioIndex, last))];
}

int ScenarioManager::GetTotalDifficulty(int scenarioIndex) const {
    const int x = Chunks::IncreaseDifficultEveryXLevels;
    if (x == 0)
        return 0;
    if (x == -1)
        return -scenarioIndex;
    return scenarioIndex / x;
}

int ScenarioManager::GetLoopedLevel(int levelIndex) const {
    const int l = SIMPLE_LEVEL_COUNT;
    if (levelIndex < l)
        throw std::out_of_range("ScenarioManager::GetLoopedLevel: level " + std::to_string(levelIndex) +
                                " is not past the end of the " + std::to_string(l) + " simple levels");
    const int b = m_loopedLevelbuffer;
    if (NoLoop())
        return l - 1;
    return ((levelIndex - l) % b) + l - b;
}

void ScenarioManager::GenerateDifficultyArray(int scenarioIndex) {
    // 1. A fresh array of the level's size, aimed at its total difficulty.
    const int size = GetLevelSize(scenarioIndex);
    const int t = GetTotalDifficulty(scenarioIndex);
    m_difficultyArray.assign(static_cast<size_t>(std::max(size, 0)), 0);
    // 2. Nothing to fill.
    if (size < 1)
        return;
    // 3. One of t - 2, t - 1, t per chunk, never below 0.
    for (int i = 0; i < size; ++i)
        m_difficultyArray[static_cast<size_t>(i)] = std::max(Draw(t - 2, t + 1), 0);
    // 4. Fisher-Yates from the end.
    int m = size;
    while (m > 1) {
        const int r = Draw(0, m);
        m = m - 1;
        std::swap(m_difficultyArray[static_cast<size_t>(m)], m_difficultyArray[static_cast<size_t>(r)]);
    }
}

// ---- Building ----

int ScenarioManager::NameKey(int index) const {
    if (m_loader == Loader::LOAD_SIMPLE && NoLoop() && index >= SIMPLE_LEVEL_COUNT)
        return SIMPLE_LEVEL_COUNT - 1;
    return index;
}

void ScenarioManager::LoadChunk(const std::string& sceneName, int scenarioIndex) {
    if (sceneName.empty())
        return;
    m_loadedChunkNames[scenarioIndex].push_back(sceneName);
    GetWorld().LoadScene(sceneName, Engine::LoadSceneMode::Additive);
}

// Generating level n:
//   1. n is the level being generated, with no chunk chosen yet;
//   2. where it begins: the origin when resetPosition, else where the previous level ended;
//   3. the start offset is added;
//   4. the starter chunk is loaded;
//   5. the level's chunks, by the first case that matches (simple levels, an override list, scaled or
//      overridden difficulties);
//   6. the final chunk is loaded;
//   7. once the chunks are in, the after-load actions run and scenarioLoaded is called.
void ScenarioManager::GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition) {
    const int n = scenarioIndex;
    if (n < 0)
        throw std::out_of_range("ScenarioManager::GenerateScenario: level " + std::to_string(n) +
                                " is negative");

    // 1. The level being generated; its chosen-chunk count starts at 0.
    m_loadingScenario = n;
    m_levelSizes[n] = 0;
    // Only the levels near this one keep their count: a run of any length holds a fixed number.
    while (m_levelSizes.size() > MAX_RECORDED_SIZES) {
        const bool lowFarther = n - m_levelSizes.begin()->first > m_levelSizes.rbegin()->first - n;
        m_levelSizes.erase(lowFarther ? m_levelSizes.begin() : std::prev(m_levelSizes.end()));
    }
    // 2. Where the level begins.
    if (resetPosition) {
        m_lastPosition = Engine::Vec3{0, 0, 0};
        m_firsPosition = Engine::Vec3{0, 0, 0};
    } else {
        m_firsPosition = m_lastPosition;
    }
    // 3.
    m_lastPosition = m_lastPosition + Chunks::SCENARIO_START_OFFSET;
    // 4.
    LoadChunk(Chunks::StarterChunk, n);

    // 5. The level's chunks, by the first matching case.
    int finalKey = n;
    if (m_loader == Loader::LOAD_SIMPLE) {
        int k = n;
        if (n >= SIMPLE_LEVEL_COUNT) {
            if (NoLoop()) {
                // No loop: the last level is replayed and its names are recorded under it.
                k = SIMPLE_LEVEL_COUNT - 1;
                finalKey = SIMPLE_LEVEL_COUNT - 1;
            } else {
                k = GetLoopedLevel(n);
            }
        }
        LoadChunk(Chunks::SimpleLevels[static_cast<size_t>(k)], finalKey);
        LoadChunk(Chunks::InBetweenChunk, finalKey);
    } else if (m_loader == Loader::LOAD_SHIPPED) {
        LoadChunk(n < Chunks::SHIPPED_LEVEL_COUNT ? Chunks::ShippedLevel(n) : TopDifficultyChunk(n), n);
        LoadChunk(Chunks::InBetweenChunk, n);
    } else if (n < static_cast<int>(Chunks::LevelOverride.size())) {
        const auto& names = Chunks::LevelOverride[static_cast<size_t>(n)];
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0)
                LoadChunk(Chunks::InBetweenChunk, n);
            LoadChunk(names[i], n);
            m_levelSizes[n] += 1;
        }
    } else if (m_loader == Loader::SCALE_DIFFICULTY) {
        ChooseScaledChunks(n);
    } else if (m_loader == Loader::OVERRIDE_DIFFICULTY) {
        Engine::Random::InitState(n + Chunks::RandomSeedFudge);
        if (m_difficultyOverride && n < static_cast<int>(m_difficultyOverride->Levels.size())) {
            for (Difficulty d : m_difficultyOverride->Levels[static_cast<size_t>(n)].m_chunkDifficulties) {
                const int list = static_cast<int>(d);
                if (list < 0 || list >= static_cast<int>(Chunks::ChunksByDifficulty.size()))
                    throw std::out_of_range("ScenarioManager: difficulty " + std::to_string(list) +
                                            " of level " + std::to_string(n) + " has no chunk list");
                const auto& names = Chunks::ChunksByDifficulty[static_cast<size_t>(list)];
                const int i = Draw(0, static_cast<int>(names.size()));
                if (i < 0 || i >= static_cast<int>(names.size()))
                    throw std::out_of_range("ScenarioManager: the chunk list of difficulty " +
                                            std::to_string(list) + " is empty");
                LoadChunk(names[static_cast<size_t>(i)], n);
            }
        }
    }

    // 6.
    LoadChunk(Chunks::FinalChunk, finalKey);
    // 7.
    StartRoutine(AfterSceneLoadedActions(std::move(scenarioLoaded)));
}

void ScenarioManager::ChooseScaledChunks(int n) {
    // 1. The difficulties come from whatever state the generator is in.
    GenerateDifficultyArray(n);
    // 2. The chunk draws are those of the level's seed.
    Engine::Random::InitState(n + Chunks::RandomSeedFudge);
    // 3. Only advances the generator.
    if (m_assureEveryChunk)
        (void)Draw(0, static_cast<int>(m_difficultyArray.size()));
    // 4. One chunk per entry.
    const int lists = static_cast<int>(Chunks::ChunksByDifficulty.size());
    for (size_t i = 0; i < m_difficultyArray.size(); ++i) {
        const int d = m_difficultyArray[i];
        std::string name;
        if (d >= 0) {
            // The hardest list not above d; the last name of a list is never drawn.
            const auto& names = Chunks::ChunksByDifficulty[static_cast<size_t>(std::min(d, lists - 1))];
            const int count = static_cast<int>(names.size());
            if (count == 0)
                throw std::out_of_range("ScenarioManager: the chunk list of difficulty " +
                                        std::to_string(std::min(d, lists - 1)) + " is empty");
            const int index = Draw(0, count - 1);
            name = names[static_cast<size_t>(std::clamp(index, 0, count - 1))];
        }
        if (i > 0)
            LoadChunk(Chunks::InBetweenChunk, n);
        LoadChunk(name, n);
        m_levelSizes[n] += 1;
    }
}

void ScenarioManager::GenerateSceneByName(int scenarioIndex, const std::string& sceneName,
                                          Callback scenarioLoaded, bool resetPosition) {
    m_loadingScenario = scenarioIndex;
    if (resetPosition) {
        m_lastPosition = Engine::Vec3{0, 0, 0};
        m_firsPosition = Engine::Vec3{0, 0, 0};
    } else {
        m_firsPosition = m_lastPosition;
    }
    LoadChunk(sceneName, scenarioIndex);
    StartRoutine(AfterSceneLoadedActions(std::move(scenarioLoaded)));
}

Engine::Routine ScenarioManager::AfterSceneLoadedActions(Callback scenarioLoaded) {
    // By the next frame's routines the requested scenes have arrived and every chunk has registered.
    co_await Engine::NextFrame{};
    if (scenarioLoaded)
        scenarioLoaded();
}

// ---- Cleaning ----

void ScenarioManager::CleanScenario(int index, Callback callback) {
    StartRoutine(CleanRoutine(index, std::move(callback)));
}

void ScenarioManager::CleanAll(Callback callback) {
    CleanScenario(-1, std::move(callback));
}

Engine::Routine ScenarioManager::CleanRoutine(int index, Callback callback) {
    if (index == -1) {
        // 1. Every recorded level: those with registered chunks too, since a level past the end of a
        //    list that does not loop files its names under the list's last level, not its own.
        std::set<int> levels;
        for (const auto& [level, names] : m_loadedChunkNames)
            levels.insert(level);
        for (const auto& [level, roots] : m_loadedChunkRoots)
            levels.insert(level);
        for (int level : levels)
            UnloadScenario(level);
        m_loadedChunkRoots.clear();
        m_loadedChunkNames.clear();
    } else {
        // 2. One level; its names are forgotten under the key they were recorded under.
        UnloadScenario(index);
        m_loadedChunkRoots.erase(index);
        m_loadedChunkNames.erase(NameKey(index));
    }
    // 3. The unloads may still be running when the callback comes.
    co_await Engine::NextFrame{};
    if (callback)
        callback();
}

void ScenarioManager::UnloadScenario(int index) {
    // 1. Nothing registered under the level: nothing is unloaded.
    auto roots = m_loadedChunkRoots.find(index);
    if (roots == m_loadedChunkRoots.end() || roots->second.empty())
        return;
    // The copies of the scenes this level loaded are those its chunks live in; another level may have
    // loaded the same scene, and its copy (another chunk's) is not this level's to unload.
    std::vector<Engine::Scene*> own;
    std::set<const Engine::Scene*> others;
    for (const auto& [level, chunks] : m_loadedChunkRoots)
        for (const Engine::Ref<Chunk>& chunk : chunks)
            if (Chunk* live = chunk.Get())
                if (Engine::Scene* scene = live->Owner().GetScene()) {
                    if (level == index)
                        own.push_back(scene);
                    else
                        others.insert(scene);
                }
    // 2. The chunk objects go first (end of this frame).
    for (const Engine::Ref<Chunk>& chunk : roots->second)
        if (Chunk* live = chunk.Get())
            GetWorld().Destroy(&live->Owner());
    // 3, 4. Then the scenes recorded under the level's name key, asynchronously: for each name, a copy
    // holding one of this level's chunks, else one holding no other level's.
    auto names = m_loadedChunkNames.find(NameKey(index));
    if (names == m_loadedChunkNames.end())
        return;
    for (const std::string& name : names->second) {
        Engine::Scene* pick = nullptr;
        for (Engine::Scene* scene : own)
            if (scene->Name() == name && !scene->IsUnloading()) {
                pick = scene;
                break;
            }
        if (!pick)
            for (Engine::Scene* scene : GetWorld().LoadedScenes())
                if (scene->Name() == name && !scene->IsUnloading() && !others.count(scene)) {
                    pick = scene;
                    break;
                }
        if (pick)
            GetWorld().UnloadSceneAsync(*pick);
    }
}

// ---- Records ----

int ScenarioManager::GetScenarioSize(int index) const {
    auto it = m_levelSizes.find(index);
    if (it == m_levelSizes.end())
        throw std::out_of_range("ScenarioManager::GetScenarioSize: level " + std::to_string(index) +
                                " is not recorded");
    return it->second;
}

const std::vector<Engine::Ref<Chunk>>& ScenarioManager::GetChunksForLevel(int levelIndex) const {
    auto it = m_loadedChunkRoots.find(levelIndex);
    if (it == m_loadedChunkRoots.end())
        throw std::out_of_range("ScenarioManager::GetChunksForLevel: level " + std::to_string(levelIndex) +
                                " has no registered chunk");
    return it->second;
}

float ScenarioManager::CalculateProgress(float position) const {
    const float first = m_firsPosition.y;
    const float last = m_lastPosition.y;
    // A level without height has no progress (this also keeps the division defined).
    if (last == first)
        return 0;
    return (position - first) / (last - first);
}

} // namespace GVGameplay
