/*
 * Tests the save-data store from typed reads and writes down to the text of its records. A
 * SaveDataManager routes each registered key to the one bucket that owns it, and Save writes every
 * changed bucket as one record in the preference store under the bucket's storage key. The
 * fixture's m_prefs and the Engine::Prefs calls reach the same preference store, so tests plant
 * records before building a manager and inspect them after saving. Initialise loads the records,
 * so planted text must be in place before it runs. Damaged records and refused values must leave
 * the other data usable.
 */
#include "core/savedata/Buckets.h"
#include "core/savedata/PrefsDump.h"
#include "core/savedata/SaveDataManager.h"
#include "core/utils/Compression.h"
#include "engine/platform/Log.h"
#include "tests/support/CoreFixture.h"

#include <limits>

using namespace GVCore;
using namespace GVCore::SaveData;

namespace {

// A project bucket whose keys overlap: "level" is the start of "level_best".
class BucketLevels : public BucketBase {
public:
    // Both keys live in one bucket, so an entry name built from either of them lands in the same
    // table.
    void AddKeys(KeyRegistry& registry) override {
        Register(registry, "level");
        Register(registry, "level_best");
    }
    std::string GetBucketKey() const override { return "BUCKET_LEVELS"; }
};

// A bucket that claims a key the device bucket owns.
class BucketThief : public BucketBase {
public:
    // Registering a key that already has an owner is what makes Initialise throw.
    void AddKeys(KeyRegistry& registry) override { Register(registry, BucketDevice::VENDOR_ID); }
    std::string GetBucketKey() const override { return "BUCKET_THIEF"; }
};

struct ProjectBuckets : SaveDataManager::IDelegate {
    bool thief = false;
    // These buckets come after the three built-in ones, so GDPR gets index 3. The thief goes last,
    // when the device bucket has already registered the key it claims.
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<BucketGDPR>());
        buckets.push_back(std::make_unique<BucketLevels>());
        if (thief)
            buckets.push_back(std::make_unique<BucketThief>());
    }
};

class SaveDataTest : public TestSupport::CoreFixture {
protected:
    // Every call loads from the preference store as it stands, so records set beforehand become
    // the buckets' starting data.
    std::unique_ptr<SaveDataManager> NewStore(SaveDataManager::IDelegate* del = nullptr) {
        auto store = std::make_unique<SaveDataManager>();
        store->Initialise(del);
        return store;
    }
    // Saves, then builds a second manager that knows only what reached the preference store. The
    // result is moved out, so the caller's pointer is null afterwards: assign the result back, as
    // in store = Reload(store), or use the returned one within the same expression.
    std::unique_ptr<SaveDataManager> Reload(std::unique_ptr<SaveDataManager>& store,
                                            SaveDataManager::IDelegate* del = nullptr) {
        store->Save();
        store = NewStore(del);
        return std::move(store);
    }
};

} // namespace

TEST_F(SaveDataTest, BuildsTheThreeBucketsInOrderPlusTheProjects) {
    auto plain = NewStore();
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(plain->Buckets().size(), 3u);
    EXPECT_EQ(plain->Buckets()[0]->GetBucketKey(), "BUCKET_DEVICE");
    EXPECT_EQ(plain->Buckets()[1]->GetBucketKey(), "BUCKET_USE_STATS");
    EXPECT_EQ(plain->Buckets()[2]->GetBucketKey(), "Audio");
    ProjectBuckets project;
    auto withProject = NewStore(&project);
    ASSERT_EQ(withProject->Buckets().size(), 5u);
    EXPECT_EQ(withProject->Buckets()[3]->GetBucketKey(), "GDPR");
    EXPECT_EQ(withProject->GetBucketForKey("agreed_")->GetBucketKey(), "GDPR");
}

TEST_F(SaveDataTest, AKeyRegisteredTwiceFailsInitialise) {
    ProjectBuckets project;
    project.thief = true;
    // Initialise is called directly here, so that the throw comes from a manager the test holds
    // itself.
    SaveDataManager store;
    EXPECT_THROW(store.Initialise(&project), std::logic_error);
}

