// The storage's part in commits over several files: row images for the
// journals, the record of committed groups, and putting a journal's rows
// in place.
#include <sqlite3.h>

#include <cstring>
#include <string>

#include "platform/btrieve/journals.h"
#include "platform/btrieve/layouts.h"
#include "platform/btrieve/store.h"

namespace btrieve {
namespace {

// Row images: per row a kind byte (1 present, 0 gone), the position and
// (not in journals of the earlier releases) the version the row had before
// the group, 0 when there was none; a present row then its column count and
// per column a type byte (0 null, 1 integer, 2 blob) with the value.
template <typename T>
void put_raw(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
bool get_raw(const std::string& in, size_t& at, T& v) {
  if (in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

// Group commits older than this are forgotten: their journals are long gone.
constexpr int64_t kCommitMemorySeconds = 7 * 24 * 3600;
constexpr int kBusyTimeoutMs = 5000;

// The version of the row at a position (0: none), or -1 on an error.
int64_t version_at(sqlite3_stmt* st, int64_t pos) {
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, pos);
  int rc = sqlite3_step(st);
  int64_t ver = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : rc == SQLITE_DONE ? 0 : -1;
  sqlite3_reset(st);
  return ver;
}

// The committed versions, as another connection sees the file: what the
// rows were before this connection's transaction.
class CommittedVersions {
 public:
  explicit CommittedVersions(sqlite3* writer) {
    const char* file = sqlite3_db_filename(writer, "main");
    if (!file || sqlite3_open_v2(file, &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) return;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_prepare_v2(m_db, "SELECT ver FROM rec WHERE pos = ?1", -1, &m_st, nullptr);
  }
  ~CommittedVersions() {
    sqlite3_finalize(m_st);
    sqlite3_close(m_db);
  }
  int64_t at(int64_t pos) { return m_st ? version_at(m_st, pos) : -1; }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_st = nullptr;
};

void put_columns(sqlite3_stmt* st, std::string& out) {
  int n = sqlite3_column_count(st);
  put_raw<uint16_t>(out, static_cast<uint16_t>(n));
  for (int c = 0; c < n; ++c) {
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_NULL:
        put_raw<uint8_t>(out, 0);
        break;
      case SQLITE_INTEGER:
        put_raw<uint8_t>(out, 1);
        put_raw<int64_t>(out, sqlite3_column_int64(st, c));
        break;
      default: {
        const char* b = static_cast<const char*>(sqlite3_column_blob(st, c));
        uint32_t size = static_cast<uint32_t>(sqlite3_column_bytes(st, c));
        put_raw<uint8_t>(out, 2);
        put_raw<uint32_t>(out, size);
        out.append(b ? b : "", size);
      }
    }
  }
}

// One row of an image, read; `columns` at the first column's type byte.
struct ImageRow {
  uint8_t kind = 0;
  int64_t pos = 0;
  int64_t pre = -1;  // unknown in journals of the earlier releases
  uint16_t count = 0;
  size_t columns = 0;
};

bool take_row(const std::string& in, size_t& at, bool legacy, ImageRow& row) {
  if (!get_raw(in, at, row.kind) || !get_raw(in, at, row.pos)) return false;
  if (!legacy && !get_raw(in, at, row.pre)) return false;
  if (row.kind && !get_raw(in, at, row.count)) return false;
  row.columns = at;
  for (uint16_t c = 0; row.kind && c < row.count; ++c) {
    uint8_t type = 0;
    int64_t v = 0;
    uint32_t size = 0;
    if (!get_raw(in, at, type) || type > 2) return false;
    if (type == 1 && !get_raw(in, at, v)) return false;
    if (type == 2 && (!get_raw(in, at, size) || in.size() - at < size)) return false;
    if (type == 2) at += size;
  }
  return true;
}

// Binds the row's columns; `new_position`: the first (the position) as null.
void bind_row(sqlite3_stmt* st, const std::string& in, const ImageRow& row, bool new_position) {
  size_t at = row.columns;
  for (uint16_t c = 0; c < row.count; ++c) {
    uint8_t type = 0;
    int64_t v = 0;
    uint32_t size = 0;
    get_raw(in, at, type);
    if (type == 1) get_raw(in, at, v);
    if (type == 2) get_raw(in, at, size);
    if (type == 0 || (c == 0 && new_position)) {
      sqlite3_bind_null(st, c + 1);
    } else if (type == 1) {
      sqlite3_bind_int64(st, c + 1, v);
    } else {
      sqlite3_bind_blob(st, c + 1, in.data() + at, static_cast<int>(size), SQLITE_STATIC);
    }
    if (type == 2) at += size;
  }
}

}  // namespace

int16_t Store::row_images(const std::vector<int64_t>& positions, std::string& out) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(m_db, "SELECT * FROM rec WHERE pos = ?1", -1, &st, nullptr) != SQLITE_OK) return kIoError;
  CommittedVersions before(m_db);
  int16_t status = kOk;
  for (int64_t pos : positions) {
    int64_t pre = before.at(pos);
    if (pre < 0) {
      status = kIoError;
      break;
    }
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, pos);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      status = status_from_sqlite(rc);
      break;
    }
    put_raw<uint8_t>(out, rc == SQLITE_ROW ? 1 : 0);
    put_raw<int64_t>(out, pos);
    put_raw<int64_t>(out, pre);
    if (rc == SQLITE_ROW) put_columns(st, out);
  }
  sqlite3_finalize(st);
  return status;
}

