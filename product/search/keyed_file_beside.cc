// The new keyed file beside a data file, renamed over it when complete.
#include "product/search/keyed_file_beside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/util/message_box.h"
#include "platform/fs/paths.h"
#include "product/search/conversion_steps.h"
#include "shared/record_codes.h"

namespace search {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kOpenExclusive = -4;

// The record manager keeps a log and an index beside each file; a log left
// by the former file would be replayed into the new one.
void remove_logs(const fs::path& file) {
  std::error_code ec;
  fs::remove(file.string() + "-wal", ec);
  fs::remove(file.string() + "-shm", ec);
}

void sync_path(const fs::path& p, int flags) {
  int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

KeyedFileBeside::KeyedFileBeside(PCC& pcc, HWND owner, unsigned file) : m_pcc(pcc), m_owner(owner), m_file(file) {
  char* slot_path = pcc.lpIocs->FilePath[iocs_slot(static_cast<int>(file))];
  m_path.assign(slot_path, strnlen(slot_path, kIocsFilePathSize));
  m_new_path = m_path + "~";
  if (m_path.empty() || m_new_path.size() >= kIocsFilePathSize) {
    char text[400];
    std::snprintf(text, sizeof text, "ファイル[%s]の、\n作業ファイルを作れません。", m_path.c_str());
    OkMessageBox(owner, pcc.MsgCaption, text);
    return;
  }
  std::memcpy(slot_path, m_new_path.c_str(), m_new_path.size() + 1);
  m_swapped = true;
  m_ready = true;
}

KeyedFileBeside::~KeyedFileBeside() {
  restore_path();
  if (m_ready) remove_new_file();
}

void KeyedFileBeside::restore_path() {
  if (!m_swapped) return;
  char* slot_path = m_pcc.lpIocs->FilePath[iocs_slot(static_cast<int>(m_file))];
  std::memcpy(slot_path, m_path.c_str(), m_path.size() + 1);
  m_swapped = false;
}

void KeyedFileBeside::remove_new_file() {
  if (auto native = platform::fs::to_native(m_new_path)) {
    std::error_code ec;
    fs::remove(*native, ec);
    remove_logs(*native);
  }
}

bool KeyedFileBeside::commit() {
  restore_path();
  auto native = platform::fs::to_native(m_path);
  auto new_native = platform::fs::to_native(m_new_path);
  if (!m_ready || !native || !new_native) return false;
  // The data file must be open nowhere, as for a create: an exclusive open
  // proves it (and reports a refusal).
  std::error_code ec;
  if (fs::exists(*native, ec)) {
    OpenKeyedFile old(m_pcc, m_owner, m_file);
    if (!old.open(kOpenExclusive)) return false;
    old.close();
  }
  sync_path(*new_native, O_RDONLY);
  remove_logs(*native);
  fs::rename(*new_native, *native, ec);
  if (ec) {
    char text[400];
    std::snprintf(text, sizeof text, "ファイル[%s]を、\n置き換え出来ません。", m_path.c_str());
    OkMessageBox(m_owner, m_pcc.MsgCaption, text);
    return false;
  }
  sync_path(native->parent_path(), O_RDONLY | O_DIRECTORY);
  m_ready = false;
  return true;
}

}  // namespace search
