/*
 * Routes typed reads and writes to the bucket that registered the key. Initialise builds the
 * buckets, lets them register their names and then loads them, so it has to run before other calls
 * can find a bucket by key. m_buckets owns the objects; two maps, by registered key and by storage
 * key, hold plain pointers to them. Reads go through Find, which may fall back to the preference
 * store or the default; writes go through SetValue, which refuses what a record cannot hold.
 * Changes stay in memory until SaveToDisk or Save passes the records on.
 */
#include "core/savedata/SaveDataManager.h"
#include "engine/platform/FloatChars.h"

#include "core/savedata/Buckets.h"
#include "core/utils/JsonSerializer.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace GVCore::SaveData {

namespace {

std::string_view Trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // For " 42 " the first kept index is 1 and the last is 2, so 2 - 1 + 1 = 2 characters remain.
    // The early return above covers text of blanks only, where both searches find nothing.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Decimal 64-bit integer text: optional blanks around, optional sign, digits.
std::optional<int64_t> ParseLong(std::string_view text) {
    text = Trim(text);
    // std::from_chars takes a leading '-' but not '+', so a '+' is removed by hand; "+-5" would
    // then pass as -5 and is refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The pointer test refuses leftovers such as "12a"; a value beyond 64 bits is refused through
    // r.ec.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

// A number in invariant text: optional blanks, sign, digits with an optional point and exponent.
std::optional<float> ParseFloatText(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    float v = 0;
    auto r = Engine::FloatFromChars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

std::string SaveDataManager::StoredName(std::string_view key, std::string_view subKey) {
    std::string name(key);
    name.append(subKey);
    return name;
}

void SaveDataManager::Initialise(IDelegate* del) {
    m_delegate = del;
    // The maps are emptied before the buckets they point to are destroyed. No save is made here,
    // so a caller that wants to keep pending changes has to save before a second call.
    m_keyBucketDict.clear();
    m_storageKeyBucketDict.clear();
    m_buckets.clear();
    CreateBuckets();
    for (auto& bucket : m_buckets)
        bucket->AddKeys(m_keyBucketDict);
    LoadFromDisk();
}

void SaveDataManager::CreateBuckets() {
    AddBucket(std::make_unique<BucketDevice>());
    AddBucket(std::make_unique<BucketUseStats>());
    AddBucket(std::make_unique<BucketAudio>());
    if (m_delegate != nullptr) {
        std::vector<std::unique_ptr<BucketBase>> projectBuckets;
        m_delegate->CreateProjectBuckets(projectBuckets);
        for (auto& bucket : projectBuckets)
            AddBucket(std::move(bucket));
    }
}

void SaveDataManager::TransferAnyDataBetweenBuckets() {
    for (auto& bucket : m_buckets)
        bucket->TransferAnyKeysToAnotherBucket();
}

// Takes ownership in every case: a bucket whose storage key is taken is destroyed on return unless
// replacement is allowed. A replacement inherits the names registered to the earlier bucket, but
// is neither asked for its own keys nor loaded here.
void SaveDataManager::AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket) {
    if (!bucket)
        throw std::invalid_argument("SaveDataManager::AddBucket: the bucket is null");
    const std::string key = bucket->GetBucketKey();
    auto it = m_storageKeyBucketDict.find(key);
    if (it == m_storageKeyBucketDict.end()) {
        m_storageKeyBucketDict.emplace(key, bucket.get());
        m_buckets.push_back(std::move(bucket));
        return;
    }
    if (!allowReplaceBucket)
        return;
    BucketBase* earlier = it->second;
    // Redirected before the earlier bucket is destroyed, so no registered name is left pointing at
    // it.
    for (auto& entry : m_keyBucketDict)
        if (entry.second == earlier)
            entry.second = bucket.get();
    std::erase_if(m_buckets, [earlier](const std::unique_ptr<BucketBase>& b) { return b.get() == earlier; });
    it->second = bucket.get();
    m_buckets.push_back(std::move(bucket));
}

// Takes three passes over the buckets, because a transfer may need both its source and its target
// loaded, and old keys must still be there to be transferred before they are removed.
void SaveDataManager::LoadFromDisk() {
    for (auto& bucket : m_buckets)
        bucket->LoadFromDisk();
    TransferAnyDataBetweenBuckets();
    for (auto& bucket : m_buckets)
        bucket->RemoveAnyOldKeys();
}

BucketBase* SaveDataManager::GetBucketForKey(std::string_view key) const {
    auto it = m_keyBucketDict.find(key);
    return it == m_keyBucketDict.end() ? nullptr : it->second;
}

BucketBase* SaveDataManager::GetBucketByStorageKey(std::string_view bucketKey) const {
    auto it = m_storageKeyBucketDict.find(bucketKey);
    return it == m_storageKeyBucketDict.end() ? nullptr : it->second;
}

// For writes and deletions a key without a bucket is a caller's error and throws; reads go through
// Find and get the default. operation only serves the message.
BucketBase& SaveDataManager::RequireBucket(std::string_view key, const char* operation) const {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr)
        throw std::invalid_argument(std::string("SaveDataManager::") + operation +
                                    ": no bucket registered the key \"" + std::string(key) + "\"");
    return *bucket;
}

void SaveDataManager::ReportUnreadableJson(std::string_view key, std::string_view subKey, const char* what) {
    Engine::Log::Error("save data: the " + std::string(what) + " stored under \"" + StoredName(key, subKey) +
                       "\" cannot be read; an empty one is returned");
}

// ---- Reads ----

SaveDataManager::Found SaveDataManager::Find(std::string_view key, std::string_view subKey,
                                             const Value& boxed, bool preferencesFallback) const {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr)
        return {Found::Default, nullptr};
    bool hasKey = false;
    const Value& value = bucket->GetValue(StoredName(key, subKey), boxed, hasKey);
    // The preference store is asked by the key alone, so entries missing under different sub-keys
    // fall back to the same store entry.
    if (preferencesFallback && !hasKey && Engine::Prefs::HasKey(key))
        return {Found::Preferences, nullptr};
    // For an absent name this points at boxed itself, so the caller has to keep boxed alive while
    // it uses the result.
    return {Found::Bucket, &value};
}

