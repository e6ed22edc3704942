// A new keyed record file made beside a data file and put in its place
// only when complete: while it lives, the file's slot in the keyed-file
// block names the new file ("<data file>~"), so the record dispatcher's
// create, open and inserts reach it; commit() gives the slot its path back
// and renames the new file over the data file, after making sure that no
// one has the data file open. Without commit() the new file is removed and
// the data file is left as it was.
#pragma once
#include <string>

#include "platform/win/types.h"
#include "shared/iocs_block.h"
#include "shared/work_area.h"

namespace search {

class KeyedFileBeside {
 public:
  KeyedFileBeside(PCC& pcc, HWND owner, unsigned file);
  ~KeyedFileBeside();
  KeyedFileBeside(const KeyedFileBeside&) = delete;
  KeyedFileBeside& operator=(const KeyedFileBeside&) = delete;

  // False (with a box) when the data file's path leaves no room for the
  // new name.
  bool ready() const { return m_ready; }
  // The new file closed and whole: puts it in place. False (with a box)
  // when the data file is in use or the rename fails.
  bool commit();

 private:
  void restore_path();
  void remove_new_file();

  PCC& m_pcc;
  HWND m_owner;
  unsigned m_file;
  std::string m_path;      // the data file, in the system's form
  std::string m_new_path;  // the file beside it
  bool m_ready = false;
  bool m_swapped = false;
};

}  // namespace search
