#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/services/log.h"
#include "platform/services/notice.h"
#include "platform/store/data_dir.h"
#include "platform/store/keys.h"
#include "platform/store/sqlite_memory.h"
#include "platform/store/store.h"

namespace zv {

namespace {

namespace fs = std::filesystem;

// Persisted in the kind column: never renumber.
enum class Kind : int { Int = 0, Float = 1, Text = 2 };

struct Entry {
    Kind kind = Kind::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
    bool present = true;  // false: no value; while dirty, a delete whose row goes at the next commit
    bool dirty = false;  // already listed in the dirty list
};

using Table = std::map<std::string, Entry, std::less<>>;

// The key column's BINARY collation is what makes keys case-sensitive.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT "
    "ROWID";

// Bytes a journal is cut back to when it restarts or is checkpointed; without a limit it keeps the largest
// size it ever reached.
constexpr const char* kJournalLimit = "PRAGMA journal_size_limit=1048576";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// What reading a file found. Only a file that is not a database, or fails its check, is Corrupt and moved
// aside; anything else (no space, no permission, an I/O error, a lock) says nothing about the bytes in it:
// the file is left as it is and opened again later.
enum class Verdict { Ok, Corrupt, Unavailable };

struct Opened {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    DbPtr db;
    Table table;
    bool hasTable = false;
};

Verdict classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Verdict::Corrupt;
        default:
            return Verdict::Unavailable;
    }
}

bool fail(Opened& o, int rc) {
    o.verdict = classify(rc);
    o.reason = o.db ? sqlite3_errmsg(o.db.get()) : sqlite3_errstr(rc);
    return false;
}

StmtPtr prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return StmtPtr(s);
}

std::string columnText(sqlite3_stmt* s, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// The check's report spans lines and can be long; the log gets one short line.
std::string oneLine(std::string_view report) {
    constexpr std::string_view kBanner = "*** in database main ***";
    if (report.substr(0, kBanner.size()) == kBanner) report.remove_prefix(kBanner.size());
    std::string out;
    for (char c : report) {
        if (out.size() >= 160) {
            out += "...";
            break;
        }
        if (c == '\n' || c == '\r') {
            if (!out.empty() && out.back() != ' ') out += "; ";
        } else {
            out += c;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';'))
        out.pop_back();
    return out;
}

bool checkIntegrity(Opened& o) {
    int rc = 0;
    StmtPtr s = prepare(o.db.get(), "PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) return fail(o, rc);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return fail(o, rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    std::string first = columnText(s.get(), 0);
    if (first != "ok") {
        o.verdict = Verdict::Corrupt;
        o.reason = "integrity check failed: " + oneLine(first);
        return false;
    }
    return true;
}

// Tables other than kv are tolerated next to a kv of the right shape, but a file with neither our table
// nor an empty schema is somebody else's database.
bool checkSchema(Opened& o) {
    int rc = 0;
    StmtPtr s = prepare(
        o.db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'", rc);
    if (rc != SQLITE_OK) return fail(o, rc);
    std::string other;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::string name = columnText(s.get(), 0);
        if (name == "kv")
            o.hasTable = true;
        else if (other.empty())
            other = name;
    }
    if (rc != SQLITE_DONE) return fail(o, rc);
    if (!o.hasTable) {
        if (other.empty()) return true;
        o.verdict = Verdict::Corrupt;
        o.reason = "no kv table, holds table '" + other + "'";
        return false;
    }

    struct Column {
        const char* name;
        const char* type;
        int pk;
    };
    constexpr Column kExpected[] = {{"key", "TEXT", 1}, {"kind", "INTEGER", 0}, {"value", "", 0}};
    s = prepare(o.db.get(), "PRAGMA table_info(kv)", rc);
    if (rc != SQLITE_OK) return fail(o, rc);
    size_t n = 0;
    bool same = true;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        if (n < std::size(kExpected)) {
            const Column& c = kExpected[n];
            same = same && columnText(s.get(), 1) == c.name && columnText(s.get(), 2) == c.type &&
                   sqlite3_column_int(s.get(), 5) == c.pk;
        }
        ++n;
    }
    if (rc != SQLITE_DONE) return fail(o, rc);
    if (!same || n != std::size(kExpected)) {
        o.verdict = Verdict::Corrupt;
        o.reason = "table kv has the wrong shape";
        return false;
    }
    return true;
}

// A row of a type this build does not know is left on disk untouched and reads as missing.
bool loadRows(Opened& o, const std::string& path) {
    if (!o.hasTable) return true;
    int rc = 0;
    StmtPtr s = prepare(o.db.get(), "SELECT key, kind, value FROM kv", rc);
    if (rc != SQLITE_OK) return fail(o, rc);
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::string key = columnText(s.get(), 0);
        const int kind = sqlite3_column_int(s.get(), 1);
        const int type = sqlite3_column_type(s.get(), 2);
        Entry e;
        bool ok = true;
        switch (kind) {
            case static_cast<int>(Kind::Int): {
                const sqlite3_int64 v = sqlite3_column_int64(s.get(), 2);
                ok = type == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                     v <= std::numeric_limits<int>::max();
                e.kind = Kind::Int;
                e.i = static_cast<int>(v);
                break;
            }
            case static_cast<int>(Kind::Float):
                // SQLite stores a NaN as NULL.
                ok = type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL;
                e.kind = Kind::Float;
                e.f = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                          : static_cast<float>(sqlite3_column_double(s.get(), 2));
                break;
            case static_cast<int>(Kind::Text):
                ok = type == SQLITE_TEXT;
                e.kind = Kind::Text;
                e.s = columnText(s.get(), 2);
                break;
            default:
                ok = false;
        }
        if (!ok) {
            log("store: " + path + ": key '" + key + "' holds a value this build cannot read (kind " +
                std::to_string(kind) + "); ignored, left in the file");
            continue;
        }
        o.table.insert_or_assign(std::move(key), std::move(e));
    }
    if (rc != SQLITE_DONE) return fail(o, rc);
    return true;
}

