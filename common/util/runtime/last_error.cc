// The thread's last error and the system's texts for the error codes.
#include "common/util/runtime/last_error.h"

#include <cstdio>

#include "common/util/runtime/bounded_copy.h"
#include "platform/proc/last_error.h"

namespace yorb::runtime {

namespace {

// Hands the last error code to and from the platform layer and turns codes into Japanese texts
// from a fixed table. LastErrorMsg reads the code, looks up its text and writes both into the
// caller's buffer through the bounded copy. No code is cached here, so each read reflects what the
// platform holds at that moment.
struct ErrorText {
  DWORD code;
  const char* text;
};

// Entries carry no line end, since system_text appends CR LF to the one it finds.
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
    {ERROR_DISK_FULL, "ディスクに十分な空き領域がありません。"},
    {ERROR_INSUFFICIENT_BUFFER, "システム コールに渡されたデータ領域が小さすぎます。"},
    {ERROR_BAD_EXE_FORMAT, "有効なアプリケーションではありません。"},
    {ERROR_NO_SUCH_USER, "指定されたユーザーは存在しません。"},
    {ERROR_INVALID_WINDOW_HANDLE, "ウィンドウ ハンドルが無効です。"},
    {ERROR_NO_MORE_FILES, "ファイルがもうありません。"},
    {ERROR_ALREADY_EXISTS, "既に存在するファイルを作成することはできません。"},
    {ERROR_NOT_FOUND, "要素が見つかりません。"},
    {ERROR_CANNOT_FIND_WND_CLASS, "ウィンドウ クラスが見つかりません。"},
    {ERROR_CLASS_ALREADY_EXISTS, "クラスは既に存在します。"},
    {ERROR_INVALID_INDEX, "インデックスが無効です。"},
    {ERROR_CLIPBOARD_NOT_OPEN, "スレッドはクリップボードを開いていません。"},
    {ERROR_NO_SYSTEM_RESOURCES, "システム リソースが不足しているため、要求されたサービスを完了できません。"},
    {ERROR_TIMEOUT, "この操作はタイムアウト期間が経過したため終了しました。"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "指定されたリソース名がイメージ ファイル内に見つかりません。"},
};

}  // namespace

// The platform keeps the value, so what any module's platform call left is
// what every module reads.
DWORD last_error() { return platform::get_last_error(); }

void set_last_error(DWORD code) { platform::set_last_error(code); }

void set_last_error_from_errno(int error) { platform::set_last_error_from_errno(error); }

std::string system_text(DWORD code) {
  for (const auto& t : kTexts)
    if (t.code == code) return std::string(t.text) + "\r\n";
  return {};
}

}  // namespace yorb::runtime

YORB_EXPORT void LastErrorMsg(char* buffer) {
  if (!buffer) return;
  // Taken before the other calls, so nothing they do can change the code being reported.
  const DWORD code = yorb::runtime::last_error();
  // Room enough for a 32-bit code: at most 10 digits, the colon and the NUL make 12 bytes.
  char head[16];
  std::snprintf(head, sizeof head, "%lu:", static_cast<unsigned long>(code));
  // The buffer's real size is unknown here, so the caller must provide kLastErrorMsgSize bytes; a
  // longer text is cut on a character boundary.
  yorb::runtime::copy_bounded(head + yorb::runtime::system_text(code), buffer, kLastErrorMsgSize);
}
