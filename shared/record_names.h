// Name tables of the record layers' error reports.
#pragma once
#include <cstddef>
#include <cstdint>

namespace rec {

// Operation names by base FunctionNo: 50 for the database road (0-49),
// 45 for the keyed-file road (0-44).
extern const char* const DbmsFunctionNames[50];
extern const char* const IocsFunctionNames[45];

// Status names of the database road: statuses 1-100 and 1001-1016, then
// "ANOTHER ERROR" (index 116).
extern const char* const DbmsStatusNames[117];
// Status names of the keyed-file road: entry 0 empty, 1-151, 1001-1021,
// 2001-2007, then "ANOTHER ERROR" (entry 180).
extern const char* const IocsStatusNames[181];

const char* dbms_status_name(int16_t status);
const char* iocs_status_name(int16_t status);

// " & B_GET_KEY" ... in order of increasing bias, for the biases that
// base_operation removes from n (n >= 0).
void bias_suffixes(int32_t n, char* out, std::size_t size);

}  // namespace rec
