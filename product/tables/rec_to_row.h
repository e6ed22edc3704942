// Record images rendered as SQL: the SET list of an UPDATE, a whole INSERT,
// a bare SET list, or one line of COPY ... FROM STDIN. Every value is a
// quoted literal; texts travel in their stored form only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "product/tables/connection.h"
#include "product/tables/schema.h"

namespace tables {

enum RenderMode : int {
  kRenderUpdate = 1,   // "UPDATE f060 SET f06001 = '5', ..., exflag = '0'"
  kRenderInsert = 2,   // "INSERT INTO f060 VALUES( '5', ..., '0');"
  kRenderSetList = 3,  // " f06001 = '5', ..., exflag = '0'", lock value 0
  kRenderCopy = 47,    // "5\t7\t1\t0\t0\n"
};

// One rendered column: its name and its value as the row stores it.
struct RowItem {
  std::string name;
  std::string value;
};

// The rendered columns of one record: each value NUL-terminated, one after
// another in one buffer that keeps its room from record to record.
class RowValues {
 public:
  void clear();
  std::size_t size() const { return m_starts.size(); }
  const char* name(std::size_t i) const { return m_names[i].data(); }
  const char* c_str(std::size_t i) const { return m_bytes.data() + m_starts[i]; }
  std::string_view value(std::size_t i) const;
  // Starts the next value; its bytes are appended to the text returned,
  // and end() closes it.
  std::string& begin(const char* name);
  void end() { m_bytes += '\0'; }

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_starts;
  std::vector<std::array<char, 8>> m_names;
};

// A text column holding a character that no stored text can hold (the
// database would give another one back): the column and the character's
// code; code 0 when every text can be stored.
struct Refused {
  const char* column = nullptr;
  uint16_t code = 0;
};

// The values of a record image of `table` in column order, the serial
// column left out and the lock value last. `full_row` also renders the
// columns the image has no room for (as empty texts), which an INSERT or a
// COPY line needs and an UPDATE must leave alone. A refused text stops the
// rendering (`out` is then incomplete).
Refused render_values(const TableSchema& table, const uint8_t* record, uint32_t lock_value, bool full_row,
                      RowValues& out);
// The same values as separate items; none when a text is refused.
std::vector<RowItem> row_items(const TableSchema& table, const uint8_t* record, uint32_t lock_value, bool full_row);

// The lock value a write stores in exflag: the block's SessionId when
// `function_no` carries a bias (is above 50), else 0.
uint32_t lock_value_for(const DbmsBlock& block, int32_t function_no, int mode);

// Renders the record of `file_no` (1-14; other files give the head alone)
// into the block's SqlBuffer. False, with nothing written, for a mode other
// than the four, a COPY line of a file that has no table, or a record
// holding a character that no stored text can hold: that one is named in
// the work area's message buffer (table, column, character), shown when
// the block's ShowMessage is 1.
bool render_record(const Connection& connection, int32_t function_no, unsigned file_no, int mode);

}  // namespace tables
