// Internal: the items of list boxes and combo boxes: texts with a data word
// and a selected flag, kept sorted when asked, searched ignoring ASCII case.
#pragma once
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform::win::detail {

struct ListItem {
  std::string text;
  LPARAM data = 0;
  bool selected = false;
};

class ItemList {
 public:
  int count() const { return static_cast<int>(m_items.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  ListItem& at(int index) { return m_items[static_cast<size_t>(index)]; }
  const ListItem& at(int index) const { return m_items[static_cast<size_t>(index)]; }
  // Appends, or inserts in byte order ignoring ASCII case when `sorted`.
  int add(const std::string& text, bool sorted);
  // At `index`, or at the end for -1; -1 when the index is out of range.
  int insert(int index, const std::string& text);
  bool remove(int index);
  void clear() { m_items.clear(); }
  // The first item after `after` (-1: from the top), wrapping round, whose
  // text starts with (or, `exact`, equals) `text`; -1 when none.
  int find(int after, const std::string& text, bool exact) const;
  // Copies an item's text with its NUL into `out`; its length, or -1.
  LRESULT copy_text(int index, char* out) const;

 private:
  std::vector<ListItem> m_items;
};

// The numbers a list box or a combo box gives the item messages they share.
struct ItemMessages {
  UINT count, get_text, get_text_len, get_data, set_data, find, find_exact;
};

// Answers those shared messages (both controls answer -1 for an error and 0
// for success); false for any other message.
bool answer_item_message(ItemList& items, const ItemMessages& numbers, UINT msg, WPARAM wp, LPARAM lp,
                         LRESULT* result);

}  // namespace platform::win::detail
