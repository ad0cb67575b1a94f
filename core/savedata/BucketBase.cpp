/*
 * Holds a bucket's values in memory and turns them into the text of one preference-store entry and
 * back. On the way out SaveToDisk asks BuildRecordText for the packed form, with plain JSON as the
 * fallback; on the way in LoadFromDisk passes the text through DecodeRecordText and
 * BuildDecompressedData, which accept both forms. SetValue, DeleteKey and DeleteAll raise
 * m_needsSaveToDisk, and SaveToDisk does nothing without it. Text that cannot be decoded is copied
 * to a file before the table is emptied, because a later save overwrites the record.
 */
#include "core/savedata/BucketBase.h"

#include "core/EmbededVersion.h"
#include "core/utils/Compression.h"
#include "core/utils/JsonSerializer.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <stdexcept>

namespace GVCore::SaveData {

using Utils::Compression;
using Utils::JsonSerializer;

// The result refers either into m_data or to the caller's defaultValue, so it must not outlive
// that default or be kept across a change to the table. hasKey is only ever raised here, so the
// caller has to set it to false first.
const Value& BucketBase::GetValue(std::string_view storedName, const Value& defaultValue,
                                  bool& hasKey) const {
    if (const Value* v = m_data.Find(storedName)) {
        hasKey = true;
        return *v;
    }
    return defaultValue;
}

void BucketBase::SetValue(std::string storedName, Value value) {
    m_data.Set(std::move(storedName), std::move(value));
    m_needsSaveToDisk = true;
}

void BucketBase::DeleteKey(std::string_view storedName) {
    if (m_data.Erase(storedName))
        m_needsSaveToDisk = true;
}

void BucketBase::DeleteAll() {
    m_data.Clear();
    Engine::Prefs::DeleteKey(GetBucketKey());
    // The flag goes up even though the entry is already gone, so the next SaveToDisk writes a
    // fresh record holding an empty table.
    m_needsSaveToDisk = true;
}

void BucketBase::Register(KeyRegistry& registry, const char* name) {
    // emplace leaves an existing entry alone, so the first owner keeps the name and it->second
    // identifies that owner for the message. A bucket that registers the same name twice is
    // refused too.
    auto [it, inserted] = registry.emplace(name, this);
    if (!inserted)
        throw std::logic_error("save data: the key \"" + std::string(name) + "\" of bucket \"" +
                               GetBucketKey() + "\" is already registered by bucket \"" +
                               it->second->GetBucketKey() + "\"");
}

Table BucketBase::BuildCompressedData() const {
    std::optional<std::string> table = JsonSerializer::JsonEncode(m_data);
    if (!table)
        throw std::runtime_error("the table cannot be written as JSON");
    Table record;
    record.Set(KEY_VERSION, Value(EmbededVersion::Version));
    record.Set(KEY_COMPRESSED, Value(true));
    record.Set(KEY_DATA, Value(Compression::CompressStringGZip(*table)));
    return record;
}

// The packed form can fail by exception, which is logged, or by an empty result, which is not;
// either way the plain form is tried. A table with a NaN fails in both: BuildCompressedData
// throws, then the plain encoding gives nullopt, which SaveToDisk reports.
std::optional<std::string> BucketBase::BuildRecordText() const {
    try {
        if (auto text = JsonSerializer::JsonEncode(BuildCompressedData()))
            return text;
    } catch (const std::exception& e) {
        // The plain form is read back as well; say why this record is not packed.
        Engine::Log::Warning("save data: the record of bucket \"" + GetBucketKey() + "\" cannot be packed (" +
                             e.what() + "); it is written as plain JSON");
    }
    return JsonSerializer::JsonEncode(m_data);
}

void BucketBase::SaveToDisk() {
    if (!m_needsSaveToDisk)
        return;
    std::optional<std::string> text = BuildRecordText();
    if (!text) {
        // Still changed: once the value is replaced, the next save writes the bucket.
        Engine::Log::Error("save data: bucket \"" + GetBucketKey() +
                           "\" holds a value that cannot be written (not a finite number?); its record "
                           "was left as it was and the bucket's changes are not saved");
        return;
    }
    Engine::Prefs::SetString(GetBucketKey(), *text);
    // Cleared only after the text is in the preference store, so a failure before this point
    // leaves the bucket due for the next save.
    m_needsSaveToDisk = false;
}

Table BucketBase::BuildDecompressedData(const Table& record) {
    const Value* compressed = record.Find(KEY_COMPRESSED);
    if (compressed == nullptr)
        return record;
    if (!compressed->IsBool())
        throw TypeError(std::string("the member \"compressed\" is ") + Describe(*compressed) +
                        ", not a boolean");
    if (!compressed->AsBool())
        return record;
    const Value* data = record.Find(KEY_DATA);
    if (data == nullptr || !data->IsString())
        throw std::runtime_error("the member \"data\" is missing or not a string");
    std::string unpacked;
    try {
        unpacked = Compression::DecompressStringGZip(data->AsString());
    } catch (const Utils::CompressionError& e) {
        throw std::runtime_error(std::string("the member \"data\" does not unpack: ") + e.what());
    }
    bool ok = true;
    Value table = JsonSerializer::JsonDecode(unpacked, ok);
    if (!ok || !table.IsTable())
        throw std::runtime_error("the member \"data\" does not unpack to a JSON object");
    return std::move(table.AsTable());
}

Table BucketBase::DecodeRecordText(std::string_view text) {
    bool ok = true;
    Value record = JsonSerializer::JsonDecode(text, ok);
    if (!ok || !record.IsTable())
        throw std::runtime_error("the record is not a JSON object");
    return BuildDecompressedData(record.AsTable());
}

std::filesystem::path BucketBase::DamagedRecordPath(std::string_view bucketKey) {
    std::string safe;
    // Bytes other than ASCII letters, digits, '_' and '-' become '_', so a key cannot add path
    // separators to the file name: "a/b" gives "a_b".
    for (char c : bucketKey) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        safe.push_back(plain ? c : '_');
    }
    return Engine::Application::PersistentDataPath() /
           ("damaged_record_" + safe + "_" + std::to_string(Engine::Clock::UtcNowMs()) + ".txt");
}

