// The SQLite storage of one data file.
#include "platform/btrieve/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/btrieve/layouts.h"
#include "platform/btrieve/leftovers.h"
#include "platform/btrieve/index_reserve.h"

namespace btrieve {
namespace {

// 'YBTR': marks a storage file of this manager; user_version is the layout.
constexpr int kApplicationId = 0x59425452;
// 1: binary keys in byte order; 2: binary keys by value.
constexpr int kLayoutVersion = 2;
constexpr int kBusyTimeoutMs = 5000;

std::string col(char c, int key) { return std::string(1, c) + std::to_string(key); }

// @K and @S stand for the key's value and sequence columns.
const char* const kSeekWhere[kSeekKinds] = {
    "@K IS NOT NULL",      "@K IS NOT NULL",      "@K = ?1",
    "@K >= ?1",            "@K > ?1",             "@K <= ?1",
    "@K < ?1",             "(@K, @S) > (?1, ?2)", "(@K, @S) < (?1, ?2)",
    "(@K, @S) >= (?1, ?2)", "(@K, @S) <= (?1, ?2)",
};
const bool kSeekBackward[kSeekKinds] = {false, true, false, false, false, true, true, false, true, false, true};
const char* const kStepWhere[kSeekKinds] = {
    "1", "1", "pos = ?1", "pos >= ?1", "pos > ?1", "pos <= ?1", "pos < ?1",
    "pos > ?1", "pos < ?1", "pos >= ?1", "pos <= ?1",
};

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

std::string schema_sql(const FileDef& def) {
  std::string sql = "CREATE TABLE rec(pos INTEGER PRIMARY KEY, ver INTEGER NOT NULL, data BLOB NOT NULL";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    sql += ", " + col('k', k) + " BLOB, " + col('s', k) + " INTEGER NOT NULL DEFAULT 0";
  }
  sql += ");\n";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    // A key without duplicates keeps its sequence at 0, so the unique index
    // refuses a second record with the same value; null keys stay out.
    sql += std::string("CREATE ") + (def.keys[k].duplicates() ? "" : "UNIQUE ") + "INDEX rec_" + col('k', k) +
           " ON rec(" + col('k', k) + ", " + col('s', k) + ");\n";
  }
  sql +=
      "CREATE TABLE meta(id INTEGER PRIMARY KEY CHECK (id = 1), spec BLOB NOT NULL, "
      "owner BLOB NOT NULL DEFAULT x'', owner_mode INTEGER NOT NULL DEFAULT 0);\n";
  return sql;
}

}  // namespace

int16_t status_from_sqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kOk;
    case SQLITE_CONSTRAINT:
      return kDuplicateKey;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kFileInUse;
    case SQLITE_FULL:
      return kDiskFull;
    case SQLITE_READONLY:
      return kAccessDenied;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kPermissionError;
    case SQLITE_NOTADB:
      return kNotARecordFile;
    case SQLITE_CANTOPEN:
      return kFileNotFound;
    default:
      return kIoError;
  }
}

Store::~Store() {
  m_watch.forget();  // while the connection still holds the index
  end_scan();
  for (sqlite3_stmt* st : m_statements) sqlite3_finalize(st);
  if (m_db) {
    if (m_in_tx) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
  }
}

void Store::abandon() {
  m_statements.clear();
  m_scan = nullptr;
  m_db = nullptr;
}

int16_t Store::create(const std::string& path, const FileDef& def, LockFile& writing) {
  // No permission for other accounts, on the file and (SQLite gives them
  // the file's mode) on its log and index beside it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == ENOSPC ? kDiskFull : kCreateIoError;
  ::close(fd);
  // A sweep that saw the file before it was locked may have removed it.
  struct stat st;
  if (writing.open(path) != 0 || !writing.try_lock(kWritingLockByte, true) || fstat(writing.fd(), &st) != 0 ||
      st.st_nlink == 0) {
    return kCreateIoError;
  }
  if (g_create_probe) g_create_probe(0);
  sqlite3* db = nullptr;
  reserve_index_pages();
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return rc == SQLITE_CANTOPEN ? kCreateIoError : status_from_sqlite(rc);
  }
  // One sync of the finished file (by the caller) instead of one per step.
  std::string sql = "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; PRAGMA application_id=" +
                    std::to_string(kApplicationId) +
                    "; PRAGMA user_version=" + std::to_string(kLayoutVersion) + "; BEGIN;\n" + schema_sql(def);
  rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "INSERT INTO meta(id, spec) VALUES(1, ?1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_blob(st, 1, def.spec.data(), static_cast<int>(def.spec.size()), SQLITE_STATIC);
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
  }
  if (rc == SQLITE_OK && g_create_probe) g_create_probe(1);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  int16_t status = rc == SQLITE_OK ? kOk : (rc == SQLITE_FULL ? kDiskFull : kCreateIoError);
  // Closing checkpoints the log into the file and removes it.
  sqlite3_close(db);
  return status;
}

