// File names of a job.
#include "export/job/job_names.h"

namespace yorb::tabulo {

JobNames job_names(const XlsJob& job) {
  JobNames n;
  n.base = field_text(job.BasePath);
  n.job = n.base + ".txt";
  n.layout = n.base + ".lay";
  n.temp = n.base + ".tmp";
  // The result is an Office Open XML workbook, so it is named as one,
  // whatever Extension says; saving and starting use the same name.
  n.result = n.base + ".xlsx";
  return n;
}

}  // namespace yorb::tabulo