TEST_F(SaveDataTest, SubKeysAppendToTheKeyInTheKeysBucket) {
    ProjectBuckets project;
    auto store = NewStore(&project);
    // Nothing is stored yet, so both reads give the default 7. An empty sub-key adds nothing to
    // the name, which is why the 3 written with "" is then read back without a sub-key.
    EXPECT_EQ(store->GetInt("stats_boot_count", {}, 7), 7);
    EXPECT_EQ(store->GetInt("stats_boot_count", "", 7), 7);
    store->SetInt("stats_boot_count", "", 3);
    EXPECT_EQ(store->GetInt("stats_boot_count"), 3);

    store->SetString("agreed_", "terms", "yes");
    const BucketBase* gdpr = store->GetBucketForKey("agreed_");
    EXPECT_TRUE(gdpr->GetData().Contains("agreed_terms"));
    EXPECT_EQ(store->GetString("agreed_", "terms"), "yes");

    // The longer key with a sub-key and the shorter key with the extra letters in front of it.
    store->SetInt("level_best", "3", 42);
    // Both calls join to the same entry name: "level_best" + "3" and "level" + "_best3" are each
    // "level_best3". Project keys that overlap like this can therefore reach each other's entries.
    EXPECT_EQ(store->GetInt("level", "_best3"), 42);
}

TEST_F(SaveDataTest, FallsBackToThePreferenceStoreWithoutCopying) {
    auto store = NewStore();
    // The bucket has no entry, so the stored 0 wins over the default true. The check after it
    // shows that the read leaves the bucket as it was, so a fallback value is not written into the
    // record by a later save.
    Engine::Prefs::SetInt("MUSIC_ENABLED", 0);
    EXPECT_FALSE(store->GetBool("MUSIC_ENABLED", {}, true));
    EXPECT_FALSE(store->GetBucketForKey("MUSIC_ENABLED")->GetData().Contains("MUSIC_ENABLED"));
    // The entry is named by the key alone, whatever the sub-key.
    EXPECT_FALSE(store->GetBool("MUSIC_ENABLED", "x", true));
    Engine::Prefs::SetString("vendor_id", "abc");
    EXPECT_EQ(store->GetString("vendor_id"), "abc");
    Engine::Prefs::SetString("stats_install_time", "123");
    EXPECT_EQ(store->GetLong("stats_install_time", {}, 5), 5); // no fallback for 64-bit reads
    // An unregistered key answers the default even when the preference store has the name.
    Engine::Prefs::SetInt("not_a_key", 9);
    EXPECT_EQ(store->GetInt("not_a_key", {}, 1), 1);
}

TEST_F(SaveDataTest, TypedReadsOfTheWrongKindFail) {
    auto store = NewStore();
    // Booleans are kept as integers, and true is written as 1. A 2 reads as false, so the rule is
    // not "anything but zero is true".
    store->SetInt("MUSIC_ENABLED", {}, 2);
    EXPECT_FALSE(store->GetBool("MUSIC_ENABLED", {}, true));
    EXPECT_EQ(store->GetLong("MUSIC_ENABLED", {}, 77), 77); // not a string: the default
    EXPECT_THROW(store->GetString("MUSIC_ENABLED"), TypeError);

    // A 64-bit value is stored as decimal text. That is why GetString returns it, GetLong and
    // GetFloat parse it, and GetInt and GetBool reject it as the wrong kind.
    store->SetLong("stats_install_time", {}, 1000000);
    EXPECT_EQ(store->GetString("stats_install_time"), "1000000");
    EXPECT_EQ(store->GetLong("stats_install_time"), 1000000);
    EXPECT_THROW(store->GetInt("stats_install_time"), TypeError);
    EXPECT_THROW(store->GetBool("stats_install_time"), TypeError);
    EXPECT_FLOAT_EQ(store->GetFloat("stats_install_time"), 1e6f);

    // The two parsing reads treat bad text differently: GetFloat throws, while GetLong returns 0
    // and not the caller's default of 5. The default is for a missing entry or one that is not
    // text.
    store->SetString("vendor_id", {}, "not a number");
    EXPECT_THROW(store->GetFloat("vendor_id"), TypeError);
    EXPECT_EQ(store->GetLong("vendor_id", {}, 5), 0); // unparsable text gives 0

    // In memory a whole-number float is still a float, so GetInt refuses it. After a save and
    // reload the same 2.0 reads as an integer, as NumbersKeepTheirKindsAcrossAReload shows.
    store->SetFloat("SFX_ENABLED", {}, 2.0f);
    EXPECT_THROW(store->GetInt("SFX_ENABLED"), TypeError);
}

