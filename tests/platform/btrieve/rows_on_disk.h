// The records of a data file as they are on disk, read past the manager
// (which would settle a group left half done when it touches the file) and
// past any file layer a test put in front of SQLite's own.
#pragma once
#include <signal.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace btrtest {

// Position -> record.
inline std::map<int64_t, std::string> rows_on_disk(const std::string& path) {
  std::map<int64_t, std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, "unix"), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT pos, data FROM rec", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    out[sqlite3_column_int64(st, 0)].assign(static_cast<const char*>(sqlite3_column_blob(st, 1)),
                                            static_cast<size_t>(sqlite3_column_bytes(st, 1)));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// The record that starts with `key`, empty when there is none.
inline std::string record_on_disk(const std::string& path, const std::string& key) {
  for (const auto& [pos, data] : rows_on_disk(path))
    if (data.compare(0, key.size(), key) == 0) return data;
  return {};
}

// A probe of a group commit over two files: the process dies right after
// the deciding file (the first) committed, the point of commit.
inline void kill_after_point_of_commit(int step) {
  if (step == 2) raise(SIGKILL);
}

}  // namespace btrtest