int16_t Store::open(const std::string& path, bool read_only) {
  m_read_only = read_only;
  int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  reserve_index_pages();
  int rc = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) return status_from_sqlite(rc);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  sqlite3_stmt* st = nullptr;
  // Any read proves the file is a database; the application id that it is ours.
  rc = sqlite3_prepare_v2(m_db, "SELECT * FROM pragma_application_id, pragma_user_version", -1, &st, nullptr);
  int app = 0, layout = 0;
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    app = sqlite3_column_int(st, 0);
    layout = sqlite3_column_int(st, 1);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc == SQLITE_NOTADB ? kNotARecordFile : status_from_sqlite(rc);
  if (app != kApplicationId) return kNotARecordFile;
  if (!read_only) exec("PRAGMA synchronous=NORMAL");

  rc = sqlite3_prepare_v2(m_db, "SELECT spec, owner, owner_mode FROM meta WHERE id = 1", -1, &st, nullptr);
  int16_t status = kNotARecordFile;
  if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const uint8_t* spec = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
    size_t spec_size = static_cast<size_t>(sqlite3_column_bytes(st, 0));
    status = parse_file_def(spec, spec_size, m_def) == kOk ? kOk : kNotARecordFile;
    const char* owner = static_cast<const char*>(sqlite3_column_blob(st, 1));
    if (owner) m_owner.assign(owner, static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    m_owner_mode = sqlite3_column_int(st, 2);
    m_sealed = owner_is_hashed(m_owner) && (m_owner_mode == kOwnerAllEncrypted || m_owner_mode == kOwnerReadOnlyEncrypted);
  }
  sqlite3_finalize(st);
  if (status == kOk && layout < kLayoutVersion) {
    m_outdated = true;
    m_current_def = m_def;
    for (KeyDef& k : m_def.keys)
      for (Segment& seg : k.segments)
        if (!(seg.flags & kKeyExtendedType)) seg.flags &= static_cast<uint16_t>(~kKeyBinary);
  }
  if (status == kOk) status = check_rows_fit();
  if (status == kOk) build_write_sql();
  // The connection has the WAL index open now (it has read). A file this
  // account cannot write may have an index of the connection's own, which
  // shows no commits of others: that one is asked each time.
  if (status == kOk && !read_only) m_watch.watch(m_db);
  return status;
}

// The definition must fit the rows it describes: every row holds at least
// the record length (its fixed part), within which the keys lie.
int16_t Store::check_rows_fit() {
  size_t least = m_def.record_length + (m_sealed ? kSealOverhead : 0);
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(m_db, "SELECT 1 FROM rec WHERE length(data) < ?1 OR data IS NULL LIMIT 1", -1, &st,
                              nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(least));
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_ROW) return kNotARecordFile;
  return rc == SQLITE_DONE ? kOk : status_from_sqlite(rc);
}

bool Store::owner_hashed() const { return owner_is_hashed(m_owner); }