int SaveDataManager::GetInt(std::string_view key, std::string_view subKey, int defaultValue) const {
    const Value boxed(defaultValue);
    const Found found = Find(key, subKey, boxed);
    if (found.where == Found::Default)
        return defaultValue;
    if (found.where == Found::Preferences)
        return Engine::Prefs::GetInt(key, defaultValue);
    const Value& value = *found.value;
    // An absent name gives the boxed default, which is an Int, so only a stored value of another
    // kind can throw here.
    if (!value.IsInt())
        throw TypeError("SaveDataManager::GetInt: \"" + StoredName(key, subKey) + "\" holds " +
                        Describe(value));
    return value.AsInt();
}

bool SaveDataManager::GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const {
    // Only 1 counts as true: a stored 2 reads as false. SetBool writes 1 or 0 to match.
    return GetInt(key, subKey, defaultValue ? 1 : 0) == 1;
}

float SaveDataManager::GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const {
    const Value boxed(defaultValue);
    const Found found = Find(key, subKey, boxed);
    if (found.where == Found::Default)
        return defaultValue;
    if (found.where == Found::Preferences)
        return Engine::Prefs::GetFloat(key, defaultValue);
    const Value& value = *found.value;
    // Conversions are lenient: true gives 1, None gives 0 and the text "1.5" gives 1.5. Large
    // integers may round, as 16777217 becomes 16777216. Text that does not parse leaves the switch
    // and throws below.
    switch (value.GetKind()) {
    case Value::Kind::Float:
        return value.AsFloat();
    case Value::Kind::Int:
        return static_cast<float>(value.AsInt());
    case Value::Kind::Long:
        return static_cast<float>(value.AsLong());
    case Value::Kind::Bool:
        return value.AsBool() ? 1.0f : 0.0f;
    case Value::Kind::None:
        return 0.0f;
    case Value::Kind::String:
        if (auto f = ParseFloatText(value.AsString()))
            return *f;
        break;
    default:
        break;
    }
    throw TypeError("SaveDataManager::GetFloat: \"" + StoredName(key, subKey) + "\" holds " +
                    Describe(value) + ", not a number");
}

int64_t SaveDataManager::GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const {
    const Value boxed(defaultValue);
    // The fallback is turned off, so Found::Preferences cannot come back and needs no branch.
    const Found found = Find(key, subKey, boxed, false);
    if (found.where == Found::Default)
        return defaultValue;
    const Value& value = *found.value;
    // SetLong stores text, so text is parsed and gives 0 when it is not a 64-bit integer. A value
    // of another kind, including the boxed default of an absent name, gives defaultValue.
    if (const std::string* text = value.TryString())
        return ParseLong(*text).value_or(0);
    return defaultValue;
}

std::string SaveDataManager::GetString(std::string_view key, std::string_view subKey,
                                       std::string defaultValue) const {
    const Value boxed(defaultValue);
    const Found found = Find(key, subKey, boxed);
    if (found.where == Found::Default)
        return defaultValue;
    if (found.where == Found::Preferences)
        return Engine::Prefs::GetString(key, std::move(defaultValue));
    const Value& value = *found.value;
    if (value.IsNone())
        return {};
    if (!value.IsString())
        throw TypeError("SaveDataManager::GetString: \"" + StoredName(key, subKey) + "\" holds " +
                        Describe(value));
    return value.AsString();
}

