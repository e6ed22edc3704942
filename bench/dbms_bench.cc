// The PostgreSQL record layer beside plain libpq and psql, on a
// 100,000-row table of the embedded server:
//   keyed read: DBMS_GET_EQUAL versus the same SELECT through PQexec
//               (goal: the layer adds at most 25 %);
//   COPY:       100,000 rows through DBMS_COPY_IN/PUTLINE/ENDCOPY versus
//               psql's \copy of the same file (goal: at least 80 % of its rate).
//
// The server: the env file named by YORB_PG_ENV or YORB_TEST_PG_ENV (as
// scripts/pg-cluster.sh writes it), else a private cluster started with
// that script in a temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/machine_load.h"
#include "common/dbms/dbms_exports.h"
#include "platform/settings/settings.h"

// Sets up one PostgreSQL server, loads two tables through a direct libpq connection, times the
// record layer against PQexec and psql on them, and prints the ratios. The server's address is
// kept in g_server and also exported as PG variables, so the libpq connection, the layer and the
// psql child all reach the same server. The benchmarks share the connection and the prepared lines
// in g, so start_server and then prepare must run before them, and finish must run before
// stop_server. A reporter keeps the times and counters, from which main works out the ratios after
// the run.
extern char** environ;

namespace {

constexpr int kRows = 100000;

// root_to_remove and script are filled when this program starts its own cluster. With a server
// named by an env file they stay empty, and stop_server then leaves that server running.
struct Server {
  std::string host, port, user, database, root_to_remove, script;
};
Server g_server;

// Splits each line at its first '=', so a value may itself contain one. Lines without '=' are
// skipped, a later duplicate wins, and a file that can't be opened gives an empty map.
std::map<std::string, std::string> read_env(const std::string& path) {
  std::map<std::string, std::string> kv;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (auto eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  return kv;
}

// Runs a program found on PATH, waits for it and returns its exit code. A failed spawn or a death
// by signal gives -1, so callers need only compare with 0. The child gets this process's
// environment, including what start_server has set.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// scripts/pg-cluster.sh, looked for from the program's folder upwards.
std::string find_cluster_script() {
  char exe[4096] = {};
  // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return {};
  std::string dir = exe;
  while (!dir.empty()) {
    // Each round cuts the last path part: /a/b/bench gives /a/b, then /a, then the empty string,
    // which tries /scripts at the root and ends the loop.
    dir = dir.substr(0, dir.rfind('/'));
    std::string candidate = dir + "/scripts/pg-cluster.sh";
    if (access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  return {};
}

bool start_server() {
  std::string env_file;
  // With both variables set the second wins, as it overwrites the first; an empty value counts as
  // unset.
  for (const char* name : {"YORB_PG_ENV", "YORB_TEST_PG_ENV"})
    if (const char* v = std::getenv(name); v && *v) env_file = v;
  if (env_file.empty()) {
    g_server.script = find_cluster_script();
    if (g_server.script.empty()) return false;
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char root[] = "/tmp/yorb-dbmsbench.XXXXXX";
    if (!mkdtemp(root)) return false;
    g_server.root_to_remove = root;
    // A benchmark's own cluster is thrown away afterwards: no fsync.
    if (run({"bash", g_server.script, "start", root, "0", "throwaway"}) != 0) return false;
    env_file = std::string(root) + "/env";
  }
  auto kv = read_env(env_file);
  // The new value is built in full before the assignment, so the two fields carried over from
  // g_server keep their contents. Keys missing from the file become empty strings.
  g_server = {kv["PGHOST"], kv["PGPORT"], kv["PGUSER"], kv["PGDATABASE"], g_server.root_to_remove, g_server.script};
  // psql is later started without connection options and finds the server through these variables.
  setenv("PGHOST", g_server.host.c_str(), 1);
  setenv("PGPORT", g_server.port.c_str(), 1);
  setenv("PGUSER", g_server.user.c_str(), 1);
  setenv("PGDATABASE", g_server.database.c_str(), 1);
  // The cluster asks for a password: the superuser's is in its password file.
  if (!kv["PGPASSFILE"].empty()) setenv("PGPASSFILE", kv["PGPASSFILE"].c_str(), 0);
  // A missing or unreadable env file shows up here, as an empty port.
  return !g_server.port.empty();
}

void stop_server() {
  if (!g_server.root_to_remove.empty()) run({"bash", g_server.script, "destroy", g_server.root_to_remove});
}

std::string conninfo() {
  return "host='" + g_server.host + "' port='" + g_server.port + "' user='" + g_server.user + "' dbname='" +
         g_server.database + "'";
}

// Accepts commands and queries alike; any other status prints the server's message and ends the
// program, since timings on a half-prepared database would mean nothing.
void exec_or_die(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  auto st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    std::exit(1);
  }
  PQclear(r);
}

// One data line: key, a Shift-JIS text, its width map and a lock word.
std::string data_line(int k) {
  return std::to_string(k) + "\t\x83\x5C\x83\x74\x83\x67\x95\x69\x94\xD4" + std::to_string(k % 1000) +
         "\t0000000000\t0\n";
}

// One open connection of the record layer, held for the life of the object. It reads g_server, so
// it can be made only after start_server. The destructor body closes the connection while the
// buffers still exist; the members are released after it.
struct Block {
  // calloc hands over the block zeroed, so fields not set below start out as zeros, and memory
  // from calloc has to go back through free.
  std::unique_ptr<DbmsBlock, void (*)(void*)> b{static_cast<DbmsBlock*>(std::calloc(1, sizeof(DbmsBlock))), std::free};
  HostPortRecord host_port{};
  std::string msg = std::string(kDbmsSqlBufferSize, '\0');

  Block() {
    std::snprintf(b->PgHost, sizeof b->PgHost, "%s", g_server.host.c_str());
    std::snprintf(b->DbName, sizeof b->DbName, "%s", g_server.database.c_str());
    std::snprintf(b->DbUser, sizeof b->DbUser, "%s", g_server.user.c_str());
    b->ConnParam[kParamHost] = b->PgHost;
    b->ConnParam[kParamPort] = b->PgPort;
    b->ConnParam[kParamDbName] = b->DbName;
    b->ConnParam[kParamUser] = b->DbUser;
    b->ConnParam[kParamPassword] = b->DbPassword;
    // The port is given as a setting instead of being written to PgPort, and must be in place
    // before DBMS_OPEN runs.
    platform::settings::set_override("DatabasePort", g_server.port);
    if (DBMS_OPEN(0, &host_port, "bench", msg.data(), b.get(), 0, 0, 0) != 0) {
      std::fprintf(stderr, "open: %s\n", msg.c_str());
      std::exit(1);
    }
  }
  ~Block() { DBMS_CLOSE(0, "bench", msg.data(), b.get(), 1, 0, 0); }
  // Copies the terminator too. The text and its terminator must fit in SqlBuffer.
  void sql(const std::string& text) {
    std::memcpy(b->SqlBuffer, text.c_str(), text.size() + 1);
  }
};

struct Fixture {
  PGconn* conn = nullptr;
  std::string file;
  std::vector<std::string> lines;
};
Fixture g;

void prepare() {
  g.conn = PQconnectdb(conninfo().c_str());
  if (PQstatus(g.conn) != CONNECTION_OK) {
    std::fprintf(stderr, "connect: %s", PQerrorMessage(g.conn));
    std::exit(1);
  }
  // The prepared text holds the byte 0x5C, which alone is a backslash, COPY's escape character.
  // Knowing the encoding, the server reads it as the second half of a character.
  PQsetClientEncoding(g.conn, "SJIS");
  exec_or_die(g.conn, "DROP TABLE IF EXISTS bench_keyed, bench_copy");
  exec_or_die(g.conn,
              "CREATE TABLE bench_keyed (f01001 integer PRIMARY KEY, f01002 char(20), a01002 char(10), exflag integer)");
  exec_or_die(g.conn, "CREATE TABLE bench_copy (f01001 integer PRIMARY KEY, f01002 char(20), a01002 char(10), exflag integer)");
  char dir[] = "/tmp/yorb-dbmsbench-data.XXXXXX";
  if (!mkdtemp(dir)) std::exit(1);
  g.file = std::string(dir) + "/rows.txt";
  std::FILE* f = std::fopen(g.file.c_str(), "wb");
  for (int k = 1; k <= kRows; ++k) {
    // The lines are kept in memory as well, so that the layer's COPY is timed without building
    // them.
    g.lines.push_back(data_line(k));
    std::fputs(g.lines.back().c_str(), f);
  }
  std::fclose(f);
  // mkdtemp makes a folder for its owner alone, but the COPY below is read by the server process,
  // which may run as another user.
  chmod(dir, 0755);
  chmod(g.file.c_str(), 0644);
  exec_or_die(g.conn, "COPY bench_keyed FROM '" + g.file + "'");
  // Gives the planner fresh statistics and gets the cleanup after the bulk load done before the
  // reads are timed.
  exec_or_die(g.conn, "VACUUM ANALYZE bench_keyed");
}

void finish() {
  exec_or_die(g.conn, "DROP TABLE IF EXISTS bench_keyed, bench_copy");
  PQfinish(g.conn);
  std::remove(g.file.c_str());
  // rmdir takes only an empty folder, so the file goes first.
  rmdir(g.file.substr(0, g.file.rfind('/')).c_str());
}

std::string keyed_select(int k) { return "SELECT * FROM bench_keyed WHERE f01001 = '" + std::to_string(k) + "';"; }

// The monotonic clock is not moved by changes to the system time, so differences are real
// durations.
double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The same keys through both roads, alternating which goes first, so that
// caches and the machine's load treat them alike.
void BM_KeyedRead(benchmark::State& state) {
  Block blk;
  // The fixed seed gives the same sequence of keys in every run.
  std::mt19937 rng(7);
  double layer = 0, direct = 0;
  bool layer_first = true;
  auto through_layer = [&](const std::string& sql) {
    double t = now_seconds();
    blk.sql(sql);
    if (DBMS_GET_EQUAL(0, "bench", blk.msg.data(), blk.b.get(), 5, 1, 1) != 0) state.SkipWithError("not found");
    benchmark::DoNotOptimize(blk.b->SqlBuffer[0]);
    layer += now_seconds() - t;
  };
  auto through_pqexec = [&](const std::string& sql) {
    double t = now_seconds();
    PGresult* r = PQexec(g.conn, sql.c_str());
    if (PQntuples(r) != 1) state.SkipWithError("not found");
    benchmark::DoNotOptimize(PQgetvalue(r, 0, 1));
    PQclear(r);
    direct += now_seconds() - t;
  };
  // The library's own time for an iteration covers both reads together, so each lambda adds up its
  // own share. 0.3 s over 10,000 iterations becomes a counter of 30 us.
  for (auto _ : state) {
    std::string sql = keyed_select(1 + static_cast<int>(rng() % kRows));
    if (layer_first) {
      through_layer(sql);
      through_pqexec(sql);
    } else {
      through_pqexec(sql);
      through_layer(sql);
    }
    layer_first = !layer_first;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["layer_us"] = layer / n * 1e6;
  state.counters["pqexec_us"] = direct / n * 1e6;
}

// Counts the rows through the direct connection, outside the timed part, so that a COPY that
// reports success but stores too little does not pass as a fast one.
void check_copied(benchmark::State& state) {
  PGresult* r = PQexec(g.conn, "SELECT count(*) FROM bench_copy");
  if (std::atoi(PQgetvalue(r, 0, 0)) != kRows) state.SkipWithError("rows missing after COPY");
  PQclear(r);
}

void BM_Copy_Layer(benchmark::State& state) {
  Block blk;
  for (auto _ : state) {
    exec_or_die(g.conn, "TRUNCATE bench_copy");
    double start = now_seconds();
    blk.sql("COPY bench_copy FROM STDIN");
    // Statuses are OR-ed together, so one failing call among the 100,000 lines leaves s nonzero
    // without a branch per line. The ending line must come before DBMS_ENDCOPY, and both count as
    // part of the time.
    int32_t s = DBMS_COPY_IN(0, "bench", blk.msg.data(), blk.b.get(), 46, 1, 0);
    for (const std::string& line : g.lines) {
      blk.sql(line);
      s |= DBMS_PUTLINE(0, "bench", blk.msg.data(), blk.b.get(), 47, 1, 0);
    }
    s |= DBMS_PUTLINE_ENDING(0, "bench", blk.msg.data(), blk.b.get(), 48, 1, 0);
    s |= DBMS_ENDCOPY(0, "bench", blk.msg.data(), blk.b.get(), 49, 1, 0);
    state.SetIterationTime(now_seconds() - start);
    if (s != 0) state.SkipWithError(blk.msg.c_str());
    check_copied(state);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Copy_Psql(benchmark::State& state) {
  setenv("PGCLIENTENCODING", "SJIS", 1);
  for (auto _ : state) {
    exec_or_die(g.conn, "TRUNCATE bench_copy");
    double start = now_seconds();
    // The time includes starting psql and connecting. -X keeps a user's startup file from changing
    // the run.
    int rc = run({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-c", "\\copy bench_copy FROM '" + g.file + "'"});
    state.SetIterationTime(now_seconds() - start);
    if (rc != 0) state.SkipWithError("psql failed");
    check_copied(state);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_KeyedRead)->MinTime(2.0);
BENCHMARK(BM_Copy_Layer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy_Psql)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  std::map<std::string, double> counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // A failed benchmark leaves no entry, and main then prints no ratio for it.
      if (r.error_occurred) continue;
      // The adjusted time is in the benchmark's own unit: 420 ms divided by 1000 is stored as 0.42
      // s.
      seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      for (const auto& [name, counter] : r.counters) counters[name] = counter.value;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!start_server()) {
    std::fprintf(stderr, "dbms_bench: no PostgreSQL server (set YORB_PG_ENV to an env file of scripts/pg-cluster.sh)\n");
    return 1;
  }
  prepare();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  finish();
  stop_server();

  // Benchmark names carry their options after a '/'.
  auto time_of = [&](const std::string& name) {
    // A benchmark that was filtered out or failed yields 0, which the checks below take as no
    // result.
    for (const auto& [full, seconds] : reporter.seconds)
      if (full.substr(0, full.find('/')) == name) return seconds;
    return 0.0;
  };
  std::printf("\n");
  double layer_read = reporter.counters["layer_us"], direct_read = reporter.counters["pqexec_us"];
  if (layer_read > 0 && direct_read > 0) {
    double ratio = layer_read / direct_read;
    std::printf("keyed read  layer %.1f us / PQexec %.1f us = %.3f  (goal <= 1.25: %s)\n", layer_read, direct_read,
                ratio, ratio <= 1.25 ? "met" : "missed");
  }
  double layer_copy = time_of("BM_Copy_Layer"), psql_copy = time_of("BM_Copy_Psql");
  if (layer_copy > 0 && psql_copy > 0) {
    // With 0.50 s for the layer and 0.42 s for psql the rates are 200,000 and about 238,000
    // rows/s, a ratio of 0.84, which meets the goal.
    double ratio = psql_copy / layer_copy;  // rates are inverse to times
    std::printf("COPY        layer %.0f rows/s / psql \\copy %.0f rows/s = %.3f  (goal >= 0.80: %s)\n",
                kRows / layer_copy, kRows / psql_copy, ratio, ratio >= 0.80 ? "met" : "missed");
  }
  std::printf("machine: %s\n", bench::machine_load().c_str());
  return 0;
}
