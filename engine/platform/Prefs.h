// The key-value preference store: typed entries (int, float, string) held in memory and written to one
// SQLite database file by Save.
//
// Rules:
// - Gets and sets work on memory; a set is visible to the next get at once. A get of an entry of
//   another kind returns the caller's default; a set replaces an entry of another kind.
// - Save writes every change since the last save (sets, deletes, DeleteAll) in one transaction, so a
//   crash at any moment leaves the file with either the previous save or this one, never a mix. A
//   failed save is logged and answered false, never thrown; the changes stay in memory, still dirty,
//   and the next Save tries again.
// - A damaged database (not a database, truncated, pages that do not check, of another layout) is moved
//   aside to "<name>.damaged-<UTC time>" and kept; the store starts empty and Save writes a fresh file.
// - A database that cannot be opened for any other reason (in use by another process, no permission,
//   an I/O error, a folder where its journal goes) is not damage: Open throws PrefsStoreError and
//   leaves every file as it was. So does damage that cannot be moved aside.
// - Keys are arbitrary text; they only ever reach SQL as bound parameters.
// - Main thread only (the store itself is not locked).
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace Engine {

// The preference database cannot be used: the message names the file and the reason.
class PrefsStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrefsStore {
public:
    // Stored in the database as these numbers.
    enum class Kind { Int = 0, Float = 1, String = 2 };

    // Loads every entry of the file. A missing file gives an empty store that creates the file on
    // the first Save. A damaged file is moved aside as described above; a file that cannot be opened
    // for another reason throws PrefsStoreError. With readOnly (printing a store that a running game may
    // use) nothing is ever moved or written: damage throws PrefsStoreError too, and Save fails.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dbFile, bool readOnly = false);
    // A store that never touches the disk (Save only clears the dirty mark).
    static std::unique_ptr<PrefsStore> InMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string def = "") const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    std::optional<Kind> KindOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // All keys, sorted (byte order).
    std::vector<std::string> Keys() const;

    // True when every change is on disk (or there was none); false when the save failed (logged, the
    // reason in LastSaveError).
    bool Save();
    // The same writes without waiting for them (a level's save during play: the disk's sync does not
    // hold up a frame): the changes are handed to a thread that alone uses the database file until the
    // next call of the store that needs it (Save, SaveInBackground, CheckWritable, destruction) waits
    // for it. A failure is logged then and the changes are written again by the next save. Gets and
    // sets go on in memory meanwhile. Where there are no threads (the browser) it is Save.
    void SaveInBackground();
    // Why the last save failed; empty after a save that worked (a save in the background counts once
    // it has been waited for).
    const std::string& LastSaveError() const { return m_lastSaveError; }
    // Makes sure that saves can work before anything is played: the database's path is within
    // SQLite's limit and one empty write transaction commits (which creates the file and lays it out
    // when there is none). Throws PrefsStoreError with the reason otherwise.
    void CheckWritable();
    // The first half of CheckWritable, for a front end that builds the game a part at a time: the
    // path's checks and the database opened for writing, with the same errors. CheckWritable after it
    // does the rest.
    void OpenForWrite();
    // True while there are changes that Save has not yet written.
    bool Dirty() const;
    // The database file; empty for an in-memory store.
    std::filesystem::path Path() const;
    // False for InMemory().
    bool OnDisk() const { return m_onDisk; }
    // Called after each save that wrote changes to the file (the web build copies the data folder to
    // the browser's storage then). Null for none.
    void SetOnSaved(std::function<void()> hook) { m_onSaved = std::move(hook); }
    // Asked before each save that would write: an answer that is not empty is the reason this save is
    // refused (the changes stay in memory, as for a failed save). Null for none.
    void SetSaveGuard(std::function<std::string()> guard) { m_saveGuard = std::move(guard); }

private:
    using Value = std::variant<int, float, std::string>;
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;

    PrefsStore() = default;
    // What a save writes: the changed keys with their values (none for a key deleted).
    struct Batch {
        bool clearAll = false;
        std::map<std::string, std::optional<Value>, std::less<>> changes;
    };

    void Load();
    Batch TakeChanges();
    void GiveBack(const Batch& batch);
    bool Write(const Batch& batch, std::string& reason);
    std::string Refusal() const;
    bool Finished(const std::string& reason);
    // Takes in what the writer thread has done (waiting for it to finish, with wait): a failed batch
    // is given back to the changes and logged. False when one failed.
    bool Settle(bool wait = true);
    void WriterLoop();
    static void Merge(std::optional<Batch>& into, Batch&& newer);
    bool TryLoad(std::string& reason, bool& damaged);
    void MoveAside(const std::string& reason);
    bool EnsureOpenForWrite(std::string& reason);
    bool WriteChanges(const Batch& batch, std::string& reason);
    bool BeginLayout(std::string& reason);
    void Set(std::string_view key, Value value);

    std::filesystem::path m_path;
    bool m_onDisk = false;
    bool m_readOnly = false;
    std::string m_lastSaveError;
    Db m_db;
    std::map<std::string, Value, std::less<>> m_entries;
    // Keys set or deleted since the last save; with m_clearAll, the table is emptied first.
    std::set<std::string, std::less<>> m_changed;
    bool m_clearAll = false;
    std::function<void()> m_onSaved;
    std::function<std::string()> m_saveGuard;
    // The writer thread of SaveInBackground and what it shares with the main thread (under the mutex).
    std::thread m_writer;
    mutable std::mutex m_writerMutex;
    std::condition_variable m_writerWake;
    std::optional<Batch> m_pending; // handed over, not yet taken by the thread
    bool m_writing = false;         // a batch is being written
    bool m_written = false;         // a batch was written since the last Settle
    std::optional<Batch> m_failed;  // what failed to be written since the last Settle
    std::string m_failReason;
    bool m_writerStop = false;
};

// The process-wide store that game code uses. The app installs the store it opened; until one is
// installed (tests, tools) an in-memory store is made on first use.
class Prefs {
public:
    // Not owned; nullptr goes back to the in-memory store. The installed store must outlive its use.
    static void Install(PrefsStore* store);
    static PrefsStore& Store();

    static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(std::string_view key, float def = 0.0f) { return Store().GetFloat(key, def); }
    static std::string GetString(std::string_view key, std::string def = "") {
        return Store().GetString(key, std::move(def));
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
    static void SaveInBackground() { Store().SaveInBackground(); }
};

} // namespace Engine
