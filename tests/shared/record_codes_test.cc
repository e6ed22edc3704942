/*
 * Pins down how operation numbers split into a base operation and biases, and which names belong
 * to operations and status codes. Most checks walk a table of literal expectations and print the
 * number concerned when one fails. The split comes first; the suffix tests then turn the same
 * biases into text, and the last tests look up names by number. The tests share no state, so they
 * can run in any order.
 */
#include "shared/record_codes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shared/record_names.h"

namespace {

// `base` is what remains of function_no once the biases are taken off, and `biases` is the set of
// those taken, joined with |. For 455, taking off 400 leaves 55 and taking off 50 leaves 5, so the
// set is kBiasMultiNoWait and kBiasGetKey.
struct BaseCase {
  int32_t function_no;
  int32_t base;
  int32_t biases;
};

// Numbers where a reading other than the subtraction rule is tempting are
// pinned here: 99 is 49 with the key bias, 750 takes all but one bias.
const BaseCase kBaseCases[] = {
    {0, 0, 0},
    {5, 5, 0},
    {49, 49, 0},
    {50, 0, rec::kBiasGetKey},
    {55, 5, rec::kBiasGetKey},
    {99, 49, rec::kBiasGetKey},
    {100, 0, rec::kBiasSingleWait},
    {105, 5, rec::kBiasSingleWait},
    {155, 5, rec::kBiasSingleWait | rec::kBiasGetKey},
    {205, 5, rec::kBiasSingleNoWait},
    {305, 5, rec::kBiasMultiWait},
    {405, 5, rec::kBiasMultiNoWait},
    {449, 49, rec::kBiasMultiNoWait},
    {450, 0, rec::kBiasMultiNoWait | rec::kBiasGetKey},
    {455, 5, rec::kBiasMultiNoWait | rec::kBiasGetKey},
    {505, 5, rec::kBiasMultiNoWait | rec::kBiasSingleWait},
    {750, 0, rec::kBiasMultiNoWait | rec::kBiasMultiWait | rec::kBiasGetKey},
    {1050, 0, rec::kBiasMultiNoWait | rec::kBiasMultiWait | rec::kBiasSingleNoWait |
                  rec::kBiasSingleWait | rec::kBiasGetKey},
    {1100, 50, rec::kBiasMultiNoWait | rec::kBiasMultiWait | rec::kBiasSingleNoWait |
                   rec::kBiasSingleWait | rec::kBiasGetKey},
};

TEST(BaseOperation, FollowsTheSubtractionRule) {
  for (const auto& c : kBaseCases) {
    // Starts at a value no case expects, so a call that leaves it unwritten fails even where the
    // expected set is 0.
    int32_t biases = -1;
    EXPECT_EQ(rec::base_operation(c.function_no, &biases), c.base) << c.function_no;
    EXPECT_EQ(biases, c.biases) << c.function_no;
  }
}

// 55 is 50 + 5 and carries the key bias alone, while 255 is 200 + 50 + 5 and carries a lock bias
// as well.
TEST(BaseOperation, LockBiasIsNotTheKeyBias) {
  int32_t b = 0;
  rec::base_operation(55, &b);
  EXPECT_FALSE(rec::has_lock_bias(b));
  rec::base_operation(255, &b);
  EXPECT_TRUE(rec::has_lock_bias(b));
}

// The text lists the smallest bias first although the subtraction starts with the largest: 455
// gives up 400 before 50, yet B_GET_KEY is written first.
TEST(BiasSuffixes, IncreasingBiasOrder) {
  char buf[200];
  rec::bias_suffixes(455, buf, sizeof buf);
  EXPECT_STREQ(buf, " & B_GET_KEY & B_MULTI_NOWAIT_LOCK");
  // The buffer still holds the text for 455, so a number without biases has to write an empty
  // string, not leave the buffer alone.
  rec::bias_suffixes(5, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  rec::bias_suffixes(355, buf, sizeof buf);
  EXPECT_STREQ(buf, " & B_GET_KEY & B_MULTI_WAIT_LOCK");
}

TEST(BiasSuffixes, NeverWritesPastTheBuffer) {
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  // All five biases apply to 1050, far more text than fits. The call is told 14 bytes of the 16,
  // so buf[14] is the first byte it must leave alone, and a length below 14 shows that the
  // terminator fits inside the limit.
  rec::bias_suffixes(1050, buf, 14);
  EXPECT_EQ(buf[14], 'x');
  EXPECT_LT(std::strlen(buf), 14u);
}

// Other programs pass the database road's operations as plain numbers.
TEST(DatabaseOperations, KeepTheNumbersOtherProgramsPass) {
  // The numbers are literals, so renumbering a constant fails here instead of silently changing
  // what a caller's number means.
  const struct {
    int32_t name;
    int32_t number;
  } cases[] = {
      {rec::DB_ROWS_AS_TEXT, 23},   {rec::DB_RUN_COMMAND, 24},        {rec::DB_RESET_CONNECTION, 26},
      {rec::DB_UNLOCK_RECORD, 28},  {rec::DB_UNLOCK_OWN_RECORDS, 29}, {rec::DB_RUN_UPDATE, 30},
      {rec::DB_KEEP_SELECT, 31},    {rec::DB_KEPT_ROW, 32},           {rec::DB_RELEASE_RESULT, 33},
      {rec::DB_DECLARE_CURSOR, 34}, {rec::DB_FETCH_CURSOR, 35},       {rec::DB_VACUUM_ANALYZE, 36},
      {rec::DB_DROP_TABLE, 37},     {rec::DB_LOCK_TABLE, 38},         {rec::DB_CLOSE_CURSOR, 39},
      {rec::DB_CALL_FUNCTION, 40},  {rec::DB_RUN_DELETE, 45},         {rec::DB_COPY_IN, 46},
      {rec::DB_COPY_LINE, 47},      {rec::DB_COPY_DATA_END, 48},      {rec::DB_COPY_FINISH, 49},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, c.number) << c.number;
}

// One status with the name expected from each of the two lookups, which can differ: 66 is NON_USE
// in one and has a name in the other.
struct NameCase {
  int16_t status;
  const char* dbms;
  const char* iocs;
};

// The rows sit on both sides of the places where the answers change. The dbms lookup gives NON_USE
// at 100 and ANOTHER ERROR from 101 in these rows, while the iocs lookup still has a name at 151.
const NameCase kNameCases[] = {
    {0, "ANOTHER ERROR", "ANOTHER ERROR"},
    {-1, "ANOTHER ERROR", "ANOTHER ERROR"},
    {1, "B_INVALID_OPERATION", "B_INVALID_OPERATION"},
    {4, "B_KEY_NOT_FOUND", "B_KEY_NOT_FOUND"},
    {33, "NON_USE", "NON_USE"},
    {46, "B_ACCESS_DENIED", "B_ACCESS_DENIED"},
    {66, "NON_USE", "B_RI_TOO_MANY_DATABASES"},
    {70, "NON_USE", "NON_USE"},
    {84, "B_RECORD_IN_USE", "B_RECORD_IN_USE"},
    {85, "B_FILE_IN_USE", "B_FILE_IN_USE"},
    {98, "B_INTERNAL_TRANSACTION_ERROR", "B_INTERNAL_TRANSACTION_ERROR"},
    {99, "NON_USE", "B_REQUESTER_CANT_ACCESS_RUNTIME"},
    {100, "NON_USE", "B_NO_CACHE_BUFFERS_AVAIL"},
    {101, "ANOTHER ERROR", "B_NO_OS_MEMORY_AVAIL"},
    {120, "ANOTHER ERROR", "NON_USE"},
    {151, "ANOTHER ERROR", "B_NESTING_DEPTH_ERROR"},
    {153, "ANOTHER ERROR", "ANOTHER ERROR"},
    {500, "ANOTHER ERROR", "ANOTHER ERROR"},
    {900, "ANOTHER ERROR", "ANOTHER ERROR"},
    {1000, "ANOTHER ERROR", "ANOTHER ERROR"},
    {1001, "B_INVALID_LOCK_PARAMETER", "B_INVALID_LOCK_PARAMETER"},
    {1015, "NON_USE", "B_POINTER_PARM_INVALID"},
    {1016, "B_ALREADY_INITIALIZED", "B_ALREADY_INITIALIZED"},
    {1017, "ANOTHER ERROR", "B_REQ_CANT_FIND_RES_DLL"},
    {1021, "ANOTHER ERROR", "B_FAILED_TO_INITIALIZE"},
    {1022, "ANOTHER ERROR", "ANOTHER ERROR"},
    {2000, "ANOTHER ERROR", "ANOTHER ERROR"},
    {2001, "ANOTHER ERROR", "B_INSUFFICIENT_MEM_ALLOC"},
    {2003, "ANOTHER ERROR", "B_NO_LOCAL_ACCESS_ALLOWED"},
    {2007, "ANOTHER ERROR", "B_INVALID_PTR_PARM"},
    {2008, "ANOTHER ERROR", "ANOTHER ERROR"},
};

TEST(StatusNames, EveryEdgeOfBothTables) {
  for (const auto& c : kNameCases) {
    EXPECT_STREQ(rec::dbms_status_name(c.status), c.dbms) << c.status;
    EXPECT_STREQ(rec::iocs_status_name(c.status), c.iocs) << c.status;
  }
}

// The arrays are indexed by operation number, so an entry added or lost in the middle would shift
// the later ones and show at 44 or 49.
TEST(FunctionNames, BothTablesEndWhereTheyShould) {
  EXPECT_STREQ(rec::DbmsFunctionNames[0], "B_OPEN");
  EXPECT_STREQ(rec::DbmsFunctionNames[44], "A_ERROR");
  EXPECT_STREQ(rec::DbmsFunctionNames[49], "B_CLOSE_CURSOR");
  EXPECT_STREQ(rec::IocsFunctionNames[25], "B_STOP");
  EXPECT_STREQ(rec::IocsFunctionNames[44], "A_ERROR");
  EXPECT_STREQ(rec::IocsStatusNames[0], "");
}

}  // namespace
