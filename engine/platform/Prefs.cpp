#include "engine/platform/Prefs.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/QuitSignals.h"

#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>
#include <sqlite3.h>
#include <system_error>
#include <utility>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// The layout this code writes. A database with other tables, other columns or another version is
// not ours to change and counts as damaged.
constexpr int SCHEMA_VERSION = 1;
constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr int BUSY_TIMEOUT_MS = 2000;
// Longer texts cannot be bound (the length is an int); SQLite's own limit is lower still.
constexpr size_t MAX_BIND_BYTES = static_cast<size_t>(std::numeric_limits<int>::max());

// The files SQLite keeps beside a database; they belong to it and move with it.
constexpr const char* COMPANION_SUFFIXES[] = {"-journal", "-wal", "-shm"};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_rc == SQLITE_OK && m_stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

std::string SqliteReason(sqlite3* db) {
    if (db == nullptr) {
        return "out of memory";
    }
    return std::string(sqlite3_errmsg(db)) + " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Only these failures say that the file itself is damaged. Anything else (a lock held elsewhere, no
// permission, an I/O error, no memory) says nothing about the file, which must be left alone.
bool IsDamage(sqlite3* db) {
    if (db == nullptr) {
        return false;
    }
    const int code = sqlite3_extended_errcode(db) & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

bool Exec(sqlite3* db, const char* sql, std::string& reason) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = std::string(sql) + ": " + SqliteReason(db);
        return false;
    }
    return true;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int bytes = sqlite3_column_bytes(stmt, column);
    return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(bytes));
}

std::string UtcStamp() {
    const auto seconds = static_cast<std::time_t>(Clock::UtcNowMs() / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[32];
    if (std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts) == 0) {
        return "unknown-time";
    }
    return buffer;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

} // namespace

void PrefsStore::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dbFile, bool readOnly) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    store->m_path = dbFile;
    store->m_onDisk = true;
    store->m_readOnly = readOnly;
    store->Load();
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore());
}

PrefsStore::~PrefsStore() {
    Settle();
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_writerMutex);
            m_writerStop = true;
        }
        m_writerWake.notify_all();
        m_writer.join();
    }
}

// Loading:
// 1. A missing file is an empty store; the file is created by the first Save.
// 2. Otherwise open it (read-write, so that SQLite can roll back a transaction that a crash left in
//    its journal), run SQLite's integrity check, check the layout and read every row.
// 3. Damage moves the file aside and starts empty.
// 4. Any other failure throws and leaves the files as they are: starting empty would set the player
//    back to the beginning, and the first save would write over a healthy database.
void PrefsStore::Load() {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(m_path, error))) {
        return;
    }
    std::string reason;
    bool damaged = false;
    if (TryLoad(reason, damaged)) {
        return;
    }
    m_db.reset();
    m_entries.clear();
    if (!damaged) {
        throw PrefsStoreError("Preference store '" + m_path.string() + "' cannot be opened (" + reason +
                              "); it is not damaged and was left as it is");
    }
    if (m_readOnly) {
        throw PrefsStoreError("Preference store '" + m_path.string() + "' cannot be read (" + reason + ")");
    }
    MoveAside(reason);
}

