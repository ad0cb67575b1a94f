// The error of a malformed data file, for the asset layer's readers: defined with the scene objects whose
// fields it names.
#pragma once

#include "engine/scene/DataError.h"