int16_t Store::record_commit(const std::string& tid) {
  int16_t s = exec("CREATE TABLE IF NOT EXISTS txdone(tid BLOB PRIMARY KEY, at INTEGER NOT NULL)");
  if (s != kOk) return s;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(m_db, "INSERT OR IGNORE INTO txdone(tid, at) VALUES(?1, unixepoch())", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_blob(st, 1, tid.data(), static_cast<int>(tid.size()), SQLITE_STATIC);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return status_from_sqlite(rc);
  std::string forget = "DELETE FROM txdone WHERE at < unixepoch() - " + std::to_string(kCommitMemorySeconds);
  return exec(forget.c_str());
}

int16_t Store::find_commit(const std::string& tid) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(m_db, "SELECT 1 FROM txdone WHERE tid = ?1", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    // A file that never took part in a group commit has no such table.
    bool no_table = std::strstr(sqlite3_errmsg(m_db), "no such table") != nullptr;
    sqlite3_finalize(st);
    return no_table ? kKeyNotFound : status_from_sqlite(rc);
  }
  sqlite3_bind_blob(st, 1, tid.data(), static_cast<int>(tid.size()), SQLITE_STATIC);
  rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc == SQLITE_ROW) return kOk;
  return rc == SQLITE_DONE ? kKeyNotFound : status_from_sqlite(rc);
}

// Each row goes in by its position only where the row there is still what
// the group found: a change committed since stands. A row the group
// inserted whose position another insert has taken since goes in at a new
// position. Journals of the earlier releases know no versions: their rows
// replace what is there.
int16_t Store::apply_images(const std::string& tid, const std::string& images, bool legacy) {
  ++m_writes;
  if (int16_t s = begin()) return s;
  int16_t status = find_commit(tid);
  if (status == kOk) return rollback();  // in already
  if (status != kKeyNotFound) {
    rollback();
    return status;
  }
  status = kOk;
  std::string file = sqlite3_db_filename(m_db, "main") ? sqlite3_db_filename(m_db, "main") : "";
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* ver = nullptr;
  if (sqlite3_prepare_v2(m_db, "DELETE FROM rec WHERE pos = ?1", -1, &del, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(m_db, "SELECT ver FROM rec WHERE pos = ?1", -1, &ver, nullptr) != SQLITE_OK) {
    status = kIoError;
  }
  // Gone rows first, so that a unique value that moved finds its place free.
  for (int pass = 0; pass < 2 && status == kOk; ++pass) {
    size_t at = 0;
    while (at < images.size() && status == kOk) {
      ImageRow row;
      if (!take_row(images, at, legacy, row)) {
        status = kIoError;
        break;
      }
      if ((row.kind != 0) != (pass == 1)) continue;
      int64_t now = version_at(ver, row.pos);
      if (now < 0) {
        status = kIoError;
        break;
      }
      bool moved = false;
      if (!legacy && now != row.pre) {
        if (row.pre != 0 || !row.kind) {
          journal_message(file + " row " + std::to_string(row.pos), "changed since its group: the later change stands");
          continue;
        }
        moved = true;
      }
      if (!row.kind) {
        sqlite3_reset(del);
        sqlite3_bind_int64(del, 1, row.pos);
        if (sqlite3_step(del) != SQLITE_DONE) status = kIoError;
        continue;
      }
      std::string sql = legacy ? "INSERT OR REPLACE INTO rec VALUES(?1" : "INSERT INTO rec VALUES(?1";
      for (uint16_t c = 1; c < row.count; ++c) sql += ", ?" + std::to_string(c + 1);
      sql += ")";
      sqlite3_stmt* put = nullptr;
      if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &put, nullptr) != SQLITE_OK) {
        status = kIoError;
        break;
      }
      bind_row(put, images, row, moved);
      exec("SAVEPOINT image_row");
      if (!moved && !legacy) {
        sqlite3_reset(del);
        sqlite3_bind_int64(del, 1, row.pos);
        if (sqlite3_step(del) != SQLITE_DONE) status = kIoError;
      }
      int rc = status == kOk ? sqlite3_step(put) : SQLITE_ERROR;
      sqlite3_finalize(put);
      if (rc == SQLITE_CONSTRAINT && !legacy) {
        // A unique value another process committed since: that row stands.
        exec("ROLLBACK TO image_row");
        journal_message(file + " row " + std::to_string(row.pos), "its unique key is taken since its group");
      } else if (rc != SQLITE_DONE) {
        status = status == kOk ? status_from_sqlite(rc) : status;
      }
      exec("RELEASE image_row");
    }
  }
  sqlite3_finalize(del);
  sqlite3_finalize(ver);
  if (status == kOk) status = record_commit(tid);
  if (status != kOk) {
    rollback();
    return status;
  }
  return commit_durably();
}

int16_t Store::commit_durably() {
  exec("PRAGMA synchronous=FULL");
  int16_t s = commit();
  exec("PRAGMA synchronous=NORMAL");
  return s;
}

}  // namespace btrieve
