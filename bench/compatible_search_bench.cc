// The compatible search on 1,000,000 rows of f050, side by side with the
// one hand-written query that returns the same rows through libpq:
//   CompatibleSearch (two passes, cursors, rows into the result list) for a
//   part number with 50 compatible numbers, versus one SELECT of both
//   directions read through PQexec (goal: at most 1.3 times its time on
//   a quiet machine, 3 times on a busy one: load above the core count);
//   one answer of the parts-data bridge (TovxCompatible1, own connection)
//   for the same number, versus opening one connection (goal: at most 1.3
//   times its time), each alone and an answer and an open side by side.
//
// The rows go in through the product's COPY path (record images rendered
// as COPY lines) into a schema owned by a role of the bench's own, once:
// a later run on the same server finds them and starts at once. The
// server: the env file named by YORB_PG_ENV or YORB_TEST_PG_ENV (as
// scripts/pg-cluster.sh writes it), else a private cluster started with
// that script in a temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_server.h"
#include "bench/machine_load.h"
#include "bench/time_reporter.h"
#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"
#include "product/search/connection_one.h"
#include "product/search/part_number_pattern.h"
#include "product/search/search_exports.h"
#include "product/search/search_schema.h"
#include "product/search/tovx_bridge.h"
#include "shared/record_codes.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kTargetPass1 = 30, kTargetPass2 = 20;  // 50 compatible numbers
constexpr const char* kRole = "r77140_bench";
constexpr const char* kTarget = "BENCH-TARGET";

using benchserver::value_or_die;
PGconn* connect_as(const std::string& user) { return benchserver::connect_as(user); }
auto& g_server = benchserver::server();
bool start_server() { return benchserver::start("searchbench"); }
void stop_server() { benchserver::stop(); }

struct FreeWorkArea {
  void operator()(PCC* pcc) const { free_work_area(pcc); }
};

using search::dbms1;

