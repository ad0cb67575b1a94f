#include "audio/AudioSettings.h"

#include "core/CoreAccess.h"

namespace GVAudio::AudioSettings {

bool ReadSwitch(const std::string& key, bool fallback) {
    GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core();
    return core ? core->GetBool(key, fallback) : fallback;
}

void WriteSwitch(const std::string& key, bool value) {
    if (GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core())
        core->SetBool(key, value);
}

} // namespace GVAudio::AudioSettings
