// Palettes by level number and the recolouring of sprites, images, camera backgrounds and texts.
#include "tests/support/PuzzleFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "puzzle/ProjectPaletteManager.h"
#include "puzzle/Recolour.h"

#include <memory>
#include <vector>

namespace PuzzleTest {

using namespace TestSupport;
namespace {

using Engine::Rgba;
using Location = ProjectPaletteManager::Location;

// The fixture places a palette manager whose colours reveal the palette's index, then checks how a
// level number becomes a palette and how Recolour components paint that palette's colours onto
// their targets. The manager and the fixture share the same palette objects, so a test can edit
// one in place and see whether a later event picks the change up. MakeManager has to come before a
// Recolour on an active object, because that component colours its targets as soon as it is
// created. The loaded level stays at -1 throughout, which is why the recolouring tests expect
// palette 0.
class PaletteTest : public PuzzleFixture {
protected:
    // A placed palette manager with `count` palettes: palette i has background (i/10, 0, 0) and
    // gradient (0, i/10, 1).
    ProjectPaletteManager* MakeManager(int count = 8, int numPalettes = 5) {
        IdleGameManager(); // the loaded level number stays -1
        auto* manager = World().CreateObject("Palettes")->AddComponent<ProjectPaletteManager>();
        manager->m_numPalettes = numPalettes;
        m_palettes.clear();
        for (int i = 0; i < count; ++i) {
            // The same shared pointer goes into both lists, so tests can compare palettes by
            // identity.
            auto p = std::make_shared<ProjectPalette>();
            // Palette 3, for example, has a background red of 0.3 and a gradient green of 0.3.
            p->background = Rgba(static_cast<float>(i) / 10, 0, 0, 1);
            p->gradient = Rgba(0, static_cast<float>(i) / 10, 1, 1);
            m_palettes.push_back(p);
            manager->m_palettes.push_back(p);
        }
        return manager;
    }
    std::vector<std::shared_ptr<ProjectPalette>> m_palettes;
};

TEST_F(PaletteTest, ThePaletteNumberIsZeroUpToTheThresholdThenLMinusRoundedTenthHalvesToEven) {
    struct Row {
        int level;
        int number;
    };
    // Past the threshold the number is the level minus a tenth of it, rounded. Level 15 gives 1.5,
    // rounded to 2, so 13, the same as level 14. Level 25 gives 2.5, which rounds to the even 2,
    // so 23, where rounding halves up would give 22.
    const Row rows[] = {{-1, 0},  {0, 0},   {3, 0},   {5, 0},   {6, 5},   {9, 8},   {14, 13},
                        {15, 13}, {16, 14}, {25, 23}, {35, 31}, {45, 41}, {55, 49}, {100, 90}};
    for (const Row& r : rows)
        EXPECT_EQ(ProjectPaletteManager::PaletteNumberFor(r.level, 5), r.number) << "level " << r.level;
    // A threshold of -1 puts level 0 past it, so the formula itself runs and has to give zero.
    EXPECT_EQ(ProjectPaletteManager::PaletteNumberFor(0, -1), 0) << "0 - round(0) with no threshold";
}

TEST_F(PaletteTest, BeforeAnyLevelIsLoadedThePaletteIsNumberZero) {
    ProjectPaletteManager* manager = MakeManager();
    EXPECT_EQ(GameManager::Instance()->m_LoadedLevel(), -1);
    // Level -1 lies below the threshold, so it takes the number 0 and no negative index arises.
    EXPECT_EQ(manager->GetNewIndex(), 0);
    EXPECT_EQ(manager->GetColourForlocation(Location::BACKGROUND_COLOR), m_palettes[0]->background);
    EXPECT_EQ(manager->GetColourForlocation(Location::GRADIANT_COLOR), m_palettes[0]->gradient);
}

TEST_F(PaletteTest, NumbersPastTheListWrapAround) {
    ProjectPaletteManager* manager = MakeManager(8, 5);
    // The index is the remainder by the list size: 13 % 8 is 5, and 8 % 8 starts again at 0.
    EXPECT_EQ(manager->GetPaletteForLevel(13), m_palettes[5]);
    EXPECT_EQ(manager->GetPaletteForLevel(8), m_palettes[0]);
    EXPECT_EQ(manager->GetPalette(7), m_palettes[7]);
    // The worked levels with 8 palettes and a threshold of 5.
    const std::pair<int, int> levels[] = {{0, 0}, {5, 0}, {6, 5}, {9, 0}, {15, 5}, {25, 7}};
    // Both steps together: level 25 becomes number 23, and 23 % 8 is 7. Level 9 becomes number 8
    // and so returns to palette 0.
    for (auto [level, palette] : levels)
        EXPECT_EQ(manager->GetPalette(ProjectPaletteManager::PaletteNumberFor(level, 5)), m_palettes[palette])
            << "level " << level;
}

TEST_F(PaletteTest, ALocationOutsideTheTableIsMagenta) {
    ProjectPaletteManager* manager = MakeManager();
    // A value outside the named locations gives a conspicuous colour and does not throw, unlike a
    // palette list that cannot be used.
    EXPECT_EQ(manager->GetColourForlocation(static_cast<Location>(2)), Rgba(1, 0, 1, 1));
    EXPECT_EQ(manager->GetColourForlocation(static_cast<Location>(-1)), Rgba(1, 0, 1, 1));
}

TEST_F(PaletteTest, UnusablePaletteListsAreClearErrors) {
    // With an empty list there is no size to take a remainder by, so this must be refused before
    // the division.
    ProjectPaletteManager* manager = MakeManager(0);
    EXPECT_THROW(manager->GetPaletteForLevel(0), std::logic_error);
    // Entry 0 exists but is only of the base type, and entry 1 is null. Both have to be refused
    // when asked for, not when the list is filled.
    manager->m_palettes = {std::make_shared<GVGameplay::SimplePaletteScriptable>(), nullptr};
    EXPECT_THROW(manager->GetPalette(0), std::logic_error) << "not a ProjectPalette";
    EXPECT_THROW(manager->GetPalette(1), std::logic_error) << "none";
    // In C++ -1 % 2 is -1, so the index stays negative. std::out_of_range derives from
    // std::logic_error, which makes this check narrower than those above.
    EXPECT_THROW(manager->GetPaletteForLevel(-1), std::out_of_range) << "the remainder keeps the sign";
}

TEST_F(PaletteTest, TheTypedInstanceIsThePlacedManager) {
    ProjectPaletteManager* manager = MakeManager();
    EXPECT_EQ(ProjectPaletteManager::Instance(), manager);
    EXPECT_FALSE(ProjectPaletteManager::isTemporaryInstance());
}

// ---- Recolour ----

TEST_F(PaletteTest, AnObjectWithASpriteAndAnImageAddsOnlyTheSprite) {
    MakeManager();
    Engine::GameObject* obj = World().CreateObject("Both");
    auto* sprite = obj->AddComponent<Engine::SpriteRenderer>();
    auto* image = obj->AddComponent<Engine::Image>();
    // White differs from the black background of palette 0, so an image that was painted by
    // mistake would show.
    image->SetColor(Rgba::White());
    // Added after the sprite and the image, because the component looks for its neighbours on
    // creation.
    auto* recolour = obj->AddComponent<Recolour>();
    ASSERT_EQ(recolour->m_sprites.size(), 1u);
    EXPECT_EQ(recolour->m_sprites[0].Get(), sprite);
    EXPECT_TRUE(recolour->m_images.empty());
    EXPECT_EQ(sprite->Color(), m_palettes[0]->background) << "coloured when created";
    EXPECT_EQ(image->Color(), Rgba::White());

    // Without a sprite on the object, its image is taken instead.
    Engine::GameObject* imageOnly = World().CreateObject("ImageOnly");
    auto* ownImage = imageOnly->AddComponent<Engine::Image>();
    auto* r2 = imageOnly->AddComponent<Recolour>();
    ASSERT_EQ(r2->m_images.size(), 1u);
    EXPECT_EQ(r2->m_images[0].Get(), ownImage);
}

TEST_F(PaletteTest, TheOwnRendererIsNeverAddedTwiceAndListedElementsAreAllColoured) {
    MakeManager();
    Engine::GameObject* obj = World().CreateObject("Listed");
    obj->SetActive(false); // the creation hook waits for the activation
    auto* sprite = obj->AddComponent<Engine::SpriteRenderer>();
    auto* recolour = obj->AddComponent<Recolour>();
    recolour->m_location = Location::GRADIANT_COLOR;
    // The own sprite is listed twice on purpose. The size must stay 2: no third entry is added and
    // the duplicates are not removed.
    recolour->m_sprites = {sprite, sprite};
    Engine::GameObject* other = World().CreateObject("Other");
    auto* camera = other->AddComponent<Engine::Camera>();
    auto* text = other->AddComponent<Engine::Text>();
    Engine::GameObject* gone = World().CreateObject("Gone");
    recolour->m_camera = {camera, gone->AddComponent<Engine::Camera>()};
    recolour->m_text = {text};
    // Leaves a dead entry in the camera list. Recolouring has to pass over it and still reach the
    // text.
    World().DestroyComponent(gone->GetComponent<Engine::Camera>());
    // Activation runs the creation hook, which now finds the location and the lists filled in.
    obj->SetActive(true);
    EXPECT_EQ(recolour->m_sprites.size(), 2u);
    EXPECT_EQ(sprite->Color(), m_palettes[0]->gradient);
    EXPECT_EQ(camera->BackgroundColor(), m_palettes[0]->gradient);
    EXPECT_EQ(text->Color(), m_palettes[0]->gradient);
}

TEST_F(PaletteTest, ElementsAreRecolouredOnLevelLoadedAndRestartedGame) {
    MakeManager();
    Engine::GameObject* obj = World().CreateObject("Background");
    auto* sprite = obj->AddComponent<Engine::SpriteRenderer>();
    obj->AddComponent<Recolour>();
    EXPECT_EQ(sprite->Color(), m_palettes[0]->background);

    // The level does not change, so the new colour can reach the sprite only if the event makes
    // the component ask again.
    m_palettes[0]->background = Rgba(0.2f, 0.4f, 0.6f, 1);
    // No frame is stepped between the event and the check: the recolouring happens inside the
    // call.
    GameplayEvents::SendLevelLoaded();
    EXPECT_EQ(sprite->Color(), Rgba(0.2f, 0.4f, 0.6f, 1));
    // A third colour, so the restart check cannot pass on what the level-loaded event painted.
    m_palettes[0]->background = Rgba(0.9f, 0.8f, 0.7f, 1);
    GameplayEvents::SendRestartGameEvent();
    EXPECT_EQ(sprite->Color(), Rgba(0.9f, 0.8f, 0.7f, 1));

    World().Destroy(obj);
    Step();
    EXPECT_EQ(GameplayEvents::LevelLoaded.Count(), 0u);
    EXPECT_EQ(GameplayEvents::RestartedGame.Count(), 0u);
    // Sent with no listener left. A leftover one would touch the destroyed sprite's component.
    GameplayEvents::SendLevelLoaded();
}

} // namespace
} // namespace PuzzleTest
