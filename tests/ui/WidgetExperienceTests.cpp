// The experience widget: level texts, the bar's steps towards a new progress, falls and level-ups shown
// at once.
#include "engine/platform/Prefs.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/SystemTypes.h"
#include "gameplay/progression/Experience.h"
#include "ui/widgets/ExperienceWidget.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace GVGameplay;

namespace {

// Follows the experience bar from the manager's events to the drawn fill and level texts. SetUp
// builds the manager, MakeWidget builds a bar that listens to it, and the tests then give XP and
// step the world. A rise within a level glides over several frames, a fall comes as a single
// change, and a level-up is drawn inside GiveXP. The manager has to exist before a widget is
// switched on, because that draws the current state.
class WidgetExperienceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vantage::RegisterSystemTypes();
        Engine::Prefs::Install(m_store.get());
        Engine::StaticResets::ResetAll();
        // Per-level counting over [100, 200, 400]: progress is XP / threshold.
        Engine::GameObject* obj = m_world.CreateObject("Experience");
        // Both components are added while the object is off, so they first become active with the
        // thresholds and the counting mode in place.
        obj->SetActive(false);
        Experience* xp = obj->AddComponent<Experience>();
        xp->m_xpData = std::make_shared<ExpData>();
        xp->m_xpData->levelData = {{100}, {200}, {400}};
        xp->m_accumulativeXP = false;
        obj->AddComponent<ExperienceManager>();
        obj->SetActive(true);
        m_manager = ExperienceManager::Instance();
    }
    // m_world is a plain member and is destroyed after TearDown, so the static events are emptied
    // here while its widgets still exist. The store is detached before the fixture frees it.
    void TearDown() override {
        ExperienceManager::XPChanged.Clear();
        ExperienceManager::LevelUp.Clear();
        Engine::StaticResets::ResetAll();
        Engine::Prefs::Install(nullptr);
    }
    ExperienceWidget* MakeWidget(std::string prefix = "", std::string suffix = "") {
        Engine::GameObject* obj = m_world.CreateObject("Bar");
        obj->SetActive(false);
        ExperienceWidget* w = obj->AddComponent<ExperienceWidget>();
        w->m_levelText = m_world.CreateObject("Level", obj)->AddComponent<Engine::Text>();
        w->m_nextLevelText = m_world.CreateObject("Next", obj)->AddComponent<Engine::Text>();
        w->m_progressImage = m_world.CreateObject("Fill", obj)->AddComponent<Engine::Image>();
        w->m_prefix = std::move(prefix);
        w->m_suffix = std::move(suffix);
        obj->SetActive(true);
        return w;
    }
    // The fill after each 10 ms frame, whenever it changed.
    std::vector<float> Run(const ExperienceWidget& w, int frames) {
        std::vector<float> fills;
        float last = w.m_progressImage->FillAmount();
        for (int f = 0; f < frames; ++f) {
            m_world.Step(0.01);
            if (w.m_progressImage->FillAmount() != last) {
                last = w.m_progressImage->FillAmount();
                fills.push_back(last);
            }
        }
        return fills;
    }

    std::unique_ptr<Engine::PrefsStore> m_store = Engine::PrefsStore::InMemory();
    Engine::World m_world;
    ExperienceManager* m_manager = nullptr;
};

TEST_F(WidgetExperienceTest, TheBarGlidesInShrinkingStepsAndLandsExactly) {
    m_manager->GiveXP(20);
    ExperienceWidget* w = MakeWidget();
    EXPECT_FLOAT_EQ(w->m_progressImage->FillAmount(), 0.2f);
    // GiveXP only sets the target; the fill moves on stepped frames. Each step is a quarter of the
    // rest, 0.4 / 4 = 0.1 and then 0.3 / 4 = 0.075, but at least 0.02, a floor that takes over
    // once less than 0.08 is left.
    m_manager->GiveXP(40); // progress 0.6
    EXPECT_FLOAT_EQ(w->m_progressImage->FillAmount(), 0.2f);

    std::vector<float> fills = Run(*w, 200);
    ASSERT_GE(fills.size(), 4u);
    EXPECT_FLOAT_EQ(fills[0], 0.3f);
    EXPECT_FLOAT_EQ(fills[1], 0.375f);
    EXPECT_NEAR(fills[2], 0.43125f, 1e-5);
    EXPECT_EQ(fills.back(), 0.6f) << "lands exactly on the target";
    float previous = 0.2f;
    // The last entry is the snap to 0.6, which may be shorter than 0.02, so the loop leaves it out
    // and the check after the loop covers it.
    for (size_t i = 0; i + 1 < fills.size(); ++i) {
        EXPECT_GE(fills[i] - previous, 0.02f - 1e-6f) << "step " << i;
        EXPECT_LE(fills[i] - previous, (0.6f - previous) / 4 + 0.02f) << "step " << i;
        previous = fills[i];
    }
    EXPECT_LT(0.6f - previous, 0.02f + 1e-6f) << "the snap comes once less than a step remains";
}

TEST_F(WidgetExperienceTest, AFallIsShownAtOnce) {
    m_manager->GiveXP(80);
    ExperienceWidget* w = MakeWidget();
    m_manager->GiveXP(-50); // progress 0.3
    // Run compares with the fill it started from, so a single entry shows that 0.3 came on a
    // stepped frame and in one go.
    EXPECT_EQ(Run(*w, 10), std::vector<float>{0.3f}) << "no gliding down";
}

TEST_F(WidgetExperienceTest, ALevelUpRedrawsEverythingAtOnce) {
    ExperienceWidget* w = MakeWidget("Lv", "!");
    EXPECT_EQ(w->m_levelText->GetText(), "Lv 1 !");
    EXPECT_EQ(w->m_nextLevelText->GetText(), "Lv 2 !");
    // The first 100 pays for the level and the other 50 of the next 200 gives 0.25. The texts show
    // the level index plus one.
    m_manager->GiveXP(150); // level 1 with 50 of 200
    EXPECT_EQ(w->m_levelText->GetText(), "Lv 2 !");
    EXPECT_EQ(w->m_nextLevelText->GetText(), "Lv 3 !");
    EXPECT_FLOAT_EQ(w->m_progressImage->FillAmount(), 0.25f);
    EXPECT_TRUE(Run(*w, 10).empty()) << "the XPChanged after the level-up moves nothing";

    m_world.Destroy(&w->Owner());
    m_world.Step(0.01);
    EXPECT_EQ(ExperienceManager::XPChanged.Count(), 0u);
    EXPECT_EQ(ExperienceManager::LevelUp.Count(), 0u);
}

TEST_F(WidgetExperienceTest, LevelTextsKeepTheirSpacesWithoutPrefixOrSuffix) {
    ExperienceWidget* w = MakeWidget();
    EXPECT_EQ(w->m_levelText->GetText(), " 1 ");
    EXPECT_EQ(w->m_nextLevelText->GetText(), " 2 ");
    w->m_levelText = nullptr; // optional texts are skipped
    w->m_nextLevelText = nullptr;
    // Exactly 100 is enough for the level-up and leaves 0 of 200; without the level-up the bar
    // would head for 1.
    m_manager->GiveXP(100);
    EXPECT_FLOAT_EQ(w->m_progressImage->FillAmount(), 0.0f);
}

} // namespace
