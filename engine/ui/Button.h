// Button: see Selectable.h.
#pragma once

#include "engine/ui/Selectable.h"
