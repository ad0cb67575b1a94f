#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"

#include "tests/support/Files.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>

using Engine::LogCapture;
using Engine::LogType;
using Engine::PrefsStore;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

class PrefsStoreTest : public ::testing::Test {
protected:
    fs::path DbPath() const { return m_dir / "prefs.sqlite3"; }
    std::unique_ptr<PrefsStore> Reopen() const { return PrefsStore::Open(DbPath()); }

    // Every file in the folder whose name starts with prefix.
    std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Runs SQL on the database file directly, outside the store.
    void RawSql(const fs::path& file, const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    TempDir m_dir;
    LogCapture m_log;
};

TEST_F(PrefsStoreTest, ValuesOfEveryKindSurviveSaveAndReopen) {
    const std::string withNul("a\0b", 3);
    {
        auto store = PrefsStore::Open(DbPath());
        EXPECT_TRUE(store->Keys().empty());
        EXPECT_FALSE(fs::exists(DbPath())) << "a missing file is created by the first save, not by opening";
        store->SetInt("CurrentLevel", 41);
        store->SetInt("min", INT_MIN);
        store->SetInt("max", INT_MAX);
        store->SetFloat("volume", 0.1f);
        store->SetFloat("inf", -std::numeric_limits<float>::infinity());
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetString("Bank", "12345678901234567");
        store->SetString("text", "caf\xc3\xa9 " + withNul);
        store->SetString("empty", "");
        store->SetInt("gone", 5);
        store->Save();
        EXPECT_FALSE(store->Dirty());
        store->DeleteKey("gone");
        store->SetInt("CurrentLevel", 42);
        EXPECT_TRUE(store->Dirty());
        store->Save();
    }
    auto store = Reopen();
    EXPECT_EQ(store->GetInt("CurrentLevel"), 42);
    EXPECT_EQ(store->GetInt("min"), INT_MIN);
    EXPECT_EQ(store->GetInt("max"), INT_MAX);
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
    EXPECT_EQ(store->KindOf("nan"), PrefsStore::Kind::Float);
    EXPECT_EQ(store->GetString("Bank"), "12345678901234567");
    EXPECT_EQ(store->GetString("text"), "caf\xc3\xa9 " + withNul);
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_FALSE(store->Dirty());
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"Bank", "CurrentLevel", "empty", "inf", "max", "min",
                                                       "nan", "text", "volume"}));
    EXPECT_EQ(m_log.Count(LogType::Error), 0);

    // DeleteAll followed by a set in the same save: only the new entry is left on disk.
    store->DeleteAll();
    EXPECT_TRUE(store->Keys().empty());
    store->SetString("after", "x");
    store->Save();
    EXPECT_EQ(Reopen()->Keys(), std::vector<std::string>{"after"});
}

TEST_F(PrefsStoreTest, UnsavedChangesAreNotOnDisk) {
    {
        auto store = PrefsStore::Open(DbPath());
        store->SetInt("kept", 1);
        store->SetInt("deleted", 2);
        store->Save();
        store->SetInt("kept", 100);
        store->SetString("new", "x");
        store->DeleteKey("deleted");
        store->SetInt("never-saved", 0);
        EXPECT_TRUE(store->Dirty());
    }
    {
        auto store = Reopen();
        EXPECT_EQ(store->GetInt("kept"), 1);
        EXPECT_EQ(store->GetInt("deleted"), 2);
        EXPECT_FALSE(store->HasKey("new"));
        store->DeleteAll();
    }
    EXPECT_EQ(Reopen()->Keys().size(), 2u) << "an unsaved DeleteAll leaves the file as it was";
}