int16_t Store::upgrade() {
  ++m_writes;
  if (!m_outdated) return kOk;
  if (m_sealed && !m_key_known) return kOk;  // left to an opener with the owner name
  if (int16_t s = begin()) return s;
  int16_t status = kOk;
  for (size_t k = 0; k < m_def.keys.size() && status == kOk; ++k) {
    const KeyDef& key = m_current_def.keys[k];
    bool changes = false;
    for (const Segment& seg : key.segments)
      changes = changes || (!(seg.flags & kKeyExtendedType) && (seg.flags & kKeyBinary) && seg.length > 1);
    if (!changes) continue;
    // The index goes while the values change: old and new forms may meet.
    std::string kc = col('k', k);
    status = exec(("DROP INDEX rec_" + kc).c_str());
    sqlite3_stmt* put = nullptr;
    if (status == kOk &&
        sqlite3_prepare_v2(m_db, ("UPDATE rec SET " + kc + " = ?2 WHERE pos = ?1").c_str(), -1, &put, nullptr) !=
            SQLITE_OK) {
      status = kIoError;
    }
    std::string plain, value, sort;
    if (status == kOk) {
      status = for_each_record([&](int64_t pos, const std::string& stored) -> int16_t {
        const std::string* data = &stored;
        if (m_sealed) {
          if (!m_sealer.open(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), plain, pos)) {
            return kIoError;
          }
          data = &plain;
        }
        if (data->size() < m_def.record_length) return kIoError;
        key.extract(reinterpret_cast<const uint8_t*>(data->data()), value);
        if (key.is_null(reinterpret_cast<const uint8_t*>(value.data()))) return kOk;  // stays NULL
        key.sort_form(reinterpret_cast<const uint8_t*>(value.data()), sort);
        sqlite3_reset(put);
        sqlite3_bind_int64(put, 1, pos);
        sqlite3_bind_blob(put, 2, sort.data(), static_cast<int>(sort.size()), SQLITE_STATIC);
        return sqlite3_step(put) == SQLITE_DONE ? kOk : kIoError;
      });
    }
    sqlite3_finalize(put);
    if (status == kOk) {
      std::string index = std::string("CREATE ") + (key.duplicates() ? "" : "UNIQUE ") + "INDEX rec_" + kc + " ON rec(" +
                          kc + ", " + col('s', k) + ")";
      status = exec(index.c_str());
    }
  }
  if (status == kOk) status = exec(("PRAGMA user_version=" + std::to_string(kLayoutVersion)).c_str());
  if (status == kOk) status = commit_durably();
  if (status != kOk) {
    if (m_in_tx) rollback();
    return status;
  }
  m_def = m_current_def;
  m_outdated = false;
  return kOk;
}

void Store::build_write_sql() {
  const size_t n = m_def.keys.size();
  std::string cols = "data, ver", vals = "?1, 1", ret = "pos";
  std::string sets = "data = ?1, ver = ver + 1", uret = "ver";
  for (size_t k = 0; k < n; ++k) {
    std::string kc = col('k', k), sc = col('s', k), p = "?" + std::to_string(k + 2);
    cols += ", " + kc + ", " + sc;
    sets += ", " + kc + " = " + p;
    if (m_def.keys[k].duplicates()) {
      // A duplicate goes behind the others with the same value.
      std::string next = "(SELECT ifnull(max(r." + sc + "), 0) + 1 FROM rec AS r WHERE r." + kc + " = " + p + ")";
      vals += ", " + p + ", " + next;
      sets += ", " + sc + " = CASE WHEN " + kc + " IS " + p + " THEN " + sc + " ELSE " + next + " END";
    } else {
      vals += ", " + p + ", 0";
    }
    ret += ", " + sc;
    uret += ", " + sc;
  }
  // Without duplicate keys every sequence is 0 and the position is the
  // new row id: no RETURNING, which SQLite gathers in a table of its own.
  bool any_duplicates = false;
  for (const KeyDef& k : m_def.keys) any_duplicates = any_duplicates || k.duplicates();
  const std::string returning = any_duplicates ? " RETURNING " + ret : "";
  m_insert_sql = "INSERT INTO rec(" + cols + ") VALUES(" + vals + ")" + returning;
  m_insert_at_sql =
      "INSERT INTO rec(pos, " + cols + ") VALUES(?" + std::to_string(n + 2) + ", " + vals + ")" + returning;
  m_update_sql = "UPDATE rec SET " + sets + " WHERE pos = ?" + std::to_string(n + 2) + " AND ver = ?" +
                 std::to_string(n + 3) + " RETURNING " + uret;
}

