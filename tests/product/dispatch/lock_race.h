// The lock race: several processes, each with a work area of its own, run
// lock-update-release cycles on a few rows of f050 and count in f05008
// how often they changed each row. Every update made under a lock must
// show in the counts (none lost, none doubled), and no two processes may
// ever hold one row at once (checked in shared memory as they go).
//
// Two ways to take and give back a row: the dispatcher's own (a keyed read
// with a lock bias, an update without one), and the unguarded statements
// of a claim that does not test the row again and an update that ignores
// the holder, to show what the guarded forms prevent.
#pragma once
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "tests/product/dispatch/product_server.h"

namespace productdb {

enum class LockWay { Dispatcher, Unguarded };

struct RaceOptions {
  int processes = 8;
  int cycles = 1000;  // per process
  int rows = 10;
  LockWay way = LockWay::Dispatcher;
};

struct RaceResult {
  uint64_t cycles = 0;     // updates the processes made under a lock
  uint64_t counted = 0;    // the sum of the rows' counters afterwards
  uint64_t lost = 0;       // cycles that left no trace in the counters
  uint64_t doubled = 0;    // counts beyond the cycles made
  uint64_t both_held = 0;  // times a process took a row another held
  uint64_t busy = 0;       // refusals (84) before a row was had
  uint64_t failures = 0;   // other statuses, or a process that failed
  double seconds = 0;
  double cycles_per_second() const { return seconds > 0 ? cycles / seconds : 0; }
};

namespace race_detail {

// What the processes share: the holder of each row and their tallies.
struct Board {
  std::atomic<int32_t> holder[64];
  std::atomic<uint64_t> cycles;
  std::atomic<uint64_t> both_held;
  std::atomic<uint64_t> busy;
  std::atomic<uint64_t> failures;
};

// Every box a child would show is answered with OK: nobody watches.
class AnswerOk : public platform::win::AnswerSource {
 public:
  int answer(const platform::win::MessageBoxRequest&) override { return platform::win::IDOK; }
};

// Monotonic seconds (<chrono> holds a literal the suite's narrow character
// set cannot take).
inline double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline std::string key_clause(int row) { return " WHERE F05000 = '" + std::to_string(row) + "';"; }

// Takes row `row`: true when held, false when another holds it.
inline bool take(const WorkArea& work, LockWay way, int row, Board& board) {
  RecordArea& area = work.area(1);
  area.File05.Key.f05000 = row;
  if (way == LockWay::Dispatcher) {
    int32_t status = work.call(productdb::biased(rec::B_GET_EQUAL, rec::B_SINGLE_NOWAIT_LOCK), 5);
    if (status == rec::B_RECORD_IN_USE) return false;
    if (status != 0) board.failures++;
    return status == 0;
  }
  // The claim as an unguarded road makes it: read, then mark without
  // looking again.
  if (work.call(rec::B_GET_EQUAL, 5) != 0) {
    board.failures++;
    return false;
  }
  uint32_t holder = work.block(1)->RowExflag;
  if (holder != 0 && holder != work.session_id()) return false;
  std::string claim = "UPDATE f050 SET exflag = '" + std::to_string(work.session_id()) + "'" + key_clause(row);
  if (work.call_text(claim, rec::DB_RUN_UPDATE, 5) != 0) board.failures++;
  return true;
}

// Writes the counter and lets the row go.
inline void give_back(const WorkArea& work, LockWay way, int row, uint32_t counter, Board& board) {
  RecordArea& area = work.area(1);
  area.File05.Record.f05008 = counter;
  int32_t status;
  if (way == LockWay::Dispatcher) {
    status = work.call(rec::B_UPDATE, 5);
  } else {
    std::string update = "UPDATE f050 SET f05008 = '" + std::to_string(counter) + "', exflag = '0'" + key_clause(row);
    status = work.call_text(update, rec::DB_RUN_UPDATE, 5);
  }
  if (status != 0) board.failures++;
}

[[noreturn]] inline void run_child(const RaceOptions& options, int index, Board& board) {
  int code = 0;
  try {
    platform::win::set_answer_source(std::make_shared<AnswerOk>());
    WorkArea work;
    if (work.connect() != 0) _exit(3);
    std::mt19937 pick(static_cast<uint32_t>(index * 7919 + 17));
    for (int done = 0; done < options.cycles;) {
      int row = 1 + static_cast<int>(pick() % static_cast<uint32_t>(options.rows));
      if (!take(work, options.way, row, board)) {
        board.busy++;
        continue;
      }
      int32_t expected = 0;
      if (!board.holder[row].compare_exchange_strong(expected, index + 1)) board.both_held++;
      uint32_t counter = work.area(1).File05.Record.f05008 + 1;
      board.holder[row].store(0);
      give_back(work, options.way, row, counter, board);
      board.cycles++;
      ++done;
    }
    work.call(rec::A_TERMINATE, 0, 0);
  } catch (...) {
    code = 4;
  }
  _exit(code);
}

}  // namespace race_detail

// Creates f050 with `rows` rows (counters 0) in the role's schema, using
// a work area of the calling process.
inline bool prepare_race_table(const OwnRole& role, int rows) {
  role.value("DROP TABLE IF EXISTS f050;");
  WorkArea work;
  if (work.connect() != 0) return false;
  work.call(rec::B_CREATE, 5);
  for (int i = 0; i < rows; ++i) {
    work.area(1).File05.Record = F050Record{};
    if (work.call(rec::B_INSERT, 5) != 0) return false;
  }
  return role.value("SELECT count(*) FROM f050;") == std::to_string(rows);
}

// Runs the race; the table must have been prepared with at least
// options.rows rows. The caller's process opens no connection meanwhile.
inline RaceResult run_lock_race(const OwnRole& role, const RaceOptions& options) {
  role.value("UPDATE f050 SET f05008 = 0, exflag = 0;");
  void* shared = mmap(nullptr, sizeof(race_detail::Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) throw std::runtime_error("mmap");
  auto* board = new (shared) race_detail::Board{};

  double start = productdb::race_detail::now_seconds();
  std::vector<pid_t> children;
  for (int i = 0; i < options.processes; ++i) {
    pid_t pid = fork();
    if (pid == 0) race_detail::run_child(options, i, *board);
    if (pid > 0) children.push_back(pid);
  }
  RaceResult result;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.failures++;
  }
  result.seconds = race_detail::now_seconds() - start;
  if (children.size() != static_cast<size_t>(options.processes)) result.failures++;

  result.cycles = board->cycles;
  result.both_held = board->both_held;
  result.busy = board->busy;
  result.failures += board->failures;
  munmap(shared, sizeof(race_detail::Board));

  std::string sum = role.value("SELECT coalesce(sum(f05008), 0) FROM f050;");
  result.counted = std::strtoull(sum.c_str(), nullptr, 10);
  result.lost = result.cycles > result.counted ? result.cycles - result.counted : 0;
  result.doubled = result.counted > result.cycles ? result.counted - result.cycles : 0;
  return result;
}

}  // namespace productdb