TEST_F(PrefsStoreTest, GetOfAnotherKindGivesTheDefaultAndSetReplacesTheKind) {
    auto store = PrefsStore::Open(DbPath());
    store->SetString("k", "7");
    EXPECT_EQ(store->GetInt("k", -3), -3);
    EXPECT_EQ(store->GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("k", "def"), "7");
    EXPECT_EQ(store->GetString("missing", "def"), "def");
    EXPECT_EQ(store->KindOf("missing"), std::nullopt);

    store->SetInt("k", 9);
    EXPECT_EQ(store->KindOf("k"), PrefsStore::Kind::Int);
    EXPECT_EQ(store->GetString("k", "def"), "def");
    EXPECT_EQ(store->GetFloat("k", 2.5f), 2.5f);
    store->Save();

    auto reopened = Reopen();
    EXPECT_EQ(reopened->KindOf("k"), PrefsStore::Kind::Int);
    EXPECT_EQ(reopened->GetInt("k"), 9);
    EXPECT_EQ(reopened->Keys().size(), 1u);
}

TEST_F(PrefsStoreTest, KeysWithQuotesAndSemicolonsAreStoredVerbatim) {
    const std::vector<std::string> keys = {
        "it's", "say \"hi\"", "x'); DROP TABLE prefs; --", "a;b;c",
        "%_*",  "",           "\xe6\x97\xa5\xe6\x9c\xac",  std::string("nul\0inside", 10)};
    {
        auto store = PrefsStore::Open(DbPath());
        for (size_t i = 0; i < keys.size(); ++i) {
            store->SetString(keys[i], "value of " + keys[i]);
        }
        store->Save();
        store->DeleteKey("%_*"); // a LIKE pattern must delete only itself
        store->Save();
    }
    auto store = Reopen();
    std::vector<std::string> expected = keys;
    std::erase(expected, "%_*");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store->Keys(), expected);
    for (const std::string& key : expected) {
        EXPECT_EQ(store->GetString(key), "value of " + key);
    }
    EXPECT_EQ(m_log.Count(LogType::Error), 0);
}

// The save hook (the web build copies the data folder after it) hears only of saves that wrote.
TEST_F(PrefsStoreTest, FailedSaveIsLoggedKeptDirtyAndRetried) {
    const fs::path folder = m_dir / "not-yet";
    auto store = PrefsStore::Open(folder / "prefs.sqlite3");
    int saved = 0;
    store->SetOnSaved([&saved] { ++saved; });
    store->SetInt("a", 1);
    store->DeleteKey("a");
    store->SetInt("b", 2);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->LastSaveError().empty());
    EXPECT_TRUE(m_log.Contains(LogType::Error, (folder / "prefs.sqlite3").string()));
    EXPECT_TRUE(store->Dirty());
    EXPECT_EQ(store->GetInt("b"), 2);
    EXPECT_EQ(saved, 0);

    fs::create_directory(folder);
    m_log.Clear();
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(store->LastSaveError(), "");
    EXPECT_EQ(m_log.Count(LogType::Error), 0);
    EXPECT_FALSE(store->Dirty());
    EXPECT_EQ(saved, 1);
    store->Save(); // nothing to write
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(PrefsStore::Open(folder / "prefs.sqlite3")->Keys(), std::vector<std::string>{"b"});
}

// A kill in the middle of a save leaves SQLite's journal beside the database; the next open must roll
// that transaction back and keep what the previous save committed. The kill is simulated by copying
// the database and its journal while a large transaction is open.
TEST_F(PrefsStoreTest, InterruptedSaveIsRolledBackOnOpen) {
    {
        auto store = PrefsStore::Open(DbPath());
        store->SetInt("committed", 1);
        store->Save();
    }
    const fs::path crashed = m_dir / "crashed.sqlite3";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        // A tiny cache makes SQLite write changed pages into the database file before the commit.
        ASSERT_EQ(
            sqlite3_exec(db,
                         "PRAGMA cache_size=2; BEGIN;"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                         " INSERT INTO prefs SELECT 'junk' || i, 2, printf('%0200d', i) FROM n;"
                         "UPDATE prefs SET value = 99 WHERE key = 'committed';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        fs::copy_file(DbPath(), crashed);
        fs::copy_file(fs::path(DbPath()) += "-journal", fs::path(crashed) += "-journal");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_NE(ReadBytes(crashed), ReadBytes(DbPath())) << "the copy must hold uncommitted pages";

    auto store = PrefsStore::Open(crashed);
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"committed"});
    EXPECT_EQ(store->GetInt("committed"), 1);
    EXPECT_EQ(m_log.Count(LogType::Error), 0);
    EXPECT_TRUE(FilesStartingWith("crashed.sqlite3.damaged").empty());
}

