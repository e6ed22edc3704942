// The two passes of the compatible search, each in its own transaction
// with its own cursor.
#include "product/search/compatible_search.h"

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "product/search/compatible_list.h"
#include "product/search/connection_one.h"
#include "product/search/part_number_pattern.h"
#include "product/tables/dispatch/cursor_walk.h"
#include "product/tables/dispatch/held_batch.h"
#include "product/tables/dispatch/travelling_end.h"
#include "product/tables/sql_buffer.h"
#include "shared/record_codes.h"

namespace search {
namespace {

// Whether the block still has its connection (a lost server drops it).
bool connected(const DbmsBlock& block) { return block.PgConn != nullptr && block.ConnStatus == 0; }

constexpr uint8_t kCompatibleFile = 5;

struct PassSpec {
  Pass pass;
  const char* number_column;  // the searched side's columns
  const char* kind_column;
  const char* code_column;
  int32_t key_no;  // its index: the cursor's order
};

constexpr PassSpec kPasses[] = {
    {Pass::SideA, "F05002", "F05014", "F05001", 2},
    {Pass::SideB, "F05006", "F05004", "F05005", 3},
};

// The cursor's statement; the pattern is a quoted literal in which every
// byte of the number stands for itself.
std::string declare_text(const PCC& pcc, const PassSpec& spec, const std::string& pattern) {
  const CompatibleList& list = pcc.RecordArea1.Compatible;
  char tail[160];
  std::snprintf(tail, sizeof tail, "' AND %s = '%u' AND %s = '%u'", spec.kind_column,
                static_cast<unsigned>(list.SearchKind), spec.code_column, static_cast<unsigned>(list.SearchCode));
  return std::string("DECLARE mycursorF050 CURSOR FOR SELECT * FROM ") + pcc.Dbms1.TableName[kCompatibleFile] +
         " WHERE Tempry = '0' AND " + spec.number_column + " LIKE '" + pattern + tail;
}

// The rest of a pass's last batch, merged after the next pass's DECLARE
// went out: the server plans that cursor meanwhile.
struct LaterRows {
  dispatch::HeldBatch batch;
  Pass pass = Pass::SideA;
};

void merge_later_rows(PCC& pcc, LaterRows& later) {
  while (later.batch.next()) merge_row(pcc.RecordArea1.Compatible, later.pass, pcc.RecordArea1.File05.Record);
}

// The pass's own cursor, walked forward until the list is full and
// closed; kSearchDone, or kSearchStatementFailed. Each FETCH asks for as
// many rows as the list still has room for, so no row behind a full list
// is ever computed. The server computes a FETCH's rows whole: a failing
// row fails its batch, and the list keeps the batches before it. The rows
// the pass before left for later are merged before the first FETCH. When
// a batch comes short (the cursor's last; a short batch never fills the
// list, so a next pass walks), its rest is left in `later`.
uint8_t walk_pass(PCC& pcc, const PassSpec& spec, const std::string& pattern, LaterRows& later) {
  DbmsBlock& block = pcc.Dbms1;
  CompatibleList& list = pcc.RecordArea1.Compatible;
  // A list already full fetches nothing: its DECLARE is answered at once.
  std::optional<dispatch::CursorWalk> walk;
  if (!list_full(list)) walk.emplace(block);
  uint8_t result = kSearchDone;
  bool declared = tables::sql_assign(block, declare_text(pcc, spec, pattern)) &&
                  dbms1(pcc, rec::DB_DECLARE_CURSOR, kCompatibleFile, spec.key_no, 1) == 0;
  merge_later_rows(pcc, later);
  if (!declared) result = kSearchStatementFailed;
  while (declared && !list_full(list)) {
    const auto room = static_cast<int32_t>(kCompatibleListRows - rows_in_use(list));
    char fetch[64];
    std::snprintf(fetch, sizeof fetch, "FETCH  %d in mycursorF050 ", static_cast<int>(room));
    tables::sql_assign(block, fetch);
    if (dbms1(pcc, rec::DB_FETCH_CURSOR, kCompatibleFile, spec.key_no, room) != 0) {
      result = kSearchStatementFailed;
      break;
    }
    if (block.RowCount[kCompatibleFile] == 0) break;
    merge_row(list, spec.pass, pcc.RecordArea1.File05.Record);
    if (later.batch.take(pcc, block, kCompatibleFile)) {
      later.pass = spec.pass;
      break;
    }
  }
  dbms1(pcc, rec::DB_RELEASE_RESULT, kCompatibleFile);
  // A lost server has nothing left to close: the layer reported the loss.
  if (!connected(block)) return result;
  tables::sql_assign(block, "CLOSE mycursorF050");
  dbms1(pcc, rec::DB_CLOSE_CURSOR);
  return result;
}

// One pass; kSearchDone, or the failure that ended it. A failed cursor
// statement rolls the pass's transaction back without a report of its
// own: the layer has shown the failure once. The END is not waited for
// when another pass will walk its cursor (it travels with that pass's
// statements) or rows of the pass's last batch are still to be merged
// (they are merged meanwhile): `travelled` says so. `end_before` gets the
// status of the END of the pass before when that one travelled.
uint8_t run_pass(PCC& pcc, const PassSpec& spec, const std::string& pattern, bool last, LaterRows& later,
                 bool end_before_travelled, int32_t& end_before, bool& travelled) {
  DbmsBlock& block = pcc.Dbms1;
  travelled = false;
  const bool begun = dbms1(pcc, rec::B_BEGIN_TRANSACTION) == 0;
  uint8_t result = kSearchNoTransaction;
  if (begun) result = walk_pass(pcc, spec, pattern, later);
  // Its answer came with this pass's statements.
  end_before = end_before_travelled ? dispatch::ended_status(pcc, block) : 0;
  if (!begun || !connected(block)) return result;
  if (result != kSearchDone) block.TranError = 1;
  std::optional<dispatch::TravellingEnd> travel;
  if ((!last && !list_full(pcc.RecordArea1.Compatible)) || later.batch.held()) travel.emplace(block);
  travelled = travel.has_value();
  if (dbms1(pcc, rec::B_END_TRANSACTION) != 0 && result == kSearchDone) result = kSearchStatementFailed;
  return result;
}

uint8_t search_passes(PCC& pcc, LaterRows& later) {
  CompatibleList& list = pcc.RecordArea1.Compatible;
  uint8_t result = kSearchDone;
  bool end_travelled = false;
  for (const PassSpec& spec : kPasses) {
    // Each pass reads the number afresh, as its own normalising step.
    std::string pattern = prefix_pattern(list.SearchNumber, sizeof list.SearchNumber);
    const bool last = &spec == &kPasses[std::size(kPasses) - 1];
    int32_t end_before = 0;
    bool travelled = false;
    uint8_t pass_result = run_pass(pcc, spec, pattern, last, later, end_travelled, end_before, travelled);
    end_travelled = travelled;
    if (end_before != 0) {
      if (result == kSearchDone) result = kSearchStatementFailed;
      // It lost the server: nothing of this pass ran, and it answers for
      // the search.
      if (!connected(pcc.Dbms1)) return result;
    }
    if (pass_result == kSearchNoTransaction) return kSearchNoTransaction;
    if (pass_result != kSearchDone) result = pass_result;
    // After a lost server the failed statement answers for the search.
    if (result != kSearchDone && !connected(pcc.Dbms1)) return result;
  }
  // The last pass's END travelled: its rows were merged first.
  merge_later_rows(pcc, later);
  if (end_travelled && dispatch::ended_status(pcc, pcc.Dbms1) != 0 && result == kSearchDone)
    result = kSearchStatementFailed;
  return result;
}
}  // namespace

uint8_t compatible_search(PCC& pcc) {
  LaterRows later;
  const uint8_t result = search_passes(pcc, later);
  // Rows a pass left for later are in the list whatever ended the search.
  merge_later_rows(pcc, later);
  return result;
}

}  // namespace search
