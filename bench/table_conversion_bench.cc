// Whole-table conversion of a 200,000-row f050, side by side in one run:
//   DbxToSQL (keyed file -> table: drop, create and one COPY of the records
//   in one transaction, then VACUUM ANALYZE) versus psql's \copy of the
//   same rows (goal: at most 1.3 times its time), with plain libpq sending
//   the same rows as one COPY (the server's share of DbxToSQL) and as
//   INSERTs one by one and pipelined for scale;
//   SQLToDbx (table -> new keyed file) versus plain libpq fetching the
//   same rows plus SQLite inserting the same record images in one
//   transaction (goal: at most 1.1 times their time); both also in rounds
//   of one each side by side (CONVBENCH_ROUNDS, 5 unless set).
// The server: see bench_server.h.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_server.h"
#include "bench/machine_load.h"
#include "bench/time_reporter.h"
#include "common/dbms/unawaited_insert.h"
#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"
#include "product/search/table_conversion.h"
#include "product/setup/data_create.h"
#include "product/tables/dispatch/dbms_export.h"
#include "product/tables/iocs_export.h"
#include "product/tables/rec_to_row.h"
#include "product/tables/table_catalogue.h"
#include "shared/record_codes.h"
#include "shared/work_area.h"

namespace {

// CONVBENCH_ROWS sets a smaller table for a quick look.
const int kRows = std::getenv("CONVBENCH_ROWS") ? std::atoi(std::getenv("CONVBENCH_ROWS")) : 200000;
constexpr unsigned kFile = 5;
constexpr const char* kDatabase = "r77140_convbench";

double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <size_t N>
void put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// Record i of the keyed file (key f05000 = i + 1).
void fill_row(F050Record& r, int i) {
  std::memset(&r, 0, sizeof r);
  r.f05000 = i + 1;
  r.f05001 = static_cast<uint16_t>(1 + i % 50);
  put(r.f05002, "P" + std::to_string(1000000 + i));
  put(r.f05003, "\x83\x75\x83\x8C\x81\x5B\x83\x4C");  // ブレーキ
  r.f05004 = 2;
  r.f05005 = static_cast<uint16_t>(1 + (i * 7) % 50);
  put(r.f05006, "Q" + std::to_string(2000000 + i));
  r.f05008 = static_cast<uint32_t>(i);
  put(r.f05009, "FR");
  put(r.f05011[0], "\x8C\xDD\x8A\xB7\x95\x69");  // 互換品
  put(r.f05012, "side A");
  r.f05014 = static_cast<uint8_t>(1 + i % 3);
}

struct Bench {
  PCC* pcc = nullptr;
  std::unique_ptr<platform::fs::TempDrives> drives;
  PGconn* direct = nullptr;
  std::vector<std::string> inserts;  // each record as an INSERT, rendered once
  std::string copy_lines;             // each record as the COPY line DbxToSQL sends
  std::vector<std::string> schema;   // DROP and CREATE texts
  std::vector<std::vector<std::string>> values;  // each record's column values, as the INSERTs carry them
  std::string copy_file;
  std::filesystem::path folder;
};
Bench g;

int32_t iocs(int32_t function_no, int32_t key_no = 0) { return IOCS(g.pcc, 0, function_no, kFile, key_no); }
int32_t dbms_call(int32_t function_no, int32_t file_no, int32_t key_no = 0) {
  return DBMS(g.pcc, 0, g.pcc->lpDbms1, function_no, file_no, key_no, 0);
}

void prepare() {
  benchserver::fresh_database(kDatabase);

  auto& env = benchserver::server().env;
  platform::settings::set_override("DatabasePort", env["PGPORT"]);
  platform::settings::set_override("OwnerName", "1234");
  g.pcc = allocate_work_area();
  setup::link_control_blocks(*g.pcc);
  DbmsBlock& b = g.pcc->Dbms1;
  put(b.PgHost, env["PGHOST"]);
  put(b.PgPort, env["PGPORT"]);
  put(b.DbName, kDatabase);
  put(b.DbUser, env["PGUSER"]);
  b.ConnParam[kParamHost] = b.PgHost;
  b.ConnParam[kParamPort] = b.PgPort;
  b.ConnParam[kParamDbName] = b.DbName;
  b.ConnParam[kParamUser] = b.DbUser;
  b.ConnParam[kParamPassword] = b.DbPassword;
  put(g.pcc->MsgCaption, "R7714070");
  dbms_call(rec::A_INITIATE, 0);
  if (dbms_call(rec::B_OPEN, 0) != 0) {
    std::fprintf(stderr, "table_conversion_bench: %s\n", g.pcc->MsgBuf);
    std::exit(1);
  }

  g.drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
  g.folder = g.drives->folder('C') / "R77140" / "DATA";
  std::filesystem::create_directories(g.folder);
  put(g.pcc->DataFolder, "C:\\R77140\\DATA\\");
  IOCS(g.pcc, 0, rec::A_INITIATE, 0, 0);

  std::printf("writing %d records into the keyed file ...\n", kRows);
  std::fflush(stdout);
  F050Record& r = g.pcc->RecordArea1.File05.Record;
  bool ok = iocs(rec::B_CREATE) == 0 && iocs(rec::B_OPEN) == 0 && iocs(rec::B_BEGIN_TRANSACTION) == 0;
  auto connection = tables::connection_of(g.pcc, &b);
  for (int i = 0; i < kRows && ok; ++i) {
    fill_row(r, i);
    ok = iocs(rec::B_INSERT) == 0;
    tables::render_record(*connection, rec::B_INSERT, kFile, tables::kRenderInsert);
    g.inserts.emplace_back(b.SqlBuffer);
    tables::render_record(*connection, rec::DB_COPY_LINE, kFile, tables::kRenderCopy);
    g.copy_lines += b.SqlBuffer;
    std::vector<std::string> row;
    for (auto& item : tables::row_items(*tables::table_schema(kFile), reinterpret_cast<const uint8_t*>(&r), 0, true))
      row.push_back(std::move(item.value));
    g.values.push_back(std::move(row));
  }
  ok = ok && iocs(rec::B_END_TRANSACTION) == 0 && iocs(rec::B_CLOSE) == 0;
  if (!ok) {
    std::fprintf(stderr, "table_conversion_bench: the keyed file could not be written\n");
    std::exit(1);
  }
  g.schema.push_back(std::string("DROP TABLE IF EXISTS ") + b.TableName[kFile] + ";");
  for (const std::string& sql : tables::create_statements(b, kFile)) g.schema.push_back(sql);
  g.direct = benchserver::connect_as(env["PGUSER"], kDatabase);
  g.copy_file = (g.folder / "f050.copy").string();
}

std::string rows_in_table() { return benchserver::value_or_die(g.direct, "SELECT count(*) FROM f050"); }

// The libpq loops' start: the table made again inside their transaction.
void begin_table() {
  benchserver::value_or_die(g.direct, "BEGIN");
  for (const std::string& sql : g.schema) benchserver::value_or_die(g.direct, sql);
}

// Their end, as DbxToSQL ends: commit, analyse, then check every row landed.
void end_inserts(benchmark::State& state, double start) {
  benchserver::value_or_die(g.direct, "COMMIT");
  benchserver::value_or_die(g.direct, "VACUUM ANALYZE f050;");
  state.SetIterationTime(now_seconds() - start);
  if (rows_in_table() != std::to_string(kRows)) state.SkipWithError("inserts failed");
}

void BM_DbxToSQL(benchmark::State& state) {
  for (auto _ : state) {
    double start = now_seconds();
    BOOL done = DbxToSQL(g.pcc, 0, kFile);
    state.SetIterationTime(now_seconds() - start);
    if (!done || rows_in_table() != std::to_string(kRows)) state.SkipWithError("DbxToSQL failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LibpqInserts(benchmark::State& state) {
  for (auto _ : state) {
    double start = now_seconds();
    begin_table();
    for (const std::string& sql : g.inserts) {
      PGresult* r = PQexec(g.direct, sql.c_str());
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
    }
    end_inserts(state, start);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Ends a batch of the pipeline and reads its answers up to the sync.
void sync_pipeline(benchmark::State& state, const char* failure) {
  PQpipelineSync(g.direct);
  for (;;) {
    PGresult* r = PQgetResult(g.direct);
    if (!r) continue;
    ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    if (st == PGRES_PIPELINE_SYNC) return;
    if (st != PGRES_COMMAND_OK) state.SkipWithError(failure);
  }
}

// The same statements through libpq's pipeline mode, a sync every 1,000.
void BM_LibpqPipelined(benchmark::State& state) {
  for (auto _ : state) {
    double start = now_seconds();
    begin_table();
    PQenterPipelineMode(g.direct);
    size_t pending = 0;
    auto drain = [&] {
      sync_pipeline(state, "pipelined insert failed");
      pending = 0;
    };
    for (const std::string& sql : g.inserts) {
      PQsendQueryParams(g.direct, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
      if (++pending == 1000) drain();
    }
    drain();
    PQexitPipelineMode(g.direct);
    end_inserts(state, start);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows through one prepared INSERT, its values sent as text
// parameters, pipelined with a sync at the batch ends DbxToSQL has (so many
// statements or so many bytes of their INSERT texts): the floor of a
// conversion that spares the server parsing each statement.
void BM_LibpqPrepared(benchmark::State& state) {
  const dbms::UnawaitedBatch batch = dbms::kUnawaitedBatch;
  const size_t n = g.values.front().size();
  std::string sql = std::string("INSERT INTO f050(") + tables::table_schema(kFile)->insert_columns + ") VALUES(";
  for (size_t i = 1; i <= n; ++i) sql += (i > 1 ? ",$" : "$") + std::to_string(i);
  sql += ")";
  std::vector<const char*> params(n);
  for (auto _ : state) {
    double start = now_seconds();
    begin_table();
    PQenterPipelineMode(g.direct);
    PQsendPrepare(g.direct, "convbench_insert", sql.c_str(), 0, nullptr);
    size_t pending = 1, bytes = 0;
    auto drain = [&] {
      sync_pipeline(state, "prepared insert failed");
      pending = bytes = 0;
    };
    for (size_t r = 0; r < g.values.size(); ++r) {
      for (size_t i = 0; i < n; ++i) params[i] = g.values[r][i].c_str();
      PQsendQueryPrepared(g.direct, "convbench_insert", static_cast<int>(n), params.data(), nullptr, nullptr, 0);
      bytes += g.inserts[r].size();
      if (++pending >= batch.statements || bytes >= batch.bytes) drain();
    }
    drain();
    PQexitPipelineMode(g.direct);
    benchserver::value_or_die(g.direct, "DEALLOCATE convbench_insert");
    end_inserts(state, start);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The lines DbxToSQL sends, through plain libpq as one COPY into the table
// made in the same transaction, then committed and analysed as DbxToSQL
// does: the server's share of the conversion; the rest of DbxToSQL's time
// is reading the keyed file and rendering the lines.
void BM_LibpqCopy(benchmark::State& state) {
  const std::string copy =
      std::string("COPY f050(") + tables::table_schema(kFile)->insert_columns + ") FROM STDIN WITH (FREEZE)";
  for (auto _ : state) {
    double start = now_seconds();
    begin_table();
    PGresult* r = PQexec(g.direct, copy.c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) state.SkipWithError(PQresultErrorMessage(r));
    PQclear(r);
    // In pieces of about the size libpq sends at once.
    for (size_t at = 0; at < g.copy_lines.size(); at += 8192) {
      const size_t n = std::min<size_t>(8192, g.copy_lines.size() - at);
      if (PQputCopyData(g.direct, g.copy_lines.data() + at, static_cast<int>(n)) != 1) state.SkipWithError("copy data");
    }
    if (PQputCopyEnd(g.direct, nullptr) != 1) state.SkipWithError("copy end");
    while ((r = PQgetResult(g.direct)) != nullptr) {
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
    }
    end_inserts(state, start);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The VACUUM ANALYZE every DbxToSQL ends with (and the libpq loops too),
// alone, on the table as the last one left it: what of the conversion no
// way of sending the rows can change.
void BM_VacuumAnalyze(benchmark::State& state) {
  for (auto _ : state) {
    double start = now_seconds();
    benchserver::value_or_die(g.direct, "VACUUM ANALYZE f050;");
    state.SetIterationTime(now_seconds() - start);
  }
}

std::string psql_command() {
  auto& env = benchserver::server().env;
  return "PGCLIENTENCODING=SJIS PGHOST='" + env["PGHOST"] + "' PGPORT=" + env["PGPORT"] + " PGUSER=" + env["PGUSER"] +
         " psql -X -q -v ON_ERROR_STOP=1 -d " + kDatabase + " -c ";
}

// One \copy of the copied-out rows into the emptied table; negative when
// it failed.
double psql_copy_seconds() {
  benchserver::value_or_die(g.direct, "TRUNCATE f050");
  double start = now_seconds();
  int rc = std::system((psql_command() + "\"\\copy f050 FROM '" + g.copy_file + "'\"").c_str());
  double took = now_seconds() - start;
  return rc != 0 || rows_in_table() != std::to_string(kRows) ? -1 : took;
}

void BM_PsqlCopy(benchmark::State& state) {
  if (std::system((psql_command() + "\"\\copy f050 TO '" + g.copy_file + "'\"").c_str()) != 0)
    state.SkipWithError("copy out");
  for (auto _ : state) {
    double took = psql_copy_seconds();
    state.SetIterationTime(took < 0 ? 0 : took);
    if (took < 0) state.SkipWithError("psql failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// For scale: \copy with the TRUNCATE in its transaction, which lets a
// server at wal_level minimal skip the WAL as it does for DbxToSQL's table
// created in its own.
void BM_PsqlCopyOneTransaction(benchmark::State& state) {
  auto& env = benchserver::server().env;
  std::string psql = "PGCLIENTENCODING=SJIS PGHOST='" + env["PGHOST"] + "' PGPORT=" + env["PGPORT"] + " PGUSER=" +
                     env["PGUSER"] + " psql -X -q -1 -v ON_ERROR_STOP=1 -d " + kDatabase;
  for (auto _ : state) {
    double start = now_seconds();
    int rc = std::system((psql + " -c 'TRUNCATE f050' -c \"\\copy f050 FROM '" + g.copy_file + "'\"").c_str());
    state.SetIterationTime(now_seconds() - start);
    if (rc != 0 || rows_in_table() != std::to_string(kRows)) state.SkipWithError("psql failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// This process's own CPU seconds (the server's are not among them).
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// SQLToDbx's CPU seconds per run in this process, for the per-row split.
double g_to_dbx_cpu = 0;

void BM_SQLToDbx(benchmark::State& state) {
  // The table as DbxToSQL leaves it.
  if (!DbxToSQL(g.pcc, 0, kFile)) state.SkipWithError("DbxToSQL failed");
  double cpu = 0;
  for (auto _ : state) {
    double start = now_seconds(), cpu_start = cpu_seconds();
    BOOL done = SQLToDbx(g.pcc, 0, kFile);
    state.SetIterationTime(now_seconds() - start);
    cpu += cpu_seconds() - cpu_start;
    if (!done) state.SkipWithError("SQLToDbx failed");
  }
  g_to_dbx_cpu = state.iterations() > 0 ? cpu / static_cast<double>(state.iterations()) : 0;
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows read through plain libpq with the cursor and batch
// SQLToDbx uses, nothing converted or written: seconds taken, -1 when not
// every row came.
double libpq_fetch_seconds() {
  double start = now_seconds();
  benchserver::value_or_die(g.direct, "BEGIN");
  benchserver::value_or_die(g.direct, "DECLARE c CURSOR FOR SELECT * FROM f050 WHERE tempry = '0' ORDER BY f05000");
  int rows = 0;
  for (;;) {
    PGresult* r = PQexec(g.direct, "FETCH 3000 in c");
    int n = PQntuples(r);
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(PQgetvalue(r, i, 0));
    PQclear(r);
    rows += n;
    if (n == 0) break;
  }
  benchserver::value_or_die(g.direct, "COMMIT");
  double took = now_seconds() - start;
  return rows == kRows ? took : -1;
}

// The same record images into a plain SQLite file: one row per record
// with its key, inserted in one transaction. Seconds taken, -1 on a
// failed insert.
double sqlite_insert_seconds(const std::vector<F050Record>& records) {
  static int round = 0;
  std::string path = (g.folder / ("plain" + std::to_string(round++) + ".db")).string();
  double start = now_seconds();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE rec(pos INTEGER PRIMARY KEY, data BLOB, k0 BLOB); CREATE UNIQUE INDEX rec_k0 ON rec(k0);",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO rec(data, k0) VALUES(?1, ?2)", -1, &st, nullptr);
  bool ok = true;
  for (const F050Record& r : records) {
    uint32_t key = __builtin_bswap32(static_cast<uint32_t>(r.f05000));
    sqlite3_reset(st);
    sqlite3_bind_blob(st, 1, &r, sizeof r, SQLITE_STATIC);
    sqlite3_bind_blob(st, 2, &key, sizeof key, SQLITE_TRANSIENT);
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  double took = now_seconds() - start;
  std::filesystem::remove(path);
  return ok ? took : -1;
}

std::vector<F050Record> all_records() {
  std::vector<F050Record> records(kRows);
  for (int i = 0; i < kRows; ++i) fill_row(records[i], i);
  return records;
}

// For scale: the rows through plain libpq.
void BM_LibpqFetch(benchmark::State& state) {
  for (auto _ : state) {
    double took = libpq_fetch_seconds();
    state.SetIterationTime(took < 0 ? 0 : took);
    if (took < 0) state.SkipWithError("fetch failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SqliteInserts(benchmark::State& state) {
  const std::vector<F050Record> records = all_records();
  for (auto _ : state) {
    double took = sqlite_insert_seconds(records);
    state.SetIterationTime(took < 0 ? 0 : took);
    if (took < 0) state.SkipWithError("sqlite insert failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Each conversion and its baseline one after the other in each round, so
// that what else the machine does falls on both alike: DbxToSQL and psql's
// \copy, SQLToDbx and libpq FETCH followed by SQLite inserts; the medians
// of each. False when a round failed.
struct SideBySide {
  double to_sql = 0, copy = 0, to_dbx = 0, plain = 0;
};
bool side_by_side(int rounds, SideBySide* out) {
  const std::vector<F050Record> records = all_records();
  std::vector<double> ts, cp, td, pl;
  for (int i = 0; i < rounds; ++i) {
    double copy = psql_copy_seconds();
    double start = now_seconds();
    if (copy < 0 || !DbxToSQL(g.pcc, 0, kFile)) return false;
    ts.push_back(now_seconds() - start);
    cp.push_back(copy);
    start = now_seconds();
    if (!SQLToDbx(g.pcc, 0, kFile)) return false;
    td.push_back(now_seconds() - start);
    double fetch = libpq_fetch_seconds(), insert = sqlite_insert_seconds(records);
    if (fetch < 0 || insert < 0) return false;
    pl.push_back(fetch + insert);
  }
  *out = {median(ts), median(cp), median(td), median(pl)};
  return true;
}

BENCHMARK(BM_DbxToSQL)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpqCopy)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpqInserts)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpqPipelined)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpqPrepared)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VacuumAnalyze)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsqlCopy)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PsqlCopyOneTransaction)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SQLToDbx)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpqFetch)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInserts)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

using benchserver::TimeReporter;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  setenv("R77140_SHM_PREFIX", ("convbench-" + std::to_string(getpid())).c_str(), 1);
  if (!benchserver::start("convbench")) {
    std::fprintf(stderr, "table_conversion_bench: no PostgreSQL server (set YORB_PG_ENV)\n");
    return 1;
  }
  prepare();
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // CONVBENCH_ROUNDS rounds side by side (0: none).
  const int rounds = std::getenv("CONVBENCH_ROUNDS") ? std::atoi(std::getenv("CONVBENCH_ROUNDS")) : 5;
  SideBySide sides;
  const bool side = rounds > 0 && side_by_side(rounds, &sides);

  PQfinish(g.direct);
  dbms_call(rec::A_TERMINATE, 0);
  IOCS(g.pcc, 0, rec::A_TERMINATE, 99, 0);
  free_work_area(g.pcc);
  g.drives.reset();
  PGconn* su = benchserver::connect_as(benchserver::server().env["PGUSER"]);
  benchserver::value_or_die(su, std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
  PQfinish(su);
  benchserver::stop();
  // Every section made under the benchmark's prefix (the window desktop too).
  platform::shm::unlink_all_sections();

  auto& t = reporter.seconds;
  std::printf("\n%d rows, keyed file -> database: DbxToSQL %.2f s, psql \\copy %.2f s, ratio %.2f (goal <= 1.3: %s);"
              " libpq INSERTs %.2f s, pipelined %.2f s, prepared and pipelined %.2f s; each with VACUUM ANALYZE, alone %.2f s\n",
              kRows, t["BM_DbxToSQL"], t["BM_PsqlCopy"], t["BM_DbxToSQL"] / t["BM_PsqlCopy"],
              t["BM_DbxToSQL"] <= 1.3 * t["BM_PsqlCopy"] ? "met" : "missed", t["BM_LibpqInserts"],
              t["BM_LibpqPipelined"], t["BM_LibpqPrepared"], t["BM_VacuumAnalyze"]);
  std::printf("%d rows, the same COPY lines through plain libpq with DbxToSQL's create, commit and VACUUM ANALYZE %.2f s"
              " (DbxToSQL %.2f times that; the rest is reading and rendering the records)\n",
              kRows, t["BM_LibpqCopy"], t["BM_DbxToSQL"] / t["BM_LibpqCopy"]);
  std::printf("%d rows, psql \\copy with its TRUNCATE in one transaction %.2f s (DbxToSQL %.2f times that)\n", kRows,
              t["BM_PsqlCopyOneTransaction"], t["BM_DbxToSQL"] / t["BM_PsqlCopyOneTransaction"]);
  double plain = t["BM_LibpqFetch"] + t["BM_SqliteInserts"];
  std::printf("%d rows, database -> keyed file: SQLToDbx %.2f s, libpq FETCH %.2f s + SQLite inserts %.2f s, ratio %.2f"
              " (goal <= 1.1: %s)\n",
              kRows, t["BM_SQLToDbx"], t["BM_LibpqFetch"], t["BM_SqliteInserts"], t["BM_SQLToDbx"] / plain,
              t["BM_SQLToDbx"] <= 1.1 * plain ? "met" : "missed");
  // Wall time beyond this process's CPU is time the conversion waited for
  // the server rather than worked beside it.
  const double us = 1e6 / kRows;
  std::printf("%d rows, per row: SQLToDbx %.1f us (%.1f us CPU of its own, %.1f us waiting), libpq FETCH %.1f us +"
              " SQLite inserts %.1f us\n",
              kRows, t["BM_SQLToDbx"] * us, g_to_dbx_cpu * us, (t["BM_SQLToDbx"] - g_to_dbx_cpu) * us,
              t["BM_LibpqFetch"] * us, t["BM_SqliteInserts"] * us);
  if (side) {
    std::printf("side by side, %d rounds of each (medians): DbxToSQL %.2f s / psql \\copy %.2f s = %.2f"
                " (goal <= 1.3: %s)\n",
                rounds, sides.to_sql, sides.copy, sides.to_sql / sides.copy,
                sides.to_sql <= 1.3 * sides.copy ? "met" : "missed");
    std::printf("side by side, %d rounds of each (medians): SQLToDbx %.2f s / libpq FETCH + SQLite inserts %.2f s = %.2f"
                " (goal <= 1.1: %s)\n",
                rounds, sides.to_dbx, sides.plain, sides.to_dbx / sides.plain,
                sides.to_dbx <= 1.1 * sides.plain ? "met" : "missed");
  }
  std::printf("machine: %s\n", bench::machine_load().c_str());
  return 0;
}