int16_t Store::exec(const char* sql) { return status_from_sqlite(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr)); }

sqlite3_stmt* Store::statement(int id, const std::string& sql) {
  if (id >= static_cast<int>(m_statements.size())) m_statements.resize(id + 1, nullptr);
  sqlite3_stmt*& st = m_statements[id];
  if (!st && sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    st = nullptr;
  }
  return st;
}

// Statement ids: seeks on keys 0..n-1 and (key n) in physical order, two
// each (one row / scan); then a read by position per key; then the writes.
int Store::position_id(int key) const { return (static_cast<int>(m_def.keys.size()) + 1) * kSeekKinds * 2 + key; }
int Store::fixed_id(int which) const { return position_id(static_cast<int>(m_def.keys.size())) + which; }

sqlite3_stmt* Store::seek_statement(int key, Seek how, bool limit_one) {
  int h = static_cast<int>(how);
  int id = (key * kSeekKinds + h) * 2 + (limit_one ? 1 : 0);
  if (id < static_cast<int>(m_statements.size()) && m_statements[id]) return m_statements[id];
  std::string kc = col('k', key), sc = col('s', key);
  std::string where = replace_all(replace_all(kSeekWhere[h], "@K", kc), "@S", sc);
  std::string order = kSeekBackward[h] ? kc + " DESC, " + sc + " DESC" : kc + ", " + sc;
  std::string sql = "SELECT pos, ver, data, " + kc + ", " + sc + " FROM rec WHERE " + where + " ORDER BY " + order +
                    (limit_one ? " LIMIT 1" : "");
  return statement(id, sql);
}

sqlite3_stmt* Store::step_statement(Seek how, bool limit_one) {
  int h = static_cast<int>(how);
  int key = static_cast<int>(m_def.keys.size());
  int id = (key * kSeekKinds + h) * 2 + (limit_one ? 1 : 0);
  std::string sql = std::string("SELECT pos, ver, data FROM rec WHERE ") + kStepWhere[h] + " ORDER BY pos" +
                    (kSeekBackward[h] ? " DESC" : "") + (limit_one ? " LIMIT 1" : "");
  return statement(id, sql);
}

int16_t Store::read_row(sqlite3_stmt* st, bool keyed, RowView& row) {
  int rc = sqlite3_step(st);
  row.damaged = false;
  if (rc == SQLITE_DONE) return kEndOfFile;
  if (rc != SQLITE_ROW) return status_from_sqlite(rc);
  row.pos = sqlite3_column_int64(st, 0);
  row.ver = sqlite3_column_int64(st, 1);
  row.data = static_cast<const uint8_t*>(sqlite3_column_blob(st, 2));
  row.size = static_cast<size_t>(sqlite3_column_bytes(st, 2));
  if (keyed) {
    row.sort = static_cast<const uint8_t*>(sqlite3_column_blob(st, 3));
    row.sort_size = static_cast<size_t>(sqlite3_column_bytes(st, 3));
    row.seq = sqlite3_column_int64(st, 4);
  } else {
    row.sort = nullptr;
    row.sort_size = 0;
    row.seq = 0;
  }
  if (m_sealed) {
    row.damaged = !m_key_known || !m_sealer.open(row.data, row.size, m_plain, row.pos);
    if (!row.damaged) {
      row.data = reinterpret_cast<const uint8_t*>(m_plain.data());
      row.size = m_plain.size();
    }
  }
  // Keys are read at their places within the fixed part: a shorter row
  // (a file changed behind the manager's back) is never read past.
  if (row.damaged || row.size < m_def.record_length) {
    row.damaged = true;
    row.data = nullptr;
    row.size = 0;
    return kIoError;
  }
  return kOk;
}

