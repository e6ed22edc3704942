// Rendering of result rows as RowText.
#include "common/dbms/row_text.h"

#include <cstring>
#include <vector>

#include "common/dbms/pq.h"

namespace dbms {
namespace {

// Column names and whether each shows its value alone.
struct Columns {
  std::vector<const char*> names;
  std::vector<std::size_t> name_lengths;
  std::vector<bool> value_only;

  explicit Columns(const pg_result* r) {
    int n = pq::columns(r);
    for (int i = 0; i < n; ++i) {
      const char* name = pq::column_name(r, i);
      names.push_back(name);
      name_lengths.push_back(std::strlen(name));
      value_only.push_back(std::strstr(name, "convert") != nullptr);
    }
  }

  std::size_t row_size(const pg_result* r, int row) const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
      total += (value_only[i] ? 0 : name_lengths[i] + 1) + pq::value_length(r, row, static_cast<int>(i)) + 1;
    return total;
  }

  // Writes the row's strings at `out`; returns the end.
  char* write(const pg_result* r, int row, char* out) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!value_only[i]) {
        std::memcpy(out, names[i], name_lengths[i]);
        out += name_lengths[i];
        *out++ = '=';
      }
      std::size_t n = pq::value_length(r, row, static_cast<int>(i));
      std::memcpy(out, pq::value(r, row, static_cast<int>(i)), n);
      out += n;
      *out++ = '\0';
    }
    return out;
  }
};

}  // namespace

void clear_row_text(DbmsBlock* b) { std::memset(b->SqlBuffer, 0, sizeof b->SqlBuffer); }

bool render_row(DbmsBlock* b, const pg_result* result, int row) {
  clear_row_text(b);
  if (!result || row < 0 || row >= pq::rows(result)) return true;
  Columns cols(result);
  // The strings and the final empty string must fit.
  if (cols.row_size(result, row) + 1 > sizeof b->SqlBuffer) return false;
  cols.write(result, row, b->SqlBuffer);
  return true;
}

bool render_rows(DbmsBlock* b, const pg_result* result) {
  clear_row_text(b);
  if (!result) return true;
  Columns cols(result);
  int n = pq::rows(result);
  std::size_t total = 1;
  for (int row = 0; row < n; ++row) {
    total += cols.row_size(result, row);
    if (total > sizeof b->SqlBuffer) return false;
  }
  char* out = b->SqlBuffer;
  for (int row = 0; row < n; ++row) out = cols.write(result, row, out);
  return true;
}

}  // namespace dbms
