// Row text to record image: each entry is tested against the file's column
// names in order and the first that matches (six characters, any case)
// takes the value.
#include "product/tables/row_to_rec.h"

#include <libpq-fe.h>

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/util/number/number_text.h"
#include "common/util/text/stored_text.h"
#include "common/util/text/trim_cut.h"
#include "product/tables/field_io.h"
#include "product/tables/schema.h"
#include "product/tables/stored_text.h"

namespace tables {
namespace {

// One "name=value" entry of a row: `text` is the entry's text where it
// stands whole (null for an entry read from a result, whose name is six
// characters without "="), `name` its first six characters' bytes, `value`
// what follows its first seven bytes (the value of a six-character name),
// `len` the text's length; `head` holds its first seven bytes (a
// six-character name and its "=") when it has more than six.
struct Entry {
  const char* text;
  const char* name;
  const char* value;
  size_t len;
  uint64_t head;
};
using Entries = std::vector<Entry>;

// The entries of the RowText in the block's SqlBuffer, in order.
template <class Fn>
void for_each_entry(const DbmsBlock& block, Fn&& fn) {
  const char* p = block.SqlBuffer;
  const char* end = block.SqlBuffer + sizeof block.SqlBuffer;
  while (p < end && *p) {
    size_t len = strnlen(p, static_cast<size_t>(end - p));
    if (!fn(p, len)) return;
    p += len + 1;
  }
}

// The first seven bytes of a text of at least seven, as Entry::head holds
// them; none of the values it gives has its top byte set.
uint64_t head_of(const char* text) {
  uint64_t head = 0;
  std::memcpy(&head, text, 7);
  return head & 0x00FFFFFFFFFFFFFFull;
}
constexpr uint64_t kNoHead = ~uint64_t{0};

Entry text_entry(const char* text, size_t len) {
  return {text, text, len > 7 ? text + 7 : text + len, len, len > 6 ? head_of(text) : kNoHead};
}

// The entries of the RowText, in order, into `entries` (emptied first).
void index_entries(const DbmsBlock& block, Entries& entries) {
  entries.clear();
  for_each_entry(block, [&](const char* entry, size_t len) {
    entries.push_back(text_entry(entry, len));
    return true;
  });
}

// How each column of a result stands in its rows' entries: a name of six
// characters without "=" is read in place; any other column's entries are
// written out as RowText would hold them ("name=value", or the value
// alone for a name holding "convert").
struct ResultColumns {
  const pg_result* result = nullptr;
  std::vector<std::string> names;
  std::vector<uint64_t> heads;  // kNoHead: written out
  std::vector<char> value_only;
  bool all_in_place = true;

