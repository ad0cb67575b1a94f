/*
 * Forwards 3-D and 2-D trigger entries alike to one shared list of calls.
 */
#include "gameplay/utils/TriggerEnterRelay.h"

namespace GVGameplay {

void TriggerEnterRelay::OnTriggerEnter(Engine::GameObject& /*other*/) {
    Engine::InvokeAll(m_events);
}

void TriggerEnterRelay::OnTriggerEnter2D(Engine::GameObject& /*other*/) {
    Engine::InvokeAll(m_events);
}

} // namespace GVGameplay