// A single-row read copies the row and resets its statement at once: a
// statement left stepped keeps its read snapshot, so the process would go
// on reading old values and every write of it would find the file busy.
int16_t Store::read_one(sqlite3_stmt* st, bool keyed, RowView& row) {
  int16_t s = read_row(st, keyed, row);
  if (s == kOk) {
    m_row_data.assign(reinterpret_cast<const char*>(row.data), row.size);
    row.data = reinterpret_cast<const uint8_t*>(m_row_data.data());
  }
  if ((s == kOk || row.damaged) && row.sort) {
    m_row_sort.assign(reinterpret_cast<const char*>(row.sort), row.sort_size);
    row.sort = reinterpret_cast<const uint8_t*>(m_row_sort.data());
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return s;
}

namespace {

// A walk reads ahead a few rows first and more as it goes on.
constexpr size_t kFirstBatch = 8;
constexpr size_t kLargestBatch = 512;

bool walks(Seek how) { return how == Seek::kAfter || how == Seek::kBefore; }

}  // namespace

int64_t Store::data_version() {
  sqlite3_stmt* st = statement(fixed_id(4), "PRAGMA data_version");
  if (!st) return -1;
  int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_reset(st);
  return v;
}

CommitWatch::Mark Store::commits_mark() {
  if (m_watch.watching()) return m_watch.mark();
  CommitWatch::Mark m{};
  int64_t v = data_version();
  std::memcpy(m.data(), &v, sizeof v);
  return m;
}

void Store::put_ahead(const AheadRow& r, int key, RowView& row) const {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_ahead_bytes.data());
  row.pos = r.pos;
  row.ver = r.ver;
  row.data = bytes + r.data;
  row.size = r.data_size;
  row.sort = key >= 0 ? bytes + r.sort : nullptr;
  row.sort_size = key >= 0 ? r.sort_size : 0;
  row.seq = key >= 0 ? r.seq : 0;
}

// The next row of the read-ahead, when the handle stands on the row handed
// out before it and the file is unchanged. A row view without data: the
// path ends there.
bool Store::serve_ahead(int key, Seek how, const std::string& sort, int64_t seq_or_pos, RowView& row) {
  if (!m_ahead_valid || m_ahead_key != key || m_ahead_how != how || m_ahead_next == 0) return false;
  const AheadRow& last = m_ahead[m_ahead_next - 1];
  bool on_last = key >= 0 ? last.seq == seq_or_pos && sort.size() == last.sort_size &&
                                std::memcmp(sort.data(), m_ahead_bytes.data() + last.sort, last.sort_size) == 0
                          : last.pos == seq_or_pos;
  if (!on_last) return false;
  if (m_ahead_next == m_ahead.size() && !m_ahead_to_end) return false;
  if (m_writes != m_ahead_writes || commits_mark() != m_ahead_mark) {
    m_ahead_valid = false;
    return false;
  }
  if (m_ahead_next == m_ahead.size()) {
    row = RowView{};
    return true;
  }
  put_ahead(m_ahead[m_ahead_next++], key, row);
  return true;
}

