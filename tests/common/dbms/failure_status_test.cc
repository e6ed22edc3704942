// SQLSTATE to Status, the one table.
#include "common/dbms/failure_status.h"

#include <gtest/gtest.h>

#include "shared/record_codes.h"

namespace {

TEST(FailureStatus, SqlStateTable) {
  struct Case {
    const char* sqlstate;
    int16_t status;
  } cases[] = {{"23505", rec::B_DUPLICATES_ERROR}, {"40P01", dbms::kStatusDeadlock},
               {"55P03", rec::B_FILE_IN_USE},      {"25P02", dbms::kStatusTransactionAborted},
               {"42P01", rec::B_FILE_NOT_FOUND},   {"57P01", dbms::kStatusSessionLost},
               {"08006", dbms::kStatusSessionLost}, {"08P01", dbms::kStatusSessionLost},
               {"23503", 0},                       {"42601", 0},
               {"", 0},                            {"0800", 0}};
  for (const auto& c : cases) EXPECT_EQ(dbms::status_for_sqlstate(c.sqlstate), c.status) << c.sqlstate;
}

TEST(FailureStatus, WithoutSqlStateTheConnectionDecides) {
  EXPECT_EQ(dbms::failure_status(nullptr, nullptr), rec::B_FILE_NOT_OPEN);
}

}  // namespace
