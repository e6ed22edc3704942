// The directory tree over the platform's drives, listed with the system's
// wildcard rules (names compared ignoring case, "*.*" matching every name).
#include "common/dialogs/dir_tree.h"

#include <vector>

#include "common/util/text/sjis_scan.h"
#include "platform/codepage/sjis.h"
#include "platform/fs/drives.h"
#include "platform/fs/find.h"
#include "platform/win/system_metrics.h"
#include "platform/win/window.h"

namespace yorb::dialogs {

namespace pw = platform::win;
namespace pf = platform::fs;
using pw::HTREEITEM;

namespace {

// Images of the system's small icons: drive, folder, open folder, file.
enum { kImageDrive = 0, kImageFolder = 1, kImageOpen = 2, kImageFile = 3 };

// Room for one item's text including its terminator, used by text().
constexpr size_t kTextRoom = 1024;

// These two entries name the folder itself and its parent. Listed as children they would let the
// tree descend in circles, and they would make an empty folder look as if it held one.
bool is_dot(const std::string& name) { return name == "." || name == ".."; }

bool holds_folder(const std::string& path) {
  for (const pf::FindEntry& e : pf::find_files(path + "\\*"))
    if ((e.attributes & pf::ATTR_DIRECTORY) && !is_dot(e.name)) return true;
  return false;
}

// Names compared as the file system does, ignoring case; a "?" or "*" in
// the caller's folder text is a character like any other.
bool same_name(const std::string& a, const std::string& b) { return platform::codepage::equal_ignore_case(a, b); }

}  // namespace

LRESULT DirTree::send(UINT msg, WPARAM wp, LPARAM lp) const { return pw::send_message(m_tree, msg, wp, lp); }

// Inserts behind the existing children, so the tree shows items in the order of the calls. Parent
// 0 stands for the root level. The returned handle lets the caller add children at once.
HTREEITEM DirTree::add(HTREEITEM parent, const std::string& text, LPARAM value, int image) {
  pw::TVINSERTSTRUCT ins;
  ins.hParent = parent ? parent : pw::TVI_ROOT;
  ins.hInsertAfter = pw::TVI_LAST;
  ins.item.mask = pw::TVIF_TEXT | pw::TVIF_PARAM | pw::TVIF_IMAGE | pw::TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<char*>(text.c_str());
  ins.item.lParam = value;
  ins.item.iImage = image;
  // A folder shows the open image while it is selected; drives and files keep one image in both
  // states.
  ins.item.iSelectedImage = image == kImageFolder ? kImageOpen : image;
  return static_cast<HTREEITEM>(send(pw::TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

// The empty text cannot be mistaken for a component of a path: open_at stops at an empty component
// before it searches.
void DirTree::add_dummy(HTREEITEM item) { add(item, "", kTreeFolder, kImageFolder); }

// Asks for the first child anew each time, because the handle just deleted can no longer lead to
// its next sibling.
void DirTree::clear_children(HTREEITEM item) {
  while (HTREEITEM c = static_cast<HTREEITEM>(send(pw::TVM_GETNEXTITEM, pw::TVGN_CHILD, item)))
    send(pw::TVM_DELETEITEM, 0, static_cast<LPARAM>(c));
}

void DirTree::start() {
  send(pw::TVM_DELETEITEM, 0, static_cast<LPARAM>(pw::TVI_ROOT));
  send(pw::TVM_SETIMAGELIST, 1, 1);  // the system's small icons
  DWORD drives = pf::drives().logical_drives();
  for (int i = 0; i < 26; ++i) {
    // Bit i stands for the letter 'A' + i, so bit 2 gives "C:".
    if (!(drives & (1u << i))) continue;
    std::string root = std::string(1, static_cast<char>('A' + i)) + ":";
    HTREEITEM item = add(0, root, kTreeFolder, kImageDrive);
    // A drive gets its expand button only when it holds a folder; one with nothing but files at
    // its top level stays without.
    if (holds_folder(root)) add_dummy(item);
  }
}

// Rebuilds the children from the disk, dropping the dummy or an earlier listing first. Folders and
// files are sought separately, so m_pattern filters the files and never hides a folder; folders
// are inserted before files.
void DirTree::list_children(HTREEITEM item) {
  clear_children(item);
  std::string path = full_path(item);
  std::vector<std::string> folders, files;
  for (const pf::FindEntry& e : pf::find_files(path + "\\*"))
    if ((e.attributes & pf::ATTR_DIRECTORY) && !is_dot(e.name)) folders.push_back(e.name);
  for (const pf::FindEntry& e : pf::find_files(path + "\\" + m_pattern))
    if (!(e.attributes & pf::ATTR_DIRECTORY)) files.push_back(e.name);
  // Painting is off during the insertions so that a long listing does not flicker. It has to be
  // switched on again at the end, or the tree would stay unpainted.
  send(pw::WM_SETREDRAW, FALSE, 0);
  HCURSOR before = pw::set_cursor(pw::load_standard_cursor(pw::IDC_WAIT));
  // Every folder gets a dummy without a look inside, which saves a disk search per folder. An
  // empty folder therefore shows an expand button until it is expanded.
  for (const std::string& f : folders) add_dummy(add(item, f, kTreeFolder, kImageFolder));
  for (const std::string& f : files) add(item, f, kTreeFile, kImageFile);
  pw::set_cursor(before);
  send(pw::WM_SETREDRAW, TRUE, 0);
}

bool DirTree::on_notify(const pw::NMTREEVIEW& nm) {
  if (nm.hdr.hwndFrom != m_tree || nm.hdr.code != pw::TVN_ITEMEXPANDED) return false;
  HTREEITEM item = nm.itemNew.hItem;
  if (nm.action == pw::TVE_EXPAND) {
    list_children(item);
  } else if (nm.action == pw::TVE_COLLAPSE) {
    // The dummy takes the place of the dropped children so that the expand button stays, and the
    // next expansion reads the disk again.
    clear_children(item);
    add_dummy(item);
  }
  return true;
}

std::string DirTree::text(HTREEITEM item) const {
  char buf[kTextRoom];
  pw::TVITEM tv;
  tv.mask = pw::TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buf;
  tv.cchTextMax = sizeof buf;
  if (!send(pw::TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return {};
  return buf;
}

LPARAM DirTree::value(HTREEITEM item) const {
  pw::TVITEM tv;
  tv.mask = pw::TVIF_PARAM;
  tv.hItem = item;
  send(pw::TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
  return tv.lParam;
}

// Climbs from the item to its root and puts each text in front: "a.txt", then "DOC\a.txt", then
// "C:\DOC\a.txt". Item 0 gives an empty path.
std::string DirTree::full_path(HTREEITEM item) const {
  std::string path;
  for (HTREEITEM i = item; i; i = static_cast<HTREEITEM>(send(pw::TVM_GETNEXTITEM, pw::TVGN_PARENT, i))) {
    std::string t = text(i);
    path = path.empty() ? t : t + "\\" + path;
  }
  // In Shift-JIS the second byte of a character can have the value of a backslash. The boundary
  // check keeps such a character whole and removes real separators only.
  while (!path.empty() && path.back() == '\\' && yorb::text::is_char_boundary(path, path.size() - 1))
    path.pop_back();
  return path;
}

// Looks at direct children only, or at the drives when parent is 0, and returns 0 when no text
// matches.
HTREEITEM DirTree::find_child(HTREEITEM parent, const std::string& name) const {
  HTREEITEM c = static_cast<HTREEITEM>(parent ? send(pw::TVM_GETNEXTITEM, pw::TVGN_CHILD, parent)
                                              : send(pw::TVM_GETNEXTITEM, pw::TVGN_ROOT, 0));
  for (; c; c = static_cast<HTREEITEM>(send(pw::TVM_GETNEXTITEM, pw::TVGN_NEXT, c)))
    if (same_name(text(c), name)) return c;
  return 0;
}

// Expands the drive, then each component of the folder text under the one
// before; once a component is missing the later ones are sought among the
// drives. The walk ends at the first empty component and selects nothing.
void DirTree::open_at(const std::string& drive, const char* folder) {
  if (drive.empty()) return;
  HTREEITEM at = find_child(0, drive);
  if (!at) return;
  // Children are listed only by on_notify, so the search below finds a folder only if the
  // notification of this expansion has been handled by then.
  send(pw::TVM_EXPAND, pw::TVE_EXPAND, static_cast<LPARAM>(at));
  if (!folder) return;
  std::string rest = folder;
  while (true) {
    // "DOC\2020" is taken as "DOC" and then "2020", where no separator is left and the walk ends.
    // A leading backslash makes the first component empty, so only the drive is expanded.
    size_t cut = yorb::text::find_single_byte(rest, '\\');
    std::string part = rest.substr(0, cut);
    if (part.empty()) return;
    HTREEITEM found = find_child(at, part);
    if (found) send(pw::TVM_EXPAND, pw::TVE_EXPAND, static_cast<LPARAM>(found));
    at = found;
    if (cut == std::string::npos) return;
    rest = rest.substr(cut + 1);
  }
}

}  // namespace yorb::dialogs
