// The tree of drives, folders and files of the file and folder dialogs:
// drives at the root ("C:"), folders and files under them by bare name.
// Children are listed when an item is expanded and dropped again when it
// is collapsed; an unlisted drive or folder carries one empty dummy child
// so that it shows an expand button. Item values: 0 drive or folder, 1 file.
#pragma once
#include <string>

#include "platform/win/controls/tree_view.h"
#include "platform/win/types.h"

namespace yorb::dialogs {

inline constexpr LPARAM kTreeFolder = 0;
inline constexpr LPARAM kTreeFile = 1;

class DirTree {
 public:
  DirTree(HWND tree, std::string pattern) : m_tree(tree), m_pattern(std::move(pattern)) {}

  // Empties the tree and lists the drives.
  void start();
  // The tree's WM_NOTIFY: lists or drops children. True when it was one
  // of the tree's expansion notifications.
  bool on_notify(const platform::win::NMTREEVIEW& nm);
  // The texts from the item up to its root, joined by backslashes.
  std::string full_path(platform::win::HTREEITEM item) const;
  LPARAM value(platform::win::HTREEITEM item) const;
  std::string text(platform::win::HTREEITEM item) const;
  // Finds the drive and walks the folder text down from it (see the .cc).
  void open_at(const std::string& drive, const char* folder);

 private:
  platform::win::HTREEITEM add(platform::win::HTREEITEM parent, const std::string& text, LPARAM value,
                               int image);
  void add_dummy(platform::win::HTREEITEM item);
  void clear_children(platform::win::HTREEITEM item);
  void list_children(platform::win::HTREEITEM item);
  platform::win::HTREEITEM find_child(platform::win::HTREEITEM parent, const std::string& text) const;
  LRESULT send(UINT msg, WPARAM wp, LPARAM lp) const;

  HWND m_tree;
  std::string m_pattern;
};

}  // namespace yorb::dialogs
