// The private CUPS scheduler that the `cups` test fixture starts: its
// local socket, its raw queue, a page printer's queue, a queue that rejects jobs and the folder the queue's backend writes
// each job into, read from YORB_TEST_CUPS_ENV.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct CupsEnv {
  std::string socket;
  std::string queue;       // raw: control codes pass on unfiltered
  std::string page_queue;  // a page printer's (PDF)
  std::string refusing;  // a queue that rejects every job
  std::filesystem::path out;  // job-<id>.data and job-<id>.info
};

// Fails the calling test (never skips) when the fixture left no scheduler.
const CupsEnv& cups_env();

struct CupsJob {
  std::string title;
  std::string content_type;
  std::string options;  // as the backend got them ("media=... job-uuid=...")
  std::string data;
};

// The jobs that arrived whole in the queue's folder, oldest first.
std::vector<CupsJob> cups_jobs();
// Tests share the queue, so each names its jobs uniquely: waits for the
// job with this title (empty `data` and title when none came in time).
CupsJob wait_for_cups_job(const std::string& title, int seconds = 20);

}  // namespace testsupport
