/*
 * Gives each test its own preference store and world between two resets of the process-wide state.
 */
#include "tests/support/WorldFixture.h"

#include "engine/platform/StaticResets.h"
#include "game/SystemTypes.h"
#include "tests/support/Files.h"
#include "ui/Localization.h"

namespace TestSupport {

namespace {
// The shared pointer keeps the table alive after the local database is gone.
std::shared_ptr<Engine::Asset> ShippedStrings() {
    Engine::AssetDatabase shipped(AssetsDir());
    return shipped.Load<UI::StringTable>(UI::StringTable::ASSET_PATH);
}
} // namespace

void WorldFixture::SetUp() {
    Vantage::RegisterSystemTypes();
    m_store = Engine::PrefsStore::InMemory();
    Engine::Prefs::Install(m_store.get());
    Engine::StaticResets::ResetAll();
}

void WorldFixture::TearDown() {
    // The world is destroyed while the preference store is still installed.
    m_world.reset();
    Engine::StaticResets::ResetAll();
    Engine::Prefs::Install(nullptr);
}

Engine::World& WorldFixture::CreateWorld(const std::string& assetsRoot) {
    // Freed first, because assignment alone would build the new world while the old one still
    // lived.
    m_world.reset();
    m_world = std::make_unique<Engine::World>(Engine::WorldOptions{assetsRoot});
    // The screens of a fixture folder read their words from the game's string table.
    if (!m_world->Assets().HasAsset(UI::StringTable::ASSET_PATH))
        m_world->Assets().Add(UI::StringTable::ASSET_PATH, ShippedStrings());
    return *m_world;
}

void WorldFixture::Steps(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        m_world->Step(dt);
}

} // namespace TestSupport
