// The files of one job, named from its XlsJob. The record's texts are
// read bounded: a caller may fill a field without its NUL.
#pragma once
#include <string>

#include "shared/xls_job.h"

namespace yorb::tabulo {

// A fixed text field up to its NUL or its end.
template <size_t N>
std::string field_text(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}

struct JobNames {
  std::string base;      // BasePath
  std::string job;       // .txt
  std::string layout;    // .lay
  std::string temp;      // .tmp
  std::string result;    // .xlsx: the build writes and every after-step uses this one file
};

JobNames job_names(const XlsJob& job);

}  // namespace yorb::tabulo
