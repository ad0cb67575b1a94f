// A bucket record from arbitrary text, loaded the way the game loads it at start-up: the text sits in
// the preference store under the bucket's key and the bucket reads it. Loading never throws; a record
// that cannot be read leaves the bucket empty and marked changed. Whatever loads must also save, and
// the saved record must load back to the same table. The one allowed change: text that is not UTF-8 is
// written as U+FFFD, so such a table may change once (names that differ only in those bytes become one
// name); after that first save it must stay as it is.
#include "Utf8.h"

#include "core/savedata/Buckets.h"
#include "core/utils/JsonSerializer.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using FuzzSupport::AllUtf8;
using GVCore::SaveData::BucketAudio;
using GVCore::Utils::JsonSerializer;

namespace {

std::unique_ptr<Engine::PrefsStore> s_store;

// Stores the record text and loads it into `into`; traps when the store cannot read what it wrote.
void LoadRecord(BucketAudio& into, const std::string& record) {
    s_store->SetString(BucketAudio::BUCKET_KEY, record);
    into.LoadFromDisk();
    if (into.NeedsSaveToDisk())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Log::SetConsoleEnabled(false);
    // Unreadable records are kept as files in the data folder; a folder that cannot exist keeps the
    // fuzzer from writing one file per input (the failure to keep is logged and otherwise harmless).
    Engine::Application::SetPersistentDataPath("/dev/null/vantage-fuzz");
    s_store = Engine::PrefsStore::InMemory();
    Engine::Prefs::Install(s_store.get());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    s_store->DeleteAll();
    s_store->SetString(BucketAudio::BUCKET_KEY, text);

    BucketAudio bucket;
    bucket.LoadFromDisk();
    if (!text.empty() && bucket.NeedsSaveToDisk() && !bucket.GetData().Empty())
        __builtin_trap(); // an unreadable record must leave the bucket empty

    const auto record = bucket.BuildRecordText();
    if (!record)
        return 0; // a table holding a value the writer refuses; the store logs it and keeps the record
    BucketAudio reloaded;
    LoadRecord(reloaded, *record);
    const auto a = JsonSerializer::JsonEncode(bucket.GetData());
    const auto b = JsonSerializer::JsonEncode(reloaded.GetData());
    if (!a || !b)
        __builtin_trap(); // a table that was written cannot be written again
    if (*a == *b)
        return 0;
    if (AllUtf8(bucket.GetData()))
        __builtin_trap(); // the table changed on the way through the record
    // Text that was not UTF-8 has been replaced: one more round must change nothing.
    BucketAudio twice;
    LoadRecord(twice, reloaded.BuildRecordText().value());
    if (JsonSerializer::JsonEncode(twice.GetData()) != b)
        __builtin_trap();
    return 0;
}
