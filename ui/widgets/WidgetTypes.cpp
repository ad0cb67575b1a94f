/*
 * Enters the widget component types in the global type registry, each under a string that repeats
 * its qualified C++ name. Nothing here runs by itself: RegisterWidgetTypes has to be called before
 * these names are looked up.
 */
#include "ui/widgets/WidgetTypes.h"

#include "engine/assets/Fields.h"
#include "ui/widgets/CounterWidgets.h"
#include "ui/widgets/ExperienceWidget.h"
#include "ui/widgets/RankingWidgets.h"
#include "ui/widgets/TextWriter.h"
#include "ui/widgets/TimerWidget.h"
#include "ui/widgets/TouchArea.h"

namespace Vantage {

void RegisterWidgetTypes() {
    // Must stay a reference: with plain auto the types would go into a local copy.
    auto& registry = Engine::TypeRegistry::Global();
    // The strings are independent of the classes, so renaming a class leaves its registered name
    // unchanged.
    registry.RegisterComponent<GVGameplay::CoinWidget>("GVGameplay.CoinWidget");
    registry.RegisterComponent<GVGameplay::ResourcesWidget>("GVGameplay.ResourcesWidget");
    registry.RegisterComponent<GVGameplay::ScoreWidget>("GVGameplay.ScoreWidget");
    registry.RegisterComponent<GVGameplay::ExperienceWidget>("GVGameplay.ExperienceWidget");
    registry.RegisterComponent<GVGameplay::RankingCell>("GVGameplay.RankingCell");
    registry.RegisterComponent<GVGameplay::RankingWidget>("GVGameplay.RankingWidget");
    registry.RegisterComponent<GVGameplay::RealTimeRankingWidget>("GVGameplay.RealTimeRankingWidget");
    registry.RegisterComponent<GVGameplay::TimerWidget>("GVGameplay.TimerWidget");
    registry.RegisterComponent<GVGameplay::TouchArea>("GVGameplay.TouchArea");
    registry.RegisterComponent<GVGameplay::TextWriter>("GVGameplay.TextWriter");
}

} // namespace Vantage