// Values that only a damaged or foreign record can give the wrong kind: the repairing reads drop
// them (the preference-store fallback then applies), name them in the log and keep the record once.
TEST_F(SaveDataTest, RepairingReadsDropValuesOfTheWrongKindAndKeepTheRecordOnce) {
    // Two registered keys hold the wrong kind, text and an array, while "kept" is a sound entry
    // under a name no bucket registers. It must outlive the repair.
    const std::string audio = R"({"MUSIC_ENABLED":"yes", "SFX_ENABLED":[1], "kept":3})";
    Engine::Prefs::SetString("Audio", audio);
    // Here the integer is wrong for original_install_version, which is read as text, and right for
    // stats_boot_count, so one bucket holds both a damaged and a good value.
    Engine::Prefs::SetString("BUCKET_USE_STATS", R"({"original_install_version":5, "stats_boot_count":4})");
    Engine::Prefs::SetInt("SFX_ENABLED", 0);
    auto store = NewStore();
    Engine::LogCapture log;

    EXPECT_EQ(store->GetIntRepairing("stats_boot_count"), 4); // the right kind: read as it is
    EXPECT_FALSE(log.Contains(Engine::LogType::Error, "stats_boot_count"));
    // The preference store has no MUSIC_ENABLED, so once the text is dropped the caller's default
    // true is returned. SFX_ENABLED does have an entry there, and its 0 beats the same default.
    EXPECT_TRUE(store->GetBoolRepairing("MUSIC_ENABLED", {}, true));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "\"MUSIC_ENABLED\" in bucket \"Audio\""));
    EXPECT_FALSE(store->GetBoolRepairing("SFX_ENABLED", {}, true)); // the preference store's 0
    EXPECT_EQ(store->GetStringRepairing("original_install_version", {}, "none"), "none");
    EXPECT_EQ(store->GetInt("MUSIC_ENABLED", {}, 7), 7); // the entry is gone

    std::map<std::string, std::string> kept; // bucket key -> kept text
    const std::string prefix = "damaged_record_";
    // The files are named by the prefix, the bucket key and a suffix after the last underscore.
    // Cutting at the last underscore keeps the ones inside the key, so
    // "damaged_record_BUCKET_USE_STATS_" plus a suffix gives "BUCKET_USE_STATS".
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            kept[name.substr(prefix.size(), name.rfind('_') - prefix.size())] =
                Engine::Files::ReadAllText(entry.path()).value_or("");
    }
    EXPECT_EQ(kept.size(), 2u); // one file a bucket, however many of its values were damaged
    EXPECT_EQ(kept["Audio"], audio);
    EXPECT_EQ(kept.count("BUCKET_USE_STATS"), 1u);

    // No setter was called, so it is the dropping of values that marked the bucket as changed. The
    // saved record holds only what was left after the repair.
    store->Save();
    EXPECT_EQ(RecordTable("Audio"), Table({{"kept", 3}}));
}

TEST_F(SaveDataTest, WritesAndDeletesOfUnregisteredKeysFail) {
    auto store = NewStore();
    EXPECT_THROW(store->SetInt("nobody", {}, 1), std::invalid_argument);
    EXPECT_THROW(store->SetList<int>("nobody", {}, {1}), std::invalid_argument);
    EXPECT_THROW(store->DeleteKey("nobody"), std::invalid_argument);
    // A refused call must not mark a bucket as changed either, or the next save would rewrite a
    // record for nothing.
    for (const auto& bucket : store->Buckets())
        EXPECT_FALSE(bucket->NeedsSaveToDisk());
}

// Text that is not UTF-8 would come back changed after a save: it is refused, as lists holding it are.
TEST_F(SaveDataTest, TextThatIsNotUtf8IsRefused) {
    auto store = NewStore();
    // C3 A9 is a valid two-byte character, so the check must let text beyond ASCII through.
    store->SetString("vendor_id", {}, "kept \xC3\xA9");
    // Four ways to be invalid: a byte that UTF-8 never uses, a lead byte with nothing after it, an
    // encoded surrogate (U+D800), and an overlong form of "/". A check that looks only at the
    // pattern of lead and continuation bytes would accept the last two.
    for (const std::string bad : {"a\xFF", "\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
        // Caught by hand because the message matters as well: it has to name the key.
        try {
            store->SetString("vendor_id", {}, bad);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("vendor_id"), std::string::npos) << e.what();
        }
        EXPECT_THROW(store->SetList<std::string>("vendor_id", "l", {bad}), std::invalid_argument);
        // The sub-key becomes part of the entry's name in the JSON record, so it has to be valid
        // text just like the value.
        EXPECT_THROW(store->SetString("vendor_id", bad, "a name that is not UTF-8"), std::invalid_argument);
    }
    EXPECT_EQ(Reload(store)->GetString("vendor_id"), "kept \xC3\xA9");
}

