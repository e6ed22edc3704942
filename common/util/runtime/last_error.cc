// The thread's last error and the system's texts for the error codes.
#include "common/util/runtime/last_error.h"

#include <cstdio>

#include "common/util/runtime/bounded_copy.h"
#include "platform/proc/spawn.h"

namespace yorb::runtime {

namespace {

thread_local DWORD t_last_error = 0;

struct ErrorText {
  DWORD code;
  const char* text;
};

constexpr ErrorText kTexts[] = {
    {ERROR_SUCCESS, "この操作は正常に終了しました。"},
    {ERROR_FILE_NOT_FOUND, "指定されたファイルが見つかりません。"},
    {ERROR_PATH_NOT_FOUND, "指定されたパスが見つかりません。"},
    {ERROR_ACCESS_DENIED, "アクセスが拒否されました。"},
    {ERROR_INVALID_HANDLE, "ハンドルが無効です。"},
    {ERROR_NOT_ENOUGH_MEMORY, "この処理に必要な記憶域が不足しています。"},
    {ERROR_GEN_FAILURE, "システムに接続されたデバイスが動作していません。"},
    {ERROR_INVALID_PARAMETER, "パラメータが間違っています。"},
    {ERROR_BUFFER_OVERFLOW, "ファイル名が長すぎます。"},
    {ERROR_INSUFFICIENT_BUFFER, "システム コールに渡されたデータ領域が小さすぎます。"},
    {ERROR_BAD_EXE_FORMAT, "有効なアプリケーションではありません。"},
    {ERROR_NO_SUCH_USER, "指定されたユーザーは存在しません。"},
    {ERROR_INVALID_WINDOW_HANDLE, "ウィンドウ ハンドルが無効です。"},
};

}  // namespace

DWORD last_error() { return t_last_error; }

void set_last_error(DWORD code) { t_last_error = code; }

void set_last_error_from_errno(int error) { t_last_error = platform::proc::platform_error(error); }

std::string system_text(DWORD code) {
  for (const auto& t : kTexts)
    if (t.code == code) return std::string(t.text) + "\r\n";
  return {};
}

}  // namespace yorb::runtime

YORB_EXPORT void LastErrorMsg(char* buffer) {
  if (!buffer) return;
  const DWORD code = yorb::runtime::last_error();
  char head[16];
  std::snprintf(head, sizeof head, "%lu:", static_cast<unsigned long>(code));
  yorb::runtime::copy_bounded(head + yorb::runtime::system_text(code), buffer, kLastErrorMsgSize);
}
