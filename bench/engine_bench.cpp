// Engine overhead: a frame of many components and routines, the load of a large scene file, and the
// check of long parent chains.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Json.h"
#include "engine/platform/Files.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

class Idle : public Engine::Component {
public:
    float m_value = 0;
    static void Describe(Engine::Fields<Idle>& f) { f.Field("m_value", &Idle::m_value); }
    void OnUpdate() override { benchmark::DoNotOptimize(m_value); }
};

Engine::Routine WaitForever() {
    for (;;)
        co_await Engine::Seconds{1e9};
}

// One frame with 1,000 active components with empty updates and 100 routines waiting.
void BM_FrameOf1000ComponentsAnd100Routines(benchmark::State& state) {
    Engine::World world;
    Engine::GameObject* root = world.CreateObject("root");
    std::vector<Idle*> comps;
    for (int i = 0; i < 1000; ++i)
        comps.push_back(
            world.CreateObject("o" + std::to_string(i), i % 10 ? root : nullptr)->AddComponent<Idle>());
    for (int i = 0; i < 100; ++i)
        comps[static_cast<size_t>(i)]->StartRoutine(WaitForever());
    world.Step(1.0 / 60); // start hooks
    for (auto _ : state)
        world.Step(1.0 / 60);
}
BENCHMARK(BM_FrameOf1000ComponentsAnd100Routines)->Unit(benchmark::kMicrosecond);

std::filesystem::path WriteBigScene() {
    auto dir = std::filesystem::temp_directory_path() / "vantage_bench_assets";
    std::filesystem::create_directories(dir / "scenes");
    Engine::Json objects = Engine::Json::array();
    for (int i = 1; i <= 500; ++i) {
        Engine::Json o = {
            {"id", i},
            {"name", "Object" + std::to_string(i)},
            {"parent", i <= 10 ? 0 : (i % 10) + 1},
            {"position", {i * 0.5, 1.0, -2.0}},
            {"rotation", {0, i % 360, 0}},
            {"components", Engine::Json::array({{{"type", "BenchIdle"}, {"fields", {{"m_value", i}}}}})}};
        objects.push_back(o);
    }
    Engine::Files::WriteAllText(dir / "scenes" / "Big.scene.json",
                                Engine::Json{{"objects", objects}}.dump(1));
    return dir;
}

// Reading, checking and building a 500-object scene file, then destroying it.
void BM_Load500ObjectSceneFile(benchmark::State& state) {
    Engine::TypeRegistry::Global().RegisterComponent<Idle>("BenchIdle");
    auto dir = WriteBigScene();
    for (auto _ : state) {
        Engine::World world({.assetsRoot = dir.string()});
        Engine::Scene& s = world.LoadSceneNow("Big");
        benchmark::DoNotOptimize(&s);
        state.PauseTiming();
        world.DestroyEverything();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Load500ObjectSceneFile)->Unit(benchmark::kMillisecond);

// Checking an object list whose parents form chains of the deepest allowed length, for a growing number
// of objects: the fitted complexity is the figure (linear: every object is walked up once).
void BM_CheckParentChains(benchmark::State& state) {
    const long long n = state.range(0);
    const long long depth = Engine::AssetDatabase::MAX_HIERARCHY_DEPTH;
    Engine::Json objects = Engine::Json::array();
    for (long long id = 1; id <= n; ++id)
        objects.push_back({{"id", id}, {"name", "o"}, {"parent", (id - 1) % depth == 0 ? 0 : id - 1}});
    const Engine::Json doc = {{"objects", objects}};
    for (auto _ : state)
        Engine::AssetDatabase::ValidateDocument(doc, "chains");
    state.SetComplexityN(n);
}
BENCHMARK(BM_CheckParentChains)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Reading a data file with a growing array of objects (10 thousand to a million, 2 MB to 180 MB of
// text): the fitted complexity is the figure (linear in the file's size; the nesting guard makes one
// pass over the text).
void BM_ReadDataFileOfObjects(benchmark::State& state) {
    const long long n = state.range(0);
    const auto file = std::filesystem::temp_directory_path() /
                      ("vantage_bench_objects_" + std::to_string(::getpid()) + ".scene.json");
    {
        std::string text = "{\"objects\": [";
        for (long long id = 1; id <= n; ++id) {
            text += (id > 1 ? ",\n" : "\n");
            text += "{\"id\": " + std::to_string(id) + ", \"name\": \"Object" + std::to_string(id) +
                    "\", \"position\": [1.5, 2, -3], \"components\": [{\"type\": \"T\", \"fields\": "
                    "{\"m_v\": 1}}]}";
        }
        text += "]}";
        Engine::Files::WriteAllText(file, text);
        state.SetBytesProcessed(static_cast<int64_t>(text.size()) *
                                static_cast<int64_t>(state.max_iterations));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::AssetDatabase::ReadJsonFile(file, "objects"));
    state.SetComplexityN(n);
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadDataFileOfObjects)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
