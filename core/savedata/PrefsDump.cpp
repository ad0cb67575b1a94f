/*
 * Turns a whole preference store into one JSON text. PreferenceStoreAsTable converts entries by
 * their kind and uses IsBucketRecordKey to pick the texts that go through
 * BucketBase::DecodeRecordText. DumpPreferenceStore then encodes that table, dropping entries that
 * cannot be written. The store is only read.
 */
#include "core/savedata/PrefsDump.h"

#include "core/savedata/Buckets.h"
#include "core/utils/JsonSerializer.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <array>

namespace GVCore::SaveData {

bool IsBucketRecordKey(std::string_view key) {
    // The stated size has to match the list: a larger one would leave null pointers at the end,
    // which the comparison below cannot take.
    static constexpr std::array<const char*, 12> KEYS = {
        BucketDevice::BUCKET_KEY,  BucketUseStats::BUCKET_KEY,     BucketAudio::BUCKET_KEY,
        BucketBank::BUCKET_KEY,    BucketGDPR::BUCKET_KEY,         BucketHaptic::BUCKET_KEY,
        BucketMission::BUCKET_KEY, BucketPalette::BUCKET_KEY,      BucketProducts::BUCKET_KEY,
        BucketQuests::BUCKET_KEY,  BucketSpecialOffer::BUCKET_KEY, BucketSubscription::BUCKET_KEY};
    for (const char* k : KEYS)
        if (key == k)
            return true;
    return false;
}

Table PreferenceStoreAsTable(const Engine::PrefsStore& store) {
    Table out;
    for (const std::string& key : store.Keys()) {
        // An entry whose kind is not reported is treated as a string.
        switch (store.KindOf(key).value_or(Engine::PrefsStore::Kind::String)) {
        case Engine::PrefsStore::Kind::Int:
            out.Set(key, Value(store.GetInt(key)));
            break;
        case Engine::PrefsStore::Kind::Float:
            out.Set(key, Value(store.GetFloat(key)));
            break;
        case Engine::PrefsStore::Kind::String: {
            std::string text = store.GetString(key);
            if (IsBucketRecordKey(key) && !text.empty()) {
                try {
                    out.Set(key, Value(BucketBase::DecodeRecordText(text)));
                    // Leaves the switch, so the raw text below is used only for other strings,
                    // empty records and records that failed to decode.
                    break;
                } catch (const std::exception& e) {
                    Engine::Log::Warning("save data: the record of bucket \"" + key + "\" cannot be read (" +
                                         e.what() + "); it is shown as the text it is");
                }
            }
            out.Set(key, Value(std::move(text)));
            break;
        }
        }
    }
    return out;
}

std::string DumpPreferenceStore(const Engine::PrefsStore& store) {
    Table table = PreferenceStoreAsTable(store);
    if (auto text = Utils::JsonSerializer::JsonEncode(table))
        return *text;
    // A float that cannot be written (not finite) leaves that entry out rather than the whole dump.
    Table safe;
    // Entries are tested one at a time and dropped whole: a single bad number inside a nested
    // table takes its top-level entry with it.
    for (const auto& [k, v] : table)
        if (Utils::JsonSerializer::JsonEncode(v))
            safe.Set(k, v);
    return Utils::JsonSerializer::JsonEncode(safe).value_or("{}");
}

} // namespace GVCore::SaveData
