// The upload and download walks of FtpCopyDirectory.
#include "common/comm/ftp_folder_copy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "common/comm/ftp_folder_steps.h"
#include "common/util/file/file_handle.h"
#include "common/util/file/folder_stats.h"
#include "common/util/file/folder_walk.h"
#include "common/util/file/large_io.h"
#include "common/util/message_box.h"
#include "common/util/runtime/interrupt_dlg_box.h"
#include "common/util/runtime/last_error.h"
#include "common/util/runtime/message_pump.h"
#include "common/util/text/sjis_scan.h"
#include "platform/fs/paths.h"
#include "platform/settings/settings.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace pw = platform::win;
namespace net = platform::net;

namespace yorb::comm {

namespace {

// The most one read callback takes from the file; it also sizes the buffer of each upload level.
constexpr size_t kPiece = 32768;
constexpr size_t kMaxSubFolders = 300;
// The box goes up before the folder is listed, so the number of files is not yet known and the bar
// gets a fixed end.
constexpr unsigned kDownloadBarMaximum = 15;
// Deeper than any tree a dealer keeps, and than local paths may reach.
constexpr int kDefaultCopyDepth = 64;

// One folder level's progress box, when progress is asked for.
class LevelProgress {
 public:
  // The box object is made in any case, but its window only when progress is asked for. The
  // maximum and the hidden Cancel button are set before create().
  LevelProgress(HWND owner, bool shown, DWORD maximum, const std::string& title)
      : m_owner(owner), m_shown(shown), m_box(owner, "Ftp in Yorb32.DLL", yorb::runtime::kInterruptDlgYorb32) {
    if (!m_shown) return;
    m_box.m_maximum = maximum;
    m_box.m_cancel_visible = 0;
    m_box.create();
    if (m_box.hwnd()) pw::set_window_text(m_box.hwnd(), title);
  }
  // The update paints the box at once, without waiting for the next round of message handling.
  void step() {
    if (!m_shown || !m_box.progress()) return;
    pw::send_message(m_box.progress(), pw::PBM_STEPIT, 0, 0);
    pw::update_window(m_box.hwnd());
  }
  // The level's own files are done: the box goes (unless Cancel closed it).
  void finish() {
    // A level calls this before it goes into its sub-folders, so its box is gone before the next
    // level shows one. The owner is repainted straight away, as the copy goes on holding the
    // thread.
    if (!m_shown || m_box.m_interrupted) return;
    m_box.destroy();
    if (m_owner) {
      pw::invalidate(m_owner);
      pw::update_window(m_owner);
    }
  }