bool PrefsStore::TryLoad(std::string& reason, bool& damaged) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        damaged = IsDamage(raw);
        reason = "cannot open: " + SqliteReason(raw);
        return false;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    // A failed SQLite call: the reason is SQLite's, and its code tells whether the file is damaged.
    auto failSql = [&](const std::string& what) {
        damaged = IsDamage(raw);
        reason = what + ": " + SqliteReason(raw);
        return false;
    };
    // Readable, but not what this code writes: damaged, or not ours to change.
    auto failLayout = [&](const std::string& what) {
        damaged = true;
        reason = what;
        return false;
    };

    {
        Statement check(raw, "PRAGMA quick_check");
        if (!check.Ok()) {
            return failSql("cannot read");
        }
        int rows = 0;
        std::string verdict;
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(check.Get())) == SQLITE_ROW) {
            if (rows++ == 0) {
                verdict = ColumnText(check.Get(), 0);
            }
        }
        if (step != SQLITE_DONE) {
            return failSql("cannot read");
        }
        if (rows != 1 || verdict != "ok") {
            return failLayout("integrity check failed: " + verdict);
        }
    }

    int version = 0;
    {
        Statement stmt(raw, "PRAGMA user_version");
        if (!stmt.Ok() || sqlite3_step(stmt.Get()) != SQLITE_ROW) {
            return failSql("cannot read");
        }
        version = sqlite3_column_int(stmt.Get(), 0);
    }

    std::vector<std::string> objects;
    {
        Statement stmt(raw, "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite!_%' "
                            "ESCAPE '!' ORDER BY name");
        if (!stmt.Ok()) {
            return failSql("cannot read");
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
            objects.push_back(ColumnText(stmt.Get(), 0));
        }
        if (step != SQLITE_DONE) {
            return failSql("cannot read");
        }
    }

    // A database with nothing in it yet (for example a zero-length file) is fine: the first Save lays
    // it out.
    if (!objects.empty() || version != 0) {
        if (version != SCHEMA_VERSION || objects != std::vector<std::string>{"table prefs"}) {
            return failLayout("not a preference database of this layout (version " + std::to_string(version) +
                              ", objects: " + std::to_string(objects.size()) + ")");
        }
        Statement columnsStmt(raw, "PRAGMA table_info(prefs)");
        if (!columnsStmt.Ok()) {
            return failSql("cannot read");
        }
        std::vector<std::string> columns;
        while (sqlite3_step(columnsStmt.Get()) == SQLITE_ROW) {
            const bool primaryKey = sqlite3_column_int(columnsStmt.Get(), 5) != 0;
            columns.push_back(ColumnText(columnsStmt.Get(), 1) + (primaryKey ? "*" : ""));
        }
        if (columns != std::vector<std::string>{"key*", "kind", "value"}) {
            return failLayout("the prefs table does not have the columns key (primary), kind, value");
        }

        Statement stmt(raw, "SELECT key, kind, value FROM prefs");
        if (!stmt.Ok()) {
            return failSql("cannot read");
        }
        // A row this code cannot read (a kind it does not know, a value of another type or out of
        // range, a key that is not text: a newer version's, say) is not damage to the database: it is
        // left in the file as it is and the rest is read as usual.
        size_t foreign = 0;
        std::string firstForeign;
        auto skip = [&](const std::string& why) {
            if (foreign++ == 0)
                firstForeign = why;
        };
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
            sqlite3_stmt* row = stmt.Get();
            if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
                skip("a key that is not text");
                continue;
            }
            std::string key = ColumnText(row, 0);
            if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
                skip("the entry '" + key + "' has a kind that is not a number");
                continue;
            }
            const sqlite3_int64 kind = sqlite3_column_int64(row, 1);
            const int valueType = sqlite3_column_type(row, 2);
            if (kind == static_cast<int>(Kind::Int) && valueType == SQLITE_INTEGER) {
                const sqlite3_int64 value = sqlite3_column_int64(row, 2);
                if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
                    skip("the int entry '" + key + "' is out of range");
                    continue;
                }
                m_entries.insert_or_assign(std::move(key), Value(static_cast<int>(value)));
            } else if (kind == static_cast<int>(Kind::Float) && valueType == SQLITE_FLOAT) {
                const double value = sqlite3_column_double(row, 2);
                if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
                    skip("the float entry '" + key + "' is out of range");
                    continue;
                }
                m_entries.insert_or_assign(std::move(key), Value(static_cast<float>(value)));
            } else if (kind == static_cast<int>(Kind::Float) && valueType == SQLITE_NULL) {
                // SQLite stores a NaN as NULL.
                m_entries.insert_or_assign(std::move(key), Value(std::numeric_limits<float>::quiet_NaN()));
            } else if (kind == static_cast<int>(Kind::String) && valueType == SQLITE_TEXT) {
                m_entries.insert_or_assign(std::move(key), Value(ColumnText(row, 2)));
            } else {
                skip("the entry '" + key + "' has an unknown kind or a value of the wrong type");
            }
        }
        if (step != SQLITE_DONE) {
            return failSql("cannot read");
        }
        if (foreign > 0) {
            Log::Error("Preference store '" + m_path.string() + "': " + std::to_string(foreign) + " entr" +
                       (foreign == 1 ? "y" : "ies") + " this version cannot read (" + firstForeign +
                       (foreign > 1 ? ", ..." : "") + ") left in the file as they are");
        }
    }

    // The default rollback journal, synced at every commit: a kill at any moment leaves the last
    // committed save intact (SQLite rolls an interrupted one back on the next open).
    if (!Exec(raw, "PRAGMA journal_mode=DELETE", reason) || !Exec(raw, "PRAGMA synchronous=FULL", reason)) {
        damaged = IsDamage(raw);
        return false;
    }
    return true;
}

