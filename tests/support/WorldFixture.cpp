#include "tests/support/WorldFixture.h"

#include "game/SystemStatics.h"
#include "game/SystemTypes.h"

namespace TestSupport {

void WorldFixture::SetUp() {
    Vantage::RegisterSystemTypes();
    m_store = Engine::PrefsStore::InMemory();
    Engine::Prefs::Install(m_store.get());
    Vantage::ResetSystemStaticsForTests();
}

void WorldFixture::TearDown() {
    m_world.reset();
    Vantage::ResetSystemStaticsForTests();
    Engine::Prefs::Install(nullptr);
}

Engine::World& WorldFixture::CreateWorld(const std::string& assetsRoot) {
    m_world.reset();
    m_world = std::make_unique<Engine::World>(Engine::WorldOptions{assetsRoot});
    return *m_world;
}

void WorldFixture::Steps(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        m_world->Step(dt);
}

} // namespace TestSupport
