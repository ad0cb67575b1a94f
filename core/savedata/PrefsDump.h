// Every entry of a preference store as one JSON object (keys in byte order), for tools: integers and
// floats as numbers, strings as strings, and the records of the known buckets decoded as their tables
// (a record that cannot be decoded is shown as its text).
#pragma once

#include "core/Value.h"

#include <string>

namespace Engine {
class PrefsStore;
}

namespace GVCore::SaveData {

Table PreferenceStoreAsTable(const Engine::PrefsStore& store);
std::string DumpPreferenceStore(const Engine::PrefsStore& store);
// The bucket keys of every bucket class of the catalogue.
bool IsBucketRecordKey(std::string_view key);

} // namespace GVCore::SaveData
