// FtpCopyFile against the curl command-line tool: a 100 MB file up to and
// down from a loopback FTP server (Debian's pyftpdlib, started here on the
// service port of alias 05), passive mode, side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <signal.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "bench/machine_load.h"
#include "bench/ratio_reporter.h"
#include "common/comm/ftp.h"
#include "platform/fs/temp_drives.h"
#include "platform/proc/spawn.h"
#include "platform/settings/settings.h"
#include "tests/support/debian_python.h"

namespace {

namespace fs = std::filesystem;

// Times the same 100 MB file sent to and fetched from one local FTP server, by FtpCopyFile in this
// process and by curl as a child process. The first benchmark to call world() builds the drive,
// the test file and the server, and the others reuse them. That call stands before each timed
// loop, so setup is not measured. main pairs the results by the endings of the benchmark names,
// and the server is stopped when the static World is destroyed at exit.
constexpr size_t kFileSize = 100u * 1024 * 1024;
// The name and password must match the add_user call in the server script below.
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench-pw";

// Takes the served folder and the address to bind as arguments. The .ready file is written after
// FTPServer has opened its listening socket, so a client that sees the file can connect.
const char* kServer = R"(
import logging, os, sys
from pyftpdlib.log import config_logging
config_logging(level=logging.WARNING)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user("bench", "bench-pw", sys.argv[1], perm="elradfmw")
FTPHandler.authorizer = auth
server = FTPServer((sys.argv[2], 50105), FTPHandler)
open(os.path.join(sys.argv[1], ".ready"), "w").close()
server.serve_forever()
)";

struct World {
  // A loopback address of this run's own, so runs side by side do not meet.
  std::string address = "127.26." + std::to_string(::getpid() % 250 + 1) + ".5";
  fs::path root;
  std::unique_ptr<platform::fs::TempDrives> drives;
  std::optional<platform::proc::Process> server;
  fs::path served, local_file;

  World() {
    drives = std::make_unique<platform::fs::TempDrives>("C:fixed");
    root = drives->root();
    served = root / "served";
    fs::create_directories(served);
    local_file = drives->folder('C') / "big.bin";
    std::string data(kFileSize, '\0');
    // Fills the file with a repeatable pattern instead of one constant byte: offsets 0, 1, 2 and
    // 100 give 0, 1, 2 and 102.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) >> 7);
    // The unnamed streams close at the end of their statements, so both files are fully written
    // before the server starts.
    std::ofstream(local_file, std::ios::binary) << data;
    std::ofstream(root / "server.py") << kServer;
    std::vector<std::string> argv = testsupport::debian_python();
    argv.insert(argv.end(), {(root / "server.py").string(), served.string(), address});
    server = platform::proc::Process::start(argv);
    // Waits up to 200 x 25 ms, 5 seconds, then goes on either way; a server that is not up by then
    // shows as failed transfers.
    for (int i = 0; i < 200 && !fs::exists(served / ".ready"); ++i)
      ::usleep(25000);
    // The host name benchsv05 in the FtpCopyFile calls starts with this prefix, so both settings
    // must be in place before the first transfer.
    platform::settings::set_override("ServiceAliasPrefix", "benchsv");
    platform::settings::set_override("ServiceTargetHost", address);
  }
  ~World() {
    if (!server) return;
    ::kill(server->pid(), SIGTERM);
    // Waiting after the signal makes sure the server has ended before its folder goes, and leaves
    // no zombie.
    server->wait();
  }
  std::string curl_url(const std::string& name) const {
    return "ftp://" + address + ":50105/" + name;
  }
};

World& world() {
  static World w;
  return w;
}

void FtpCopyFileUpload(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    HostPortRecord rec{};
    // C:\big.bin is the local_file that World wrote to the temporary drive. Each iteration sends
    // it to the same remote name.
    if (FtpCopyFile(0, &rec, "benchsv05", "/up-ours.bin", "C:\\big.bin", 1, kUser, kPassword, 1) != kFtpDone)
      state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  (void)w;
}

void FtpCopyFileDownload(benchmark::State& state) {
  World& w = world();
  // Puts the source in the served folder directly, so a download does not depend on an upload
  // having run. Both download benchmarks use this name, hence the overwriting.
  fs::copy_file(w.local_file, w.served / "down.bin", fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    HostPortRecord rec{};
    if (FtpCopyFile(0, &rec, "benchsv05", "/down.bin", "C:\\got-ours.bin", 2, kUser, kPassword, 1) != kFtpDone)
      state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Puts the common options before the caller's. Starting the curl process is part of the measured
// time; a failed start and a nonzero exit code are both reported as errors.
void run_curl(benchmark::State& state, std::vector<std::string> args) {
  args.insert(args.begin(), {"curl", "-sS", "--user", std::string(kUser) + ":" + kPassword});
  auto p = platform::proc::Process::start(args);
  if (!p || p->wait() != 0) state.SkipWithError("curl failed");
}

void CurlCliUpload(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) run_curl(state, {"-T", w.local_file.string(), w.curl_url("up-curl.bin")});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void CurlCliDownload(benchmark::State& state) {
  World& w = world();
  fs::copy_file(w.local_file, w.served / "down.bin", fs::copy_options::overwrite_existing);
  for (auto _ : state)
    run_curl(state, {"-o", (w.drives->folder('C') / "got-curl.bin").string(), w.curl_url("down.bin")});
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Real time is needed because the work of curl and of the server happens in other processes, which
// this process's CPU time would not show.
BENCHMARK(FtpCopyFileUpload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CurlCliUpload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(FtpCopyFileDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(CurlCliDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-34s %12s %12s %8s\n", "100 MB over loopback FTP", "FtpCopyFile", "curl tool", "rate x");
  for (const char* way : {"Upload", "Download"}) {
    double ours = reporter.time_of(std::string("FtpCopyFile") + way);
    double theirs = reporter.time_of(std::string("CurlCli") + way);
    // A direction is printed only if both sides have a time. The rate is curl's time over ours:
    // 150 ms against 120 ms gives 0.80, and above 1 FtpCopyFile is the faster.
    if (ours > 0 && theirs > 0)
      std::printf("%-34s %9.0f ms %9.0f ms %8.2f\n", way, ours, theirs, theirs / ours);
  }
  std::printf("machine: %s\n", bench::machine_load().c_str());
  benchmark::Shutdown();
  return 0;
}
