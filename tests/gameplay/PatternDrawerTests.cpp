/*
 * Checks that PatternDrawer turns the position steps on its object into child line objects. The
 * steps are added before the drawer, and one world step then lets it build the lines. The first
 * half uses lines the drawer makes itself with a given material, the second half copies of a
 * template.
 */
#include "engine/assets/Json.h"
#include "gameplay/motion/PatternDrawer.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/World.h"
#include "game/SystemTypes.h"
#include "gameplay/motion/PatternMovement.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using GVGameplay::PatternDrawer;
using GVGameplay::PatternMovement;
using GVGameplay::TYPE;

TEST(PatternDrawerTest, DrawsEachPositionStepAsATwoPointLine) {
    Vantage::RegisterSystemTypes();
    Engine::World world;
    world.Assets().AddTemplateDocument("Lines/Thick", Engine::Json::parse(R"({"objects": [
        {"id": 1, "name": "Thick", "components": [{"type": "LineRenderer", "fields": {"m_useWorldSpace": false}}]}]})"));

    auto* go = world.CreateObject("Mover");
    auto add = [&](TYPE type, Engine::Vec3 a, Engine::Vec3 b) {
        auto* m = go->AddComponent<PatternMovement>();
        m->m_type = type;
        m->m_initial = a;
        m->m_end = b;
    };
    add(TYPE::POSITION, {0, 0, 0}, {1, 0, 0});
    // Sits between the two position steps to show that other kinds are skipped: three steps give
    // only two children.
    add(TYPE::ROTATION, {0, 0, 0}, {0, 90, 0});
    add(TYPE::POSITION, {1, 0, 0}, {1, 2, 0});
    auto* drawer = go->AddComponent<PatternDrawer>();
    drawer->m_lineMat = std::make_shared<Engine::Material>();
    world.Step(1.0 / 60);

    // Asserted rather than expected, because GetChild(0) and GetChild(1) below rely on it.
    ASSERT_EQ(go->ChildCount(), 2u);
    for (auto* child : go->Children())
        EXPECT_EQ(child->Name(), "LineRender");
    auto* first = go->GetChild(0)->GetComponent<Engine::LineRenderer>();
    auto* second = go->GetChild(1)->GetComponent<Engine::LineRenderer>();
    // Children follow the order of the steps, with each step's initial point first and its end
    // point second.
    EXPECT_EQ(first->Positions(), (std::vector<Engine::Vec3>{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(second->Positions(), (std::vector<Engine::Vec3>{{1, 0, 0}, {1, 2, 0}}));
    EXPECT_EQ(first->GetMaterial(), drawer->m_lineMat);

    // With a template the copies keep their own settings.
    auto* other = world.CreateObject("Other");
    auto* m = other->AddComponent<PatternMovement>();
    m->m_type = TYPE::POSITION;
    // The end points are left unset, so the line runs between the step's defaults, (0, 0, 0) and
    // (1, 1, 1).
    other->AddComponent<PatternDrawer>()->m_lineRenderTemplate = world.Assets().LoadTemplate("Lines/Thick");
    world.Step(1.0 / 60);
    ASSERT_EQ(other->ChildCount(), 1u);
    auto* lr = other->GetChild(0)->GetComponent<Engine::LineRenderer>();
    ASSERT_NE(lr, nullptr);
    // The template switches world space off, so finding it off here shows that the drawer did not
    // overwrite the setting.
    EXPECT_FALSE(lr->m_useWorldSpace);
    EXPECT_EQ(lr->Positions(), (std::vector<Engine::Vec3>{{0, 0, 0}, {1, 1, 1}}));
}

} // namespace