// The first bytes of every database, NUL included.
constexpr char kMagic[] = "SQLite format 3";

// Looks at the path before SQLite does: SQLite takes a file shorter than a page for an empty database and
// would quietly build a fresh store over it.
Verdict inspect(const std::string& path, bool& missing, std::string& reason) {
    missing = false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT;
        if (missing) return Verdict::Ok;
        reason = std::strerror(errno);
        return Verdict::Unavailable;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
        return Verdict::Corrupt;
    }
    if (st.st_size == 0) {
        reason = "the file is empty";
        return Verdict::Corrupt;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Verdict::Unavailable;
    }
    char head[sizeof kMagic] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    const int err = errno;
    ::close(fd);
    if (n < 0) {
        reason = std::strerror(err);
        return Verdict::Unavailable;
    }
    if (n != static_cast<ssize_t>(sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0) {
        reason = "file is not a database";
        return Verdict::Corrupt;
    }
    return Verdict::Ok;
}

// Reads only: a file found bad must reach its ".corrupt-<n>" copy with the bytes it had.
Opened openAndRead(const std::string& path, int busyMs) {
    Opened o;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    o.db.reset(raw);
    if (rc != SQLITE_OK) {
        fail(o, rc);
        return o;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyMs);
    // Closing would fold a journal left beside the file into it: not before the file is known good.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (checkIntegrity(o) && checkSchema(o)) loadRows(o, path);
    return o;
}

void removeWithSidecars(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((path + suffix).c_str());
}

// A new file is built under a side name and renamed into place whole, so every file at the path has a
// header: an empty or headerless one there was not written by this game. Owner-only from the start; its
// journal and journal index are created with the file's mode.
bool createFresh(const std::string& path, std::string& reason) {
    const std::string tmp = path + ".new";
    removeWithSidecars(tmp);  // a run killed while creating left it
    const int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600);  // the umask may have taken more
    ::close(fd);
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        DbPtr db(raw);
        if (rc == SQLITE_OK) rc = sqlite3_exec(raw, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(raw, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            db.reset();
            removeWithSidecars(tmp);
            return false;
        }
    }  // the close copies the journal into the file and deletes it
    std::error_code ec;
    if (fs::exists(fs::symlink_status(tmp + "-wal", ec))) {
        reason = "the new file could not be completed";
        removeWithSidecars(tmp);
        return false;
    }
    int rc = ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(tmp.c_str(), path.c_str());
    if (rc != 0) {
        const int err = errno;
        removeWithSidecars(tmp);
        if (err == EEXIST) return true;  // another instance made it first: that one is used
        reason = std::strerror(err);
        return false;
    }
    return true;
}

// Sidecars travel with the file so the ".corrupt-<n>" copy opens with its own journal, and a fresh
// database never picks up a stale one.
bool moveAside(const std::string& path, std::string& dest, std::string& error) {
    std::error_code ec;
    for (int n = 1;; ++n) {
        dest = path + ".corrupt-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(dest, ec)) && !fs::exists(fs::symlink_status(dest + "-wal", ec)))
            break;
    }
    fs::rename(path, dest, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, dest + suffix, ec);
    }
    return true;
}