  void describe(const pg_result* r) {
    result = r;
    const int n = PQnfields(r);
    names.assign(static_cast<size_t>(n), std::string());
    heads.assign(static_cast<size_t>(n), kNoHead);
    value_only.assign(static_cast<size_t>(n), 0);
    all_in_place = true;
    for (int i = 0; i < n; ++i) {
      const char* name = PQfname(r, i);
      names[i] = name ? name : "";
      value_only[i] = std::strstr(names[i].c_str(), "convert") != nullptr;
      if (names[i].size() == 6 && names[i].find('=') == std::string::npos && !value_only[i]) {
        const std::string key = names[i] + "=";
        heads[i] = head_of(key.c_str());
      } else {
        all_in_place = false;
      }
    }
  }
  bool same(const pg_result* r) const {
    if (static_cast<size_t>(PQnfields(r)) != names.size()) return false;
    for (size_t i = 0; i < names.size(); ++i) {
      const char* name = PQfname(r, static_cast<int>(i));
      if (!name || names[i] != name) return false;
    }
    return true;
  }
};

// The entries of row `row` of `result`, as the RowText of that row would
// give them.
void index_entries(const pg_result* result, int row, Entries& entries) {
  thread_local ResultColumns cols;
  thread_local std::vector<std::string> written;
  // A result may take the place of a freed one: the names are compared.
  if (!cols.same(result)) cols.describe(result);
  entries.clear();
  const int n = static_cast<int>(cols.names.size());
  if (!cols.all_in_place) written.assign(static_cast<size_t>(n), std::string());
  for (int i = 0; i < n; ++i) {
    const char* value = PQgetisnull(result, row, i) ? "" : PQgetvalue(result, row, i);
    const size_t vlen = PQgetisnull(result, row, i) ? 0 : static_cast<size_t>(PQgetlength(result, row, i));
    if (cols.heads[i] != kNoHead) {
      entries.push_back({nullptr, cols.names[i].c_str(), value, 7 + vlen, cols.heads[i]});
      continue;
    }
    std::string& text = written[i];
    if (!cols.value_only[i]) text = cols.names[i] + "=";
    text.append(value, vlen);
    // An empty string ends a RowText row: the columns behind it are not read.
    if (text.empty()) return;
    entries.push_back(text_entry(text.c_str(), text.size()));
  }
}

// Truncates toward zero and keeps the result inside the field's range.
template <class T>
T saturate(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= lo) return std::numeric_limits<T>::min();
  if (value >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

void store_number(Field field, uint8_t* p, double value) {
  switch (field) {
    case Field::U8:
      store(p, saturate<uint8_t>(value));
      break;
    case Field::U16:
      store(p, saturate<uint16_t>(value));
      break;
    case Field::U32:
      store(p, saturate<uint32_t>(value));
      break;
    case Field::I32:
      store(p, saturate<int32_t>(value));
      break;
    case Field::F64:
      store(p, value);
      break;
    case Field::Text:
    case Field::None:
      break;
  }
}

// The C library's reading of a number at the start of a text (leading
// blanks, sign, digits, point, exponent), independent of the locale.
double leading_number(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  double value = 0;
  auto [end, ec] = std::from_chars(text, text + std::strlen(text), value);
  if (end == text) return 0;
  if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return negative ? -value : value;
}

// StrToDbl's reading of a number column's text. The server writes integer
// columns as plain digits, maybe after a minus: up to 15 digits are exact
// as a double and read here directly; anything else goes to StrToDbl.
double number_of(const char* text) {
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t value = 0;
  size_t digits = 0;
  for (; *p >= '0' && *p <= '9' && digits <= 15; ++p, ++digits) value = value * 10 + static_cast<unsigned>(*p - '0');
  if (*p != '\0' || digits == 0 || digits > 15) return StrToDbl(text);
  const auto number = static_cast<double>(value);
  return negative ? -number : number;
}

enum class TargetKind : uint8_t { Column, Exflag, WAmt, DAmt };

struct Target {
  const char* name;
  TargetKind kind;
  const Column* column;  // for Column
  uint8_t* base;         // record image of the column, or the amount field
  // A text column's partner entry: its name and "=" as Entry::head holds
  // them, or kNoHead for a name of fewer than six characters.
  uint64_t partner_head = kNoHead;
};

uint64_t partner_head_of(const Column& c) {
  char key[8];
  partner_name(c.name, key);
  if (strnlen(key, 6) < 6) return kNoHead;
  key[6] = '=';
  return head_of(key);
}

void add_columns(std::vector<Target>& targets, const TableSchema& table, uint8_t* record) {
  for (const Column& c : table.columns) {
    if (c.role == Role::Exflag) {
      targets.push_back({c.name, TargetKind::Exflag, &c, nullptr});
    } else if (c.role != Role::Dummy && c.field != Field::None) {
      targets.push_back({c.name, TargetKind::Column, &c, record});
    }
  }
}

void add_column(std::vector<Target>& targets, unsigned file_no, const char* name, RecordArea& area) {
  const TableSchema* table = table_schema(file_no);
  for (const Column& c : table->columns)
    if (std::strcmp(c.name, name) == 0)
      targets.push_back({c.name, TargetKind::Column, &c, file_slot(area, file_no).record});
}

void add_amount(std::vector<Target>& targets, const char* name, TargetKind kind, void* field) {
  targets.push_back({name, kind, nullptr, static_cast<uint8_t*>(field)});
}

// The names a row of `file_no` may carry, in the order they are tested.
std::vector<Target> targets_of(unsigned file_no, RecordArea& area) {
  std::vector<Target> t;
  const TableSchema* table = table_schema(file_no);
  add_columns(t, *table, file_slot(area, file_no).record);
  switch (file_no) {
    case 1:
      break;
    case 4:
      add_amount(t, "wAmt01", TargetKind::WAmt, &area.wAmt01);
      add_column(t, 6, "f06003", area);
      break;
    case 5:
      add_amount(t, "wAmt01", TargetKind::WAmt, &area.wAmt01);
      add_amount(t, "wAmt02", TargetKind::WAmt, &area.wAmt02);
      add_amount(t, "dAmt01", TargetKind::DAmt, &area.dAmt01);
      add_amount(t, "dAmt02", TargetKind::DAmt, &area.dAmt02);
      add_amount(t, "dAmt03", TargetKind::DAmt, &area.dAmt03);
      add_amount(t, "dAmt04", TargetKind::DAmt, &area.dAmt04);
      add_amount(t, "dAmt05", TargetKind::DAmt, &area.dAmt05);
      for (const char* name : {"f02001", "f02002", "f02005", "f02016"}) add_column(t, 2, name, area);
      break;
    case 8:
      add_amount(t, "dAmt01", TargetKind::DAmt, &area.dAmt01);
      add_amount(t, "dAmt02", TargetKind::DAmt, &area.dAmt02);
      break;
    default:
      add_amount(t, "wAmt01", TargetKind::WAmt, &area.wAmt01);
      break;
  }
  return t;
}

bool is_text(const Column& c) { return c.field == Field::Text && !c.is_array(); }

char* text_field(const Target& t) { return reinterpret_cast<char*>(t.base + t.column->offset); }

// The elements of an array value as the element lookups split it: braces
// and quotes go, a closing brace ends an element like a comma; the bytes of
// double-byte characters are left alone (RowArrange).
void array_list(const char* value, std::string& list) {
  list.assign(value);
  RowArrange(list.data());
  list.resize(std::strlen(list.c_str()));
}

std::string array_list(const char* value) {
  std::string list;
  array_list(value, list);
  return list;
}

// Element `index` (from 0) of a list made by array_list; false when the
// list has fewer elements.
bool list_element(const std::string& list, unsigned index, std::string& out) {
  size_t start = 0;
  for (unsigned i = 0; i < index; ++i) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos || comma + 1 >= list.size()) return false;
    start = comma + 1;
  }
  size_t comma = list.find(',', start);
  out.assign(list, start, comma == std::string::npos ? std::string::npos : comma - start);
  return true;
}

const char* entry_value(const Entries& entries, const char* name, std::string& work);

// The value of a text column's partner: the first entry of its name.
const char* partner_value(const Entries& entries, const Target& t) {
  if (t.partner_head == kNoHead) {
    char partner[7];
    partner_name(t.column->name, partner);
    std::string work;
    return entry_value(entries, partner, work);
  }
  for (const Entry& e : entries)
    if (e.head == t.partner_head) return e.value;
  return nullptr;
}

void convert_text_array(const Column& c, uint8_t* record, const char* value, const char* partner_value) {
  // Buffers kept from row to row: every row of a cursor has its arrays.
  thread_local std::vector<char> list;
  thread_local std::string partner_list, map;
  list.assign(value, value + std::strlen(value) + 1);
  RowArrange(list.data());
  // The partner's elements are split once for all the elements here.
  if (partner_value)
    array_list(partner_value, partner_list);
  else
    partner_list.clear();
  // The partner's element i starts at map_at; the walk goes on from the
  // one before instead of counting commas from the start each time.
  bool has_map = partner_value != nullptr;
  size_t map_at = 0;
  char* p = list.data();
  for (uint16_t i = 0; i < c.count && *p; ++i) {
    char* comma = std::strchr(p, ',');
    if (comma) *comma = '\0';  // the element ends there; the list is a copy
    if (has_map && i > 0) {
      size_t before = partner_list.find(',', map_at);
      if (before == std::string::npos || before + 1 >= partner_list.size())
        has_map = false;
      else
        map_at = before + 1;
    }
    if (has_map) {
      size_t end = partner_list.find(',', map_at);
      map.assign(partner_list, map_at, end == std::string::npos ? std::string::npos : end - map_at);
    }
    restore_text(p, has_map ? map.c_str() : nullptr, reinterpret_cast<char*>(record + c.offset + i * c.stride()),
                 c.length);
    if (!comma) break;
    p = comma + 1;
  }
}

void convert_number_array(const Column& c, uint8_t* record, const char* value) {
  std::string list(value);
  for (char& ch : list)
    if (ch == '{' || ch == '}' || ch == '"') ch = ' ';
  const char* p = list.c_str();
  for (uint16_t i = 0; i < c.elements(); ++i) {
    store_number(c.field, record + c.offset + i * c.stride(), leading_number(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
}

void convert(const Entries& entries, const Target& t, const char* value) {
  const Column& c = *t.column;
  if (c.field == Field::Text) {
    if (!*value) return;
    if (c.is_array())
      convert_text_array(c, t.base, value, partner_value(entries, t));
    else
      restore_text(value, partner_value(entries, t), text_field(t), c.length);
  } else if (c.is_array()) {
    if (*value) convert_number_array(c, t.base, value);
  } else {
    store_number(c.field, t.base + c.offset, number_of(value));
  }
}

// A lock word the work areas never write (negative, or beyond 32 bits)
// must not read as a free row: it reads as held by someone else.
uint32_t lock_word(double value) {
  if (std::isnan(value)) return 0xFFFFFFFFu;
  value = std::trunc(value);
  if (value < 0 || value > 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

// The value of the entry `name` ("f05002", or "a05011[  2]" for an element
// of an array), or null; an element is cut out into `work`.
const char* entry_value(const Entries& entries, const char* name, std::string& work) {
  char key[8];
  size_t name_len = strnlen(name, 6);
  std::memcpy(key, name, name_len);
  key[name_len] = '=';
  const char* value = nullptr;
  if (name_len == 6) {
    // A six-character name: the entries' first seven bytes are compared whole.
    const uint64_t head = head_of(key);
    for (const Entry& e : entries)
      if (e.head == head) {
        value = e.value;
        break;
      }
  } else {
    // An entry read in place has a six-character name without "=".
    for (const Entry& e : entries)
      if (e.text && e.len > name_len && std::memcmp(e.text, key, name_len + 1) == 0) {
        value = e.text + name_len + 1;
        break;
      }
  }
  if (!value || name_len < 6 || name[6] != '[') return value;

  char digits[4] = {};
  std::strncpy(digits, name + 7, 3);
  unsigned element = static_cast<unsigned>(std::atoi(digits));
  if (!list_element(array_list(value), element, work)) return nullptr;
  return work.c_str();
}

// A name's first six characters as names are compared: ASCII letters in
// one case (other bytes as they are), everything from a NUL on left out.
// Two names are the same when their keys are.
uint64_t name_key(const char* name) {
  uint64_t key = 0;
  for (int i = 0; i < 6; ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c == 0) break;
    auto folded = static_cast<unsigned char>(c | 0x20);
    if (folded >= 'a' && folded <= 'z') c = folded;
    key |= static_cast<uint64_t>(c) << (8 * i);
  }
  return key;
}

// The targets of a file with what the row conversion looks them up by:
// the first target each name matches, and the plain texts in order.
struct Prepared {
  std::vector<Target> targets;
  std::unordered_map<uint64_t, size_t> first;
  std::vector<size_t> texts;
};

// Made once per file and work area on this thread (the targets depend on
// nothing else).
const Prepared& prepared(unsigned file_no, RecordArea& area) {
  thread_local std::map<std::pair<unsigned, const RecordArea*>, Prepared> cache;
  auto key = std::make_pair(file_no, static_cast<const RecordArea*>(&area));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  // Work areas come and go (the bridge makes one per answer): the cache
  // starts afresh rather than grow without end.
  if (cache.size() >= 64) cache.clear();
  Prepared p;
  p.targets = targets_of(file_no, area);
  for (size_t i = 0; i < p.targets.size(); ++i) {
    p.first.emplace(name_key(p.targets[i].name), i);
    Target& t = p.targets[i];
    if (t.kind == TargetKind::Column && t.column->field == Field::Text) t.partner_head = partner_head_of(*t.column);
    if (t.kind == TargetKind::Column && is_text(*t.column)) p.texts.push_back(i);
  }
  return cache.emplace(key, std::move(p)).first->second;
}

}  // namespace

// Each entry is tested against the targets in order and the first that
// matches takes the value; every plain text passed on the way (and a
// matched one whose value is empty) is brought to its width. Bringing a
// text to its width twice changes nothing, so only the texts not at their
// width (`pending`, in target order) are visited: those before the match.
namespace {

void entries_to_record(const Connection& connection, unsigned file_no, const Entries& entries) {
  DbmsBlock& block = *connection.block;
  const Prepared& p = prepared(file_no, *connection.area);
  const std::vector<Target>& targets = p.targets;
  thread_local std::vector<size_t> pending;
  pending.assign(p.texts.begin(), p.texts.end());
  // The rows of one result carry the same names in the same order: the
  // target each place matched last time is taken again while its name is
  // the same. A place is known by its entry's first seven bytes where it
  // has them (the same bytes give the same name; no case folding needed),
  // else by its name's key (marked by the top bit, which no head has).
  thread_local std::vector<std::pair<uint64_t, size_t>> matched_at;
  thread_local std::pair<unsigned, const RecordArea*> matched_for;
  if (matched_for != std::make_pair(file_no, static_cast<const RecordArea*>(connection.area))) {
    matched_at.clear();
    matched_for = {file_no, connection.area};
  }
  for (size_t at = 0; at < entries.size(); ++at) {
    const char* entry = entries[at].name;
    const char* value = entries[at].value;
    const uint64_t place = entries[at].head != kNoHead ? entries[at].head : name_key(entry) | uint64_t{1} << 63;
    if (at >= matched_at.size()) matched_at.resize(at + 1, {~uint64_t{0}, 0});
    if (matched_at[at].first != place) {
      auto found = p.first.find(name_key(entry));
      matched_at[at] = {place, found == p.first.end() ? targets.size() : found->second};
    }
    const size_t m = matched_at[at].second;
    const bool matched = m < targets.size();
    const bool empty_text = matched && targets[m].kind == TargetKind::Column && is_text(*targets[m].column) && !*value;
    const size_t passed = empty_text ? m + 1 : m;
    size_t done = 0;
    while (done < pending.size() && pending[done] < passed) {
      const Target& t = targets[pending[done++]];
      CharaCut(0, "", text_field(t), t.column->length, text_field(t));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
    if (!matched || empty_text) continue;
    const Target& t = targets[m];
    switch (t.kind) {
      case TargetKind::Column:
        convert(entries, t, value);
        if (is_text(*t.column)) {
          // Written: no longer at its width.
          auto at = std::lower_bound(pending.begin(), pending.end(), m);
          if (at == pending.end() || *at != m) pending.insert(at, m);
        }
        break;
      case TargetKind::Exflag:
        block.RowExflag = lock_word(number_of(value));
        break;
      case TargetKind::WAmt:
        store(t.base, saturate<uint16_t>(number_of(value)));
        break;
      case TargetKind::DAmt:
        store(t.base, number_of(value));
        break;
    }
  }
}

}  // namespace

void row_to_record(const Connection& connection, unsigned file_no) {
  if (!table_schema(file_no)) return;
  // The entries are found once; the partner look-ups read this index.
  thread_local Entries entries;
  index_entries(*connection.block, entries);
  entries_to_record(connection, file_no, entries);
}

void row_to_record(const Connection& connection, unsigned file_no, const pg_result* result, int row) {
  if (!table_schema(file_no) || !result) return;
  thread_local Entries entries;
  index_entries(result, row, entries);
  entries_to_record(connection, file_no, entries);
}

const char* row_array_value(const pg_result* result, int row, const char* name, std::string& work) {
  Entries entries;
  index_entries(result, row, entries);
  return entry_value(entries, name, work);
}

const char* row_array_value(const DbmsBlock& block, const char* name, std::string& work) {
  Entries entries;
  index_entries(block, entries);
  return entry_value(entries, name, work);
}

}  // namespace tables