// A float that is not finite has no JSON form: it is refused, as lists holding it are (below), and a good
// value beside it in the same bucket is saved.
TEST_F(SaveDataTest, FloatsThatAreNotFiniteAreRefused) {
    auto store = NewStore();
    store->SetFloat("SFX_ENABLED", {}, 0.5f);
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        // A different key from the good value but in the same Audio bucket, so a bad float that
        // got in would endanger the 0.5 as well.
        EXPECT_THROW(store->SetFloat("MUSIC_ENABLED", {}, bad), std::invalid_argument);
    }
    EXPECT_FLOAT_EQ(Reload(store)->GetFloat("SFX_ENABLED"), 0.5f);
}

TEST_F(SaveDataTest, NumbersKeepTheirKindsAcrossAReload) {
    auto store = NewStore();
    store->SetFloat("MUSIC_ENABLED", {}, 2.0f);
    store->SetFloat("SFX_ENABLED", {}, 2.5f);
    // The ends of the 32-bit range must return as integers. GetInt throws for a float or text, so
    // a reload that changed their kind would fail here and not just lose precision.
    store->SetInt("stats_boot_count", {}, std::numeric_limits<int32_t>::min());
    store->SetInt("stats_session_count", {}, std::numeric_limits<int32_t>::max());
    store->SetInt("total_number_of_plays", {}, -2147483647);
    store = Reload(store);
    EXPECT_FLOAT_EQ(store->GetFloat("MUSIC_ENABLED"), 2.0f);
    EXPECT_EQ(store->GetInt("MUSIC_ENABLED"), 2); // written as "2", read back as an integer
    EXPECT_FLOAT_EQ(store->GetFloat("SFX_ENABLED"), 2.5f);
    EXPECT_THROW(store->GetInt("SFX_ENABLED"), TypeError);
    EXPECT_EQ(store->GetInt("stats_boot_count"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetInt("stats_session_count"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->GetInt("total_number_of_plays"), -2147483647);
}

TEST_F(SaveDataTest, SavesOnPauseAndQuitButNeverOnResume) {
    auto store = NewStore();
    store->SetInt("MUSIC_ENABLED", {}, 1);
    // False means resume. The change stays in memory: no record appears, and the preference store
    // has nothing waiting to be committed.
    store->DoOnPause(false);
    EXPECT_FALSE(m_prefs->HasKey("Audio"));
    EXPECT_FALSE(m_prefs->Dirty());

    store->DeleteKey("SFX_ENABLED"); // absent: changes nothing, keeps the earlier change
    store->DoOnPause(true);
    EXPECT_EQ(RecordTable("Audio"), Table({{"MUSIC_ENABLED", 1}}));
    EXPECT_FALSE(m_prefs->Dirty());                 // committed
    EXPECT_FALSE(m_prefs->HasKey("BUCKET_DEVICE")); // unchanged buckets are not written

    // Quitting saves the whole bucket, so the record holds the earlier MUSIC_ENABLED next to the
    // new value.
    store->SetInt("SFX_ENABLED", {}, 0);
    store->DoOnQuit();
    EXPECT_EQ(RecordTable("Audio"), Table({{"MUSIC_ENABLED", 1}, {"SFX_ENABLED", 0}}));

    const std::string before = m_prefs->GetString("Audio");
    store->DoOnPause(true); // nothing changed since: nothing is rewritten
    EXPECT_EQ(m_prefs->GetString("Audio"), before);
}

TEST_F(SaveDataTest, DeleteAllRemovesRecordsAndTheNextSaveWritesEmptyTables) {
    auto store = NewStore();
    store->SetInt("MUSIC_ENABLED", {}, 1);
    store->SetString("vendor_id", {}, "v");
    store->Save();
    // Both sides are cleared at once: the records leave the preference store and the buckets lose
    // their entries, so the read below falls to its default 5.
    store->DeleteAll();
    EXPECT_FALSE(m_prefs->HasKey("Audio"));
    EXPECT_EQ(store->GetInt("MUSIC_ENABLED", {}, 5), 5);
    store->Save();
    // BUCKET_USE_STATS was not written to in this test, yet it gets a record too, so DeleteAll
    // marks every bucket as changed and not just those that held data.
    for (const char* key : {"BUCKET_DEVICE", "BUCKET_USE_STATS", "Audio"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(m_prefs->HasKey(key));
        EXPECT_TRUE(RecordTable(key).Empty());
    }
}

TEST_F(SaveDataTest, ListsAndDictionariesAreJsonText) {
    auto store = NewStore();
    EXPECT_TRUE(store->GetList<int>("vendor_id").empty());
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((store->GetDictionary<std::string, int>("vendor_id").empty()));

    // A list is stored as one text value under its key, which is why GetString shows the JSON and
    // why a list and a plain string under the same name replace each other.
    store->SetList<int>("vendor_id", {}, {3, 1, 2});
    EXPECT_EQ(store->GetString("vendor_id"), R"({"savedList":[3,1,2]})");
    EXPECT_EQ(store->GetList<int>("vendor_id"), (std::vector<int>{3, 1, 2}));

    // Keys and values go into two parallel arrays, paired by position. They follow the map's
    // sorted order, so b, a comes out as a, b. The sub-key makes this a separate entry, and the
    // list under "vendor_id" survives it.
    store->SetDictionary<std::string, int>("vendor_id", "d", {{"b", 2}, {"a", 1}});
    EXPECT_EQ(store->GetString("vendor_id", "d"), R"({"key":["a","b"],"value":[1,2]})");
    EXPECT_EQ((store->GetDictionary<std::string, int>("vendor_id", "d")),
              (std::map<std::string, int>{{"a", 1}, {"b", 2}}));

    store = Reload(store);
    EXPECT_EQ(store->GetList<int>("vendor_id"), (std::vector<int>{3, 1, 2}));
}

TEST_F(SaveDataTest, UnreadableListsGiveEmptyOnesAndMismatchedDictionariesFail) {
    auto store = NewStore();
    // Text that cannot be parsed counts as no list: the read logs the key and returns an empty one
    // without throwing.
    store->SetString("vendor_id", {}, "not json");
    Engine::LogCapture log;
    EXPECT_TRUE(store->GetList<int>("vendor_id").empty());
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "vendor_id"));
    // Two keys with one value leave "b" without a partner, which throws out_of_range. A repeated
    // key, as in the next text, throws invalid_argument, so neither value of "a" silently wins.
    store->SetString("vendor_id", {}, R"({"key":["a","b"],"value":[1]})");
    EXPECT_THROW((store->GetDictionary<std::string, int>("vendor_id")), std::out_of_range);
    store->SetString("vendor_id", {}, R"({"key":["a","a"],"value":[1,2]})");
    EXPECT_THROW((store->GetDictionary<std::string, int>("vendor_id")), std::invalid_argument);
}

namespace {

// The using-declaration makes AddBucket public, so the test can add buckets after Initialise.
class ReplacingStore : public SaveDataManager {
public:
    using SaveDataManager::AddBucket;
};

} // namespace

TEST_F(SaveDataTest, AddBucketKeepsTheFirstUnlessReplacing) {
    ReplacingStore store;
    store.Initialise(nullptr);
    BucketBase* first = store.GetBucketByStorageKey("Audio");
    // Same storage key and no replace flag: the new bucket is discarded and the pointer to the
    // loaded one stays valid.
    store.AddBucket(std::make_unique<BucketAudio>());
    EXPECT_EQ(store.GetBucketByStorageKey("Audio"), first);
    EXPECT_EQ(store.Buckets().size(), 3u);
    auto replacement = std::make_unique<BucketAudio>();
    // The raw pointer is taken before the move, since the unique_ptr is empty once the store owns
    // the bucket.
    BucketBase* second = replacement.get();
    store.AddBucket(std::move(replacement), true);
    EXPECT_EQ(store.Buckets().size(), 3u);
    // Audio was the last of the three, and its replacement sits there too. Lookup by key must also
    // lead to the new bucket, or writes would go to one that is no longer saved.
    EXPECT_EQ(store.Buckets().back().get(), second);
    EXPECT_EQ(store.GetBucketForKey("MUSIC_ENABLED"), second);
}

// ---- The record format ----

TEST_F(SaveDataTest, WritesThePackedRecord) {
    auto store = NewStore();
    store->SetBool("MUSIC_ENABLED", {}, true);
    store->SetBool("SFX_ENABLED", {}, true);
    store->Save();
    bool ok = false;
    Value record = Utils::JsonSerializer::JsonDecode(m_prefs->GetString("Audio"), ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(record.IsTable());
    const Table& t = record.AsTable();
    ASSERT_EQ(t.Size(), 3u);
    // Entries are compared by position, so the order version, compressed, data is part of the
    // format being checked.
    EXPECT_EQ(t.Entries()[0], Table::Entry("version", "0.0.1.0"));
    EXPECT_EQ(t.Entries()[1], Table::Entry("compressed", true));
    EXPECT_EQ(t.Entries()[2].first, "data");
    // The payload is the bucket's table as JSON, gzipped and then Base64-encoded to fit in a
    // string. The booleans show up in it as 1.
    EXPECT_EQ(Utils::Compression::DecompressStringGZip(t.At("data").AsString()),
              R"({"MUSIC_ENABLED":1, "SFX_ENABLED":1})");
}

TEST_F(SaveDataTest, ReadsThePlainForm) {
    // Without a "compressed" entry the object itself is the bucket's table.
    Engine::Prefs::SetString("Audio", R"({"MUSIC_ENABLED":0, "SFX_ENABLED":1})");
    // With "compressed" set to false the whole object is taken as data as well, so "compressed"
    // and "version" end up as ordinary entries beside vendor_id.
    Engine::Prefs::SetString("BUCKET_DEVICE", R"({"compressed":false, "version":"x", "vendor_id":"v"})");
    auto store = NewStore();
    EXPECT_FALSE(store->GetBool("MUSIC_ENABLED", {}, true));
    EXPECT_TRUE(store->GetBool("SFX_ENABLED"));
    EXPECT_EQ(store->GetBucketByStorageKey("BUCKET_DEVICE")->GetData(),
              Table({{"compressed", false}, {"version", "x"}, {"vendor_id", "v"}}));
}

TEST_F(SaveDataTest, DamagedRecordsLeaveTheStoreUsable) {
    // Valid Base64 around bytes that are not gzip, so decoding passes the first stage and fails in
    // the second. The packed array passes both and fails only because its JSON is not an object.
    // Base64 has no quotes or backslashes, so both can be spliced into the JSON below unescaped.
    const std::string notGzip = Utils::Compression::Base64Encode({'a', 'b', 'c', 'd'});
    const std::string packedArray = Utils::Compression::CompressStringGZip("[1, 2]");
    const std::vector<std::pair<const char*, std::string>> records = {
        {"not JSON", "this is not json"},
        {"not an object", "[1, 2]"},
        {"compressed not a boolean", R"({"compressed":"yes", "MUSIC_ENABLED":1})"},
        {"data missing", R"({"compressed":true})"},
        {"bad Base64", R"({"compressed":true, "data":"@@@"})"},
        {"bad gzip", R"({"compressed":true, "data":")" + notGzip + "\"}"},
        {"not an object once unpacked", R"({"compressed":true, "data":")" + packedArray + "\"}"},
    };
    for (const auto& [name, text] : records) {
        SCOPED_TRACE(name);
        Engine::Prefs::DeleteAll();
        Engine::Prefs::SetString("Audio", text);
        Engine::Prefs::SetString("BUCKET_DEVICE", R"({"vendor_id":"kept"})");
        // The capture has to start before the store is built, because loading is what logs the
        // error.
        Engine::LogCapture log;
        std::unique_ptr<SaveDataManager> store;
        ASSERT_NO_THROW(store = NewStore());
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "\"Audio\""));
        EXPECT_TRUE(store->GetBucketByStorageKey("Audio")->GetData().Empty());
        EXPECT_EQ(store->GetString("vendor_id"), "kept"); // other buckets load normally

        // The unreadable text is kept in the data folder.
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            // The file name ends in a suffix that the test does not know, so the copy is
            // recognised by its prefix together with its exact text.
            if (entry.path().filename().string().rfind("damaged_record_Audio_", 0) == 0 &&
                Engine::Files::ReadAllText(entry.path()) == text) {
                kept = true;
                // Removed so that the next case starts without this one's copy.
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_TRUE(kept);

        // The store works and its next save replaces the damaged record.
        store->SetInt("SFX_ENABLED", {}, 0);
        EXPECT_EQ(store->GetInt("SFX_ENABLED", {}, 1), 0);
        store->Save();
        EXPECT_EQ(RecordTable("Audio"), Table({{"SFX_ENABLED", 0}}));
    }
}

