// SQLSTATE to Status, the one table.
#include "common/dbms/failure_status.h"

#include <gtest/gtest.h>

namespace {

// Checks how a failure becomes a Status: by its SQLSTATE where there is one, otherwise by the
// state of the connection.
TEST(FailureStatus, SqlStateTable) {
  struct Case {
    const char* sqlstate;
    int16_t status;
  } cases[] = {
      {"23505", 5},   // B_DUPLICATES_ERROR
      {"40P01", 78},  // B_DEADLOCK_DETECTED
      {"55P03", 85},  // B_FILE_IN_USE
      {"25P02", 74},  // B_AUTOMATIC_TRANSACTION_ABORT
      {"42P01", 12},  // B_FILE_NOT_FOUND
      {"57P01", 95},  // B_SESSION_NO_LONGER_VALID
      {"08006", 95},  {"08P01", 95}, {"23503", 0}, {"42601", 0}, {"", 0}, {"0800", 0},
  };
  // Both class 08 codes give 95, yet the four-character "0800" gives 0: a shortened code is not
  // matched by its class.
  for (const auto& c : cases) EXPECT_EQ(dbms::status_for_sqlstate(c.sqlstate), c.status) << c.sqlstate;
}

TEST(FailureStatus, WithoutSqlStateTheConnectionDecides) {
  EXPECT_EQ(dbms::failure_status(nullptr, nullptr), 3);  // B_NO_OPEN
}

}  // namespace
