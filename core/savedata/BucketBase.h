// A save bucket: a fixed set of key names and their current values, persisted as one record (a string
// entry of the preference store named by the bucket key).
//
// Record text: the JSON object {"version": "0.0.1.0", "compressed": true, "data": <Base64 of the gzip of
// the JSON of the table>}. A record without "compressed" (or with false) is the table itself, the plain
// form, which is also what a bucket writes when the packed form cannot be built.
//
// A record that cannot be read (not a JSON object, "compressed" not a boolean, "data" missing or not
// Base64, not gzip, not an object once unpacked) never stops start-up: the bucket starts empty, an error
// naming the bucket is logged, the record's text is kept in a file in the data folder, and the bucket is
// marked changed so that its next save replaces the damaged record.
#pragma once

#include "core/Value.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace GVCore::SaveData {

class BucketBase;
using KeyRegistry = std::map<std::string, BucketBase*, std::less<>>;

class BucketBase {
public:
    static constexpr const char* KEY_VERSION = "version";
    static constexpr const char* KEY_COMPRESSED = "compressed";
    static constexpr const char* KEY_DATA = "data";

    BucketBase() = default;
    virtual ~BucketBase() = default;
    BucketBase(const BucketBase&) = delete;
    BucketBase& operator=(const BucketBase&) = delete;

    // ---- Hooks, in slot order ----
    // Registers this bucket's key names; throws std::logic_error when a name is registered already.
    virtual void AddKeys(KeyRegistry& registry) { (void)registry; }
    virtual void RemoveAnyOldKeys() {}
    virtual void TransferAnyKeysToAnotherBucket() {}
    virtual std::string GetBucketKey() const = 0;
    // Runs after every load attempt, with or without a record.
    virtual void ProcessDataFromDisk() {}

    // ---- Values by stored name ----
    // The stored value with hasKey set to true, or defaultValue with hasKey left as it was.
    const Value& GetValue(std::string_view storedName, const Value& defaultValue, bool& hasKey) const;
    void SetValue(std::string storedName, Value value);
    // Removes the entry; an absent name changes nothing (and does not mark the bucket changed).
    void DeleteKey(std::string_view storedName);
    // Empties the table, removes the record from the preference store now, marks the bucket changed.
    void DeleteAll();
    const Table& GetData() const { return m_data; }
    Table& GetData() { return m_data; }

    bool NeedsSaveToDisk() const { return m_needsSaveToDisk; }

    // ---- The record ----
    // Writes the record when the bucket is changed, then marks it clean; a table that cannot be written
    // (a float that is not finite) is logged and the bucket stays changed.
    void SaveToDisk();
    // Reads the record again (an absent or empty record leaves the table as it is), then the hook.
    void LoadFromDisk();
    // The packed record object for the current table; throws when it cannot be built.
    Table BuildCompressedData() const;
    Table GetCompressedData() const { return BuildCompressedData(); }
    // The bucket's table from a record object; throws std::runtime_error (or TypeError) with the reason
    // when the record is not readable.
    static Table BuildDecompressedData(const Table& record);

    // The record text that would be written now (packed form, or the plain form as the fallback);
    // nullopt when not even the plain form can be written.
    std::optional<std::string> BuildRecordText() const;
    // Decodes a record text into the bucket's table; throws std::runtime_error with the reason when it
    // cannot be read. Shared with the preference-store dump.
    static Table DecodeRecordText(std::string_view text);

    // Where unreadable records are kept: "<data folder>/damaged_record_<bucket key>_<UTC ms>.txt".
    static std::filesystem::path DamagedRecordPath(std::string_view bucketKey);
    // Writes the text to a new damaged-record file of that name. The answer ends the caller's log line:
    // where the text was kept, or that it could not be.
    static std::string KeepDamagedText(std::string_view bucketKey, const std::string& text);
    // Keeps the record text now in the preference store as a damaged record, once per load: a second
    // call before the next LoadFromDisk keeps nothing more. The answer ends the caller's log line:
    // where the record was kept (or could not be), or that it was kept already.
    std::string KeepRecordAsDamaged();

protected:
    // Registers one name for this bucket (AddKeys helper).
    void Register(KeyRegistry& registry, const char* name);

private:
    Table m_data;
    bool m_needsSaveToDisk = false;
    bool m_damagedRecordKept = false;
};

} // namespace GVCore::SaveData