 private:
  HWND m_owner;
  bool m_shown;
  CInterruptDlgBox m_box;
};

// Backslashes turned into '/', whole Shift-JIS characters stepped.
std::string with_slashes(const std::string& path) {
  std::string out = path;
  for (size_t i = 0; i < out.size(); ++i) {
    // The second byte of a two-byte character can be 0x5C, the code of '\'. In 0x95 0x5C the lead
    // byte makes the loop skip the 0x5C, which would otherwise turn into '/' and spoil the name.
    if (yorb::text::is_lead_byte(out[i]) && i + 1 < out.size()) {
      ++i;
    } else if (out[i] == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

// The pattern must hold exactly one %s. The 256 spare bytes take the fixed text and the end zero;
// anything longer is cut by snprintf.
std::string format(const char* pattern, const std::string& value) {
  std::vector<char> text(value.size() + 256);
  std::snprintf(text.data(), text.size(), pattern, value.c_str());
  return text.data();
}

// Names kept in an unnamed temporary file, read back in order.
class SpooledNames {
 public:
  // The file may fail to open. Test ready() before add() or next(), which use the handle
  // unchecked. The system removes the file when it is closed.
  SpooledNames() : m_file(std::tmpfile()) {}
  ~SpooledNames() {
    if (m_file) std::fclose(m_file);
  }
  // A copy would close the same file twice.
  SpooledNames(const SpooledNames&) = delete;
  SpooledNames& operator=(const SpooledNames&) = delete;
  bool ready() const { return m_file != nullptr; }
  // Listed names never hold a line end.
  bool add(const std::string& name) {
    // The line end separates the names, which is why names with control bytes must be refused
    // before they get here. False means the disk write failed.
    return std::fwrite(name.data(), 1, name.size(), m_file) == name.size() && std::fputc('\n', m_file) != EOF;
  }
  bool next(std::string* name) {
    // The first read goes back to the start, which C also requires between writing and reading one
    // stream. Add all names before the first next(): "a\nb\n" then gives "a", "b" and false.
    if (!m_rewound) {
      std::rewind(m_file);
      m_rewound = true;
    }
    name->clear();
    for (int c; (c = std::fgetc(m_file)) != EOF;) {
      if (c == '\n') return true;
      name->push_back(static_cast<char>(c));
    }
    return false;
  }

 private:
  std::FILE* m_file;
  bool m_rewound = false;
};

// The deepest folder level a download visits (setting FtpCopyDepth).
int folder_copy_depth() {
  std::string v = platform::settings::get_or_empty("FtpCopyDepth");
  int n = v.empty() ? 0 : std::atoi(v.c_str());
  // An empty, non-numeric, zero or negative setting falls back to 64; "10" gives 10.
  return n > 0 ? n : kDefaultCopyDepth;
}

// Asks Retry or Cancel with the error of the failed transfer.
bool ask_retry(HWND owner, const std::string& caption, net::FtpResult result) {
  // The error has to be set first, because LastErrorMsg builds its text from it.
  set_transfer_error(result);
  char text[kLastErrorMsgSize];
  LastErrorMsg(text);
  // 4 is the Windows answer for Retry; anything else gives the file up.
  return RetryCancelMessageBox(owner, caption.c_str(), text) == 4;
}

net::FtpResult upload_one(HWND owner, net::FtpSession& ftp, HFILE file, const std::string& remote,
                          std::vector<char>& buffer) {
  // Starts at 0 on each call, so a retry sends the whole file again from the same open handle.
  int64_t offset = 0;
  std::function<size_t(char*, size_t)> read = [&](char* out, size_t room) -> size_t {
    // `room` is the space the session offers; taking the smaller value keeps the memcpy inside it.
    // With room for 8,192 bytes, 8,192 are read and the offset moves on by what was really read.
    size_t n = yorb::file::large_read(file, offset, buffer.data(), std::min(kPiece, room));
    std::memcpy(out, buffer.data(), n);
    offset += static_cast<int64_t>(n);
    MessageQueue(owner);
    return n;
  };
  MessageQueue(owner);
  return ftp.put(remote, read, yorb::file::file_length(file));
}

}  // namespace

// Each level enters its remote folder from the root, creating it if missing, and returns to the
// root before sending files by their full path. An empty local folder is therefore created on the
// server too. Sub-folders follow once this level's files are done and its box is gone.
FolderCopy copy_folder_up(HWND owner, const std::string& remote, const std::string& local, net::FtpSession& ftp,
                          bool progress) {
  const std::string remote_slash = with_slashes(remote);
  {
    // The files are counted only when a bar will show the number.
    LevelProgress box(owner, progress, progress ? FileCount(owner, local.c_str()) : 0, local);
    if (!remote.empty() &&
        !(change_to_root(owner, ftp, "SetCurrentDirectory(root)が失敗しました。4") &&
          walk_remote_folder(owner, ftp, remote, "CreateDirectory(cServerDir[%s])が失敗しました。5") &&
          change_to_root(owner, ftp, "SetCurrentDirectory(root)が失敗しました。6"))) {
      box.finish();
      return FolderCopy::failed;
    }
    std::vector<char> buffer(kPiece + 1);
    for (const auto& e : yorb::file::list_folder(local)) {
      MessageQueue(owner);
      if (yorb::file::is_folder(e) || yorb::file::is_dot_name(e.name)) continue;
      const std::string local_path = yorb::file::child_path(local, e.name);
      // A link may lead anywhere on this machine: only plain files go up.
      if (yorb::file::is_link(local_path)) continue;
      // "pub" and "x.txt" give "pub/x.txt". With an empty `remote` the bare name is used, which
      // lands in the root that the caller made current.
      const std::string remote_path = remote_slash + (remote.empty() ? "" : "/") + e.name;
      HFILE file = yorb::file::open_for_read(local_path);
      if (file == HFILE_ERROR) {
        // One unreadable file does not end the program, but the copy.
        stop_box(owner, "ftp", format("ファイル[%s]を、\nオープン出来ません。", local_path));
        box.finish();
        return FolderCopy::failed;
      }
      net::FtpResult r;
      for (;;) {
        r = upload_one(owner, ftp, file, remote_path, buffer);
        // The loop ends on success or on Cancel, and r keeps the last result for the test below.
        if (r == net::FtpResult::ok || !ask_retry(owner, remote_path, r)) break;
      }
      // Closed before the result is looked at, so a file given up does not leave its handle open.
      bool closed = yorb::file::close_file(file);
      if (!closed) stop_box(owner, "ftp", format("ファイル[%s]を、\nクローズ出来ません。", local_path));
      if (r != net::FtpResult::ok || !closed) {
        box.finish();
        return FolderCopy::failed;
      }
      box.step();
    }
    box.finish();
  }
  FolderCopy result = FolderCopy::whole;
  // The folder is listed a second time, so entries that changed during the upload are seen as they
  // are now.
  for (const auto& e : yorb::file::list_folder(local)) {
    if (!yorb::file::may_descend(local, e)) continue;
    MessageQueue(owner);
    FolderCopy r =
        copy_folder_up(owner, remote_slash + "/" + e.name, yorb::file::child_path(local, e.name), ftp, progress);
    // A failure below goes straight up, so no later sub-folder is started.
    if (r == FolderCopy::failed) return r;
    if (r == FolderCopy::partial) result = r;
  }
  return result;
}

// Works in three steps: the listing spools file names and creates the local sub-folders, then the
// files are fetched, then each sub-folder is copied by a call of its own. No transfer begins
// before the listing has ended.
FolderCopy copy_folder_down(HWND owner, const std::string& remote, const std::string& local, net::FtpSession& ftp,
                            bool progress, int depth) {
  // With the default of 64, level 64 is still copied and level 65 stops here.
  if (depth > folder_copy_depth()) {
    // A server can list a folder inside every folder: the copy stops here.
    pw::message_box(owner, format("フォルダーの階層が深すぎるので、コピーしません。\n%s", remote).c_str(),
                    "FtpCopyDirectoryGet", pw::MB_OK);
    return FolderCopy::partial;
  }
  FolderCopy result = FolderCopy::whole;
  // Parallel lists: the same index means the same folder on both sides, so they must be filled
  // together.
  std::vector<std::string> remote_folders, local_folders;
  {
    LevelProgress box(owner, progress, kDownloadBarMaximum, local);
    // The files below are fetched by bare name, so this folder has to stay current until the last
    // one is done.
    if (!remote.empty() && ftp.set_current_directory(remote) != net::FtpResult::ok) {
      pw::message_box(owner, "SetCurrentDirectory fault 1", "FtpCopyDirectoryGet", pw::MB_OK);
      box.finish();
      return FolderCopy::failed;
    }
    // The file names wait on disk while the listing runs: a listing of
    // any size costs no memory.
    SpooledNames files;
    // Returns true to go on with the listing, also after leaving an entry out. False, from a
    // failed write of a file name, ends it.
    auto take = [&](const net::FtpEntry& e) {
      MessageQueue(owner);
      // Has to come before the name test, which refuses "." and ".." and would mark an ordinary
      // listing as partial.
      if (e.folder && (e.name == "." || e.name == "..")) return true;
      // The server chooses these names: one that could leave the target
      // folder is not used.
      if (!safe_listed_name(e.name)) {
        result = FolderCopy::partial;
        return true;
      }
      if (!e.folder) return files.add(e.name);
      // The 301st sub-folder and later ones are left out, while files listed after them are still
      // taken.
      if (remote_folders.size() >= kMaxSubFolders) {
        pw::message_box(owner, "cSvrDir[] Max Cnt OVER & NO COPY", "AA", pw::MB_OK);
        result = FolderCopy::partial;
        return true;
      }
      const std::string local_path = yorb::file::child_path(local, e.name);
      // A link in the target is never followed: the files would land
      // wherever it points.
      if (is_local_link(local_path) || !ensure_local_folder(local_path)) {
        stop_box(owner, "販売管理", "Make Directroy(nextstrSearchDir)が失敗しました。9");
        result = FolderCopy::partial;
        return true;
      }
      remote_folders.push_back(remote + "/" + e.name);
      local_folders.push_back(local_path);
      return true;
    };
    // Without a temporary file the listing is not started, since `take` would write to a null
    // handle.
    net::FtpResult listed = files.ready() ? ftp.list(ftp.current_directory(), take) : net::FtpResult::local_error;
    if (listed != net::FtpResult::ok) {
      // A listing cut short names only part of the folder.
      pw::message_box(owner,
                        format("フォルダー[%s]の一覧を読めません。", remote.empty() ? ftp.current_directory() : remote)
                                .append("\n")
                                .append(net::describe(listed))
                                .c_str(),
                        "FtpCopyDirectoryGet", pw::MB_OK);
      box.finish();
      return FolderCopy::failed;
    }
    for (std::string name; files.next(&name);) {
      MessageQueue(owner);
      auto native = platform::fs::to_native(yorb::file::child_path(local, name));
      net::FtpResult r;
      for (;;) {
        // A name with no native local path counts as a local error, and nothing is fetched for it.
        r = native ? ftp.get_file(name, *native) : net::FtpResult::local_error;
        if (r == net::FtpResult::ok || !ask_retry(owner, name, r)) break;
        MessageQueue(owner);
      }
      if (r != net::FtpResult::ok) {
        box.finish();
        return FolderCopy::failed;
      }
      box.step();
    }
    box.finish();
  }
  // The temporary file and the box belong to the block above, so they are released before going
  // deeper and do not pile up with the depth.
  for (size_t i = 0; i < remote_folders.size(); ++i) {
    FolderCopy r = copy_folder_down(owner, remote_folders[i], local_folders[i], ftp, progress, depth + 1);
    if (r == FolderCopy::failed) return r;
    // Partial is remembered while the other sub-folders go on; only a failure ends the loop.
    if (r == FolderCopy::partial) result = r;
  }
  return result;
}

}  // namespace yorb::comm
