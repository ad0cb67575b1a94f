/*
 * Fills the global type registry with the gameplay library's components and its one asset type,
 * each under a text name. The names are plain strings with no tie to the C++ identifiers, so the
 * compiler does not notice when a class and its registered name drift apart.
 */
#include "gameplay/GameplayTypes.h"

#include "engine/assets/Fields.h"
// motion and utilities
#include "gameplay/motion/Pattern.h"
#include "gameplay/motion/PatternDrawer.h"
#include "gameplay/motion/PatternMovement.h"
#include "gameplay/motion/Spline.h"
#include "gameplay/motion/SplineDrawer.h"
#include "gameplay/motion/SplinePlacer.h"
#include "gameplay/utils/CameraAutoFit.h"
#include "gameplay/utils/KillMePlease.h"
#include "gameplay/utils/MatchBoxCollider.h"
#include "gameplay/utils/TriggerEnterRelay.h"
// end motion and utilities
// progression and widgets
#include "gameplay/progression/Bank.h"
#include "gameplay/progression/Experience.h"
#include "gameplay/progression/RandomAINameManager.h"
#include "gameplay/progression/Ranking.h"
#include "gameplay/progression/ScoreManager.h"
// end progression and widgets

namespace Vantage {

// A type added to this library needs its header above and a line here; data that names an
// unregistered type has no entry to find.
void RegisterGameplayTypes() {
    // The attribute keeps the build free of an unused-variable warning if the registration blocks
    // below are taken out.
    [[maybe_unused]] auto& registry = Engine::TypeRegistry::Global();
    // motion and utilities
    registry.RegisterComponent<GVGameplay::Spline>("GVGameplay.Spline");
    // PatternMovement works alone or as a step of a Pattern. The two meet only through the object
    // they share, so each needs its own entry.
    registry.RegisterComponent<GVGameplay::PatternMovement>("GVGameplay.PatternMovement");
    registry.RegisterComponent<GVGameplay::Pattern>("GVGameplay.Pattern");
    // It takes its lines from the PatternMovement components on its own object, not from a
    // Pattern.
    registry.RegisterComponent<GVGameplay::PatternDrawer>("GVGameplay.PatternDrawer");
    registry.RegisterComponent<GVGameplay::SplineDrawer>("GVGameplay.SplineDrawer");
    registry.RegisterComponent<GVGameplay::SplinePlacer>("GVGameplay.SplinePlacer");
    registry.RegisterComponent<GVGameplay::CameraAutoFit>("GVGameplay.CameraAutoFit");
    registry.RegisterComponent<GVGameplay::KillMePlease>("GVGameplay.KillMePlease");
    registry.RegisterComponent<GVGameplay::MatchBoxCollider>("GVGameplay.MatchBoxCollider");
    registry.RegisterComponent<GVGameplay::TriggerEnterRelay>("GVGameplay.TriggerEnterRelay");
    // end motion and utilities
    // progression and widgets
    registry.RegisterComponent<GVGameplay::ScoreManager>("GVGameplay.ScoreManager");
    // ExpData is registered as an asset, unlike its neighbours, which are components.
    registry.RegisterAsset<GVGameplay::ExpData>("GVGameplay.ExpData");
    registry.RegisterComponent<GVGameplay::Experience>("GVGameplay.Experience");
    registry.RegisterComponent<GVGameplay::ExperienceManager>("GVGameplay.ExperienceManager");
    registry.RegisterComponent<GVGameplay::SimpleBank>("GVGameplay.SimpleBank");
    registry.RegisterComponent<GVGameplay::ResourcesManager>("GVGameplay.ResourcesManager");
    registry.RegisterComponent<GVGameplay::RankedPlayer>("GVGameplay.RankedPlayer");
    registry.RegisterComponent<GVGameplay::Ranking>("GVGameplay.Ranking");
    // Both the class and its registered name stand outside the GVGameplay namespace, so the prefix
    // used above must not be added to the string.
    registry.RegisterComponent<RandomAINameManager>("RandomAINameManager");
    // end progression and widgets
}

} // namespace Vantage
