// Damaged saves: whatever has happened to a bucket record or to the preference database, the game
// starts and plays, the log names what was damaged, and the damaged bytes stay in the data folder.
#include "tests/support/GameRun.h"

#include "core/savedata/BucketBase.h"
#include "core/utils/Compression.h"

#include <sqlite3.h>
#include <sys/wait.h>

#include <functional>

using namespace TestSupport;
using GVCore::SaveData::BucketBase;
using GVCore::Utils::Compression;

namespace {

std::string Base64(const std::string& bytes) {
    return Compression::Base64Encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
std::string GZipped(const std::string& text) {
    auto z = Compression::GZip(text);
    return std::string(z.begin(), z.end());
}
// A record with the given text in "data", as the store writes it.
std::string PackedRecord(const std::string& data) {
    return "{\"version\": \"0.0.1.0\", \"compressed\": true, \"data\": \"" + data + "\"}";
}

const std::string AUDIO_TABLE = "{\"MUSIC_ENABLED\": 0, \"SFX_ENABLED\": 1}";
const std::string GOOD_AUDIO = PackedRecord(Compression::CompressStringGZip(AUDIO_TABLE));
// A neighbour that nothing in the game writes: it must come through any damage to another bucket.
const std::string GOOD_DEVICE = PackedRecord(Compression::CompressStringGZip("{\"vendor_id\": \"keep-me\"}"));

struct RecordDamage {
    const char* what;
    const char* bucket;
    std::string record;
};

const std::vector<RecordDamage>& RecordDamages() {
    static const std::vector<RecordDamage> cases = {
        {"not JSON", "Audio", "this is not JSON {"},
        {"not an object (list)", "Audio", "[1, 2, 3]"},
        {"not an object (number)", "BUCKET_USE_STATS", "42"},
        {"not an object (string)", "BUCKET_USE_STATS", "\"text\""},
        {"compressed is not a boolean", "Audio",
         "{\"compressed\": \"yes\", \"data\": \"" + Compression::CompressStringGZip(AUDIO_TABLE) + "\"}"},
        {"data is not a string", "Audio", "{\"compressed\": true, \"data\": 12}"},
        {"data is missing", "BUCKET_USE_STATS", "{\"version\": \"0.0.1.0\", \"compressed\": true}"},
        {"truncated record", "Audio", GOOD_AUDIO.substr(0, GOOD_AUDIO.size() / 2)},
        {"truncated plain record", "BUCKET_USE_STATS", "{\"stats_boot_count\": 3, \"stats_sess"},
        {"bad Base64", "Audio", PackedRecord("@@@@ not Base64 @@@")},
        {"Base64 of the wrong length", "Audio", PackedRecord("QUJDQQ")},
        {"not gzip", "BUCKET_USE_STATS", PackedRecord(Base64("plain bytes, not a gzip stream"))},
        {"truncated gzip", "Audio",
         PackedRecord(Base64(GZipped(AUDIO_TABLE).substr(0, GZipped(AUDIO_TABLE).size() - 9)))},
        {"data unpacks to text that is not JSON", "Audio",
         PackedRecord(Compression::CompressStringGZip("no json"))},
        {"data unpacks to JSON that is not an object", "BUCKET_USE_STATS",
         PackedRecord(Compression::CompressStringGZip("[1, 2]"))},
        {"data unpacks to an empty text", "Audio", PackedRecord(Compression::CompressStringGZip(""))},
        // A readable table followed by megabytes of blanks that a reader would skip.
        {"data unpacks past the bound", "BUCKET_USE_STATS",
         PackedRecord(Base64(
             GZipped("{\"stats_boot_count\": 7}" + std::string(4 * Compression::MAX_UNPACKED_BYTES, ' '))))},
    };
    return cases;
}

class DamagedRecords : public DataFolderTest, public ::testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(DamagedRecords, GameStartsLogsTheBucketAndKeepsTheBytes) {
    const RecordDamage& c = RecordDamages()[GetParam()];
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> entries = {{"BUCKET_DEVICE", GOOD_DEVICE}};
    entries[c.bucket] = c.record;
    WriteStrings(Db(), entries);

    GameRun run = PlayGame(m_dir, CORE_ASSETS);
    ASSERT_TRUE(run.started) << run.failure;
    EXPECT_TRUE(run.ErrorMentions({std::string("\"") + c.bucket + "\"", "cannot be read"})) << run.Errors();

    // The damaged text is kept byte for byte.
    auto kept = FilesStartingWith(m_dir, std::string("damaged_record_") + c.bucket + "_");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), c.record);

