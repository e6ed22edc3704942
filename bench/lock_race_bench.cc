// The lock race under load: 8 processes, each with a work area of its own,
// run 1,000 lock-update-release cycles each on 10 rows of f050. Printed
// side by side: the dispatcher's record locks, and the unguarded claim and
// update they replace (a claim that does not test the row again, an update
// that ignores the holder). Goal: no update lost or doubled and no row
// held twice at once, at the cycles per second shown.
//
//   lock_race_bench [PROCESSES CYCLES ROWS]
//
// The server: the env file named by YORB_TEST_PG_ENV (as the tests use
// it), else a throwaway cluster started here and removed at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench/machine_load.h"
#include "platform/fs/temp_drives.h"
#include "platform/settings/settings.h"
#include "platform/shm/shared_section.h"
#include "tests/product/dispatch/lock_race.h"

namespace {

// The project's root, from this file's place in it.
std::string project_root() {
  std::string file = __FILE__;
  return file.substr(0, file.rfind("/bench/"));
}

std::map<std::string, std::string> read_env_file(const std::string& path) {
  std::map<std::string, std::string> kv;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return kv;
}

// A cluster of our own, removed with the object.
class OwnCluster {
 public:
  bool start() {
    char dir[] = "/tmp/yorb-bench.XXXXXX";
    if (!mkdtemp(dir)) return false;
    m_root = dir;
    return run("start") == 0;
  }
  ~OwnCluster() {
    if (!m_root.empty()) run("destroy");
  }
  std::string env_file() const { return m_root + "/env"; }

 private:
  int run(const char* command) {
    std::string line =
        "bash '" + project_root() + "/scripts/pg-cluster.sh' " + command + " '" + m_root + "'" +
        // A benchmark's own cluster is thrown away afterwards: no fsync.
        (std::string(command) == "start" ? " 0 throwaway" : "") + " >/dev/null";
    return std::system(line.c_str());
  }
  std::string m_root;
};

void print_row(const char* name, const productdb::RaceResult& r) {
  std::printf("%-22s %8llu %10.0f %6llu %8llu %9llu %9llu %8llu\n", name, static_cast<unsigned long long>(r.cycles),
              r.cycles_per_second(), static_cast<unsigned long long>(r.lost),
              static_cast<unsigned long long>(r.doubled), static_cast<unsigned long long>(r.both_held),
              static_cast<unsigned long long>(r.busy), static_cast<unsigned long long>(r.failures));
}

}  // namespace

int main(int argc, char** argv) {
  productdb::RaceOptions options;
  if (argc == 4) {
    options.processes = std::atoi(argv[1]);
    options.cycles = std::atoi(argv[2]);
    options.rows = std::atoi(argv[3]);
  }
  if (options.processes < 1 || options.cycles < 1 || options.rows < 1 || options.rows > 63) {
    std::fprintf(stderr, "usage: lock_race_bench [PROCESSES CYCLES ROWS(1-63)]\n");
    return 2;
  }

  OwnCluster own;
  const char* given = std::getenv("YORB_TEST_PG_ENV");
  std::string env_file = given && *given ? given : "";
  if (env_file.empty()) {
    if (!own.start()) {
      std::fprintf(stderr, "lock_race_bench: could not start a PostgreSQL cluster\n");
      return 1;
    }
    env_file = own.env_file();
  }
  auto env = read_env_file(env_file);
  productdb::Server server{env["PGHOST"], env["PGPORT"]};
  // The cluster asks for a password: the superuser's is in its password file.
  if (!env["PGPASSFILE"].empty()) setenv("PGPASSFILE", env["PGPASSFILE"].c_str(), 0);

  setenv("R77140_SHM_PREFIX", ("bench-" + std::to_string(getpid())).c_str(), 1);
  platform::fs::TempDrives drives;
  platform::settings::set_override("ComputerName", "BENCH01");
  int code = 0;
  try {
    productdb::OwnRole role(server, "r77140_bench");
    productdb::aim_session(role, 0);
    if (!productdb::prepare_race_table(role, options.rows)) throw std::runtime_error("could not prepare f050");

    std::printf("lock race: %d processes x %d cycles on %d rows\n", options.processes, options.cycles, options.rows);
    std::printf("%-22s %8s %10s %6s %8s %9s %9s %8s\n", "", "cycles", "cycles/s", "lost", "doubled", "both-held",
                "refusals", "failures");
    options.way = productdb::LockWay::Unguarded;
    productdb::RaceResult unguarded = productdb::run_lock_race(role, options);
    print_row("unguarded claim/update", unguarded);
    options.way = productdb::LockWay::Dispatcher;
    productdb::RaceResult guarded = productdb::run_lock_race(role, options);
    print_row("record locks (DBMS)", guarded);
    if (unguarded.cycles_per_second() > 0)
      std::printf("speed of the record locks against the unguarded road: %.2f\n",
                  guarded.cycles_per_second() / unguarded.cycles_per_second());
    bool sound = guarded.lost == 0 && guarded.doubled == 0 && guarded.both_held == 0 && guarded.failures == 0;
    std::printf("record locks: %s\n", sound ? "no update lost or doubled, no row held twice" : "FAULTY");
    std::printf("machine: %s\n", bench::machine_load().c_str());
    code = sound ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lock_race_bench: %s\n", e.what());
    code = 1;
  }
  // Every section made under the benchmark's prefix, not only the session.
  platform::shm::unlink_all_sections();
  return code;
}
