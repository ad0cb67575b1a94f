#include "engine/audio/AudioTypes.h"

#include "engine/assets/Fields.h"

namespace Engine {

void RegisterAudioTypes() {}

} // namespace Engine