template <size_t N>
void put(char (&field)[N], const char* text) {
  size_t n = strnlen(text, N - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

// Row i of the table; the target's 50 rows come first.
void fill_row(F050Record& r, int i) {
  std::memset(&r, 0, sizeof r);
  char a[32], b[32];
  if (i < kTargetPass1) {
    r.f05014 = 1, r.f05001 = 1, r.f05004 = 2, r.f05005 = static_cast<uint16_t>(i + 1);
    std::snprintf(a, sizeof a, "%s", kTarget);
    std::snprintf(b, sizeof b, "C%03d", i);
  } else if (i < kTargetPass1 + kTargetPass2) {
    r.f05014 = 2, r.f05001 = static_cast<uint16_t>(i + 1), r.f05004 = 1, r.f05005 = 1;
    std::snprintf(a, sizeof a, "D%03d", i);
    std::snprintf(b, sizeof b, "%s", kTarget);
  } else {
    r.f05014 = static_cast<uint8_t>(1 + i % 3), r.f05001 = static_cast<uint16_t>(1 + i % 50);
    r.f05004 = 2, r.f05005 = static_cast<uint16_t>(1 + (i * 7) % 50);
    std::snprintf(a, sizeof a, "P%07d-%02d", i, i % 97);
    std::snprintf(b, sizeof b, "Q%07d", i);
  }
  put(r.f05002, a);
  put(r.f05006, b);
  r.f05008 = static_cast<uint32_t>(i);
  put(r.f05009, "\x83\x75\x83\x8C\x81\x5B\x83\x4C");  // ブレーキ
  put(r.f05010, "FR");
  put(r.f05011[0], "\x8C\xDD\x8A\xB7\x95\x69");  // 互換品
  put(r.f05012, "side A");
  put(r.f05013, "side B");
}

// The role, its schema and the 1,000,000 rows, unless an earlier run left
// them complete.
void prepare_rows(PCC& pcc) {
  PGconn* su = connect_as(g_server.env["PGUSER"]);
  bool have = value_or_die(su, "SELECT 1 FROM pg_roles WHERE rolname = '" + std::string(kRole) + "'") == "1";
  if (!have) value_or_die(su, std::string("CREATE ROLE ") + kRole + " LOGIN NOSUPERUSER");
  // The cluster asks every login for a password: the role takes the
  // cluster's, which the work area and the direct connection then give.
  value_or_die(su, std::string("ALTER ROLE ") + kRole + " PASSWORD " + benchserver::quoted_literal(su, g_server.env["YORB_PG_PASSWORD"]));
  value_or_die(su, std::string("CREATE SCHEMA IF NOT EXISTS ") + kRole + " AUTHORIZATION " + kRole);
  value_or_die(su, std::string("ALTER ROLE ") + kRole + " SET search_path TO " + kRole);
  PQfinish(su);

  dbms1(pcc, rec::A_INITIATE);
  if (dbms1(pcc, rec::B_OPEN) != 0 || !search::create_missing_tables(pcc, 0)) {
    std::fprintf(stderr, "compatible_search_bench: %s\n", pcc.MsgBuf);
    std::exit(1);
  }
  PGconn* own = connect_as(kRole);
  const bool load = value_or_die(own, "SELECT count(*) FROM f050") != std::to_string(kRows);
  if (load) {
    std::printf("loading %d rows into f050 through the COPY path ...\n", kRows);
    std::fflush(stdout);
    // The number indexes are built once over the loaded rows.
    value_or_die(own, "TRUNCATE f050; DROP INDEX IF EXISTS F050_key2; DROP INDEX IF EXISTS F050_key3;");
    F050Record& r = pcc.RecordArea1.File05.Record;
    int32_t status = dbms1(pcc, rec::DB_COPY_IN, 5);
    for (int i = 0; i < kRows && status == 0; ++i) {
      fill_row(r, i);
      status = dbms1(pcc, rec::DB_COPY_LINE, 5);
    }
    status |= dbms1(pcc, rec::DB_COPY_DATA_END, 5) | dbms1(pcc, rec::DB_COPY_FINISH, 5);
    if (status != 0) {
      std::fprintf(stderr, "COPY: %s\n", pcc.MsgBuf);
      std::exit(1);
    }
  }
  value_or_die(own, "CREATE INDEX IF NOT EXISTS F050_key2 ON f050 (f05002);");
  value_or_die(own, "CREATE INDEX IF NOT EXISTS F050_key3 ON f050 (f05006);");
  // Rows an earlier run left complete need no second analysis.
  const bool analysed = value_or_die(own,
                                     "SELECT last_analyze IS NOT NULL OR last_autoanalyze IS NOT NULL "
                                     "FROM pg_stat_user_tables "
                                     "WHERE relname = 'f050' AND schemaname = current_schema()") == "t";
  if (load || !analysed) value_or_die(own, "VACUUM ANALYZE f050;");
  PQfinish(own);
}

struct Bench {
  std::unique_ptr<PCC, FreeWorkArea> pcc{allocate_work_area()};
  PGconn* direct = nullptr;
  std::string query;
  std::unique_ptr<platform::fs::TempDrives> drives;
};
Bench g;

bool one_search() {
  CompatibleList& list = g.pcc->RecordArea1.Compatible;
  list.HitCount = 0;
  list.SearchKind = 1;
  list.SearchCode = 1;
  put(list.SearchNumber, kTarget);
  return CompatibleSearch(g.pcc.get()) == 0 && list.HitCount == 50;
}

bool one_query() {
  PGresult* r = PQexec(g.direct, g.query.c_str());
  int rows = PQntuples(r), cols = PQnfields(r);
  for (int i = 0; i < rows; ++i)
    for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(PQgetvalue(r, i, c));
  PQclear(r);
  return rows == 50;
}

void BM_CompatibleSearch(benchmark::State& state) {
  for (auto _ : state)
    if (!one_search()) state.SkipWithError("search failed");
  state.SetItemsProcessed(state.iterations() * 50);
}

void BM_HandWrittenQuery(benchmark::State& state) {
  for (auto _ : state)
    if (!one_query()) state.SkipWithError("query failed");
  state.SetItemsProcessed(state.iterations() * 50);
}

double now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

double median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Two works side by side, one then the other in each round (after an
// untimed `ready`), so that what else the machine does falls on both
// alike: the medians of each.
template <typename Ready, typename First, typename Second>
void side_by_side(int rounds, Ready ready, First first, Second second, double* first_us, double* second_us) {
  std::vector<double> f, s;
  for (int i = 0; i < rounds; ++i) {
    ready();
    double t0 = now_us();
    first();
    double t1 = now_us();
    second();
    double t2 = now_us();
    f.push_back(t1 - t0);
    s.push_back(t2 - t1);
  }
  *first_us = median(f);
  *second_us = median(s);
}

void interleaved(int rounds, double* search_us, double* query_us) {
  side_by_side(rounds, [] {}, one_search, one_query, search_us, query_us);
}

constexpr const char* kExchangePath = "C:\\TOVX.DAT";

// The request file of the bridge's answer, written anew before each answer.
void write_request() {
  auto request = std::make_unique<TovxRecord>();
  request->RequestId = 1;
  request->RequestKind = 1;
  request->RequestCode = 1;
  put(request->RequestNumber, kTarget);
  ComMemToComRec(0, kExchangePath, request.get());
}

bool one_answer() { return TovxCompatible1(kExchangePath) == 0; }

bool one_open() {
  std::unique_ptr<PCC, FreeWorkArea> pcc{allocate_work_area()};
  search::prepare_connection(*pcc);
  dbms1(*pcc, rec::A_INITIATE);
  const bool opened = dbms1(*pcc, rec::B_OPEN) == 0;
  dbms1(*pcc, rec::A_TERMINATE);
  return opened;
}

void BM_ExchangeFileAnswer(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    write_request();
    state.ResumeTiming();
    if (!one_answer()) state.SkipWithError("answer failed");
  }
}

void BM_OpenConnection(benchmark::State& state) {
  for (auto _ : state)
    if (!one_open()) state.SkipWithError("open failed");
}

// An answer then an open in each round, each answer on a request written
// afresh.
void answers_beside_opens(int rounds, double* answer_us, double* open_us) {
  side_by_side(rounds, write_request, one_answer, one_open, answer_us, open_us);
}

// Both mostly wait for the server: two seconds of the clock on the wall,
// not of this process's processor time.
BENCHMARK(BM_CompatibleSearch)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenQuery)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeFileAnswer)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenConnection)->MinTime(2.0)->Unit(benchmark::kMillisecond);

