// The record manager stand-in beside plain SQLite on the same file: keyed
// get-equal and get-next over 100,000 records, and inserts inside one
// transaction; and a table conversion's inserts: 200,000 sealed 384-byte
// records under one 4-byte key in one transaction, beside SQLite putting
// the same images into a table of its own (BTRBENCH_ROWS sets fewer). Prints the stand-in's cost as a multiple of the direct one,
// with the machine's load and core count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "bench/machine_load.h"
#include "platform/btrieve/btrieve.h"
#include "platform/btrieve/layouts.h"
#include "tests/platform/btrieve/btr_test_util.h"

namespace {

using namespace btrieve;

constexpr int kRecords = 100000;
constexpr int kInsertBatch = 10000;
constexpr uint16_t kRecordLength = 64;
const int kConversionRows = std::getenv("BTRBENCH_ROWS") ? std::atoi(std::getenv("BTRBENCH_ROWS")) : 200000;
constexpr uint16_t kPartLength = 384;

// Records: an 8-digit code (key 0, unique), a 2-byte group (key 1,
// duplicates) and text.
std::string record(int i) {
  // Record 100 is "00000100", then group 3 (100 % 97) in bytes 8 and 9, then 54 times 'x'. The
  // leading zeros make the byte order of the codes their numeric order.
  std::string r(kRecordLength, 'x');
  char code[16];
  std::snprintf(code, sizeof code, "%08d", i);
  r.replace(0, 8, code);
  r[8] = static_cast<char>(i % 97);
  r[9] = 0;
  return r;
}

std::string create_spec() {
  // Segment positions count from 1, so Seg{9, 2} is bytes 8 and 9 of record(). The two must change
  // together.
  return btrtest::create_buffer(kRecordLength, 4096, 0,
                                {{btrtest::Seg{1, 8, 0}}, {btrtest::Seg{9, 2, kKeyBinary | kKeyDuplicates | kKeyModifiable}}});
}

using Handle = btrtest::BtrFile;

int16_t create_file(const std::string& path) { return Handle().create(path, create_spec()); }
int16_t open_file(Handle& h, const std::string& path) { return h.open(path); }

using Folder = btrtest::TempDir;

Folder& folder() {
  // One folder serves the whole program, so the insert benchmarks give their files a prefix of
  // their own and a round number.
  static Folder f;
  return f;
}

// The 100,000-record file, filled once through the stand-in.
const std::string& filled_file() {
  // The static's initializer runs on the first call only; main() makes that call before the
  // benchmarks, so the filling falls into no measurement.
  static std::string path = [] {
    std::string p = folder().file("F100K.DBX");
    create_file(p);
    Handle h;
    open_file(h, p);
    h.call(kBeginTransaction, 0, 0);
    for (int i = 0; i < kRecords; ++i) {
      std::string r = record(i);
      // An insert takes its record from the handle's buffer, so the image has to be there before
      // the call.
      std::memcpy(h.buf.data(), r.data(), r.size());
      h.call(kInsert, 0, kRecordLength);
    }
    h.call(kEndTransaction, 0, 0);
    h.call(kClose, 0, 0);
    return p;
  }();
  return path;
}

sqlite3* open_direct(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  return db;
}

void BM_GetEqual_Btrcall(benchmark::State& state) {
  Handle h;
  open_file(h, filled_file());
  // The same seed as in BM_GetEqual_Sqlite, so both sides look up the same sequence of codes.
  std::mt19937 rng(7);
  for (auto _ : state) {
    std::string r = record(static_cast<int>(rng() % kRecords));
    // Key 0 is the first 8 bytes of the record, so those alone go into the key buffer.
    std::memcpy(h.key, r.data(), 8);
    if (h.call(kGetEqual, 0, 4096) != 0) state.SkipWithError("get equal failed");
    benchmark::DoNotOptimize(h.buf[0]);
  }
  h.call(kClose, 0, 0);
}

void BM_GetEqual_Sqlite(benchmark::State& state) {
  sqlite3* db = open_direct(filled_file());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT pos, ver, data, k0, s0 FROM rec WHERE k0 = ?1 ORDER BY k0, s0 LIMIT 1", -1, &st,
                     nullptr);
  uint8_t out[4096];
  std::mt19937 rng(7);
  for (auto _ : state) {
    std::string r = record(static_cast<int>(rng() % kRecords));
    // The statement must be reset before it is bound again: SQLite refuses to bind one that still
    // stands on a row.
    sqlite3_reset(st);
    sqlite3_bind_blob(st, 1, r.data(), 8, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("select failed");
    std::memcpy(out, sqlite3_column_blob(st, 2), static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    benchmark::DoNotOptimize(out[0]);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

void BM_GetNext_Btrcall(benchmark::State& state) {
  Handle h;
  open_file(h, filled_file());
  // Get-next goes on from the current position, which this first read sets up.
  h.call(kGetFirst, 0, 4096);
  for (auto _ : state) {
    // The walk starts over at the end of the file, in the same iteration, so the benchmark can run
    // for more iterations than there are records.
    if (h.call(kGetNext, 0, 4096) == kEndOfFile) h.call(kGetFirst, 0, 4096);
    benchmark::DoNotOptimize(h.buf[0]);
  }
  h.call(kClose, 0, 0);
}

// The same walk by hand: the next row after the (key, sequence) last read.
void BM_GetNext_Sqlite(benchmark::State& state) {
  sqlite3* db = open_direct(filled_file());
  sqlite3_stmt* first = nullptr;
  sqlite3_stmt* next = nullptr;
  sqlite3_prepare_v2(db, "SELECT pos, ver, data, k0, s0 FROM rec WHERE k0 IS NOT NULL ORDER BY k0, s0 LIMIT 1", -1,
                     &first, nullptr);
  sqlite3_prepare_v2(db,
                     "SELECT pos, ver, data, k0, s0 FROM rec WHERE (k0, s0) > (?1, ?2) ORDER BY k0, s0 LIMIT 1", -1,
                     &next, nullptr);
  std::string key;
  int64_t seq = 0;
  uint8_t out[4096];
  // Copies the record out and remembers its key and sequence as the place to go on from. SQLite's
  // column pointers die at the next step or reset, so the key has to be a copy. Without a row, the
  // remembered place stays as it was.
  auto take = [&](sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_ROW) return false;
    std::memcpy(out, sqlite3_column_blob(st, 2), static_cast<size_t>(sqlite3_column_bytes(st, 2)));
    key.assign(static_cast<const char*>(sqlite3_column_blob(st, 3)), static_cast<size_t>(sqlite3_column_bytes(st, 3)));
    seq = sqlite3_column_int64(st, 4);
    return true;
  };
  sqlite3_reset(first);
  take(first);
  for (auto _ : state) {
    sqlite3_reset(next);
    sqlite3_bind_blob(next, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(next, 2, seq);
    // Past the last row, `first` is run again, and take() moves the remembered place back to the
    // start.
    if (!take(next)) {
      sqlite3_reset(first);
      take(first);
    }
    benchmark::DoNotOptimize(out[0]);
  }
  sqlite3_finalize(first);
  sqlite3_finalize(next);
  sqlite3_close(db);
}

// Inserts into a file whose owner mode seals its records, or a plain one.
void insert_batch(benchmark::State& state, bool sealed) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = folder().file("INS" + std::to_string(round++) + ".DBX");
    create_file(path);
    Handle h;
    open_file(h, path);
    // The owner name goes into both the key and the data buffer, 5 bytes with its terminating
    // zero. It is set before the first insert, so that the whole batch is sealed, and outside the
    // timing.
    if (sealed) {
      std::memcpy(h.key, "1234", 5);
      std::memcpy(h.buf.data(), "1234", 5);
      h.call(kSetOwner, kOwnerAllEncrypted, 5);
    }
    // Timed from here are the transaction's begin, the inserts and its end; making, opening,
    // closing and removing the file are not.
    state.ResumeTiming();
    h.call(kBeginTransaction, 0, 0);
    for (int i = 0; i < kInsertBatch; ++i) {
      std::string r = record(i);
      std::memcpy(h.buf.data(), r.data(), r.size());
      if (h.call(kInsert, 0, kRecordLength) != 0) state.SkipWithError("insert failed");
    }
    h.call(kEndTransaction, 0, 0);
    state.PauseTiming();
    h.call(kClose, 0, 0);
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInsertBatch);
}

void BM_Insert_Btrcall(benchmark::State& state) { insert_batch(state, false); }
void BM_InsertSealed_Btrcall(benchmark::State& state) { insert_batch(state, true); }

// The same rows by hand into a file of the same layout: each row with its
// two key columns and the duplicate sequence of key 1.
void BM_Insert_Sqlite(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = folder().file("SQL" + std::to_string(round++) + ".DBX");
    create_file(path);
    sqlite3* db = open_direct(path);
    sqlite3_stmt* st = nullptr;
    // Key 0 is unique and its sequence stays 0. For key 1 the subquery takes the group's highest
    // sequence plus one: records 3, 100 and 197 all have group 3 and get 1, 2 and 3. The first of
    // a group finds no maximum, and ifnull makes that 0.
    sqlite3_prepare_v2(db,
                       "INSERT INTO rec(data, ver, k0, s0, k1, s1) VALUES(?1, 1, ?2, 0, ?3, "
                       "(SELECT ifnull(max(r.s1), 0) + 1 FROM rec AS r WHERE r.k1 = ?3)) RETURNING pos, s0, s1",
                       -1, &st, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kInsertBatch; ++i) {
      std::string r = record(i);
      sqlite3_reset(st);
      // SQLITE_STATIC makes no copy, so `r` must stay unchanged until the statement has run to its
      // end below.
      sqlite3_bind_blob(st, 1, r.data(), kRecordLength, SQLITE_STATIC);
      sqlite3_bind_blob(st, 2, r.data(), 8, SQLITE_STATIC);
      sqlite3_bind_blob(st, 3, r.data() + 8, 2, SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("insert failed");
      // The first step gave the RETURNING row; this one finishes the statement, so that none is
      // still running at COMMIT.
      sqlite3_step(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    // Statements go before their connection: sqlite3_close refuses while one is left.
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInsertBatch);
}

// A parts record: its serial (key 0, 4 bytes binary, unique) and text.
std::string part_record(int i) {
  // Zeros fill what is not set, so they also end the texts at 6 and 200. Record 0 has serial 1 and
  // "P1000000 brake pad, front axle 0".
  std::string r(kPartLength, '\0');
  int32_t serial = i + 1;
  std::memcpy(r.data(), &serial, 4);
  char text[48];
  std::snprintf(text, sizeof text, "P%d brake pad, front axle %d", 1000000 + i, i % 50);
  r.replace(6, std::strlen(text), text);
  r.replace(200, 6, "side A");
  return r;
}

// The conversion's way: a new file with an owner whose mode seals the
// records, one transaction, every record inserted on key 0, and closed.
void BM_InsertRows_Btrcall(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = folder().file("ROWS" + std::to_string(round++) + ".DBX");
    Handle().create(path, btrtest::create_buffer(kPartLength, 2560, 0, {{btrtest::Seg{1, 4, kKeyBinary}}}));
    Handle h;
    open_file(h, path);
    std::memcpy(h.key, "1234", 5);
    std::memcpy(h.buf.data(), "1234", 5);
    h.call(kSetOwner, kOwnerAllEncrypted, 5);
    state.ResumeTiming();
    h.call(kBeginTransaction, 0, 0);
    for (int i = 0; i < kConversionRows; ++i) {
      std::string r = part_record(i);
      std::memcpy(h.buf.data(), r.data(), r.size());
      if (h.call(kInsert, 0, kPartLength) != 0) state.SkipWithError("insert failed");
    }
    if (h.call(kEndTransaction, 0, 0) != 0) state.SkipWithError("end transaction failed");
    // The close is timed here, unlike in insert_batch(), and BM_InsertRows_Sqlite times its close
    // as well.
    h.call(kClose, 0, 0);
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kConversionRows);
}

// Plain SQLite: the record images under their key in a table of their own.
void BM_InsertRows_Sqlite(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = folder().file("PLAIN" + std::to_string(round++) + ".db");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // In WAL mode, NORMAL does not sync the log at each commit. Closing the last connection brings
    // the log into the database file, and that work falls inside the timing.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE rec(pos INTEGER PRIMARY KEY, data BLOB, k0 BLOB); CREATE UNIQUE INDEX rec_k0 ON rec(k0);",
                 nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rec(data, k0) VALUES(?1, ?2)", -1, &st, nullptr);
    for (int i = 0; i < kConversionRows; ++i) {
      std::string r = part_record(i);
      // SQLite compares blobs byte by byte, so on a little-endian machine the serial is turned
      // round to sort by number. Unturned, 256 (00 01 00 00) would come before 1 (01 00 00 00).
      uint32_t key = __builtin_bswap32(static_cast<uint32_t>(i + 1));
      sqlite3_reset(st);
      sqlite3_bind_blob(st, 1, r.data(), kPartLength, SQLITE_STATIC);
      sqlite3_bind_blob(st, 2, &key, sizeof key, SQLITE_TRANSIENT);
      // No RETURNING here, so a single step ends in SQLITE_DONE.
      if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kConversionRows);
}

BENCHMARK(BM_GetEqual_Btrcall);
BENCHMARK(BM_GetEqual_Sqlite);
BENCHMARK(BM_GetNext_Btrcall);
BENCHMARK(BM_GetNext_Sqlite);
BENCHMARK(BM_Insert_Btrcall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSealed_Btrcall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_Sqlite)->Unit(benchmark::kMillisecond);
// A fixed count of three rounds, in place of as many as the library would choose, bounds the time
// spent on these large batches.
BENCHMARK(BM_InsertRows_Btrcall)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRows_Sqlite)->Iterations(3)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The function name leaves out suffixes such as the iteration count, so main() can look it up
    // by the plain name. The time is in the benchmark's own unit: both sides of a pair must be
    // registered with the same one. A later run of the same name replaces the earlier.
    for (const Run& r : runs) times[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Filled before the load is read and before the first benchmark asks for it.
  filled_file();
  std::string load_before = bench::machine_load();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nstand-in cost as a multiple of direct SQLite (machine: %s before, %s after):\n",
              load_before.c_str(), bench::machine_load().c_str());
  const struct {
    const char* op;
    double goal;
  } ops[] = {{"GetEqual", 1.3}, {"GetNext", 1.3}, {"Insert", 1.2}, {"InsertRows", 1.1}};
  for (const auto& o : ops) {
    auto a = reporter.times.find(std::string("BM_") + o.op + "_Btrcall");
    auto b = reporter.times.find(std::string("BM_") + o.op + "_Sqlite");
    // A pair is left out when one side did not run, as under a benchmark filter, or when the
    // direct time is zero and cannot divide.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
    // With 22 ms against 20 ms, Insert prints 1.10x and meets its goal of 1.20. Both times come
    // from the same run, so the machine's speed largely cancels out.
    double ratio = a->second / b->second;
    std::printf("  %-10s %6.2fx (goal: at most %.2f, %s)\n", o.op, ratio, o.goal, ratio <= o.goal ? "met" : "missed");
  }
  benchmark::Shutdown();
  return 0;
}
