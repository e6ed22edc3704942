/*
 * Turns the fixture's env file into one CupsEnv kept for the process, and reads back the jobs
 * written under its `out` folder. cups_jobs() takes that folder from cups_env() and scans it
 * afresh at each call; wait_for_cups_job() repeats the scan until a title matches or the time is
 * up.
 */
#include "tests/support/cups_env.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/env_file.h"

namespace testsupport {

const CupsEnv& cups_env() {
  static CupsEnv env = [] {
    CupsEnv e;
    auto kv = read_env_file(std::getenv("YORB_TEST_CUPS_ENV"));
    e.socket = kv["YORB_CUPS_SOCKET"];
    e.queue = kv["YORB_CUPS_QUEUE"];
    e.page_queue = kv["YORB_CUPS_PAGE_QUEUE"];
    e.refusing = kv["YORB_CUPS_REFUSING"];
    e.out = kv["YORB_CUPS_OUT"];
    return e;
  }();
  // Outside the initialiser, so that each test that calls this fails, not just the first one.
  if (env.socket.empty()) ADD_FAILURE() << "no CUPS test scheduler: YORB_TEST_CUPS_ENV is unset or its file is missing";
  return env;
}

std::vector<CupsJob> cups_jobs() {
  std::vector<std::pair<int, CupsJob>> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(cups_env().out, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("job-", 0) != 0 || entry.path().extension() != ".data") continue;
    CupsJob job;
    std::ifstream data(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << data.rdbuf();
    job.data = bytes.str();
    std::ifstream info(std::filesystem::path(entry.path()).replace_extension(".info"));
    std::getline(info, job.title);
    std::getline(info, job.content_type);
    std::getline(info, job.options);
    // The number is the sort key, since by name job-10 would come before job-9; atoi starts after
    // "job-" and stops at the dot, so job-12.data gives 12.
    found.emplace_back(std::atoi(name.c_str() + 4), std::move(job));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CupsJob> jobs;
  for (auto& f : found) jobs.push_back(std::move(f.second));
  return jobs;
}

CupsJob wait_for_cups_job(const std::string& title, int seconds) {
  // Looks are 50 ms apart: 20 seconds give 401 of them, and 0 seconds still give one.
  for (int tries = 0; tries <= seconds * 20; ++tries) {
    for (auto& job : cups_jobs()) {
      if (job.title == title) return job;
    }
    ::usleep(50 * 1000);
  }
  return {};
}

}  // namespace testsupport
