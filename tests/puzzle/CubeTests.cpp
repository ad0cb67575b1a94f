// Cubes: the shown variant, its yaw, the colour slots, and the tutorial glow.
#include "tests/support/PuzzleFixture.h"

#include "engine/math/Quat.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "puzzle/Cube.h"
#include "puzzle/SnapToGrid.h"
#include "tests/support/CaseName.h"

#include <memory>
#include <vector>

namespace PuzzleTest {

using namespace TestSupport;
namespace {

using Engine::Material;
using Engine::Rgba;
using MaterialPtr = std::shared_ptr<Material>;

// The fixture builds a cube root with eight variant children, fills in the cube's fields, and the
// tests then step frames or call SetupCube and read back variant flags, renderer slots and
// emission colours. Material identity carries the slot checks: the authored materials and m_orange
// share one colour, so only the pointer tells a replaced slot from an untouched one. Fields must
// be set between MakeCube and the first step, because that step sets the cube up from them.
// m_variants describes the latest cube only, so a test with two cubes saves the first one's
// renderers before building the second.
MaterialPtr MakeMaterial(Rgba colour) {
    auto m = std::make_shared<Material>();
    m->SetColor(colour);
    return m;
}

// Used for the authored slots and for m_orange alike, so equal colours prove nothing about
// replacement. It is also the peak that the glow test expects.
constexpr Rgba AUTHORED_ORANGE{1, 0.5f, 0, 1};

class CubeTest : public PuzzleFixture {
protected:
    void SetUp() override {
        PuzzleFixture::SetUp();
        m_orange = MakeMaterial(AUTHORED_ORANGE);
        m_green = MakeMaterial({0, 1, 0, 1});
        m_purple = MakeMaterial({0.5f, 0, 1, 1});
        // One separate material per slot, so an authored material that ended up in the wrong slot
        // would also fail the pointer comparison.
        for (int i = 0; i < 3; ++i)
            m_authored.push_back(MakeMaterial(AUTHORED_ORANGE));
    }

    // A cube whose model has eight variants with `slots` materials each; as authored only variant 0
    // shows, unless allActive.
    Cube* MakeCube(Cube::Indexes type, Cube::Rotation rotation, Cube::Color c1, Cube::Color c2,
                   size_t slots = 3, bool allActive = false) {
        Engine::GameObject* root = World().CreateObject("Cube");
        // Forgets the previous cube's renderers. Index i in this list is variant i of the cube
        // being built.
        m_variants.clear();
        for (int i = 0; i < 8; ++i) {
            Engine::GameObject* v = World().CreateObject("Variant" + std::to_string(i), root);
            auto* r = v->AddComponent<Engine::MeshRenderer>();
            // The slots argument must not exceed the three authored materials, or the range would
            // run past the end of the vector. All eight variants share the same pointers.
            r->SetSharedMaterials(std::vector<MaterialPtr>(m_authored.begin(), m_authored.begin() + slots));
            v->SetActive(allActive || i == 0);
            m_variants.push_back(r);
        }
        // The component goes on after the variants exist and gets its fields before any frame
        // runs, so setup finds a complete model.
        Cube* cube = root->AddComponent<Cube>();
        cube->m_type = type;
        cube->m_rotation = rotation;
        cube->m_color1 = c1;
        cube->m_color2 = c2;
        // The position in this list is the colour's index: ORANGE 0, GREEN 1, PURPLE 2. Cutting
        // the list to two therefore leaves PURPLE without a material, which the error test uses.
        cube->m_colourMats = {m_orange, m_green, m_purple};
        return cube;
    }
    std::vector<bool> ActiveVariants() const {
        std::vector<bool> out;
        for (auto* r : m_variants)
            out.push_back(r->Owner().ActiveSelf());
        return out;
    }

