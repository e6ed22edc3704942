// Rendering of result rows as RowText.
#include "common/dbms/row_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/dbms/pq.h"

namespace dbms {
namespace {

// Column names and whether each shows its value alone.
struct Columns {
  std::vector<std::string> names;  // copies: they outlive the result
  std::vector<char> value_only;

  explicit Columns(const pg_result* r) {
    int n = pq::columns(r);
    for (int i = 0; i < n; ++i) {
      const char* name = pq::column_name(r, i);
      names.emplace_back(name);
      value_only.push_back(std::strstr(name, "convert") != nullptr);
    }
  }

  // Whether `r` has exactly these columns.
  bool describe(const pg_result* r) const {
    if (static_cast<std::size_t>(pq::columns(r)) != names.size()) return false;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (std::strcmp(names[i].c_str(), pq::column_name(r, static_cast<int>(i))) != 0) return false;
    return true;
  }

  // The row's size as RowText; `lengths` gets its values' lengths.
  std::size_t row_size(const pg_result* r, int row, std::vector<std::size_t>& lengths) const {
    std::size_t total = 0;
    lengths.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      lengths[i] = pq::value_length(r, row, static_cast<int>(i));
      total += (value_only[i] ? 0 : names[i].size() + 1) + lengths[i] + 1;
    }
    return total;
  }

  // Writes the row's strings at `out` (`lengths` as row_size gave them);
  // returns the end.
  char* write(const pg_result* r, int row, const std::vector<std::size_t>& lengths, char* out) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!value_only[i]) {
        std::memcpy(out, names[i].data(), names[i].size());
        out += names[i].size();
        *out++ = '=';
      }
      std::size_t n = lengths[i];
      std::memcpy(out, pq::value(r, row, static_cast<int>(i)), n);
      out += n;
      *out++ = '\0';
    }
    return out;
  }
};

// How far each block's buffer may hold bytes other than zero, as the layer
// last left it, per connection: a block seen for the first time (or on a
// new connection) is taken to be written all through.
struct Extent {
  const pg_conn* conn = nullptr;
  std::size_t used = kDbmsSqlBufferSize;
};
std::mutex g_extent_mutex;
std::unordered_map<const DbmsBlock*, Extent>& extents() {
  static std::unordered_map<const DbmsBlock*, Extent> e;
  return e;
}

// The part of the buffer that may be written: what the layer left there
// and the caller's statement now in it.
std::size_t written(const DbmsBlock* b) {
  std::size_t used = kDbmsSqlBufferSize;
  {
    std::lock_guard lock(g_extent_mutex);
    auto it = extents().find(b);
    if (it != extents().end() && it->second.conn == b->PgConn) used = it->second.used;
  }
  return std::max(used, std::min(strnlen(b->SqlBuffer, sizeof b->SqlBuffer) + 1, sizeof b->SqlBuffer));
}

// Zeroes what lies between the new text's end and the old one's, so the
// buffer reads as if it had been cleared whole before the text was written.
void clear_after(DbmsBlock* b, std::size_t end, std::size_t was) {
  if (was > end) std::memset(b->SqlBuffer + end, 0, was - end);
  std::lock_guard lock(g_extent_mutex);
  // Blocks come and go with their work areas; a block forgotten here is
  // only cleared whole once more.
  if (extents().size() >= 256 && !extents().count(b)) extents().clear();
  extents()[b] = Extent{b->PgConn, end};
}

// The column list last rendered on this thread, kept while the results
// have the same columns: a cursor's rows come one per call, batch after
// batch, all with one list.
const Columns& columns_of(const pg_result* result) {
  thread_local std::unique_ptr<Columns> cols;
  if (!cols || !cols->describe(result)) cols = std::make_unique<Columns>(result);
  return *cols;
}

}  // namespace

void clear_row_text(DbmsBlock* b) { clear_after(b, 0, written(b)); }

bool render_row(DbmsBlock* b, const pg_result* result, int row) {
  const std::size_t was = written(b);
  if (!result || row < 0 || row >= pq::rows(result)) {
    clear_after(b, 0, was);
    return true;
  }
  const Columns& cols = columns_of(result);
  thread_local std::vector<std::size_t> lengths;
  // The strings and the final empty string must fit.
  if (cols.row_size(result, row, lengths) + 1 > sizeof b->SqlBuffer) {
    clear_after(b, 0, was);
    return false;
  }
  char* end = cols.write(result, row, lengths, b->SqlBuffer);
  *end++ = '\0';
  clear_after(b, static_cast<std::size_t>(end - b->SqlBuffer), was);
  return true;
}

bool row_fits(const pg_result* result, int row) {
  const Columns& cols = columns_of(result);
  thread_local std::vector<std::size_t> lengths;
  return cols.row_size(result, row, lengths) + 1 <= kDbmsSqlBufferSize;
}

bool render_rows(DbmsBlock* b, const pg_result* result) {
  const std::size_t was = written(b);
  if (!result) {
    clear_after(b, 0, was);
    return true;
  }
  Columns cols(result);
  int n = pq::rows(result);
  std::size_t total = 1;
  std::vector<std::size_t> lengths;
  for (int row = 0; row < n; ++row) {
    total += cols.row_size(result, row, lengths);
    if (total > sizeof b->SqlBuffer) {
      clear_after(b, 0, was);
      return false;
    }
  }
  char* out = b->SqlBuffer;
  for (int row = 0; row < n; ++row) {
    cols.row_size(result, row, lengths);
    out = cols.write(result, row, lengths, out);
  }
  *out++ = '\0';
  clear_after(b, static_cast<std::size_t>(out - b->SqlBuffer), was);
  return true;
}

}  // namespace dbms