int16_t Store::read_ahead(int key, Seek how, const std::string& sort, int64_t seq_or_pos, RowView& row) {
  bool goes_on = m_ahead_valid && m_ahead_key == key && m_ahead_how == how && m_ahead_next == m_ahead.size();
  size_t batch = goes_on ? std::min(m_ahead_batch * 2, kLargestBatch) : kFirstBatch;
  m_ahead_valid = false;
  // Taken before the rows: a commit in between shows as a change.
  CommitWatch::Mark mark = commits_mark();
  sqlite3_stmt* st = key >= 0 ? seek_statement(key, how, false) : step_statement(how, false);
  if (!st) return kIoError;
  sqlite3_reset(st);
  if (key >= 0) {
    sqlite3_bind_blob(st, 1, sort.data(), static_cast<int>(sort.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, seq_or_pos);
  } else {
    sqlite3_bind_int64(st, 1, seq_or_pos);
  }
  m_ahead.clear();
  m_ahead_bytes.clear();
  int16_t status = kOk;
  RowView r;
  while (m_ahead.size() < batch) {
    status = read_row(st, key >= 0, r);
    if (status != kOk) break;
    AheadRow a;
    a.pos = r.pos;
    a.ver = r.ver;
    a.seq = r.seq;
    a.data = m_ahead_bytes.size();
    a.data_size = r.size;
    m_ahead_bytes.append(reinterpret_cast<const char*>(r.data), r.size);
    a.sort = m_ahead_bytes.size();
    a.sort_size = r.sort_size;
    if (r.sort) m_ahead_bytes.append(reinterpret_cast<const char*>(r.sort), r.sort_size);
    m_ahead.push_back(a);
  }
  // A row that cannot be read ends the batch before it: the rows before it
  // are handed out, and it answers for itself when the walk reaches it.
  if (status != kOk && status != kEndOfFile && m_ahead.empty()) {
    if (r.damaged && r.sort) {
      m_row_sort.assign(reinterpret_cast<const char*>(r.sort), r.sort_size);
      r.sort = reinterpret_cast<const uint8_t*>(m_row_sort.data());
    }
    row = r;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return status;
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (m_ahead.empty()) return kEndOfFile;
  m_ahead_valid = true;
  m_ahead_key = key;
  m_ahead_how = how;
  m_ahead_to_end = status == kEndOfFile;
  m_ahead_next = 1;
  m_ahead_batch = batch;
  m_ahead_mark = mark;
  m_ahead_writes = m_writes;
  put_ahead(m_ahead[0], key, row);
  return kOk;
}

int16_t Store::seek(int key, Seek how, const std::string& sort, int64_t seq, RowView& row) {
  if (walks(how)) {
    if (serve_ahead(key, how, sort, seq, row)) return row.data ? kOk : kEndOfFile;
    return read_ahead(key, how, sort, seq, row);
  }
  sqlite3_stmt* st = seek_statement(key, how, true);
  if (!st) return kIoError;
  sqlite3_reset(st);
  sqlite3_bind_blob(st, 1, sort.data(), static_cast<int>(sort.size()), SQLITE_TRANSIENT);
  if (how >= Seek::kAfter) sqlite3_bind_int64(st, 2, seq);
  return read_one(st, true, row);
}

int16_t Store::step(Seek how, int64_t pos, RowView& row) {
  if (walks(how)) {
    if (serve_ahead(-1, how, {}, pos, row)) return row.data ? kOk : kEndOfFile;
    return read_ahead(-1, how, {}, pos, row);
  }
  sqlite3_stmt* st = step_statement(how, true);
  if (!st) return kIoError;
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, pos);
  return read_one(st, false, row);
}

int16_t Store::by_position(int64_t pos, int key, RowView& row) {
  if (key < 0) return step(Seek::kEqual, pos, row);
  std::string kc = col('k', key), sc = col('s', key);
  sqlite3_stmt* st =
      statement(position_id(key), "SELECT pos, ver, data, " + kc + ", " + sc + " FROM rec WHERE pos = ?1");
  if (!st) return kIoError;
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, pos);
  return read_one(st, true, row);
}

