// Rows of a walk's last batch taken from the layer.
#include "product/tables/dispatch/held_batch.h"

#include <libpq-fe.h>

#include "common/dbms/walk_fetch.h"
#include "product/tables/connection.h"
#include "product/tables/row_to_rec.h"

namespace dispatch {
namespace {

// Files of their own cursor slot; the others share slot 0.
constexpr unsigned kLastCursorFile = 11;

}  // namespace

HeldBatch::~HeldBatch() { DBMS_WALK_FREE_BATCH(m_batch); }

bool HeldBatch::take(PCC& pcc, DbmsBlock& block, unsigned file) {
  if (m_batch) return false;
  int32_t next = 0;
  const auto slot = static_cast<int16_t>(file > kLastCursorFile ? 0 : file);
  m_batch = DBMS_WALK_TAKE_BATCH(&block, slot, &next);
  if (!m_batch) return false;
  m_pcc = &pcc;
  m_block = &block;
  m_file = file;
  m_row = next;
  return true;
}

bool HeldBatch::next() {
  if (!m_batch) return false;
  if (m_row >= PQntuples(m_batch)) {
    // Worked through: another batch may be taken.
    DBMS_WALK_FREE_BATCH(m_batch);
    m_batch = nullptr;
    return false;
  }
  if (std::optional<tables::Connection> connection = tables::connection_of(m_pcc, m_block))
    tables::row_to_record(*connection, m_file, m_batch, m_row);
  ++m_row;
  return true;
}

}  // namespace dispatch
