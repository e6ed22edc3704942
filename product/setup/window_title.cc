// WindowText and its caption.
#include "product/setup/window_title.h"

#include <cstdio>
#include <cstring>

#include "common/util/date/era.h"
#include "common/util/date/today.h"
#include "common/util/text/trim_cut.h"
#include "platform/codepage/sjis.h"
#include "platform/settings/settings.h"
#include "platform/win/window.h"
#include "product/setup/base_info.h"
#include "product/setup/sjis_text.h"

namespace setup {
namespace {

// Builds a window caption from the work area and sets it on the window. window_text drives the
// rest: it loads the base information, turns two dates into era texts, strips the association
// name, and adds the hosts only on a listed computer. format_caption then joins the parts and cuts
// them to the buffer. Both dates pass through the one DateRec, so each must be turned into text
// before the next is loaded.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

std::string host_text(const DbmsBlock& block) {
  // The connection parameter wins when it is set; PgHost is the fallback. The length is bounded in
  // both cases, so a missing NUL does not lead past kDbmsTextSize.
  const char* host = block.ConnParam[kParamHost] ? block.ConnParam[kParamHost] : block.PgHost;
  return std::string(host, strnlen(host, kDbmsTextSize));
}

std::string trim_blanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string era_date_text(const DateRecord& rec) {
  char text[32];
  // The widths are minimums that pad with zeros: 6, 5, 7 gives "06.05.07".
  std::snprintf(text, sizeof text, "%02u.%02u.%02u", static_cast<unsigned>(rec.EraYear),
                static_cast<unsigned>(rec.EraMonth), static_cast<unsigned>(rec.EraDay));
  return text;
}

// A comma is below 0x40 and so never a Shift-JIS trail byte.
bool listed_computer(std::string_view computer, std::string_view list) {
  if (computer.empty()) return false;
  std::size_t at = 0;
  while (at <= list.size()) {
    // Without a further comma the name runs to the end of the list. For "A, B" the commas are 1
    // and 4, so `at` goes 0, 2, 5 and the loop ends past the size of 4.
    std::size_t comma = std::min(list.find(',', at), list.size());
    std::string name = trim_blanks(list.substr(at, comma - at));
    if (!name.empty() && platform::codepage::equal_ignore_case(name, computer)) return true;
    at = comma + 1;
  }
  return false;
}

void format_caption(char* out, std::size_t size, const CaptionParts& p) {
  std::string caption = p.title + "《" + p.association + "》【ソルテWeb互換品番検索32 v2.05】《" + p.today +
                        "》[処理日:" + p.processing + "]";
  if (p.with_hosts) caption += "(" + p.host1 + ":" + p.host2 + ")";
  // One byte is kept back for the NUL; a size of 0 would wrap around here, hence the minimum of 1.
  std::size_t length = fit_chars(caption, size - 1);
  std::memcpy(out, caption.data(), length);
  out[length] = '\0';
}

bool window_text(PCC& pcc, HWND wnd) {
  if (!base_inf_get(pcc, wnd)) return false;

  Today(wnd, pcc.MsgCaption, &pcc.TodayTm);
  // Nothing is added to year or month, so the date relies on Today giving a full year and a month
  // counted from 1: 2024, 5, 7 becomes 20240507.
  pcc.DateRec.Date =
      static_cast<uint32_t>(pcc.TodayTm.tm_year * 10000 + pcc.TodayTm.tm_mon * 100 + pcc.TodayTm.tm_mday);
  ChrToJpn(wnd, pcc.MsgCaption, &pcc.DateRec);
  std::snprintf(pcc.WorkBuf, sizeof pcc.WorkBuf, "%s", era_date_text(pcc.DateRec).c_str());

  // Replaces today's date, so DateRec holds the processing date when window_text returns.
  pcc.DateRec.Date = base_inf(pcc.RecordArea1).f01002;
  ChrToJpn(wnd, pcc.MsgCaption, &pcc.DateRec);
  std::snprintf(pcc.MsgBuf, sizeof pcc.MsgBuf, "%s", era_date_text(pcc.DateRec).c_str());

  std::string association = field_text(pcc.AssociationName);
  BlankCut(wnd, pcc.MsgCaption, association.data(), association.data(), 3);

  CaptionParts parts;
  parts.title = field_text(pcc.Title);
  // c_str() ends the copy at the first NUL. BlankCut works in place through data() and cannot
  // change the string's own size, so copying the string itself would carry the old length along.
  parts.association = association.c_str();
  parts.today = pcc.WorkBuf;
  parts.processing = pcc.MsgBuf;
  parts.with_hosts =
      listed_computer(field_text(pcc.ComputerName), platform::settings::get_or_empty("CaptionHostComputers"));
  if (parts.with_hosts) {
    parts.host1 = host_text(pcc.Dbms1);
    parts.host2 = host_text(pcc.Dbms2);
  }
  format_caption(pcc.CaptionBuf, sizeof pcc.CaptionBuf, parts);
  platform::win::set_window_text(wnd, pcc.CaptionBuf);
  return true;
}

}  // namespace setup
