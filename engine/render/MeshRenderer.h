// MeshRenderer: see Renderer.h.
#pragma once

#include "engine/render/Renderer.h"
