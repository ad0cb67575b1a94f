/*
 * Schedules the delayed destruction of the owning object as soon as the component is created.
 */
#include "gameplay/utils/KillMePlease.h"

#include "engine/scene/World.h"

namespace GVGameplay {

void KillMePlease::OnCreate() {
    GetWorld().Destroy(&Owner(), m_killTime);
}

} // namespace GVGameplay
