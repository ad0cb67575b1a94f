// The save-data store: every value that the core and its users keep across restarts, grouped in
// buckets. Callers name a key (plus an optional sub-key appended to it with no separator); the bucket
// that registered the key holds the value under the stored name key + subKey. The sub-key never takes
// part in finding the bucket.
//
// Rules:
// - Reads and writes work on memory. Records reach the preference store on Save, DoOnQuit and
//   DoOnPause(true) (changed buckets only, then a commit), never on resume.
// - Every read supplies a default. A read of an unregistered key answers the default. GetInt, GetBool,
//   GetFloat and GetString fall back to a preference-store entry named by the key alone when the bucket
//   has no entry (nothing is copied into the bucket); GetLong has no fallback.
// - Programming errors throw: a write or delete of an unregistered key (std::invalid_argument), a read
//   of the wrong kind (GVCore::TypeError), a key registered by two buckets (std::logic_error, from
//   Initialise).
// - Main thread only.
#pragma once

#include "core/Value.h"
#include "core/savedata/BucketBase.h"
#include "core/savedata/ObjectJson.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GVCore::SaveData {

class SaveDataManager {
public:
    // The project's hook that adds buckets (implemented by GVCore::Interface::SaveDataInterface).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) = 0;
    };

    template <class T> using ListSaveHolder = SaveData::ListSaveHolder<T>;
    template <class K, class V> using TemplateDictionary = SaveData::TemplateDictionary<K, V>;

    SaveDataManager() = default;
    virtual ~SaveDataManager() = default;
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    // Builds the buckets, registers their keys and loads their records.
    void Initialise(IDelegate* del);

    int GetInt(std::string_view key, std::string_view subKey = {}, int defaultValue = 0) const;
    bool GetBool(std::string_view key, std::string_view subKey = {}, bool defaultValue = false) const;
    float GetFloat(std::string_view key, std::string_view subKey = {}, float defaultValue = 0.0f) const;
    int64_t GetLong(std::string_view key, std::string_view subKey = {}, int64_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view subKey = {},
                          std::string defaultValue = {}) const;

    // Reads for values that the code writes with one setter only (counters, switches), so that only a
    // damaged or foreign record can give them another kind. Such a value is damage, not a programming
    // error: the error log names the stored name, the bucket and what it holds, the bucket's record is
    // kept in the data folder (once per load), the entry is dropped (so the next save replaces the
    // damage), and the read answers as if the entry had never been there.
    int GetIntRepairing(std::string_view key, std::string_view subKey = {}, int defaultValue = 0);
    bool GetBoolRepairing(std::string_view key, std::string_view subKey = {}, bool defaultValue = false);
    std::string GetStringRepairing(std::string_view key, std::string_view subKey = {},
                                   std::string defaultValue = {});

    void SetInt(std::string_view key, std::string_view subKey, int value);
    void SetBool(std::string_view key, std::string_view subKey, bool value);
    void SetFloat(std::string_view key, std::string_view subKey, float value);
    void SetLong(std::string_view key, std::string_view subKey, int64_t value);
    void SetString(std::string_view key, std::string_view subKey, std::string value);
    void SetValue(std::string_view key, std::string_view subKey, Value value);

    // A list kept as the JSON of a ListSaveHolder in a string entry; never absent.
    template <class T> std::vector<T> GetList(std::string_view key, std::string_view subKey = {}) const {
        std::vector<T> result;
        std::string text = GetString(key, subKey, "");
        if (!text.empty()) {
            if (auto holder = ObjectJson::FromJson<ListSaveHolder<T>>(text))
                return std::move(holder->savedList);
            ReportUnreadableJson(key, subKey, "list");
        }
        return result;
    }
    template <class T>
    void SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list) {
        ListSaveHolder<T> holder{list};
        SetString(key, subKey, HolderJson("SetList", key, subKey, holder));
    }

    // A map kept as the JSON of a TemplateDictionary (keys and values in the map's order).
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey = {}) const {
        std::map<K, V> result;
        std::string text = GetString(key, subKey, "");
        if (text.empty())
            return result;
        auto holder = ObjectJson::FromJson<TemplateDictionary<K, V>>(text);
        if (!holder) {
            ReportUnreadableJson(key, subKey, "dictionary");
            return result;
        }
        if (holder->value.size() < holder->key.size())
            throw std::out_of_range("SaveDataManager::GetDictionary: \"" + StoredName(key, subKey) +
                                    "\" has " + std::to_string(holder->key.size()) + " keys but only " +
                                    std::to_string(holder->value.size()) + " values");
        for (size_t i = 0; i < holder->key.size(); ++i)
            if (!result.emplace(holder->key[i], holder->value[i]).second)
                throw std::invalid_argument("SaveDataManager::GetDictionary: \"" + StoredName(key, subKey) +
                                            "\" holds the same key twice");
        return result;
    }
    template <class K, class V>
    void SetDictionary(std::string_view key, std::string_view subKey, const std::map<K, V>& map) {
        TemplateDictionary<K, V> holder;
        for (const auto& [k, v] : map) {
            holder.key.push_back(k);
            holder.value.push_back(v);
        }
        SetString(key, subKey, HolderJson("SetDictionary", key, subKey, holder));
    }

    void DeleteKey(std::string_view key, std::string_view subKey = {});
    void DeleteAll();

    // Writes every changed bucket and commits the preference store.
    void Save();
    void DoOnPause(bool pause);
    void DoOnQuit();
    // Reads every record again, then the after-load hooks.
    void LoadFromDisk();
    // Writes every changed bucket without committing the preference store.
    void SaveToDisk();

    // The bucket that registered the key, or nullptr.
    BucketBase* GetBucketForKey(std::string_view key) const;
    const std::vector<std::unique_ptr<BucketBase>>& Buckets() const { return m_buckets; }
    BucketBase* GetBucketByStorageKey(std::string_view bucketKey) const;

    // key + subKey, the name a value is stored under inside its bucket.
    static std::string StoredName(std::string_view key, std::string_view subKey);