using benchserver::TimeReporter;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  setenv("R77140_SHM_PREFIX", ("searchbench-" + std::to_string(getpid())).c_str(), 1);
  if (!start_server()) {
    std::fprintf(stderr, "compatible_search_bench: no PostgreSQL server (set YORB_PG_ENV)\n");
    return 1;
  }
  // The work area and the bridge log in as the bench's role over the
  // server's socket folder.
  namespace ps = platform::settings;
  ps::set_override(search::kSettingPartsDataHost, g_server.env["PGHOST"]);
  ps::set_override("DatabasePort", g_server.env["PGPORT"]);
  ps::set_override(search::kSettingDbUser, kRole);
  ps::set_override(search::kSettingDbPassword, g_server.env["YORB_PG_PASSWORD"]);
  setenv("PGPASSWORD", g_server.env["YORB_PG_PASSWORD"].c_str(), 1);
  g.drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
  search::prepare_connection(*g.pcc);
  prepare_rows(*g.pcc);

  g.direct = connect_as(kRole);
  const std::string pattern = search::prefix_pattern(kTarget, std::strlen(kTarget));
  g.query = "SELECT * FROM f050 WHERE tempry = '0' AND f05002 LIKE '" + pattern +
            "' AND f05014 = '1' AND f05001 = '1' UNION ALL SELECT * FROM f050 WHERE tempry = '0' AND f05006 LIKE '" +
            pattern + "' AND f05004 = '1' AND f05005 = '1';";

  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double side_search = 0, side_query = 0;
  interleaved(2000, &side_search, &side_query);
  double side_answer = 0, side_open = 0;
  answers_beside_opens(300, &side_answer, &side_open);
  PQfinish(g.direct);
  dbms1(*g.pcc, rec::A_TERMINATE);
  g.drives.reset();
  stop_server();
  // Every section made under the benchmark's prefix (the window desktop too).
  platform::shm::unlink_all_sections();

  double search = reporter.seconds["BM_CompatibleSearch"], query = reporter.seconds["BM_HandWrittenQuery"];
  std::printf("\n");
  if (search > 0 && query > 0) {
    double ratio = search / query;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    const bool busy = load > std::thread::hardware_concurrency();
    const double goal = busy ? 3.0 : 1.3;
    std::printf("compatible search %.1f us / hand-written query %.1f us = %.2f  (goal <= %.1f %s: %s); %s\n",
                search * 1e6, query * 1e6, ratio, goal, busy ? "busy" : "quiet", ratio <= goal ? "met" : "missed",
                bench::machine_load().c_str());
    double side = side_search / side_query;
    std::printf("side by side, 2000 rounds of one each (medians): search %.1f us / query %.1f us = %.2f"
                "  (goal <= %.1f %s: %s)\n",
                side_search, side_query, side, goal, busy ? "busy" : "quiet", side <= goal ? "met" : "missed");
  }
  double answer = reporter.seconds["BM_ExchangeFileAnswer"], open = reporter.seconds["BM_OpenConnection"];
  if (answer > 0 && open > 0) {
    constexpr double kAnswerGoal = 1.3;
    const double ratio = answer / open, side = side_answer / side_open;
    std::printf("exchange-file answer %.2f ms (own connection, 50 rows) / opening one connection %.2f ms = %.2f"
                "  (goal <= %.1f: %s); %s\n",
                answer * 1e3, open * 1e3, ratio, kAnswerGoal, ratio <= kAnswerGoal ? "met" : "missed",
                bench::machine_load().c_str());
    std::printf("side by side, 300 rounds of one each (medians): answer %.2f ms / open %.2f ms = %.2f"
                "  (goal <= %.1f: %s)\n",
                side_answer / 1e3, side_open / 1e3, side, kAnswerGoal, side <= kAnswerGoal ? "met" : "missed");
  }
  return 0;
}
