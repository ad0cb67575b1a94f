// CanvasGroup: see Canvas.h.
#pragma once

#include "engine/ui/Canvas.h"
