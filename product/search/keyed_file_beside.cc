// The new keyed file beside a data file, renamed over it when complete.
#include "product/search/keyed_file_beside.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/util/message_box.h"
#include "platform/btrieve/btrieve.h"
#include "platform/fs/paths.h"
#include "product/search/conversion_steps.h"
#include "shared/record_codes.h"

namespace search {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kOpenExclusive = -4;

// The record manager keeps a log and an index beside each file.
void remove_logs(const fs::path& file) {
  std::error_code ec;
  fs::remove(file.string() + "-wal", ec);
  fs::remove(file.string() + "-shm", ec);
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
  // The record manager puts it in place, holding the data file against
  // every opener from its own check to the rename: a process that opened
  // the old file just then would go on writing a file no longer there.
  if (BTRREPLACE(new_native->c_str(), native->c_str()) != 0) {
    char text[400];
    std::snprintf(text, sizeof text, "ファイル[%s]を、\n置き換え出来ません。", m_path.c_str());
    OkMessageBox(m_owner, m_pcc.MsgCaption, text);
    return false;
  }
  m_ready = false;
  return true;
}

}  // namespace search