    // The save at quit replaced the damaged record with a readable one; the neighbour is untouched.
    auto after = ReadStrings(Db());
    ASSERT_TRUE(after.count(c.bucket));
    EXPECT_NO_THROW(BucketBase::DecodeRecordText(after[c.bucket])) << after[c.bucket];
    EXPECT_EQ(BucketBase::DecodeRecordText(after["BUCKET_DEVICE"]).At("vendor_id").AsString(), "keep-me");

    // The next start is clean and keeps nothing more.
    GameRun second = PlayGame(m_dir, CORE_ASSETS);
    ASSERT_TRUE(second.started) << second.failure;
    EXPECT_FALSE(second.ErrorMentions({"cannot be read"})) << second.Errors();
    EXPECT_EQ(FilesStartingWith(m_dir, "damaged_record_").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedRecords, ::testing::Range<size_t>(0, RecordDamages().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (char ch : std::string(RecordDamages()[info.param].what))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// A readable record whose values are of kinds no writer stores under those names (a hand-edited or
// foreign save): start-up goes on past the save store, the log names each key, and the record as it
// was is kept before the next save replaces it.
TEST_F(DataFolderTest, RecordWithValuesOfTheWrongKindStillStartsEverything) {
    const std::string stats = "{\"stats_boot_count\": \"many\", \"stats_install_time\": 1.5}";
    const std::string audio = "{\"MUSIC_ENABLED\": \"yes\", \"SFX_ENABLED\": [1]}";
    WriteStrings(Db(), {{"BUCKET_USE_STATS", stats}});
    GameRun run = PlayGame(m_dir, CORE_ASSETS);
    ASSERT_TRUE(run.started) << run.failure;
    EXPECT_FALSE(run.ErrorMentions({"start-up stopped"})) << run.Errors();
    EXPECT_TRUE(run.ErrorMentions({"\"stats_boot_count\"", "\"BUCKET_USE_STATS\"", "is damaged"}))
        << run.Errors();
    auto kept = FilesStartingWith(m_dir, "damaged_record_BUCKET_USE_STATS_");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), stats);

    // The save at quit replaced the damaged value: the next start is clean and counts on from it.
    GameRun second = PlayGame(m_dir, CORE_ASSETS);
    ASSERT_TRUE(second.started) << second.failure;
    EXPECT_FALSE(second.ErrorMentions({"is damaged"})) << second.Errors();
    EXPECT_EQ(FilesStartingWith(m_dir, "damaged_record_").size(), 1u);
    EXPECT_EQ(
        BucketBase::DecodeRecordText(ReadStrings(Db())["BUCKET_USE_STATS"]).At("stats_boot_count").AsInt(),
        2);

    // The shipped game (whose audio manager reads the switches) on such a folder plays a level.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    WriteStrings(Db(), {{"BUCKET_USE_STATS", stats}, {"Audio", audio}});
    const fs::path log = m_dir / "log.txt";
    const std::string cmd = std::string(VANTAGE_BINARY_DIR) +
                            "/app/vantage --headless --autoplay --levels 1 " + "--data-dir " +
                            m_dir.string() + " >/dev/null 2>" + log.string();
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string errors = ReadBytes(log);
    for (const char* key : {"\"stats_boot_count\"", "\"MUSIC_ENABLED\"", "\"SFX_ENABLED\""})
        EXPECT_NE(errors.find(key), std::string::npos) << key << " in\n" << errors;
    EXPECT_EQ(errors.find("start-up stopped"), std::string::npos) << errors;
    kept = FilesStartingWith(m_dir, "damaged_record_Audio_");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), audio);
}

// ---- The preference database ----

namespace {

// A database as the game leaves it, with enough in it to span several pages.
std::string SavedDatabase(const fs::path& dir) {
    const fs::path db = dir / "seed.sqlite3";
    WriteStrings(
        db, {{"Audio", GOOD_AUDIO}, {"BUCKET_DEVICE", GOOD_DEVICE}, {"filler", std::string(20000, 'x')}});
    std::string bytes = ReadBytes(db);
    fs::remove(db);
    return bytes;
}

// A SQLite database that holds a table of another program.
std::string ForeignDatabase(const fs::path& dir) {
    const fs::path db = dir / "foreign.sqlite3";
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE notes(id INTEGER, text TEXT); INSERT INTO notes VALUES (1, 'hello');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    std::string bytes = ReadBytes(db);
    fs::remove(db);
    return bytes;
}

} // namespace

