// Runs frame-stepped routines for code that is not itself a component.
#pragma once

#include "base/MonoSingleton.h"

namespace GVCore::Utils {

class RoutineHelper : public MonoSingleton<RoutineHelper> {
public:
    Engine::RoutineHandle Run(Engine::Routine routine) { return StartRoutine(std::move(routine)); }
    void Stop(const Engine::RoutineHandle& routine) { StopRoutine(routine); }

protected:
    void Init() override {}
};

} // namespace GVCore::Utils