struct DamageCase {
    const char* name;
    // Writes the damaged file at the given path.
    void (*make)(const fs::path& file);
};

void MakeRandomBytes(const fs::path& file) {
    std::string bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(x >> 24));
    }
    WriteBytes(file, bytes);
}

void MakeWrongSchema(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE settings(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void MakeTruncated(const fs::path& file) {
    {
        auto store = PrefsStore::Open(file);
        for (int i = 0; i < 400; ++i) {
            store->SetString("key" + std::to_string(i), std::string(150, static_cast<char>('a' + i % 26)));
        }
        store->Save();
    }
    const auto size = fs::file_size(file);
    fs::resize_file(file, size / 2 + 100);
}

class PrefsDamagedTest : public PrefsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamagedTest, StartsEmptyLogsTheFileAndKeepsTheDamagedBytes) {
    GetParam().make(DbPath());
    const std::string damagedBytes = ReadBytes(DbPath());
    ASSERT_FALSE(damagedBytes.empty());
    m_log.Clear();

    auto store = PrefsStore::Open(DbPath());
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_TRUE(store->OnDisk());
    EXPECT_TRUE(m_log.Contains(LogType::Error, DbPath().string()));

    const auto moved = FilesStartingWith("prefs.sqlite3.damaged-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), damagedBytes);
    EXPECT_FALSE(fs::exists(DbPath()));

    // The next save writes a fresh database that opens cleanly; the kept copy is left alone.
    store->SetInt("fresh", 1);
    store->Save();
    m_log.Clear();
    auto reopened = Reopen();
    EXPECT_EQ(reopened->GetInt("fresh"), 1);
    EXPECT_EQ(m_log.Count(LogType::Error), 0);
    EXPECT_EQ(ReadBytes(moved[0]), damagedBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsDamagedTest,
                         ::testing::Values(DamageCase{"RandomBytes", MakeRandomBytes},
                                           DamageCase{"WrongSchema", MakeWrongSchema},
                                           DamageCase{"Truncated", MakeTruncated}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, EmptyFileIsAFreshDatabase) {
    WriteBytes(DbPath(), "");
    auto store = PrefsStore::Open(DbPath());
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_EQ(m_log.Count(LogType::Error), 0);
    store->SetInt("a", 1);
    store->Save();
    EXPECT_EQ(Reopen()->GetInt("a"), 1);
}

// A healthy database that cannot be opened now (a lock held elsewhere, a folder where its journal
// goes) is not damage: Open says why and every file stays as it was.
TEST_F(PrefsStoreTest, DatabaseThatCannotBeOpenedForAnotherReasonIsLeftAlone) {
    {
        auto store = PrefsStore::Open(DbPath());
        store->SetInt("level", 40);
        ASSERT_TRUE(store->Save());
    }
    const std::string bytes = ReadBytes(DbPath());
    const fs::path journal = fs::path(DbPath()) += "-journal";
    auto expectLeftAlone = [&](const std::string& reason) {
        SCOPED_TRACE(reason);
        try {
            PrefsStore::Open(DbPath());
            ADD_FAILURE() << "opened";
        } catch (const Engine::PrefsStoreError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(DbPath().string()), std::string::npos) << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
            EXPECT_NE(message.find("left as it is"), std::string::npos) << message;
        }
        EXPECT_EQ(ReadBytes(DbPath()), bytes);
        EXPECT_TRUE(FilesStartingWith("prefs.sqlite3.damaged-").empty());
    };

    fs::create_directory(journal);
    expectLeftAlone("disk I/O error");
    fs::remove(journal);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE prefs SET value = 41;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    expectLeftAlone("locked");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(Reopen()->GetInt("level"), 40);
}

// Opened read-only (to print a store another run may use), damage is reported, never moved aside.
TEST_F(PrefsStoreTest, ReadOnlyOpenNeverMovesOrWrites) {
    MakeRandomBytes(DbPath());
    const std::string bytes = ReadBytes(DbPath());
    EXPECT_THROW(PrefsStore::Open(DbPath(), true), Engine::PrefsStoreError);
    EXPECT_EQ(ReadBytes(DbPath()), bytes);
    EXPECT_TRUE(FilesStartingWith("prefs.sqlite3.damaged-").empty());

    fs::remove(DbPath());
    auto writer = PrefsStore::Open(DbPath());
    writer->SetInt("a", 1);
    ASSERT_TRUE(writer->Save());
    auto store = PrefsStore::Open(DbPath(), true);
    store->SetInt("a", 2);
    EXPECT_FALSE(store->Save());
    EXPECT_THROW(store->CheckWritable(), Engine::PrefsStoreError);
}

// What start-up asks before anything is played: a save can work here.
TEST_F(PrefsStoreTest, CheckWritableProvesASaveCanWork) {
    auto fresh = PrefsStore::Open(DbPath());
    EXPECT_NO_THROW(fresh->CheckWritable());
    EXPECT_TRUE(fs::exists(DbPath()));
    EXPECT_EQ(m_log.Count(LogType::Error), 0);

    // A path longer than the database allows, well below the system's own limit.
    fs::path deep = m_dir.Path();
    while (deep.string().size() < 600)
        deep /= std::string(60, 'd');
    fs::create_directories(deep);
    try {
        PrefsStore::Open(deep / "prefs.sqlite3")->CheckWritable();
        ADD_FAILURE() << "a path of " << deep.string().size() << " bytes was accepted";
    } catch (const Engine::PrefsStoreError& e) {
        EXPECT_NE(std::string(e.what()).find("long"), std::string::npos) << e.what();
    }
    // The longest accepted path works all the way to a reopen.
    fs::path longest = m_dir.Path();
    while (longest.string().size() < 440)
        longest /= std::string(40, 'l');
    longest /= std::string(480 - longest.string().size(), 'l');
    for (;;) {
        fs::create_directories(longest);
        auto store = PrefsStore::Open(longest / "prefs.sqlite3");
        try {
            store->CheckWritable();
        } catch (const Engine::PrefsStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("long"), std::string::npos) << e.what();
            break;
        }
        store->SetInt("a", 1);
        ASSERT_TRUE(store->Save()) << longest.string().size();
        EXPECT_EQ(PrefsStore::Open(longest / "prefs.sqlite3")->GetInt("a"), 1);
        longest += "x";
    }

    // A folder or a planted link where the journal goes: the write cannot commit, and the message names
    // the journal; the link's target is not made.
    fs::create_directory(fs::path(m_dir / "other.sqlite3") += "-journal");
    fs::create_symlink(m_dir / "elsewhere", fs::path(m_dir / "linked.sqlite3") += "-journal");
    for (const char* name : {"other.sqlite3", "linked.sqlite3"}) {
        try {
            PrefsStore::Open(m_dir / name)->CheckWritable();
            ADD_FAILURE() << name << " was accepted";
        } catch (const Engine::PrefsStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("its journal '" + (m_dir / name).string() + "-journal' is"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_FALSE(fs::exists(m_dir / "elsewhere"));
}

TEST(PrefsFacadeTest, ForwardsToTheInstalledStoreOrAnInMemoryOne) {
    TempDir dir;
    Engine::Prefs::Install(nullptr);
    Engine::Prefs::SetInt("HAPTICS", 0);
    EXPECT_TRUE(Engine::Prefs::HasKey("HAPTICS"));
    EXPECT_TRUE(Engine::Prefs::Store().Path().empty());
    Engine::Prefs::Save();
    EXPECT_FALSE(Engine::Prefs::Store().Dirty());

    auto store = PrefsStore::Open(dir / "prefs.sqlite3");
    Engine::Prefs::Install(store.get());
    EXPECT_FALSE(Engine::Prefs::HasKey("HAPTICS"));
    Engine::Prefs::SetString("Resource_7", "12");
    Engine::Prefs::Save();
    Engine::Prefs::Install(nullptr);
    EXPECT_EQ(Engine::Prefs::GetInt("HAPTICS", 1), 0);
    Engine::Prefs::DeleteAll();
    EXPECT_EQ(PrefsStore::Open(dir / "prefs.sqlite3")->GetString("Resource_7"), "12");
}

} // namespace

// A row this version cannot read (a newer version's kind, a value it cannot hold, a key that is not
// text) is not damage: the rest of the store is read as usual, the row stays in the file through
// saves, and nothing is moved aside.
TEST_F(PrefsStoreTest, ARowItCannotReadIsKeptAndTheRestIsRead) {
    const char* rows[] = {
        "('newer', 7, 'a kind of a later version')",
        "('big', 0, 4294967296)",
        "('text as int', 0, 'seven')",
        "('int as text', 2, 12)",
        "(x'6b6579', 0, 1)",
        "('huge float', 1, 1e300)",
        "('blob value', 2, x'00ff')",
        "('kind as text', 'zero', 1)",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        fs::remove(DbPath());
        {
            auto store = PrefsStore::Open(DbPath());
            store->SetInt("CurrentLevel", 370);
            ASSERT_TRUE(store->Save());
        }
        RawSql(DbPath(), std::string("INSERT INTO prefs(key, kind, value) VALUES") + row);
        m_log.Clear();
        {
            auto store = Reopen();
            EXPECT_EQ(store->GetInt("CurrentLevel"), 370);
            EXPECT_TRUE(m_log.Contains(LogType::Error, "left in the file as they are"));
            store->SetInt("CurrentLevel", 371);
            ASSERT_TRUE(store->Save());
        }
        EXPECT_TRUE(FilesStartingWith("prefs.sqlite3.damaged").empty());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count, 0), 2) << "the foreign row is still there";
        sqlite3_finalize(count);
        sqlite3_close(db);
        EXPECT_EQ(Reopen()->GetInt("CurrentLevel"), 371);
    }
}

// A save guard that answers a reason refuses the save: nothing reaches the file, the changes stay dirty,
// and a later save that the guard lets through writes them.
TEST_F(PrefsStoreTest, ASaveGuardCanRefuseASave) {
    auto store = PrefsStore::Open(DbPath());
    std::string refusal = "the lock file was removed";
    store->SetSaveGuard([&] { return refusal; });
    store->SetInt("level", 3);
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->LastSaveError(), refusal);
    EXPECT_TRUE(store->Dirty());
    EXPECT_TRUE(m_log.Contains(LogType::Error, refusal));
    EXPECT_FALSE(Reopen()->HasKey("level"));
    refusal.clear();
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(Reopen()->GetInt("level"), 3);
}

// A save in the background writes what a Save would, in order with later saves, while gets and sets go
// on; one that fails is logged when it is waited for and written again by the next save.
TEST_F(PrefsStoreTest, ASaveInTheBackgroundWritesInOrderAndAFailureIsRetried) {
    auto store = PrefsStore::Open(DbPath());
    int saved = 0;
    store->SetOnSaved([&saved] { ++saved; });
    for (int level = 1; level <= 50; ++level) {
        store->SetInt("CurrentLevel", level);
        store->SaveInBackground();
        store->SetString("note", "level " + std::to_string(level));
    }
    store->DeleteKey("note");
    store->SaveInBackground();
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->Dirty());
    EXPECT_GE(saved, 1);
    EXPECT_EQ(Reopen()->Keys(), std::vector<std::string>{"CurrentLevel"});
    EXPECT_EQ(Reopen()->GetInt("CurrentLevel"), 50);

    fs::create_directory(fs::path(DbPath()) += "-journal"); // every write fails now
    store->SetInt("CurrentLevel", 51);
    store->SaveInBackground();
    EXPECT_TRUE(store->Dirty());
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(m_log.Contains(LogType::Error, "saving failed"));
    fs::remove(fs::path(DbPath()) += "-journal");
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(Reopen()->GetInt("CurrentLevel"), 51);
}