// The damaged file is kept for inspection under a new name, together with its journal files (a journal
// left beside a fresh database would be played back into it).
void PrefsStore::MoveAside(const std::string& reason) {
    m_db.reset();
    const fs::path base = WithSuffix(m_path, ".damaged-" + UtcStamp());
    fs::path target = base;
    std::error_code error;
    for (int n = 2; fs::exists(fs::symlink_status(target, error)); ++n) {
        target = WithSuffix(base, "-" + std::to_string(n));
    }
    fs::rename(m_path, target, error);
    if (error) {
        throw PrefsStoreError("Preference store '" + m_path.string() + "' cannot be read (" + reason +
                              ") and could not be moved aside (" + error.message() +
                              "); it is left as it is");
    }
    for (const char* suffix : COMPANION_SUFFIXES) {
        const fs::path companion = WithSuffix(m_path, suffix);
        if (!fs::exists(fs::symlink_status(companion, error))) {
            continue;
        }
        fs::rename(companion, WithSuffix(target, suffix), error);
        if (error) {
            throw PrefsStoreError("Preference store '" + m_path.string() + "' cannot be read (" + reason +
                                  "); it was moved to '" + target.string() + "' but its file '" +
                                  companion.string() + "' could not be moved (" + error.message() + ")");
        }
    }
    Log::Error("Preference store '" + m_path.string() + "' cannot be read (" + reason + "); moved it to '" +
               target.string() + "' and started with empty preferences");
}

bool PrefsStore::EnsureOpenForWrite(std::string& reason) {
    if (m_db) {
        return true;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        reason = "cannot open: " + SqliteReason(raw);
        m_db.reset();
        return false;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    if (!Exec(raw, "PRAGMA journal_mode=DELETE", reason) || !Exec(raw, "PRAGMA synchronous=FULL", reason)) {
        m_db.reset();
        return false;
    }
    return true;
}

namespace {

bool Rollback(sqlite3* db) {
    if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
}

// A journal file the database cannot make because something else stands in its place (a link, which
// SQLite does not write through, or a folder), named for the message; empty when there is none.
std::string JournalInTheWay(const fs::path& db) {
    for (const char* suffix : COMPANION_SUFFIXES) {
        fs::path companion = db;
        companion += suffix;
        std::error_code error;
        const fs::file_status status = fs::symlink_status(companion, error);
        if (fs::is_symlink(status)) {
            return "its journal '" + companion.string() + "' is a link to '" +
                   fs::read_symlink(companion, error).string() +
                   "': nothing is written through a link; remove it";
        }
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            return "its journal '" + companion.string() + "' is not a file; remove it";
        }
    }
    return {};
}

} // namespace

// Opens a write transaction and lays the file out (a no-op for a file laid out already, but a write all
// the same, so that it proves the journal can be made). Rolled back on failure.
bool PrefsStore::BeginLayout(std::string& reason) {
    sqlite3* db = m_db.get();
    auto fail = [&] {
        if (const std::string journal = JournalInTheWay(m_path); !journal.empty()) {
            reason = journal + "; " + reason;
        }
        return Rollback(db);
    };
    if (!Exec(db, "BEGIN IMMEDIATE", reason)) {
        return fail();
    }
    const std::string setVersion = "PRAGMA user_version=" + std::to_string(SCHEMA_VERSION);
    if (!Exec(db, CREATE_TABLE, reason) || !Exec(db, setVersion.c_str(), reason)) {
        return fail();
    }
    return true;
}

