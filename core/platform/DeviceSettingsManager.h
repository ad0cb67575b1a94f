// Facts about the device: its language and region (from the environment's locale: LC_ALL, LC_MESSAGES,
// LANG, e.g. "fr_CA.UTF-8" gives "fr" and "CA"; "en" and "US" when unset or "C"/"POSIX") and whether the
// game may write to shared storage (the platform's permission; always granted off Android).
#pragma once

#include "engine/scene/Component.h"

#include <string>

namespace GVCore::Platform {

class DeviceSettingsManager : public Engine::Component {
public:
    static constexpr const char* STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";

    std::string GetLanguageCode() const;
    std::string GetRegion() const;
    bool HasStoragePermission() const;

    // The language and region of a locale name ("de_AT.UTF-8@euro" -> "de", "AT").
    static void SplitLocale(const std::string& locale, std::string& language, std::string& region);
};

} // namespace GVCore::Platform
