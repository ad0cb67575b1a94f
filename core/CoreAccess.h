// The core half of the facade: the save store's operations with the value before the optional sub-key,
// and a few calls forwarded to the platform adapters.
//
// The first argument of the storage calls is a key name (not a bucket key); the store finds the bucket.
// Without a store every read answers its default and every write does nothing. Errors of the store
// itself (unregistered keys, wrong kinds) reach the caller unchanged.
#pragma once

#include "core/CoreServices.h"
#include "core/Umbrella.h"
#include "core/savedata/SaveDataManager.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace GVCore {

class Umbrella::CoreAccess {
public:
    explicit CoreAccess(CoreServices services);
    ~CoreAccess();

    // ---- Storage ----
    int GetInt(std::string_view bucketKey, int defaultValue = 0, std::string_view subKey = {}) const;
    void SetInt(std::string_view bucketKey, int value, std::string_view subKey = {});
    float GetFloat(std::string_view bucketKey, float defaultValue = 0.0f, std::string_view subKey = {}) const;
    void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    bool GetBool(std::string_view bucketKey, bool defaultValue = false, std::string_view subKey = {}) const;
    void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    int64_t GetLong(std::string_view bucketKey, int64_t defaultValue = 0, std::string_view subKey = {}) const;
    void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
    std::string GetString(std::string_view bucketKey, std::string defaultValue = {},
                          std::string_view subKey = {}) const;
    void SetString(std::string_view bucketKey, std::string value, std::string_view subKey = {});

    template <class T>
    std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) const {
        return m_services.saveData ? m_services.saveData->GetList<T>(bucketKey, subKey) : std::vector<T>{};
    }
    template <class T>
    void SetList(std::string_view bucketKey, const std::vector<T>& list, std::string_view subKey = {}) {
        if (m_services.saveData)
            m_services.saveData->SetList<T>(bucketKey, subKey, list);
    }
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) const {
        return m_services.saveData ? m_services.saveData->GetDictionary<K, V>(bucketKey, subKey)
                                   : std::map<K, V>{};
    }
    template <class K, class V>
    void SetDictionary(std::string_view bucketKey, const std::map<K, V>& map, std::string_view subKey = {}) {
        if (m_services.saveData)
            m_services.saveData->SetDictionary<K, V>(bucketKey, subKey, map);
    }

    void DeleteKey(std::string_view bucketKey, std::string_view subKey = {});
    // Writes the changed buckets and commits the preference store.
    void SaveBucketData();

    // ---- Platform adapters ----
    Stats::UseStatsManager* GetUseStats() const { return m_services.useStats.get(); }
    SaveData::SaveDataManager* GetSaveDataManager() const { return m_services.saveData.get(); }
    // Empty when there is no device-settings adapter.
    std::string DeviceGetLanguageCode() const;
    std::string DeviceGetRegion() const;
    // Throws std::logic_error when the facade has no local-notification adapter.
    void CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                     const std::string& messageBody, const std::string& cancelKey);
    // Nothing when there are no core pop-ups.
    void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText = {});
    // The core pop-ups' canvas, or nullptr.
    Engine::GameObject* GetCanvas() const;
    // Asks the network settings and answers true in every case; throws std::logic_error without them.
    bool CheckForConnectionToPlay();

private:
    CoreServices m_services;
};

} // namespace GVCore
