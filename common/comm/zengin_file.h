// The bank-transfer files: the five kinds, their file names and the fixed
// 120-byte records, shared by the writer of requests and the reader of
// results.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace yorb::comm {

inline constexpr size_t kZenginRecordSize = 120;
// The record type of a file's first record.
inline constexpr char kZenginHeaderType = '1';
inline constexpr char kZenginDataType = '2';

struct ZenginKind {
  const char* stem;         // request file
  unsigned code;            // kind code of the header record
  const char* result_stem;  // result file
};

// Kinds 1 to 5; null for any other kind.
const ZenginKind* zengin_kind(unsigned kind);

// folder + stem + the file number in eight digits ("%s%s%08lu"); the folder
// keeps its trailing separator.
std::string zengin_request_name(std::string_view folder, const ZenginKind& kind, uint32_t file_no);
// folder + result stem + the file number + ".txt".
std::string zengin_result_name(std::string_view folder, const ZenginKind& kind, uint32_t file_no);

inline constexpr const char* kZenginBadKind = "振込ファイルの種類[%u]が異常です。";
inline constexpr const char* kZenginCannotCloseHdr = "ファイル[HDR1]を、\nクローズ出来ません。";
inline constexpr const char* kZenginCannotRead = "ファイル[%s]を、\n読み込み出来ません。";
inline constexpr const char* kZenginResultMissing = "ファイル[%s]が、\n在りません。";
inline constexpr const char* kZenginNoHeader = "ファイル[%s]の先頭が、\nヘッダー・レコードではありません。";
// path, row number, field name
inline constexpr const char* kZenginFieldOverflow = "ファイル[%s]\n%u行目の%sが桁数を超えています。";
inline constexpr const char* kZenginSumOverflow = "ファイル[%s]\n合計金額が桁数を超えています。";
inline constexpr const char* kZenginNegativeAmount = "ファイル[%s]\n%u行目の金額がマイナスです。";
// path, the record's number in the file (the header is the first)
inline constexpr const char* kZenginBadRecord = "ファイル[%s]の%u番目のレコードが、\nデータ・レコードではありません。";
// path, the table's room in rows
inline constexpr const char* kZenginTableFull = "ファイル[%s]の明細が、\n表の%u行を超えています。";

// Ends the program with a box whose text is built from `format`.
[[noreturn]] void zengin_fatal(HWND owner, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace yorb::comm