bool PrefsStore::WriteChanges(const Batch& batch, std::string& reason) {
    sqlite3* db = m_db.get();
    if (!BeginLayout(reason)) {
        return false;
    }
    auto rollback = [db] { return Rollback(db); };
    if (batch.clearAll && !Exec(db, "DELETE FROM prefs", reason)) {
        return rollback();
    }
    Statement upsert(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
    Statement remove(db, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert.Ok() || !remove.Ok()) {
        reason = "cannot prepare: " + SqliteReason(db);
        return rollback();
    }
    for (const auto& [key, entry] : batch.changes) {
        sqlite3_stmt* stmt = entry ? upsert.Get() : remove.Get();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (key.size() > MAX_BIND_BYTES) {
            reason = "a key is longer than SQLite can store";
            return rollback();
        }
        int rc = sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK && entry) {
            const Value& value = *entry;
            rc = sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));
            if (rc == SQLITE_OK) {
                if (const int* i = std::get_if<int>(&value)) {
                    rc = sqlite3_bind_int(stmt, 3, *i);
                } else if (const float* f = std::get_if<float>(&value)) {
                    rc = sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
                } else {
                    const std::string& s = std::get<std::string>(value);
                    rc =
                        s.size() > MAX_BIND_BYTES
                            ? SQLITE_TOOBIG
                            : sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                }
            }
        }
        if (rc != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
            reason = "cannot write the entry '" + key + "': " + SqliteReason(db);
            sqlite3_reset(stmt);
            return rollback();
        }
    }
    sqlite3_reset(upsert.Get());
    sqlite3_reset(remove.Get());
    if (!Exec(db, "COMMIT", reason)) {
        return rollback();
    }
    return true;
}

PrefsStore::Batch PrefsStore::TakeChanges() {
    Batch batch;
    batch.clearAll = m_clearAll;
    for (const std::string& key : m_changed) {
        const auto entry = m_entries.find(key);
        batch.changes.emplace(key,
                              entry == m_entries.end() ? std::nullopt : std::optional<Value>(entry->second));
    }
    m_changed.clear();
    m_clearAll = false;
    return batch;
}

void PrefsStore::GiveBack(const Batch& batch) {
    // The entries hold the newest values already; their keys only need writing again.
    m_clearAll = m_clearAll || batch.clearAll;
    for (const auto& change : batch.changes) {
        m_changed.insert(change.first);
    }
}

bool PrefsStore::Write(const Batch& batch, std::string& reason) {
    // A quit signal that arrives now waits until the file is written.
    const QuitSignals::SaveScope saving;
    if (EnsureOpenForWrite(reason) && WriteChanges(batch, reason)) {
        return true;
    }
    // Reopened by the next save, which writes the same changes again.
    m_db.reset();
    return false;
}

// Whether a save may write now; a reason when it may not (logged with the store's name).
std::string PrefsStore::Refusal() const {
    if (m_readOnly) {
        return "the store was opened read-only";
    }
    return m_saveGuard ? m_saveGuard() : std::string();
}

bool PrefsStore::Finished(const std::string& reason) {
    m_lastSaveError = reason;
    if (reason.empty()) {
        return true;
    }
    Log::Error("Preference store '" + m_path.string() + "': saving failed (" + reason +
               "); the changes are kept in memory and a later save of this run tries again");
    return false;
}

// The writer thread: it takes the changes handed to it, newest merged into older ones not yet
// written, and writes them one batch at a time. It alone uses the database while it runs.
void PrefsStore::WriterLoop() {
    std::unique_lock lock(m_writerMutex);
    for (;;) {
        m_writerWake.wait(lock, [this] { return m_pending.has_value() || m_writerStop; });
        if (!m_pending) {
            return;
        }
        Batch batch = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();
        std::string reason;
        const bool ok = Write(batch, reason);
        lock.lock();
        m_writing = false;
        if (ok) {
            m_written = true;
        } else {
            Merge(m_failed, std::move(batch));
            m_failReason = reason;
        }
        m_writerWake.notify_all();
    }
}

void PrefsStore::Merge(std::optional<Batch>& into, Batch&& newer) {
    if (!into || newer.clearAll) {
        into = std::move(newer);
        return;
    }
    for (auto& change : newer.changes) {
        into->changes.insert_or_assign(change.first, std::move(change.second));
    }
}

bool PrefsStore::Settle(bool wait) {
    std::optional<Batch> failed;
    std::string reason;
    bool written = false;
    {
        std::unique_lock lock(m_writerMutex);
        if (wait) {
            m_writerWake.wait(lock, [this] { return !m_pending && !m_writing; });
        }
        failed = std::move(m_failed);
        m_failed.reset();
        reason = std::move(m_failReason);
        m_failReason.clear();
        written = std::exchange(m_written, false);
    }
    if (written && m_onSaved) {
        m_onSaved();
    }
    if (!failed) {
        return true;
    }
    GiveBack(*failed);
    Finished(reason);
    return false;
}