std::string BucketBase::KeepDamagedText(std::string_view bucketKey, const std::string& text) {
    const std::filesystem::path keep = DamagedRecordPath(bucketKey);
    // The folder has to exist before the file can be written, so the write is skipped when
    // creating it fails. Either failure is reported in the returned text.
    const bool kept =
        Engine::Files::CreateDirectories(keep.parent_path()) && Engine::Files::WriteAllText(keep, text);
    return (kept ? "the record was kept in " : "the record could not be kept in ") + keep.string();
}

std::string BucketBase::KeepRecordAsDamaged() {
    if (m_damagedRecordKept)
        return "the record was kept already";
    // Raised before the attempt, so a failed write is not tried again until LoadFromDisk lowers
    // the flag.
    m_damagedRecordKept = true;
    const std::string key = GetBucketKey();
    return KeepDamagedText(key, Engine::Prefs::GetString(key, ""));
}

void BucketBase::LoadFromDisk() {
    const std::string key = GetBucketKey();
    const std::string text = Engine::Prefs::GetString(key, "");
    m_damagedRecordKept = false;
    if (!text.empty()) {
        try {
            m_data = DecodeRecordText(text);
        } catch (const std::exception& e) {
            // Keep the unreadable text so that nothing is lost, start empty, and let the next save
            // replace the damaged record.
            m_damagedRecordKept = true;
            Engine::Log::Error("save data: the record of bucket \"" + key + "\" cannot be read (" + e.what() +
                               "); the bucket starts empty; " + KeepDamagedText(key, text));
            m_data.Clear();
            m_needsSaveToDisk = true;
        }
    }
    ProcessDataFromDisk();
}

} // namespace GVCore::SaveData
