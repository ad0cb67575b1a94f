#include "audio/AudioSettings.h"

#include "core/CoreAccess.h"

namespace GVAudio::AudioSettings {

bool ReadSwitch(const std::string& key, bool fallback) {
    // Only WriteSwitch stores these, so a value of another kind is damage that the store drops.
    GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core();
    GVCore::SaveData::SaveDataManager* store = core ? core->GetSaveDataManager() : nullptr;
    return store ? store->GetBoolRepairing(key, {}, fallback) : fallback;
}

void WriteSwitch(const std::string& key, bool value) {
    if (GVCore::Umbrella::CoreAccess* core = GVCore::Umbrella::Instance()->Core())
        core->SetBool(key, value);
}

} // namespace GVAudio::AudioSettings