constexpr const char* kCannotSave =
    "Progress cannot be saved right now. The game keeps it and saves it as soon as it can.";

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path)) { dirty_.reserve(16); }

    ~SqliteStore() override {
        closing_ = true;
        retryIn_ = 0;  // a store that cannot write gets one last try
        commitFrame();
        if (!dirty_.empty() || wipePending_)
            log("store: the last writes of this session could not be saved to " + path_);
        detach(true);
    }

    // Opens the file and makes it the one this store writes. On failure the store goes on in memory and
    // tries again kStoreRetryFrames commits later; a file that reads but cannot be written still lends
    // its keys meanwhile.
    bool connect(bool atStart) {
        std::string reason;
        const std::string parent = fs::path(path_).parent_path().string();
        if (!parent.empty() && !makeDataDir(parent, reason))
            return unavailable("cannot create the directory for " + path_ + " (" + reason + ")");
        bool missing = false;
        Verdict verdict = inspect(path_, missing, reason);
        Opened o;
        if (verdict == Verdict::Ok) {
            if (missing && !createFresh(path_, reason))
                return unavailable("cannot create " + path_ + " (" + reason + ")");
            o = openAndRead(path_, atStart ? 1000 : 0);  // ms; at start, another instance may be closing
            verdict = o.verdict;
            reason = o.reason;
        }
        if (verdict != Verdict::Ok) o.db.reset();  // closed before the file moves
        if (verdict == Verdict::Unavailable)
            return unavailable("cannot open " + path_ + " (" + reason + "), left untouched");
        if (verdict == Verdict::Corrupt) {
            std::string dest, error;
            if (!moveAside(path_, dest, error))
                return unavailable(path_ + " is corrupt (" + reason + "); could not move it aside (" + error +
                                   "), left untouched");
            log("store: " + path_ + " is corrupt (" + reason + "); moved aside to " + dest +
                ", starting fresh");
            notify("Saved progress could not be read; it was set aside and the game starts fresh.");
            if (!createFresh(path_, reason))
                return unavailable("cannot create " + path_ + " (" + reason + ")");
            o = openAndRead(path_, 0);
            if (o.verdict != Verdict::Ok) {
                o.db.reset();
                return unavailable("cannot open " + path_ + " (" + o.reason + ")");
            }
        }
        merge(std::move(o.table));
        if (!attach(std::move(o.db), o.hasTable, reason))
            return unavailable("cannot write " + path_ + " (" + reason + ")");
        return true;
    }

    bool hasKey(std::string_view key) const override {
        auto it = table_.find(key);
        return it != table_.end() && it->second.present;
    }

    int getInt(std::string_view key, int def) const override {
        const Entry* e = find(key, Kind::Int);
        return e ? e->i : def;
    }
    void setInt(std::string_view key, int v) override { slot(key, Kind::Int).i = v; }

    float getFloat(std::string_view key, float def) const override {
        const Entry* e = find(key, Kind::Float);
        return e ? e->f : def;
    }
    void setFloat(std::string_view key, float v) override { slot(key, Kind::Float).f = v; }

    std::string getString(std::string_view key, std::string_view def) const override {
        const Entry* e = find(key, Kind::Text);
        return e ? e->s : std::string(def);
    }
    void setString(std::string_view key, std::string_view v) override { slot(key, Kind::Text).s.assign(v); }

    void deleteKey(std::string_view key) override {
        auto it = table_.find(key);
        if (it == table_.end()) {
            if (loaded_) return;
            // The file could not be read yet and may hold the key: the delete must reach it later.
            it = table_.emplace(std::string(key), Entry{}).first;
        } else if (!it->second.present) {
            return;
        }
        it->second.present = false;
        it->second.s = std::string();
        markDirty(it);
    }

    void deleteAll() override {
        table_.clear();
        dirty_.clear();
        wipePending_ = true;
    }

    void forEach(const std::function<void(const StoreEntry&)>& fn) const override {
        for (auto& [k, e] : table_)
            if (e.present) fn({k, static_cast<StoreEntry::Kind>(e.kind), e.i, e.f, e.s});
    }

    void save() override {
        retryIn_ = 0;  // asked for now: an outage is tried at once
        commitFrame();
    }

    void commitFrame() override {
        if (db_ && dirty_.empty() && !wipePending_) return;
        if (retryIn_ > 0) {
            --retryIn_;
            return;
        }
        if (!db_ && !connect(false)) return;
        if (!dirty_.empty() || wipePending_) {
            std::string why;
            if (!writePending(why)) {
                unavailable("could not save to " + path_ + " (" + why + ")");
                // A connection that failed may never write again (one that found its journal index
                // unwritable stays read-only): the retry opens the file anew and merges.
                detach(false);
                return;
            }
        }
        if (told_) log("store: saving to " + path_ + " works again");
        told_ = false;
        // A deleted key keeps its node, absent: setting it again allocates nothing.
        for (Table::iterator it : dirty_)
            it->second.dirty = false;
        dirty_.clear();
        wipePending_ = false;
        if (!closing_ && !checkpointer_.joinable()) checkpointer_ = std::thread([this] { checkpointLoop(); });
    }

  private:
    enum { kBegin, kCommit, kRollback, kUpsert, kErase, kWipe, kStmtCount };

    // Said once per outage: one log line and one notice, however many retries fail.
    bool unavailable(const std::string& what) {
        if (!told_) {
            log("store: " + what + "; progress is kept in memory and saved once the file can be written");
            notify(kCannotSave);
            told_ = true;
        }
        retryIn_ = kStoreRetryFrames;
        return false;
    }

    // The file's keys, then what was written in memory since the last commit on top: a deleteAll wipes
    // the file's keys, a set or delete of a key wins over the file's value.
    void merge(Table file) {
        if (wipePending_) file.clear();
        for (Table::iterator it : dirty_) {
            Entry& mine = it->second;
            if (mine.present) {
                file.insert_or_assign(it->first, std::move(mine));
            } else if (auto f = file.find(it->first); f != file.end()) {
                f->second = std::move(mine);
            }
        }
        table_ = std::move(file);
        loaded_ = true;
        // Every declared key gets its node now, absent until set: a counter's first write in a frame (the
        // first kill of a profile) then builds no key string and no node.
        for (const KeyInfo& k : KeyRegistry::all())
            if (table_.find(k.name) == table_.end())
                table_.emplace(k.name, Entry{Kind::Int, 0, 0.0f, {}, false});
        dirty_.clear();
        dirty_.reserve(table_.size() + 16);
        for (auto it = table_.begin(); it != table_.end(); ++it)
            if (it->second.dirty) dirty_.push_back(it);
    }

    // Turns the read connection into the writing one.
    bool attach(DbPtr db, bool hasTable, std::string& reason) {
        sqlite3* d = db.get();
        auto exec = [&](const char* sql) {
            char* err = nullptr;
            const int rc = sqlite3_exec(d, sql, nullptr, nullptr, &err);
            if (rc != SQLITE_OK) reason = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            return rc == SQLITE_OK;
        };
        if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !exec(kJournalLimit))
            return false;
        if (!hasTable && !exec(kCreateTable)) return false;
        // IMMEDIATE takes the write lock up front, so a commit never fails halfway on a stale snapshot.
        const char* const sql[kStmtCount] = {"BEGIN IMMEDIATE",
                                             "COMMIT",
                                             "ROLLBACK",
                                             "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)",
                                             "DELETE FROM kv WHERE key = ?1",
                                             "DELETE FROM kv"};
        for (int k = 0; k < kStmtCount; ++k) {
            int rc = 0;
            stmts_[k] = prepare(d, sql[k], rc);
            if (rc != SQLITE_OK) {
                reason = sqlite3_errmsg(d);
                stmts_ = {};
                return false;
            }
        }
        // A connection that reads but can never write (its journal index could not be made writable)
        // shows here, not at the first commit. Still under the read's busy timeout.
        if (step(stmts_[kBegin].get()) != SQLITE_DONE) {
            reason = sqlite3_errmsg(d);
            stmts_ = {};
            return false;
        }
        step(stmts_[kRollback].get());
        sqlite3_busy_timeout(d, 0);  // a locked file fails this frame's commit and retries later: no stall
        sqlite3_db_config(d, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);  // leave one file behind on exit
        // Checkpoints copy the journal into the file with an fsync (8-12 ms): never inside a frame's commit.
        exec("PRAGMA wal_autocheckpoint=0");
        // Runs killed before their first background checkpoint leave their journal behind, and the next
        // run appends to it: fold it in and cut it to nothing while nobody else writes.
        sqlite3_wal_checkpoint_v2(d, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        db_ = std::move(db);
        return true;
    }

    void detach(bool clean) {
        stopCheckpointer();
        if (clean && db_)
            sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        stmts_ = {};
        db_.reset();
    }

    void checkpointLoop() {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(raw);
            return;  // the frame loop's connection still works; the close at exit checkpoints
        }
        DbPtr db(raw);
        sqlite3_busy_timeout(raw, 50);
        sqlite3_exec(raw, kJournalLimit, nullptr, nullptr, nullptr);
        std::unique_lock<std::mutex> lock(ckptMutex_);
        while (!ckptStop_) {
            ckptCv_.wait_for(lock, std::chrono::seconds(2), [this] { return ckptStop_; });
            if (ckptStop_) break;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    void stopCheckpointer() {
        if (!checkpointer_.joinable()) return;
        {
            std::lock_guard<std::mutex> l(ckptMutex_);
            ckptStop_ = true;
        }
        ckptCv_.notify_all();
        checkpointer_.join();
        ckptStop_ = false;
    }

    // One transaction for everything since the last commit; on failure all of it stays pending.
    bool writePending(std::string& why) {
        int rc = step(stmts_[kBegin].get());
        if (rc == SQLITE_DONE && wipePending_) rc = step(stmts_[kWipe].get());
        for (size_t k = 0; k < dirty_.size() && rc == SQLITE_DONE; ++k)
            rc = writeRow(*dirty_[k]);
        if (rc == SQLITE_DONE) rc = step(stmts_[kCommit].get());
        if (rc == SQLITE_DONE) return true;
        why = sqlite3_errmsg(db_.get());  // before the rollback replaces it
        if (!sqlite3_get_autocommit(db_.get())) step(stmts_[kRollback].get());
        return false;
    }

    int writeRow(const Table::value_type& row) {
        const std::string& key = row.first;
        const Entry& e = row.second;
        sqlite3_stmt* s = stmts_[e.present ? kUpsert : kErase].get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (e.present) {
            sqlite3_bind_int(s, 2, static_cast<int>(e.kind));
            switch (e.kind) {
                case Kind::Int:
                    sqlite3_bind_int(s, 3, e.i);
                    break;
                case Kind::Float:
                    if (std::isnan(e.f))
                        sqlite3_bind_null(s, 3);
                    else
                        sqlite3_bind_double(s, 3, static_cast<double>(e.f));
                    break;
                case Kind::Text:
                    sqlite3_bind_text(s, 3, e.s.data(), static_cast<int>(e.s.size()), SQLITE_STATIC);
                    break;
            }
        }
        const int rc = step(s);
        sqlite3_clear_bindings(s);  // the bound key and text point into entries that may be erased
        return rc;
    }

    static int step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc;
    }

    // A key of another type reads as missing: the caller gets its default.
    const Entry* find(std::string_view key, Kind kind) const {
        auto it = table_.find(key);
        return it != table_.end() && it->second.present && it->second.kind == kind ? &it->second : nullptr;
    }

    Entry& slot(std::string_view key, Kind kind) {
        auto it = table_.find(key);
        if (it == table_.end()) {
            it = table_.emplace(std::string(key), Entry{}).first;
            // The dirty list never outgrows the table, so keeping this reserve makes later sets of
            // existing keys allocation-free.
            if (dirty_.capacity() < table_.size()) dirty_.reserve(table_.size() * 2);
        }
        Entry& e = it->second;
        if (e.kind == Kind::Text && kind != Kind::Text) e.s = std::string();
        e.kind = kind;
        e.present = true;
        markDirty(it);
        return e;
    }

    void markDirty(Table::iterator it) {
        if (it->second.dirty) return;
        it->second.dirty = true;
        dirty_.push_back(it);
    }

    std::string path_;
    Table table_;
    std::vector<Table::iterator> dirty_;
    bool wipePending_ = false;
    bool loaded_ = false;  // the file's keys are in the table (false: it could not be read yet)
    bool told_ = false;  // this outage was logged and shown: quiet until a commit succeeds
    int retryIn_ = 0;  // commits to skip before the next try, while the file cannot be written
    bool closing_ = false;
    // Destroyed in reverse: the statements go before their connection.
    DbPtr db_;
    std::array<StmtPtr, kStmtCount> stmts_;
    std::thread checkpointer_;
    std::mutex ckptMutex_;
    std::condition_variable ckptCv_;
    bool ckptStop_ = false;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) {
    installSqliteMemory();  // before the first connection opens
    auto store = std::make_unique<SqliteStore>(path);
    store->connect(true);
    return store;
}

}  // namespace zv
