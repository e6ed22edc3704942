// Unawaited inserts in batches of the test's choosing, for the test's
// length: small batches let a few thousand rows cross batch ends.
#pragma once
#include <cstddef>

#include "common/dbms/unawaited_insert.h"

namespace testsupport {

class UnawaitedBatchOf {
 public:
  explicit UnawaitedBatchOf(std::size_t statements)
      : m_former(dbms::set_unawaited_batch({statements, dbms::kUnawaitedBatch.bytes})) {}
  ~UnawaitedBatchOf() { dbms::set_unawaited_batch(m_former); }
  UnawaitedBatchOf(const UnawaitedBatchOf&) = delete;
  UnawaitedBatchOf& operator=(const UnawaitedBatchOf&) = delete;

 private:
  dbms::UnawaitedBatch m_former;
};

}  // namespace testsupport