int16_t Store::begin_scan(int key, Seek how, const std::string& sort, int64_t seq_or_pos) {
  end_scan();
  if (key >= 0) {
    m_scan = seek_statement(key, how, false);
    if (!m_scan) return kIoError;
    sqlite3_reset(m_scan);
    sqlite3_bind_blob(m_scan, 1, sort.data(), static_cast<int>(sort.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(m_scan, 2, seq_or_pos);
  } else {
    m_scan = step_statement(how, false);
    if (!m_scan) return kIoError;
    sqlite3_reset(m_scan);
    sqlite3_bind_int64(m_scan, 1, seq_or_pos);
  }
  m_scan_keyed = key >= 0;
  return kOk;
}

int16_t Store::next_scan(RowView& row) {
  if (!m_scan) return kEndOfFile;
  return read_row(m_scan, m_scan_keyed, row);
}

void Store::end_scan() {
  if (m_scan) sqlite3_reset(m_scan);
  m_scan = nullptr;
}

namespace {

void bind_keys(sqlite3_stmt* st, const std::vector<KeyColumn>& keys) {
  for (size_t k = 0; k < keys.size(); ++k) {
    int p = static_cast<int>(k) + 2;
    if (keys[k].null) {
      sqlite3_bind_null(st, p);
    } else {
      sqlite3_bind_blob(st, p, keys[k].sort.data(), static_cast<int>(keys[k].sort.size()), SQLITE_STATIC);
    }
  }
}

}  // namespace

// The statement of an insert or update with the record (as stored) and
// its keys bound; null on an error.
// A sealed record's place is known only once it is in: it goes in with as
// many zero bytes, is sealed for its place and written over them.
sqlite3_stmt* Store::write_statement(int which, const std::string& sql, const uint8_t* data, size_t size,
                                     const std::vector<KeyColumn>& keys, int64_t place) {
  ++m_writes;  // what was read ahead may be old now
  sqlite3_stmt* st = statement(fixed_id(which), sql);
  if (!st) return nullptr;
  sqlite3_reset(st);
  if (m_sealed && place == 0) {
    sqlite3_bind_zeroblob(st, 1, static_cast<int>(size + kSealOverhead));
  } else {
    data = stored_form(data, size, place);
    if (!data) return nullptr;
    sqlite3_bind_blob(st, 1, data, static_cast<int>(size), SQLITE_STATIC);
  }
  bind_keys(st, keys);
  return st;
}

int16_t Store::seal_in_place(const uint8_t* data, size_t size, int64_t pos) {
  const uint8_t* stored = stored_form(data, size, pos);
  sqlite3_stmt* st = statement(fixed_id(5), "UPDATE rec SET data = ?2 WHERE pos = ?1");
  if (!stored || !st) return kIoError;
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, pos);
  sqlite3_bind_blob(st, 2, stored, static_cast<int>(size), SQLITE_STATIC);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? kOk : status_from_sqlite(rc);
}

int16_t Store::insert(const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys, int64_t& pos,
                      std::vector<int64_t>& seqs) {
  if (m_sealed) {
    // Sealed for the place SQLite gives a new row (one past the last), the
    // record goes in with one statement; should that place be taken by
    // then (another writer came between), as below.
    bool place_taken = false;
    if (int64_t place = next_place()) {
      int16_t s = insert_sealed_at(data, size, keys, place, pos, seqs, place_taken);
      if (!place_taken) return s;
    }
    // In and then sealed in one step of its own.
    if (int16_t s = exec("SAVEPOINT sealed_insert")) return s;
    int16_t s = insert_row(data, size, keys, pos, seqs);
    exec(s == kOk ? "RELEASE sealed_insert" : "ROLLBACK TO sealed_insert; RELEASE sealed_insert");
    return s;
  }
  return insert_row(data, size, keys, pos, seqs);
}

// One past the last position, 0 when there is no last or no past it (SQLite
// then draws a free one).
int64_t Store::next_place() {
  // Inside a transaction nobody else writes: the last insert's place plus
  // one holds while this connection has written nothing else.
  if (m_next_place != 0 && m_next_writes == m_writes && m_next_changes == sqlite3_total_changes64(m_db) &&
      !sqlite3_get_autocommit(m_db)) {
    return m_next_place;
  }
  m_next_place = 0;
  sqlite3_stmt* st = statement(fixed_id(6), "SELECT max(pos) FROM rec");
  if (!st) return 0;
  sqlite3_reset(st);
  int64_t last = 0;
  if (sqlite3_step(st) == SQLITE_ROW) last = sqlite3_column_int64(st, 0);
  sqlite3_reset(st);
  return last < INT64_MAX ? last + 1 : 0;
}

int16_t Store::insert_sealed_at(const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys, int64_t place,
                                int64_t& pos, std::vector<int64_t>& seqs, bool& place_taken) {
  ++m_writes;  // what was read ahead may be old now
  const uint8_t* stored = stored_form(data, size, place);
  sqlite3_stmt* st = statement(fixed_id(7), m_insert_at_sql);
  if (!stored || !st) return kIoError;
  sqlite3_reset(st);
  sqlite3_bind_blob(st, 1, stored, static_cast<int>(size), SQLITE_STATIC);
  bind_keys(st, keys);
  sqlite3_bind_int64(st, static_cast<int>(keys.size()) + 2, place);
  int16_t status = step_insert(st, keys.size(), pos, seqs, &place_taken);
  if (status == kOk && place < INT64_MAX) {
    m_next_place = place + 1;
    m_next_writes = m_writes;
    m_next_changes = sqlite3_total_changes64(m_db);
  }
  return status;
}

// Runs a bound insert: its position and key sequences, or the status.
// `place_taken`: whether it failed on a position given that was in use.
int16_t Store::step_insert(sqlite3_stmt* st, size_t key_count, int64_t& pos, std::vector<int64_t>& seqs,
                           bool* place_taken) {
  int rc = sqlite3_step(st);
  int16_t status = kOk;
  seqs.assign(key_count, 0);
  if (rc == SQLITE_ROW) {
    pos = sqlite3_column_int64(st, 0);
    for (size_t k = 0; k < key_count; ++k) seqs[k] = sqlite3_column_int64(st, static_cast<int>(k) + 1);
    rc = sqlite3_step(st);
  } else if (rc == SQLITE_DONE) {
    pos = sqlite3_last_insert_rowid(m_db);
  }
  if (rc != SQLITE_DONE) {
    status = status_from_sqlite(rc);
    if (place_taken) *place_taken = sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_PRIMARYKEY;
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return status;
}

int16_t Store::insert_row(const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys, int64_t& pos,
                          std::vector<int64_t>& seqs) {
  sqlite3_stmt* st = write_statement(0, m_insert_sql, data, size, keys, 0);
  if (!st) return kIoError;
  int16_t status = step_insert(st, keys.size(), pos, seqs);
  if (status == kOk && m_sealed) status = seal_in_place(data, size, pos);
  return status;
}

int16_t Store::update(int64_t pos, int64_t ver, const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys,
                      int64_t& new_ver, std::vector<int64_t>& seqs) {
  sqlite3_stmt* st = write_statement(1, m_update_sql, data, size, keys, pos);
  if (!st) return kIoError;
  int n = static_cast<int>(keys.size());
  sqlite3_bind_int64(st, n + 2, pos);
  sqlite3_bind_int64(st, n + 3, ver);
  int rc = sqlite3_step(st);
  int16_t status = kOk;
  bool changed = false;
  if (rc == SQLITE_ROW) {
    changed = true;
    new_ver = sqlite3_column_int64(st, 0);
    seqs.resize(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) seqs[k] = sqlite3_column_int64(st, static_cast<int>(k) + 1);
    rc = sqlite3_step(st);
  }
  if (rc != SQLITE_DONE) {
    status = status_from_sqlite(rc);
  } else if (!changed) {
    status = kConflict;  // changed or deleted since it was read
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return status;
}

int16_t Store::remove(int64_t pos, int64_t ver) {
  ++m_writes;
  int base = fixed_id(2);
  sqlite3_stmt* st = statement(base, "DELETE FROM rec WHERE pos = ?1 AND ver = ?2");
  if (!st) return kIoError;
  sqlite3_reset(st);
  sqlite3_bind_int64(st, 1, pos);
  sqlite3_bind_int64(st, 2, ver);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return status_from_sqlite(rc);
  return sqlite3_changes(m_db) == 1 ? kOk : kConflict;
}

int16_t Store::count(uint32_t& records, std::vector<uint32_t>& unique_counts) {
  std::string sql = "SELECT count(*)";
  for (size_t k = 0; k < m_def.keys.size(); ++k) sql += ", count(DISTINCT " + col('k', k) + ")";
  sql += " FROM rec";
  int base = fixed_id(3);
  sqlite3_stmt* st = statement(base, sql);
  if (!st) return kIoError;
  sqlite3_reset(st);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(st);
    return status_from_sqlite(rc);
  }
  records = static_cast<uint32_t>(sqlite3_column_int64(st, 0));
  unique_counts.resize(m_def.keys.size());
  for (size_t k = 0; k < m_def.keys.size(); ++k) {
    unique_counts[k] = static_cast<uint32_t>(sqlite3_column_int64(st, static_cast<int>(k) + 1));
  }
  sqlite3_reset(st);
  return kOk;
}

int16_t Store::begin(bool immediate) {
  int16_t s = exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (s == kOk) m_in_tx = true;
  return s;
}

int16_t Store::commit() {
  ++m_writes;
  end_scan();
  int16_t s = exec("COMMIT");
  if (s != kOk) exec("ROLLBACK");
  m_in_tx = false;
  return s;
}

int16_t Store::rollback() {
  ++m_writes;
  end_scan();
  int16_t s = exec("ROLLBACK");
  m_in_tx = false;
  return s;
}

}  // namespace btrieve
