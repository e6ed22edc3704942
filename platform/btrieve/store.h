// The storage of one data file: an SQLite database in WAL mode with one
// table of records (stable integer positions) and, per key, a column of
// the key's sort form with its duplicate sequence and an index. The layout
// is written down in STORAGE.md.
//
// Contract: one Store per file per process, used under the client's lock
// by one thread at a time. Row views stay valid until the next call.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/btrieve/commit_watch.h"
#include "platform/btrieve/file_def.h"
#include "platform/btrieve/lock_file.h"
#include "platform/btrieve/owner_secret.h"

struct sqlite3;
struct sqlite3_stmt;

namespace btrieve {

// Where a lookup starts on a key path or in physical order. The relative
// ones take a (sort form, sequence) pair, or a position.
enum class Seek {
  kFirst,
  kLast,
  kEqual,
  kGreaterOrEqual,
  kGreater,
  kLessOrEqual,
  kLess,
  kAfter,
  kBefore,
  kAtOrAfter,
  kAtOrBefore,
};
inline constexpr int kSeekKinds = 11;

struct RowView {
  int64_t pos = 0;
  int64_t ver = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  // On a key path: the key's sort form and duplicate sequence.
  const uint8_t* sort = nullptr;
  size_t sort_size = 0;
  int64_t seq = 0;
  // The row is there but its record cannot be read (kIoError): only its
  // place (position, key) is given, so that a walk can go on past it.
  bool damaged = false;
};

// One key's value for a write: its sort form, or null.
struct KeyColumn {
  std::string sort;
  bool null = false;
};

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Writes a new, empty storage file at `path` (which must not exist).
  // `writing` holds the file's writing lock from the moment it exists; the
  // caller keeps it until the file has its final name.
  static int16_t create(const std::string& path, const FileDef& def, LockFile& writing);

  int16_t open(const std::string& path, bool read_only);
  const FileDef& def() const { return m_def; }
  // A file of the first layout orders binary keys by their bytes, and is
  // served so until upgrade() gives it the current layout (binary keys by
  // value), which only one process at a time may do.
  bool outdated() const { return m_outdated; }
  int16_t upgrade();
  bool read_only() const { return m_read_only; }

  bool has_owner() const { return !m_owner.empty(); }
  int owner_mode() const { return m_owner_mode; }
  // Whether `name` is the file's owner; the right name also unlocks the
  // records of a sealed file.
  bool check_owner(const std::string& name);
  // Records are sealed when the owner mode asks for encryption (files
  // written before owners were hashed keep theirs in the clear).
  bool sealed() const { return m_sealed; }
  bool owner_hashed() const;
  // An empty name clears the owner. Records are sealed or opened to match,
  // in one transaction (a sealed file's owner must have been checked).
  int16_t set_owner(const std::string& name, int mode);

  // One row. Returns kOk, kEndOfFile when there is none, or an error.
  int16_t seek(int key, Seek how, const std::string& sort, int64_t seq, RowView& row);
  int16_t step(Seek how, int64_t pos, RowView& row);
  // key < 0: the row without a key's columns.
  int16_t by_position(int64_t pos, int key, RowView& row);

  // A scan for the extended operations: rows in key or physical order from
  // a start (`how` one of kFirst, kLast, kAfter, kBefore, kAtOrAfter,
  // kAtOrBefore). Only one scan is open at a time; end_scan() closes it.
  int16_t begin_scan(int key, Seek how, const std::string& sort, int64_t seq_or_pos);
  // kOk with a row, kEndOfFile at the end, or an error.
  int16_t next_scan(RowView& row);
  void end_scan();

  // Writes. `keys` has one entry per key. Sequences come back per key.
  int16_t insert(const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys, int64_t& pos,
                 std::vector<int64_t>& seqs);
  int16_t update(int64_t pos, int64_t ver, const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys,
                 int64_t& new_ver, std::vector<int64_t>& seqs);
  int16_t remove(int64_t pos, int64_t ver);

  int16_t count(uint32_t& records, std::vector<uint32_t>& unique_counts);

  // Immediate: takes the file's write lock at once.
  int16_t begin(bool immediate = true);
  int16_t commit();
  int16_t rollback();
  bool in_transaction() const { return m_in_tx; }

  // Commits over several files (group_commit.cc, store_group.cc). A row
  // image holds every column of a row, or says that the row is gone, with
  // the version the row had before the transaction.
  int16_t row_images(const std::vector<int64_t>& positions, std::string& out);
  // Records the group commit `tid` in the open transaction.
  int16_t record_commit(const std::string& tid);
  // Whether the group commit `tid` went into this file (kOk: it did,
  // kKeyNotFound: it did not, else the error).
  int16_t find_commit(const std::string& tid);
  // Puts the rows of `images` in place where a row is still as the group
  // found it, and records `tid`, in a transaction of its own; nothing when
  // `tid` is in already. `legacy`: images of the earlier releases, without
  // versions, replace what is there.
  int16_t apply_images(const std::string& tid, const std::string& images, bool legacy);
  // A commit that is on the disk when it returns, not only in the log.
  int16_t commit_durably();