    MaterialPtr m_orange, m_green, m_purple;
    std::vector<MaterialPtr> m_authored;
    std::vector<Engine::MeshRenderer*> m_variants;
};

// This combination needs no change at all. All variants start active, so that switching even one
// off would show.
TEST_F(CubeTest, ABasicLeftOrangeCubeIsLeftExactlyAsAuthored) {
    Cube* cube = MakeCube(Cube::Indexes::BASIC, Cube::Rotation::LEFT, Cube::Color::ORANGE,
                          Cube::Color::ORANGE, 3, true);
    Step();
    EXPECT_EQ(ActiveVariants(), std::vector<bool>(8, true)) << "no variant switched";
    for (auto* r : m_variants) {
        EXPECT_EQ(r->SharedMaterials(), m_authored) << "no material replaced";
        EXPECT_EQ(r->Owner().LocalRotation(), Engine::Quat::Identity());
    }
    // Setup still collects the renderers and works out the two colour slots, 1 and 2 for this
    // type, although it replaces nothing.
    EXPECT_EQ(cube->m_meshRenderers.size(), 8u);
    EXPECT_EQ(cube->m_mat1Index, 1);
    EXPECT_EQ(cube->m_mat2Index, 2);
}

// With all eight active at the start, the test sees both that seven are switched off and that
// variant 1, the index of GOAL, stays on.
TEST_F(CubeTest, AGoalCubeShowsOnlyVariantOne) {
    Cube* cube = MakeCube(Cube::Indexes::GOAL, Cube::Rotation::LEFT, Cube::Color::ORANGE, Cube::Color::ORANGE,
                          3, true);
    Step();
    std::vector<bool> expected(8, false);
    expected[1] = true;
    EXPECT_EQ(ActiveVariants(), expected);
    EXPECT_EQ(cube->m_currentType, Cube::Indexes::GOAL);
}

TEST_F(CubeTest, EachRotationTurnsTheShownVariantToItsYaw) {
    const std::pair<Cube::Rotation, float> table[] = {
        {Cube::Rotation::RIGHT, 180}, {Cube::Rotation::UP, 270}, {Cube::Rotation::DOWN, 90}};
    for (auto [rotation, yaw] : table) {
        MakeCube(Cube::Indexes::OPPOSITE, rotation, Cube::Color::ORANGE, Cube::Color::ORANGE);
        Step();
        // OPPOSITE shows variant 7. Each pass builds a new cube, so m_variants refers to the cube
        // with the current rotation.
        EXPECT_TRUE(Engine::ApproxEqual(m_variants[7]->Owner().Rotation(), Engine::Quat::Euler(0, yaw, 0)))
            << "yaw " << yaw;
        EXPECT_EQ(m_variants[0]->Owner().Rotation(), Engine::Quat::Identity())
            << "other variants keep theirs";
    }
    // LEFT is no turn, which a rotation check could not tell from a turn that was skipped, so the
    // yaw function is asked directly.
    EXPECT_EQ(Cube::YawOf(Cube::Rotation::LEFT), 0.0f);
}

// One row of the slot table: the requested type, colours and slot count, then the slots and
// recorded colours that must result.
struct SlotCase {
    const char* name;
    Cube::Indexes type;
    Cube::Color c1, c2;
    // The expected string needs at least this many characters, since the test indexes it by slot.
    size_t slots;
    // Expected slot contents: 'a' authored, 'o' orange, 'g' green, 'p' purple.
    const char* expected;
    // What the cube records as applied, which differs from the request when a colour finds no
    // slot: GREEN and PURPLE on two slots is recorded as GREEN and ORANGE.
    Cube::Color applied1, applied2;
};

class CubeSlotTest : public CubeTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(CubeSlotTest, ColoursLandInTheSlotsOfTheType) {
    const SlotCase& c = GetParam();
    Cube* cube = MakeCube(c.type, Cube::Rotation::LEFT, c.c1, c.c2, c.slots);
    Step();
    // The numeric value of the type is the index of the variant it shows.
    const auto materials = m_variants[static_cast<size_t>(c.type)]->SharedMaterials();
    // Fatal on a mismatch, because the loop below indexes the list up to c.slots.
    ASSERT_EQ(materials.size(), c.slots) << c.name;
    for (size_t i = 0; i < c.slots; ++i) {
        // Any other letter falls through to the authored material of the same slot, so 'a' also
        // demands that the slot was left in place.
        MaterialPtr want = c.expected[i] == 'g'   ? m_green
                           : c.expected[i] == 'p' ? m_purple
                           : c.expected[i] == 'o' ? m_orange
                                                  : m_authored[i];
        EXPECT_EQ(materials[i], want) << c.name << ", slot " << i;
    }
    EXPECT_EQ(cube->m_currentColor1, c.applied1) << c.name;
    EXPECT_EQ(cube->m_currentColor2, c.applied2) << c.name;
}

using C = Cube::Color;
using T = Cube::Indexes;
// The second colour depends on the slot count and not just on its index: JOIN would put it in slot
// 1, which exists with two slots, yet the result is "ga". With a single slot neither colour is
// applied. BASIC with ORANGE first keeps the authored pointer in slot 1, giving "aap" and not
// "aop".
INSTANTIATE_TEST_SUITE_P(
    Cases, CubeSlotTest,
    ::testing::Values(
        SlotCase{"JOIN takes slots 0 and 1", T::JOIN, C::GREEN, C::PURPLE, 3, "gpa", C::GREEN, C::PURPLE},
        SlotCase{"TOP takes slots 1 and 2", T::TOP, C::GREEN, C::PURPLE, 3, "agp", C::GREEN, C::PURPLE},
        SlotCase{"CORNER", T::CORNER, C::PURPLE, C::GREEN, 3, "pga", C::PURPLE, C::GREEN},
        SlotCase{"CORNER_MIRROR", T::CORNER_MIRROR, C::GREEN, C::GREEN, 3, "gga", C::GREEN, C::GREEN},
        SlotCase{"START", T::START, C::PURPLE, C::PURPLE, 3, "app", C::PURPLE, C::PURPLE},
        SlotCase{"an unchanged first colour is not replaced", T::BASIC, C::ORANGE, C::PURPLE, 3, "aap",
                 C::ORANGE, C::PURPLE},
        SlotCase{"two slots take the first colour only", T::TOP, C::GREEN, C::PURPLE, 2, "ag", C::GREEN,
                 C::ORANGE},
        SlotCase{"two slots, JOIN: still the first only", T::JOIN, C::GREEN, C::PURPLE, 2, "ga", C::GREEN,
                 C::ORANGE},
        SlotCase{"one slot takes neither", T::GOAL, C::GREEN, C::PURPLE, 1, "a", C::ORANGE, C::ORANGE}),
    TestSupport::CaseNamed());

TEST_F(CubeTest, ColourMaterialsAreSharedNotCopied) {
    Cube* a = MakeCube(T::TOP, Cube::Rotation::LEFT, C::GREEN, C::GREEN);
    // Variant 3 is the one TOP shows. It is saved here because the next MakeCube call clears
    // m_variants.
    Engine::MeshRenderer* shownA = m_variants[3];
    MakeCube(T::TOP, Cube::Rotation::LEFT, C::GREEN, C::GREEN);
    Engine::MeshRenderer* shownB = m_variants[3];
    Step();
    EXPECT_EQ(shownA->SharedMaterials()[1].get(), m_green.get());
    EXPECT_EQ(shownA->SharedMaterials()[1], shownB->SharedMaterials()[1]);
    // A private copy would still look green, but changes to the shared green material would no
    // longer reach this cube.
    EXPECT_FALSE(shownA->HasOwnCopy(1));
    (void)a;
}

TEST_F(CubeTest, AModelWithoutTheVariantOrAColourWithoutAMaterialIsAClearError) {
    // GOAL needs the renderer at index 1, and after the loop only index 0 is left.
    Cube* cube = MakeCube(T::GOAL, Cube::Rotation::LEFT, C::ORANGE, C::ORANGE);
    // Only the first variant stays in the model.
    for (size_t i = 1; i < m_variants.size(); ++i)
        World().DestroyComponent(m_variants[i]);
    EXPECT_THROW(cube->SetupCube(), std::out_of_range);
    EXPECT_TRUE(m_variants[0]->Owner().ActiveSelf()) << "nothing was switched before the error";

    Cube* other = MakeCube(T::BASIC, Cube::Rotation::LEFT, C::PURPLE, C::ORANGE);
    // PURPLE is index 2, one past the end of the shortened list.
    other->m_colourMats.resize(2);
    EXPECT_THROW(other->SetupCube(), std::out_of_range);
    // (No frame is stepped: neither cube could start.)
}

// ---- The tutorial glow ----

TEST_F(CubeTest, TheGlowRisesToTheCubesColourIn0_5sAndFallsBack) {
    constexpr double dt = 0.125; // exact: 0.5 s is four steps
    Cube* cube = MakeCube(T::BASIC, Cube::Rotation::LEFT, C::ORANGE, C::ORANGE);
    Step(dt);
    // Set by hand because this cube is not a tutorial cube and would not start glowing by itself.
    cube->m_canFlash = true;
    cube->StartRoutine(cube->FlashEmissive()); // first step now
    Engine::MeshRenderer* shown = m_variants[0];
    // Asked before Material() is called, so the copy that is found is the one the routine made.
    ASSERT_TRUE(shown->HasOwnCopy(0)) << "the glow works on this renderer's own copy";
    MaterialPtr own = shown->Material();
    EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(m_authored[0]->HasProperty("_EmissionColor")) << "the shared material does not glow";

    auto emission = [&] { return own->GetColor("_EmissionColor"); };
    // The expected colour at weight w. The first step gives 0.125 / 0.5 = 0.25, so red 0.25 and
    // green 0.125.
    auto orangeAt = [](float w) { return Rgba::Lerp(Rgba::Black(), AUTHORED_ORANGE, w); };
    EXPECT_EQ(emission(), orangeAt(0.25f));
    Step(dt);
    EXPECT_EQ(emission(), orangeAt(0.5f));
    Step(dt);
    EXPECT_EQ(emission(), orangeAt(0.75f));
    // A colour that no mix of black and orange gives. Finding it unchanged after a step shows that
    // the step wrote no colour.
    const Rgba marker{0.1f, 0.2f, 0.3f, 1};
    own->SetColor("_EmissionColor", marker);
    Step(dt); // 0.5 s reached: the colours swap and no colour is set
    EXPECT_EQ(emission(), marker);
    Step(dt);
    // The first falling step is again a quarter of the way, now from orange to black, which leaves
    // a weight of 0.75.
    EXPECT_EQ(emission(), orangeAt(0.75f)) << "falling from the cube's colour";
    Step(dt);
    EXPECT_EQ(emission(), orangeAt(0.5f));
    Step(dt);
    EXPECT_EQ(emission(), orangeAt(0.25f));
    own->SetColor("_EmissionColor", marker);
    Step(dt);
    EXPECT_EQ(emission(), marker);
    Step(dt);
    // The eighth step after the first one repeats its value: 8 x 0.125 s is the full cycle.
    EXPECT_EQ(emission(), orangeAt(0.25f)) << "rising again: a 1 s cycle";
}

TEST_F(CubeTest, ATutorialCubePulsesUntilTheFirstAlignmentAndThenStaysDark) {
    Cube* cube = MakeCube(T::BASIC, Cube::Rotation::LEFT, C::ORANGE, C::ORANGE);
    cube->m_tutorialCubes = true;
    // A control cube that differs only in the tutorial flag. From here on m_variants belongs to
    // it, so the tutorial cube is reached through its own m_meshRenderers.
    Cube* plain = MakeCube(T::BASIC, Cube::Rotation::LEFT, C::ORANGE, C::ORANGE);
    Engine::MeshRenderer* plainShown = m_variants[0];
    Steps(10);
    EXPECT_TRUE(cube->m_canFlash);
    MaterialPtr own = cube->m_meshRenderers[0]->Material();
    const Rgba pulsing = own->GetColor("_EmissionColor");
    EXPECT_GT(pulsing.r, 0.0f);
    EXPECT_FALSE(plainShown->HasOwnCopy(0)) << "other cubes never pulse";
    EXPECT_FALSE(plain->m_canFlash);

    GameplayEvents::SendCameraAligned();
    // The flag drops inside the event call, while the colour goes black only when the next frame
    // runs.
    EXPECT_FALSE(cube->m_canFlash);
    Step();
    EXPECT_EQ(own->GetColor("_EmissionColor"), Rgba::Black());
    EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
    // Waits longer than one pulse cycle and then repeats the event, so neither time nor a second
    // alignment may start the glow again.
    Steps(90);
    GameplayEvents::SendCameraAligned();
    Steps(5);
    EXPECT_EQ(own->GetColor("_EmissionColor"), Rgba::Black()) << "the pulse never resumes";
}

TEST_F(CubeTest, WhileEditingATutorialCubeIsSetUpButDoesNotPulse) {
    // Editing mode is set before the cube exists, so its whole setup runs in that mode.
    Engine::Application::SetPlaying(false);
    Cube* cube = MakeCube(T::GOAL, Cube::Rotation::LEFT, C::GREEN, C::ORANGE);
    cube->m_tutorialCubes = true;
    Step();
    EXPECT_EQ(cube->m_currentType, T::GOAL);
    EXPECT_EQ(m_variants[1]->SharedMaterials()[1], m_green);
    EXPECT_FALSE(cube->m_canFlash);
    // The cube has not subscribed to the event, in contrast to a tutorial cube in the running
    // game.
    EXPECT_EQ(GameplayEvents::CameraAligned.Count(), 0u);
}

TEST_F(CubeTest, ACubeOfAnUnloadedChunkIsNoLongerCalled) {
    Cube* cube = MakeCube(T::BASIC, Cube::Rotation::LEFT, C::ORANGE, C::ORANGE);
    cube->m_tutorialCubes = true;
    Step();
    EXPECT_EQ(GameplayEvents::CameraAligned.Count(), 1u);
    World().Destroy(&cube->Owner());
    // The destruction is checked after a frame, by which time the subscription must be gone as
    // well.
    Step();
    EXPECT_EQ(GameplayEvents::CameraAligned.Count(), 0u);
    // With a subscription left over, this call would reach a cube that no longer exists.
    GameplayEvents::SendCameraAligned();
    Step();
}

TEST_F(CubeTest, SnapToGridKeepsPiecesOnTheGridOnlyWhileEditing) {
    Engine::GameObject* piece = World().CreateObject("Piece");
    piece->AddComponent<SnapToGrid>();
    piece->SetPosition({1.4f, -0.6f, 2.5f});
    Step();
    EXPECT_EQ(piece->Position(), (Engine::Vec3{1.4f, -0.6f, 2.5f})) << "nothing in the running game";
    Engine::Application::SetPlaying(false);
    Step();
    // 1.4 goes to 1 and -0.6 to -1. The half 2.5 goes to 3, so halves are not rounded to even here
    // as they are for palette numbers.
    EXPECT_EQ(piece->Position(), (Engine::Vec3{1, -1, 3}));
}

} // namespace
} // namespace PuzzleTest
