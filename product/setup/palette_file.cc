// Reading the PALETTE file.
#include "product/setup/palette_file.h"

#include <cstdio>
#include <optional>

#include "common/util/message_box.h"
#include "platform/fs/paths.h"
#include "platform/settings/settings.h"
#include "product/setup/sjis_text.h"
#include "shared/dbms_block.h"

namespace setup {
namespace {

// The message buffer must have room for kDbmsSqlBufferSize bytes, as MsgBuf is expected to.
// Control does not come back, so read_palette goes on without a check of its own.
[[noreturn]] void fatal(HWND owner, const char* caption, char* message, const char* format, const std::string& path) {
  std::snprintf(message, kDbmsSqlBufferSize, format, path.c_str());
  AbnormalEndMessageBox(owner, caption, message);
}

}  // namespace

std::string palette_path(const char* data_dir) { return std::string(data_dir ? data_dir : "") + "\\PALETTE"; }

std::size_t read_palette(HWND owner, const char* caption, char* message, const char* data_dir, uint8_t* out,
                         std::size_t room) {
  std::string path = palette_path(data_dir);
  std::optional<std::filesystem::path> native = platform::fs::to_native(path);
  // A path that cannot be converted is treated like a file that cannot be opened.
  std::FILE* file = native ? std::fopen(native->c_str(), "rb") : nullptr;
  if (!file) fatal(owner, caption, message, "ファイル[%s]を、\nオープン出来ません。", path);
  // With an item size of 1 the result is a byte count. A short file is no error here;
  // load_color_table compares the count itself.
  std::size_t read = std::fread(out, 1, room, file);
  if (std::fclose(file) != 0) fatal(owner, caption, message, "ファイル[%s]を、\nクローズ出来ません。", path);
  return read;
}

bool is_file_server(const char* computer_name) {
  std::string server = platform::settings::get_or_empty("FileServerName");
  // Without the setting, no machine counts as the file server.
  if (server.empty()) return false;
  std::string_view name = computer_name ? std::string_view(computer_name) : std::string_view();
  // A match anywhere in the name is enough: the setting "srv" becomes "SRV" and is found in
  // "SRV01".
  return find_text(name, upper_ascii(server)) != std::string_view::npos;
}

}  // namespace setup