// Runs read and, on a value of the wrong kind, drops that value and runs it again. The second run
// finds no entry, so it takes the preference store's value or the default. read must therefore be
// fit to run twice.
template <class Read>
auto SaveDataManager::Repairing(std::string_view key, std::string_view subKey, const Read& read) {
    try {
        return read();
    } catch (const TypeError& e) {
        // Only a bucket's value can be of the wrong kind, so the key has a bucket.
        BucketBase& bucket = RequireBucket(key, "Repairing");
        // Kept before DeleteKey marks the bucket changed, since the next save replaces the record
        // in the preference store.
        const std::string where = bucket.KeepRecordAsDamaged();
        Engine::Log::Error("save data: the value stored under \"" + StoredName(key, subKey) +
                           "\" in bucket \"" + bucket.GetBucketKey() + "\" is damaged (" + e.what() +
                           "); it is dropped; " + where);
        bucket.DeleteKey(StoredName(key, subKey));
        return read();
    }
}

int SaveDataManager::GetIntRepairing(std::string_view key, std::string_view subKey, int defaultValue) {
    return Repairing(key, subKey, [&] { return GetInt(key, subKey, defaultValue); });
}

bool SaveDataManager::GetBoolRepairing(std::string_view key, std::string_view subKey, bool defaultValue) {
    return Repairing(key, subKey, [&] { return GetBool(key, subKey, defaultValue); });
}

std::string SaveDataManager::GetStringRepairing(std::string_view key, std::string_view subKey,
                                                std::string defaultValue) {
    // defaultValue is copied into GetString, not moved, because a second run needs it again.
    return Repairing(key, subKey, [&] { return GetString(key, subKey, defaultValue); });
}

// ---- Writes ----

void SaveDataManager::SetValue(std::string_view key, std::string_view subKey, Value value) {
    // The record keeps names and text as UTF-8: other bytes would come back changed after the next save
    // (and two such names as one).
    const std::string name = StoredName(key, subKey);
    if (!Utils::JsonSerializer::IsValidUtf8(name))
        throw std::invalid_argument("SaveDataManager: the name \"" + std::string(key) +
                                    "\" with its sub-key is not valid UTF-8");
    if (value.IsString() && !Utils::JsonSerializer::IsValidUtf8(value.AsString()))
        throw std::invalid_argument("SaveDataManager: the text for \"" + name + "\" is not valid UTF-8");
    // JSON has no form for NaN or an infinity: the bucket could not be written at all.
    if (value.IsFloat() && !std::isfinite(value.AsFloat()))
        throw std::invalid_argument("SaveDataManager: the number for \"" + name + "\" is not finite");
    // The checks above come first, so a refused value leaves the bucket untouched and unmarked.
    RequireBucket(key, "SetValue").SetValue(name, std::move(value));
}

void SaveDataManager::SetInt(std::string_view key, std::string_view subKey, int value) {
    SetValue(key, subKey, Value(value));
}

void SaveDataManager::SetBool(std::string_view key, std::string_view subKey, bool value) {
    SetValue(key, subKey, Value(value ? 1 : 0));
}

void SaveDataManager::SetFloat(std::string_view key, std::string_view subKey, float value) {
    SetValue(key, subKey, Value(value));
}

void SaveDataManager::SetLong(std::string_view key, std::string_view subKey, int64_t value) {
    // Kept as decimal text, the form GetLong parses: 5000000000 becomes "5000000000".
    SetValue(key, subKey, Value(std::to_string(value)));
}

void SaveDataManager::SetString(std::string_view key, std::string_view subKey, std::string value) {
    SetValue(key, subKey, Value(std::move(value)));
}

void SaveDataManager::DeleteKey(std::string_view key, std::string_view subKey) {
    RequireBucket(key, "DeleteKey").DeleteKey(StoredName(key, subKey));
}

void SaveDataManager::DeleteAll() {
    // Values and records go, but the key registrations stay, so the buckets can take new values at
    // once.
    for (auto& bucket : m_buckets)
        bucket->DeleteAll();
}

// ---- Saving ----

void SaveDataManager::SaveToDisk() {
    for (auto& bucket : m_buckets)
        bucket->SaveToDisk();
}

void SaveDataManager::Save() {
    // Buckets put their records into the preference store first; saving the store earlier would
    // leave them out of that save.
    SaveToDisk();
    Engine::Prefs::Save();
}

void SaveDataManager::DoOnPause(bool pause) {
    if (pause)
        Save();
}

void SaveDataManager::DoOnQuit() {
    Save();
}

} // namespace GVCore::SaveData