TEST_F(DataFolderTest, DamagedDatabaseIsMovedAsideAndTheGameStartsFresh) {
    const TempDir scratchDir("scratch");
    const fs::path& scratch = scratchDir.Path();
    const std::string saved = SavedDatabase(scratch);
    ASSERT_GT(saved.size(), 3 * 4096u);
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    std::string scribbled = saved; // the header survives, the pages behind it do not
    for (size_t i = 4096; i < scribbled.size(); ++i)
        scribbled[i] = static_cast<char>(i % 256);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"text file", "this is not a database at all\n"},
        {"random bytes", garbage},
        {"truncated inside the header", saved.substr(0, 60)},
        {"truncated after the first page", saved.substr(0, 4096)},
        {"truncated in the middle", saved.substr(0, saved.size() / 2 + 100)},
        {"pages overwritten", scribbled},
        {"another program's database", ForeignDatabase(scratch)},
    };
    for (const auto& [what, bytes] : cases) {
        // The store is opened before the boot scene loads, so the whole game and a game carrying only
        // the bootstrap meet the damage alike.
        for (const fs::path& assets : {CORE_ASSETS, Vantage::Game::DefaultAssetsDir()}) {
            SCOPED_TRACE(what + " / " + assets.string());
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            WriteBytes(Db(), bytes);

            GameRun run = PlayGame(m_dir, assets);
            ASSERT_TRUE(run.started) << run.failure;
            EXPECT_TRUE(run.ErrorMentions({"prefs.sqlite3", "cannot be read"})) << run.Errors();
            auto kept = FilesStartingWith(m_dir, "prefs.sqlite3.damaged-");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadBytes(kept[0]), bytes);
            // The player has something to send: the debug log file says it too.
            EXPECT_NE(ReadBytes(m_dir / "waffle_log.txt").find("prefs.sqlite3' cannot be read"),
                      std::string::npos);

            // What the game saved on quit opens cleanly.
            Engine::LogCapture capture;
            auto reopened = Engine::PrefsStore::Open(Db());
            EXPECT_EQ(capture.Count(Engine::LogType::Error), 0) << capture.Entries()[0].text;
            EXPECT_EQ(FilesStartingWith(m_dir, "prefs.sqlite3.damaged-").size(), 1u);
        }
    }
}

TEST_F(DataFolderTest, EmptyDatabaseFileIsAFreshStore) {
    WriteBytes(Db(), "");
    GameRun run = PlayGame(m_dir, CORE_ASSETS);
    ASSERT_TRUE(run.started) << run.failure;
    EXPECT_FALSE(run.ErrorMentions({"prefs.sqlite3"})) << run.Errors();
    EXPECT_TRUE(ReadStrings(Db()).count("BUCKET_USE_STATS"));
}

// The shipped game on a damaged data folder: the bot still plays a level, and the progress is saved.
TEST_F(DataFolderTest, DamagedSavesStillPlayALevel) {
    const std::string game = std::string(VANTAGE_BINARY_DIR) + "/app/vantage";
    const std::vector<std::pair<std::string, std::function<void()>>> damages = {
        {"audio record not JSON",
         [&] {
             WriteStrings(Db(), {{"Audio", "{\"MUSIC_ENABLED\": 1,"}});
         }},
        {"use statistics record with bad gzip",
         [&] {
             WriteStrings(Db(), {{"BUCKET_USE_STATS", PackedRecord(Base64("not gzip at all"))}});
         }},
        {"database file of random text", [&] { WriteBytes(Db(), std::string(5000, 'z')); }},
        {"negative stored level",
         [&] {
             auto store = Engine::PrefsStore::Open(Db());
             store->SetInt("CurrentLevel", -5);
             store->Save();
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        damage();
        const std::string cmd = game + " --headless --autoplay --levels 1 --quiet --data-dir " +
                                m_dir.string() + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(Engine::PrefsStore::Open(Db())->GetInt("CurrentLevel", 0), 1);
        EXPECT_EQ(FilesStartingWith(m_dir, "damaged_record_").size() +
                      FilesStartingWith(m_dir, "prefs.sqlite3.damaged-").size(),
                  1u);
    }
}