bool PrefsStore::Save() {
    // A quit signal that arrives now waits until the file is written (or the save refused).
    const QuitSignals::SaveScope saving;
    Settle();
    if (!Dirty() || !m_onDisk) {
        m_changed.clear();
        m_clearAll = false;
        return Finished("");
    }
    std::string reason = Refusal();
    if (reason.empty()) {
        const Batch batch = TakeChanges();
        if (Write(batch, reason)) {
            if (m_onSaved)
                m_onSaved();
        } else {
            GiveBack(batch);
        }
    }
    return Finished(reason);
}

void PrefsStore::SaveInBackground() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    Save();
#else
    Settle(false);
    if (!Dirty() || !m_onDisk) {
        Save();
        return;
    }
    if (const std::string reason = Refusal(); !reason.empty()) {
        Finished(reason);
        return;
    }
    Batch batch = TakeChanges();
    {
        std::lock_guard lock(m_writerMutex);
        Merge(m_pending, std::move(batch));
    }
    if (!m_writer.joinable()) {
        m_writer = std::thread([this] { WriterLoop(); });
    }
    m_writerWake.notify_all();
#endif
}

void PrefsStore::OpenForWrite() {
    Settle();
    if (!m_onDisk) {
        return;
    }
    const std::string what = "Preference store '" + m_path.string() + "' cannot be written (";
    if (m_readOnly) {
        throw PrefsStoreError(what + "it was opened read-only)");
    }
    // SQLite refuses longer paths (of the database and of its journal beside it) when it opens them,
    // after symbolic links are followed.
    std::error_code error;
    fs::path full = fs::absolute(m_path, error);
    if (const fs::path resolved = fs::weakly_canonical(full, error); !error) {
        full = resolved;
    }
    const size_t length = full.string().size() + std::char_traits<char>::length(COMPANION_SUFFIXES[0]);
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (vfs != nullptr && length >= static_cast<size_t>(vfs->mxPathname)) {
        throw PrefsStoreError(what + "its path is " + std::to_string(full.string().size()) +
                              " bytes long once links are followed; the database allows at most " +
                              std::to_string(vfs->mxPathname - 1 - (length - full.string().size())) +
                              "; use a data folder with a shorter path)");
    }
    std::string reason;
    if (!EnsureOpenForWrite(reason)) {
        throw PrefsStoreError(what + reason + ")");
    }
}

void PrefsStore::CheckWritable() {
    OpenForWrite();
    if (!m_onDisk) {
        return;
    }
    std::string reason;
    if (!BeginLayout(reason) || !Exec(m_db.get(), "COMMIT", reason)) {
        Rollback(m_db.get());
        m_db.reset();
        throw PrefsStoreError("Preference store '" + m_path.string() + "' cannot be written (" + reason +
                              ")");
    }
}

int PrefsStore::GetInt(std::string_view key, int def) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return def;
    }
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return def;
    }
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string def) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return def;
    }
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : def;
}

void PrefsStore::Set(std::string_view key, Value value) {
    m_entries.insert_or_assign(std::string(key), std::move(value));
    m_changed.emplace(key);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Set(key, Value(value));
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, Value(value));
}
void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, Value(std::string(value)));
}

bool PrefsStore::HasKey(std::string_view key) const {
    return m_entries.find(key) != m_entries.end();
}

std::optional<PrefsStore::Kind> PrefsStore::KindOf(std::string_view key) const {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return std::nullopt;
    }
    return static_cast<Kind>(it->second.index());
}

void PrefsStore::DeleteKey(std::string_view key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return;
    }
    m_entries.erase(it);
    m_changed.emplace(key);
}

void PrefsStore::DeleteAll() {
    m_entries.clear();
    m_changed.clear();
    m_clearAll = true;
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        keys.push_back(entry.first);
    }
    return keys;
}

bool PrefsStore::Dirty() const {
    if (m_clearAll || !m_changed.empty()) {
        return true;
    }
    std::lock_guard lock(m_writerMutex);
    return m_pending.has_value() || m_writing || m_failed.has_value();
}

fs::path PrefsStore::Path() const {
    return m_path;
}

namespace {

PrefsStore* s_installed = nullptr;

} // namespace

void Prefs::Install(PrefsStore* store) {
    s_installed = store;
}

PrefsStore& Prefs::Store() {
    if (s_installed != nullptr) {
        return *s_installed;
    }
    static std::unique_ptr<PrefsStore> s_fallback = PrefsStore::InMemory();
    return *s_fallback;
}

} // namespace Engine
