// Lights: see ParticleSystem.h (effects and lights share one header).
#pragma once

#include "engine/render/ParticleSystem.h"