  // Leaves the connection open without touching it (a forked child must
  // not use its parent's connection, nor close it).
  void abandon();

 private:
  int position_id(int key) const;
  int fixed_id(int which) const;
  sqlite3_stmt* statement(int id, const std::string& sql);
  sqlite3_stmt* seek_statement(int key, Seek how, bool limit_one);
  sqlite3_stmt* step_statement(Seek how, bool limit_one);
  int16_t exec(const char* sql);
  int16_t read_row(sqlite3_stmt* st, bool keyed, RowView& row);
  int16_t read_one(sqlite3_stmt* st, bool keyed, RowView& row);
  void build_write_sql();
  int16_t check_rows_fit();
  // `place`: the record's position (0: not known yet).
  sqlite3_stmt* write_statement(int which, const std::string& sql, const uint8_t* data, size_t size,
                                const std::vector<KeyColumn>& keys, int64_t place);
  int16_t insert_row(const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys, int64_t& pos,
                     std::vector<int64_t>& seqs);
  int16_t seal_in_place(const uint8_t* data, size_t size, int64_t pos);
  int64_t next_place();
  int16_t insert_sealed_at(const uint8_t* data, size_t size, const std::vector<KeyColumn>& keys, int64_t place,
                           int64_t& pos, std::vector<int64_t>& seqs, bool& place_taken);
  int16_t step_insert(sqlite3_stmt* st, size_t key_count, int64_t& pos, std::vector<int64_t>& seqs,
                      bool* place_taken = nullptr);

  sqlite3* m_db = nullptr;
  FileDef m_def;
  FileDef m_current_def;  // of an outdated file: its keys in the current layout
  bool m_outdated = false;
  bool m_read_only = false;
  bool m_in_tx = false;
  // Calls `each` for every record as stored, in slices by position, so
  // that `each` may write.
  int16_t for_each_record(const std::function<int16_t(int64_t pos, const std::string& stored)>& each);
  int16_t rewrite_records(bool seal);
  const uint8_t* stored_form(const uint8_t* data, size_t& size, int64_t place);

  std::string m_owner;  // as stored: hashed, or the name in an older file
  int m_owner_mode = 0;
  bool m_sealed = false;
  bool m_key_known = false;
  RecordKey m_key{};
  RecordSealer m_sealer;  // set up with m_key
  std::string m_plain;   // the last sealed record read, opened
  std::string m_stored;  // the record being written, sealed
  std::vector<sqlite3_stmt*> m_statements;
  // The last single-row read, copied out of its reset statement.
  std::string m_row_data;
  std::string m_row_sort;

  // Read-ahead of next and previous: the rows behind the last one handed
  // out on one path (a key, or physical order), copied out of a statement
  // that was reset at once. They are handed out while the file is
  // unchanged: no other connection has committed (data_version) and this
  // one has not written (m_writes). Commits of others show in the WAL
  // index header (m_watch), or, where it cannot be mapped, in
  // PRAGMA data_version.
  struct AheadRow {
    int64_t pos = 0;
    int64_t ver = 0;
    int64_t seq = 0;
    size_t data = 0, data_size = 0, sort = 0, sort_size = 0;  // in m_ahead_bytes
  };
  bool serve_ahead(int key, Seek how, const std::string& sort, int64_t seq_or_pos, RowView& row);
  int16_t read_ahead(int key, Seek how, const std::string& sort, int64_t seq_or_pos, RowView& row);
  void put_ahead(const AheadRow& r, int key, RowView& row) const;
  int64_t data_version();
  // A mark of the commits of others: the WAL index header, or the version.
  CommitWatch::Mark commits_mark();
  CommitWatch m_watch;
  CommitWatch::Mark m_ahead_mark{};
  bool m_ahead_valid = false;
  int m_ahead_key = 0;  // -1: physical order
  Seek m_ahead_how = Seek::kAfter;
  bool m_ahead_to_end = false;  // the rows run to the end of the path
  std::vector<AheadRow> m_ahead;
  size_t m_ahead_next = 0;
  size_t m_ahead_batch = 0;
  std::string m_ahead_bytes;
  uint64_t m_ahead_writes = 0;
  uint64_t m_writes = 0;
  sqlite3_stmt* m_scan = nullptr;
  bool m_scan_keyed = false;
  std::string m_insert_sql;
  std::string m_insert_at_sql;  // the same with the position given (last parameter)
  // One past the last sealed insert's place, while this connection's
  // transaction has changed nothing else since (m_writes, total changes).
  int64_t m_next_place = 0;
  uint64_t m_next_writes = 0;
  int64_t m_next_changes = 0;
  std::string m_update_sql;
};

// The status for an SQLite result code.
int16_t status_from_sqlite(int rc);

}  // namespace btrieve
