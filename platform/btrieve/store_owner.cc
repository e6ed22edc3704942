// The storage's owner: checking a name, and sealing or opening every
// record when the owner changes.
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/btrieve/layouts.h"
#include "platform/btrieve/store.h"

namespace btrieve {

// For a hashed owner, a matching name also yields the record key, which goes into m_sealer here;
// stored_form() and set_owner() depend on that for a sealed file.
bool Store::check_owner(const std::string& name) {
  RecordKey key;
  if (name.empty() || !owner_matches(m_owner, name, key)) return false;
  if (owner_is_hashed(m_owner)) {
    m_key = key;
    m_key_known = m_sealer.set_key(key);
  }
  return true;
}

// Gives back `data` itself when the file is not sealed, else a pointer into m_stored that the next
// sealed call overwrites, with `size` changed to the sealed length. Null means that the key is not
// known or sealing failed.
const uint8_t* Store::stored_form(const uint8_t* data, size_t& size, int64_t place) {
  if (!m_sealed) return data;
  if (!m_key_known || !m_sealer.seal(data, size, m_stored, place)) return nullptr;
  size = m_stored.size();
  return reinterpret_cast<const uint8_t*>(m_stored.data());
}

int16_t Store::for_each_record(const std::function<int16_t(int64_t pos, const std::string& stored)>& each) {
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(m_db, "SELECT pos, data FROM rec WHERE pos > ?1 ORDER BY pos LIMIT 1000", -1, &read,
                         nullptr) != SQLITE_OK) {
    return kIoError;
  }
  int16_t status = kOk;
  // Each slice is copied out and the statement reset before `each` runs, so no read is open while
  // it updates the table. With 2500 records the slices hold 1000, 1000 and 500, and a fourth,
  // empty one ends the loop.
  std::vector<std::pair<int64_t, std::string>> slice;
  for (int64_t from = 0; status == kOk;) {
    slice.clear();
    sqlite3_reset(read);
    sqlite3_bind_int64(read, 1, from);
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
      const char* data = static_cast<const char*>(sqlite3_column_blob(read, 1));
      slice.emplace_back(sqlite3_column_int64(read, 0),
                         std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(read, 1))));
    }
    if (rc != SQLITE_DONE) status = status_from_sqlite(rc);
    sqlite3_reset(read);
    if (slice.empty()) break;
    for (size_t i = 0; i < slice.size() && status == kOk; ++i) status = each(slice[i].first, slice[i].second);
    // Going on from the last position, not by a row count, keeps gaps between positions harmless.
    from = slice.back().first;
  }
  sqlite3_finalize(read);
  return status;
}

// Every record turned from the form the file had to the one it is to have.
int16_t Store::rewrite_records(bool seal) {
  sqlite3_stmt* write = nullptr;
  if (sqlite3_prepare_v2(m_db, "UPDATE rec SET data = ?2 WHERE pos = ?1", -1, &write, nullptr) != SQLITE_OK) {
    return kIoError;
  }
  std::string out;
  int16_t status = for_each_record([&](int64_t pos, const std::string& stored) -> int16_t {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(stored.data());
    // The position goes into both sealing and opening, so a record must be opened with the
    // position it was sealed for.
    bool ok = seal ? m_sealer.seal(data, stored.size(), out, pos) : m_sealer.open(data, stored.size(), out, pos);
    if (!ok) return kIoError;
    sqlite3_reset(write);
    sqlite3_bind_int64(write, 1, pos);
    sqlite3_bind_blob(write, 2, out.data(), static_cast<int>(out.size()), SQLITE_STATIC);
    return sqlite3_step(write) == SQLITE_DONE ? kOk : kIoError;
  });
  sqlite3_finalize(write);
  return status;
}

int16_t Store::set_owner(const std::string& name, int mode) {
  // Rows read ahead before this call no longer count as current.
  ++m_writes;
  RecordKey key{};
  std::string stored = name.empty() ? std::string() : hash_owner(name, key);
  bool seal = !name.empty() && (mode == kOwnerAllEncrypted || mode == kOwnerReadOnlyEncrypted);
  // Refused before the transaction begins, so there is nothing to roll back.
  if (m_sealed && !m_key_known) return kInvalidOwner;
  if (int16_t s = begin()) return s;
  int16_t status = kOk;
  // Open with the old key, seal with the new one.
  if (m_sealed) status = rewrite_records(false);
  if (status == kOk && seal) {
    // After the swap `key` holds the old key, which is put back if sealing with the new one fails.
    std::swap(m_key, key);
    status = m_sealer.set_key(m_key) ? rewrite_records(true) : kIoError;
    if (status != kOk) {
      std::swap(m_key, key);
      m_sealer.set_key(m_key);
    }
  }
  sqlite3_stmt* st = nullptr;
  int rc = SQLITE_DONE;
  if (status == kOk) {
    rc = sqlite3_prepare_v2(m_db, "UPDATE meta SET owner = ?1, owner_mode = ?2 WHERE id = 1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_blob(st, 1, stored.data(), static_cast<int>(stored.size()), SQLITE_STATIC);
      sqlite3_bind_int(st, 2, name.empty() ? 0 : mode);
      rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) status = status_from_sqlite(rc);
  }
  if (status == kOk) status = commit_durably();
  if (status != kOk) {
    if (m_in_tx) rollback();
    return status;
  }
  // The owner, mode and sealed flag change only after the commit, so on failure they still
  // describe the file as it is.
  m_owner = stored;
  m_owner_mode = name.empty() ? 0 : mode;
  m_sealed = seal;
  m_key_known = seal;
  if (!seal) m_key = RecordKey{};
  return kOk;
}

}  // namespace btrieve
