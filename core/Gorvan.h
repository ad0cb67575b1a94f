// The storage calls of the core facade as static functions, each going through
// Umbrella::Instance()->Core(). Called before the facade exists, every call throws std::logic_error.
#pragma once

#include "core/CoreAccess.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Holds no data of its own; every function hands its arguments to the facade that Core() finds. A
// missing facade throws, whereas a facade without a save store answers the default, so a caller
// can tell a start-up problem from an absent store.
class Gorvan {
public:
    static int GetInt(std::string_view bucketKey, int defaultValue = 0, std::string_view subKey = {});
    static void SetInt(std::string_view bucketKey, int value, std::string_view subKey = {});
    static float GetFloat(std::string_view bucketKey, float defaultValue = 0.0f,
                          std::string_view subKey = {});
    static void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    static bool GetBool(std::string_view bucketKey, bool defaultValue = false, std::string_view subKey = {});
    static void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    static int64_t GetLong(std::string_view bucketKey, int64_t defaultValue = 0,
                           std::string_view subKey = {});
    static void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
    static std::string GetString(std::string_view bucketKey, std::string defaultValue = {},
                                 std::string_view subKey = {});
    static void SetString(std::string_view bucketKey, std::string value, std::string_view subKey = {});

    // T cannot be deduced from the arguments, so the caller has to name it. The body stays in the
    // header because it is instantiated for the caller's T.
    template <class T>
    static std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) {
        return Core().GetList<T>(bucketKey, subKey);
    }
    // The facade takes the list before the sub-key, as here; the store behind it takes the sub-key
    // first.
    template <class T>
    static void SetList(std::string_view bucketKey, const std::vector<T>& list,
                        std::string_view subKey = {}) {
        Core().SetList<T>(bucketKey, list, subKey);
    }
    // The map is returned by value: adding or removing entries in it changes nothing in the store
    // until it is passed to SetDictionary().
    template <class K, class V>
    static std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) {
        return Core().GetDictionary<K, V>(bucketKey, subKey);
    }
    template <class K, class V>
    static void SetDictionary(std::string_view bucketKey, const std::map<K, V>& map,
                              std::string_view subKey = {}) {
        Core().SetDictionary<K, V>(bucketKey, map, subKey);
    }

    // Writes the changed buckets and commits the preference store.
    static void Save();

private:
    // Never yields null: it throws instead. The reference lasts only until ResetForTests() drops
    // the umbrella, so use it at once and do not keep it.
    static GVCore::Umbrella::CoreAccess& Core();
};