TEST_F(SaveDataTest, AValueThatCannotBeWrittenLeavesTheRecordAsItWas) {
    auto store = NewStore();
    // This first save leaves a good record behind, which the failed save below must not replace,
    // not even with a null or a partial table.
    store->SetFloat("MUSIC_ENABLED", {}, 1.0f);
    store->Save();
    const std::string before = m_prefs->GetString("Audio");
    // The store refuses such a value (below); a bucket given one all the same keeps its record.
    store->GetBucketByStorageKey("Audio")->SetValue("MUSIC_ENABLED",
                                                    GVCore::Value(std::numeric_limits<float>::quiet_NaN()));
    Engine::LogCapture log;
    // The failure is logged and not thrown, so a save during pause or quit carries on.
    store->Save();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "\"Audio\""));
    EXPECT_EQ(m_prefs->GetString("Audio"), before);

    // The bucket stays changed: once the bad value is gone, the next save writes what it holds now.
    EXPECT_TRUE(store->GetBucketByStorageKey("Audio")->NeedsSaveToDisk());
    store->SetFloat("MUSIC_ENABLED", {}, 0.5f);
    store->Save();
    EXPECT_EQ(RecordTable("Audio"), Table({{"MUSIC_ENABLED", 0.5f}}));
}

// A NaN or an infinity has no JSON form: the serializer would write null, and every element of the
// list would be lost on the next read. Such writes are refused and change nothing.
TEST_F(SaveDataTest, ListsAndDictionariesOfNonFiniteFloatsAreRefused) {
    auto store = NewStore();
    // A good list is stored first and read again at the end, which shows that a refused write does
    // not clear what was there.
    store->SetList<float>("vendor_id", {}, {1.5f});
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (const float f : bad) {
        // One bad element refuses the whole list, although 2.0 alone would be fine. The calls
        // below make the same check on dictionary values, dictionary keys and nested lists.
        EXPECT_THROW(store->SetList<float>("vendor_id", {}, {2.0f, f}), std::invalid_argument);
        EXPECT_THROW((store->SetDictionary<std::string, float>("vendor_id", "d", {{"a", f}})),
                     std::invalid_argument);
        EXPECT_THROW((store->SetDictionary<double, int>("vendor_id", "k", {{static_cast<double>(f), 1}})),
                     std::invalid_argument);
        EXPECT_THROW((store->SetList<std::vector<double>>("vendor_id", "n", {{1.0, static_cast<double>(f)}})),
                     std::invalid_argument);
    }
    try {
        // The message must quote the joined entry name, "vendor_id" + "x", so that the log points
        // to the exact entry and not just to its registered key.
        store->SetList<float>("vendor_id", "x", {bad[0]});
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"vendor_idx\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(store->GetList<float>("vendor_id"), (std::vector<float>{1.5f}));
    // The default comes back, so the refused dictionary did not leave a partial entry under the
    // sub-key "d".
    EXPECT_EQ(store->GetString("vendor_id", "d", "absent"), "absent");
}

TEST_F(SaveDataTest, TheDumpShowsRecordsAsTheirTables) {
    auto store = NewStore();
    store->SetInt("MUSIC_ENABLED", {}, 1);
    store->Save();
    Engine::Prefs::SetInt("CurrentLevel", 7);
    // Written straight into the preference store after the last save, so the manager neither sees
    // it nor overwrites it.
    Engine::Prefs::SetString("BUCKET_DEVICE", "damaged");
    Engine::LogCapture log;
    // The packed Audio record is unpacked into its table, a damaged bucket record is shown as its
    // raw text, and a plain preference keeps its kind. Names come out sorted: CurrentLevel was set
    // before BUCKET_DEVICE but follows it here.
    EXPECT_EQ(DumpPreferenceStore(*m_prefs),
              R"({"Audio":{"MUSIC_ENABLED":1}, "BUCKET_DEVICE":"damaged", "CurrentLevel":7})");
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "the record of bucket \"BUCKET_DEVICE\" cannot be read"))
        << "a record shown as text says why";
}
