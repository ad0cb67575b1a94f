#include "tests/support/LevelFixture.h"

#include "engine/assets/Json.h"

namespace TestSupport {

Engine::Json ChunkScene(const std::string& name, float endX) {
    return Engine::Json::parse(
        R"({"objects": [{"id": 1, "name": ")" + name +
        R"(", "active": true, "parent": 0, "components": [{"type": "GVGameplay.Chunk", "fields": {"m_endPoint": [)" +
        std::to_string(endX) + R"(, 0, 0]}}]}]})");
}

void LevelFixture::SetUp() {
    WorldFixture::SetUp();
    CreateWorld(FixtureRoot("level"));
    // The shipped levels and the top-difficulty chunks, each a plain chunk one unit long (in place of the
    // game-flow fixtures of the same names).
    for (const auto* list : {&Chunks::SimpleLevels, &Chunks::FurtherLevels})
        for (const std::string& name : *list)
            m_world->Assets().AddSceneDocument(name, ChunkScene(name, 1));
    for (const std::string& name : Chunks::TopDifficultyChunks)
        m_world->Assets().AddSceneDocument(name, ChunkScene(name, 1));
}

GVGameplay::ScenarioManager& LevelFixture::Generator(GVGameplay::Loader loader,
                                                     std::shared_ptr<ScenarioDifficulty> difficulty,
                                                     bool assure) {
    auto* generator = m_world->CreateObject("Generator")->AddComponent<GVGameplay::ScenarioManager>();
    generator->Configure(loader, std::move(difficulty), assure);
    return *generator;
}

} // namespace TestSupport
