// The software mixer: 32 playing sources (half of them resampled) mixed for one second of sound.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_Mix32SourcesOneSecond(benchmark::State& state) {
    Engine::World world;
    auto& audio = Engine::AudioSystem::Of(world);
    audio.SetDriveMode(Engine::AudioDriveMode::Manual);
    for (int i = 0; i < 32; ++i) {
        auto* s = world.CreateObject("source")->AddComponent<Engine::AudioSource>();
        s->SetClip(
            Engine::AudioClip::Tone(200.0f + static_cast<float>(i), 2.0f, 0.05f, i % 2 ? 44100 : 22050));
        s->SetLoop(true);
        s->Play();
    }
    std::vector<float> out(2 * 44100);
    for (auto _ : state) {
        audio.Render(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of sound per second of work.
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32SourcesOneSecond)->Unit(benchmark::kMillisecond);

} // namespace