private:
    // Where a typed read finds its value: no bucket for the key (the caller's default), the preference
    // store (the bucket lacks the name but the store has the key), or the bucket's value (`boxed` when
    // the bucket lacks it). `value` may refer to `boxed`, so it lives as long as the caller's `boxed`.
    struct Found {
        enum Where { Default, Preferences, Bucket } where;
        const Value* value;
    };
    Found Find(std::string_view key, std::string_view subKey, const Value& boxed,
               bool preferencesFallback = true) const;

protected:
    virtual void CreateBuckets();
    virtual void TransferAnyDataBetweenBuckets();
    // Appends the bucket; with a bucket of the same key present, the new one is dropped unless
    // allowReplaceBucket (then the earlier one leaves the list and the new one goes last).
    void AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket = false);

private:
    // The holder's JSON; a holder that has none (a float that is not finite) throws
    // std::invalid_argument naming the operation and the stored name, and nothing is written.
    template <class Holder>
    static std::string HolderJson(const char* operation, std::string_view key, std::string_view subKey,
                                  const Holder& holder) {
        try {
            return ObjectJson::ToJson(holder);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(std::string("SaveDataManager::") + operation + ": \"" +
                                        StoredName(key, subKey) + "\": " + e.what());
        }
    }
    BucketBase& RequireBucket(std::string_view key, const char* operation) const;
    template <class Read> auto Repairing(std::string_view key, std::string_view subKey, const Read& read);
    static void ReportUnreadableJson(std::string_view key, std::string_view subKey, const char* what);

    IDelegate* m_delegate = nullptr;
    KeyRegistry m_keyBucketDict;
    std::map<std::string, BucketBase*, std::less<>> m_storageKeyBucketDict;
    std::vector<std::unique_ptr<BucketBase>> m_buckets;
};

} // namespace GVCore::SaveData
