// The texts a spreadsheet run shows (Shift-JIS at run time).
#pragma once
#include <initializer_list>
#include <string>

namespace yorb::tabulo::msg {

// Holds the wording of the run's message boxes as byte strings, apart from the code that decides
// when to show them. Texts with "%s" go through fill, which takes the arguments in the order of
// the placeholders, so rewording must keep that order.
inline constexpr const char* kPageRowsOver = "行数(1Page)オーバー";
inline constexpr const char* kColumnsOver = "桁数オーバー";
inline constexpr const char* kCannotOpen = "ファイル[%s]を、\nオープン出来ません。";
inline constexpr const char* kCannotClose = "ファイル[%s]を、\nクローズ出来ません。";
inline constexpr const char* kDeleteFault1 = "DeleteFile Fault 1(%s)";
inline constexpr const char* kDeleteFault3 = "DeleteFile Fault 3(%s)";
inline constexpr const char* kDeleteFault4 = "DeleteFile Fault 4(%s)";
inline constexpr const char* kProgressTitle = "Excelへ転送";

// The start by command.
inline constexpr const char* kStartCaption = "Tabulo32";
// start_by_command picks among these four by platform error code: 8, 3, 193 and 2 in this order.
inline constexpr const char* kOutOfMemory = "メモリ不足またはリソース不足です。";
inline constexpr const char* kPathNotFound = "指定されたパスが見つかりません。";
inline constexpr const char* kBadExe = "指定された.EXEファイルが無効です。";
inline constexpr const char* kFileNotFound = "指定されたファイルが見つかりません。";

// Refusals of jobs outside the format, and the run's own failures.
inline constexpr const char* kNoPageRows = "行数(1Page)が０です。";
inline constexpr const char* kNoColumns = "桁数が０です。";
inline constexpr const char* kNoBlockRows = "明細ブロックの行数(BlockRows)が０です。";
inline constexpr const char* kBadJobLine = "ファイル[%s]の%s";
inline constexpr const char* kWrongPassword = "ファイル[%s]を、\nオープン出来ません。\nパスワードが正しくありません。";
// The second argument is the error's text; the format and value passes put the job line number
// before it.
inline constexpr const char* kSheetFault = "ファイル[%s]の処理中にエラーが発生しました。\n%s";
inline constexpr const char* kCannotSave = "ファイル[%s]を、\n保存出来ません。\n%s";
inline constexpr const char* kMacroNotRun = "マクロ[%s]は実行しません。\n印刷を続けます。";
inline constexpr const char* kNoViewer = "プレビューを表示するプログラムがありません。";
inline constexpr const char* kNothingToPrint = "印刷する範囲がありません。";
// Takes "%d" through snprintf, not fill; ColumnCharN formats it into 64 bytes, so longer wording
// would be cut.
inline constexpr const char* kBadColumnNumber = "列番号[%d]は1～702の範囲で指定してください。";
inline constexpr const char* kPrintFailed = "印刷出来ません。";
inline constexpr const char* kControlCodePrinter =
    "プリンタ[%s]は制御コードで印刷するプリンタです。\nブックのページは印刷出来ません。";
inline constexpr const char* kRenderTitle = "ページを作成中";
inline constexpr const char* kResultsMissing =
    "数式の計算結果を保存出来ませんでした。\n(LibreOffice Calc: soffice)\n計算結果は、ブックを開いた時に計算されます。";
inline constexpr const char* kUncomputableSaved =
    "次の数式はLibreOffice Calcで計算出来ないため、計算結果を保存していません。\n"
    "計算結果は、ブックを開いた時に計算されます。\n%s";
inline constexpr const char* kUncomputablePrinted =
    "次の数式はLibreOffice Calcで計算出来ないため、正しく表示・印刷されません。\n%s";
inline constexpr const char* kPartsNotCopied =
    "ファイル[%s]の次の部分は、各ページに写せないため、元の位置のままです。\n%s";
// Not shown when the user cancelled the conversion.
inline constexpr const char* kRenderFailed = "ページを作成出来ません。\n(LibreOffice Calc: soffice)";

// The text with each "%s" replaced by the next argument in turn.
inline std::string fill(const char* format, std::initializer_list<std::string> args) {
  std::string out = format;
  size_t at = 0;
  for (const auto& a : args) {
    // A "%s" left without an argument stays in the text, and surplus arguments are dropped.
    at = out.find("%s", at);
    if (at == std::string::npos) break;
    out.replace(at, 2, a);
    // Skips the inserted text, so a "%s" inside a file name is not filled: "[%s] %s" with "%s" and
    // "b" gives "[%s] b".
    at += a.size();
  }
  return out;
}

}  // namespace yorb::tabulo::msg
