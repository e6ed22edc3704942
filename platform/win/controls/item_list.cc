// List and combo box items.
#include "platform/win/controls/item_list.h"

#include <cstring>

#include "platform/win/text_util.h"

namespace platform::win::detail {
namespace {

// Keeps items in order and finds them again with one comparison, compare_folded, so sorting and
// searching agree on what counts as equal. Indexes from callers are checked here and failures come
// back as -1 or false. answer_item_message sits on top and maps each control's own message numbers
// to these operations.
int compare_folded(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so that bytes from 0x80 up sort after ASCII instead of before
    // it.
    auto x = static_cast<BYTE>(ascii_lower(a[i])), y = static_cast<BYTE>(ascii_lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int ItemList::add(const std::string& text, bool sorted) {
  size_t at = m_items.size();
  if (sorted) {
    // Expects the list to be sorted already. Equal texts are passed over, so a new "b" in {"A",
    // "b", "C"} lands at 2, after the old one.
    at = 0;
    while (at < m_items.size() && compare_folded(m_items[at].text, text) <= 0) ++at;
  }
  m_items.insert(m_items.begin() + static_cast<long>(at), ListItem{text});
  return static_cast<int>(at);
}

int ItemList::insert(int index, const std::string& text) {
  if (index == -1) index = count();
  if (index < 0 || index > count()) return -1;
  m_items.insert(m_items.begin() + index, ListItem{text});
  return index;
}

bool ItemList::remove(int index) {
  if (!valid(index)) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}

int ItemList::find(int after, const std::string& text, bool exact) const {
  int n = count();
  if (n == 0) return -1;
  // With 3 items and `after` 2 the search starts at 3 % 3 = 0 and tries item 2 itself last.
  int start = valid(after) ? after + 1 : 0;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const std::string& t = m_items[static_cast<size_t>(i)].text;
    if (exact ? compare_folded(t, text) == 0 : (t.size() >= text.size() && compare_folded(t.substr(0, text.size()), text) == 0))
      return i;
  }
  return -1;
}

LRESULT ItemList::copy_text(int index, char* out) const {
  if (!valid(index)) return -1;
  const std::string& t = at(index).text;
  // A null `out` just asks for the length; otherwise the buffer must hold the text and its NUL.
  if (out) std::memcpy(out, t.c_str(), t.size() + 1);
  return static_cast<LRESULT>(t.size());
}

bool answer_item_message(ItemList& items, const ItemMessages& n, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  int index = static_cast<int>(static_cast<intptr_t>(wp));
  const char* text = reinterpret_cast<const char*>(lp);
  if (msg == n.count) {
    *result = items.count();
  } else if (msg == n.get_text) {
    *result = items.copy_text(index, reinterpret_cast<char*>(lp));
  } else if (msg == n.get_text_len) {
    *result = items.valid(index) ? static_cast<LRESULT>(items.at(index).text.size()) : -1;
  } else if (msg == n.get_data) {
    *result = items.valid(index) ? items.at(index).data : -1;
  } else if (msg == n.set_data) {
    if (items.valid(index)) items.at(index).data = lp;
    *result = items.valid(index) ? 0 : -1;
  } else if (msg == n.find || msg == n.find_exact) {
    *result = items.find(index, text ? text : "", msg == n.find_exact);
  } else {
    // `result` is left unset here, so callers may use it only after true.
    return false;
  }
  return true;
}

}  // namespace platform::win::detail
