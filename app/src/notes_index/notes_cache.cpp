/*
 * Stores encoded note records in one SQLite table keyed by folder and path, and hands back those
 * that decode and agree with their row. Opening decides whether the file can be used as it is,
 * needs its schema laid out, or must be deleted and made again; loading falls back on the same
 * deletion when reading breaks off. Loading and storing share one connection, which is null after
 * a failed rebuild, so both test it first.
 */
#include "notes_index/notes_cache.hpp"

#include <sqlite3.h>

#include <system_error>

#include "platform/log.hpp"

namespace quorvel {

namespace {

// Raised whenever the table's layout or the records' bytes change: a file of
// another version is rebuilt, not read.
constexpr int kSchemaVersion = 3;
// Written into the file by `create_schema` and compared by `sound`, so a database with another id
// is not read as this cache. Changing it makes existing files be rebuilt.
constexpr int kApplicationId = 0x51564e49;

// Owns one prepared statement and finalizes it; a copy would finalize it twice. A failed prepare
// leaves `stmt` null, so the object is tested before anything is bound or stepped.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, here and in `blob`, so the value may be a
    // temporary, as the encoded record in `store` is. Positions count from 1.
    void text(int at, const std::string& value) {
        sqlite3_bind_text(stmt, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void blob(int at, const std::string& value) {
        sqlite3_bind_blob(stmt, at, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(stmt); }
    // For statements that return no rows. The reset must come before the next bind, which SQLite
    // refuses on a statement that was stepped and not reset.
    bool run() {
        const int rc = step();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::optional<long long> pragma_number(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    if (!s || s.step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(s.stmt, 0);
}

bool has_notes_table(sqlite3* db) {
    Statement s(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'notes'");
    return s && s.step() == SQLITE_ROW && sqlite3_column_int64(s.stmt, 0) == 1;
}

// Counts every schema entry, not just tables. A failed query gives false, so an unreadable file
// goes on to `sound` instead of being laid out as if it were empty.
bool table_count_is_zero(sqlite3* db) {
    Statement s(db, "SELECT count(*) FROM sqlite_master");
    return s && s.step() == SQLITE_ROW && sqlite3_column_int64(s.stmt, 0) == 0;
}

sqlite3* open_file(const platform::fs::Path& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // SQLite usually returns a handle even when opening fails, and that handle still has to be
    // closed.
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// The application id comes last: a creation that stops after the table exists leaves a file
// `sound` refuses, and one that stops earlier leaves a file without tables, which `open` lays out
// again.
bool create_schema(sqlite3* db) {
    return exec(db, "PRAGMA journal_mode = WAL") &&
           exec(db,
                "CREATE TABLE notes(folder TEXT NOT NULL, path TEXT NOT NULL, record BLOB NOT NULL,"
                " PRIMARY KEY (folder, path))") &&
           exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str()) &&
           exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
}

// A file we wrote, of this version. Its pages are not checked here (that
// reads the whole file, seconds for a large folder): every row carries a
// checksum, and a page that fails to read makes `load` rebuild the file.
bool sound(sqlite3* db) {
    return pragma_number(db, "PRAGMA application_id") == kApplicationId &&
           pragma_number(db, "PRAGMA user_version") == kSchemaVersion && has_notes_table(db);
}

// The connection must be closed first. The side files go too, so that an old WAL or journal does
// not meet a new database of the same name.
void remove_database(const platform::fs::Path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(platform::fs::Path(file.native() + suffix), ec);
}

}  // namespace

platform::fs::Path NotesCache::default_file() {
    auto dir = platform::fs::cache_dir();
    return dir ? *dir / "notes-index.sqlite3" : platform::fs::Path();
}

std::unique_ptr<NotesCache> NotesCache::open(const platform::fs::Path& file) {
    if (file.empty()) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Asked before opening, because SQLITE_OPEN_CREATE would make the file and hide the
    // difference.
    std::string how = std::filesystem::exists(file, ec) ? "opened" : "created";
    sqlite3* db = open_file(file);
    if (db) {
        exec(db, "PRAGMA synchronous = NORMAL");
        // An existing file of zero bytes has no schema entries, so it is laid out here and still
        // reported as "opened".
        if (how == "created" || table_count_is_zero(db)) {
            if (!create_schema(db)) sqlite3_close(std::exchange(db, nullptr));
        } else if (!sound(db)) {
            sqlite3_close(std::exchange(db, nullptr));
        }
    }
    if (!db && how == "opened") {
        // Damaged, foreign or of another version: the notes stay the truth, so
        // the file is written anew from them.
        platform::log::warn("notes_index", "the notes cache was unusable and is rebuilt");
        remove_database(file);
        how = "rebuilt";
        db = open_file(file);
        if (db && !create_schema(db)) sqlite3_close(std::exchange(db, nullptr));
    }
    if (!db) return nullptr;
    // The setting belongs to the connection, not to the file, so a connection made by the rebuild
    // above needs it as well.
    exec(db, "PRAGMA synchronous = NORMAL");
    std::unique_ptr<NotesCache> cache(new NotesCache(db, file));
    cache->how_opened_ = how;
    return cache;
}

NotesCache::~NotesCache() { sqlite3_close(db_); }

void NotesCache::rebuild() {
    sqlite3_close(std::exchange(db_, nullptr));
    remove_database(file_);
    how_opened_ = "rebuilt";
    db_ = open_file(file_);
    if (db_ && !create_schema(db_)) sqlite3_close(std::exchange(db_, nullptr));
    if (db_) exec(db_, "PRAGMA synchronous = NORMAL");
}

std::vector<NoteRecord> NotesCache::load(const platform::fs::Path& folder, const graph::ParallelFor& parallel) {
    std::vector<std::pair<std::string, std::string>> rows;  // path, record bytes
    bool damaged = false;
    if (!db_) return {};
    {
        // The inner block finalizes this statement before `rebuild` can run; sqlite3_close refuses
        // a connection that still has an open statement.
        Statement s(db_, "SELECT path, record FROM notes WHERE folder = ?1");
        if (!s) return {};
        s.text(1, folder.native());
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            const auto* path = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
            const int path_size = sqlite3_column_bytes(s.stmt, 0);
            const void* blob = sqlite3_column_blob(s.stmt, 1);
            const int size = sqlite3_column_bytes(s.stmt, 1);
            if (!path || !blob) continue;
            // Copied because the next step invalidates both column pointers.
            rows.emplace_back(std::string(path, static_cast<std::size_t>(path_size)),
                              std::string(static_cast<const char*>(blob), static_cast<std::size_t>(size)));
        }
        damaged = rc != SQLITE_DONE;
    }
    if (damaged) {
        // A damaged page: nothing of the file is trusted, it is written anew
        // from the notes, every one of them read again.
        platform::log::warn("notes_index", "the notes cache could not be read and is rebuilt");
        rebuild();
        return {};
    }
    // Decoding is most of a warm start's work: every core takes its share.
    const std::string prefix = folder.native() + "/";
    std::vector<std::optional<NoteRecord>> decoded(rows.size());
    // Each call writes only slot `i`, so calls can run side by side without a lock. The prefix
    // ends in "/": for the folder "/n/notes" it accepts "/n/notes/a.org" and refuses
    // "/n/notes-old/a.org".
    auto one = [&](std::size_t i) {
        auto record = decode_note_record(rows[i].second);
        std::string().swap(rows[i].second);
        // A row must name the note it holds, below the folder it is filed under.
        if (record && record->listed == rows[i].first && record->listed.starts_with(prefix))
            decoded[i] = std::move(record);
    };
    if (parallel) parallel(rows.size(), one);
    else
        for (std::size_t i = 0; i < rows.size(); ++i) one(i);
    std::vector<NoteRecord> out;
    out.reserve(rows.size());
    for (auto& record : decoded)
        if (record) out.push_back(std::move(*record));
    return out;
}

bool NotesCache::store(const platform::fs::Path& folder, const std::vector<const NoteRecord*>& records,
                       const std::vector<std::string>& removed) {
    if (records.empty() && removed.empty()) return true;
    // IMMEDIATE takes the write lock up front, so a competing writer is met here and not halfway
    // through the rows.
    if (!db_ || !exec(db_, "BEGIN IMMEDIATE")) return false;
    bool ok = true;
    {
        Statement put(db_, "INSERT OR REPLACE INTO notes(folder, path, record) VALUES (?1, ?2, ?3)");
        Statement drop(db_, "DELETE FROM notes WHERE folder = ?1 AND path = ?2");
        ok = put && drop;
        for (std::size_t i = 0; ok && i < records.size(); ++i) {
            put.text(1, folder.native());
            put.text(2, records[i]->listed);
            put.blob(3, encode_note_record(*records[i]));
            ok = put.run();
        }
        // Removals follow the inserts, so a path named in both lists ends up without a row.
        for (std::size_t i = 0; ok && i < removed.size(); ++i) {
            drop.text(1, folder.native());
            drop.text(2, removed[i]);
            ok = drop.run();
        }
    }
    if (ok && exec(db_, "COMMIT")) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then fail.
    exec(db_, "ROLLBACK");
    return false;
}

}  // namespace quorvel
