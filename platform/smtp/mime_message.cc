/*
 * Builds mail messages as text: header values, body and attachments are brought into a form that
 * mail servers pass on unchanged. header_text and body_text turn Shift-JIS into header values and
 * a labelled body for the caller to put in a MimeMessage, and load_attachment fills its
 * attachments. render then joins it all, as a single text part or as a multipart with one part per
 * attachment. Long non-ASCII text is cut by word_chunks at whole characters and joined again by
 * folded_words.
 */
#include "platform/smtp/mime_message.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>

#include "platform/codepage/jis_x0208.h"
#include "platform/codepage/sjis.h"
#include "platform/codepage/utf8.h"
#include "platform/fs/paths.h"
#include "platform/smtp/base64.h"

namespace platform::smtp {
namespace {

// Control characters fail too, tab, CR and LF among them, so text with a line break is not passed
// into a header as it is. Empty text passes.
bool plain_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string boundary() {
  std::random_device rd;
  char buf[64];
  // The result has 27 characters, 11 fixed and 16 random hex digits, well under the 70 that MIME
  // allows. Its "=" is why render puts it in quotes.
  std::snprintf(buf, sizeof buf, "----=_Part_%08x%08x", rd(), rd());
  return buf;
}

// The encoding named here must match what text_body does, so both go by body_base64.
std::string text_part_headers(const MimeMessage& m) {
  return "Content-Type: text/plain; charset=" + m.charset + "\r\nContent-Transfer-Encoding: " +
         (m.body_base64 ? "base64" : "7bit") + "\r\n";
}

// RFC 2231 attribute characters that stand for themselves.
bool attribute_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The file name parameters of an attachment's two part headers: plain
// ASCII as a quoted string; any other name as RFC 2231 "filename*" in
// UTF-8 (cut into numbered pieces that keep the lines short), which
// current readers decode whole, with an encoded word in "name" for old
// readers: ISO-2022-JP where the name fits JIS X 0208, UTF-8 otherwise.
struct PartName {
  std::string type_param, disposition_param;
};

PartName part_name(std::string_view sjis) {
  // A quote or backslash would need escaping inside the quoted string, so such a name takes the
  // encoded form although it is ASCII.
  if (plain_ascii(sjis) && sjis.find('"') == std::string_view::npos && sjis.find('\\') == std::string_view::npos) {
    const std::string quoted = "\"" + std::string(sjis) + "\"";
    return {" name=" + quoted, " filename=" + quoted};
  }
  const std::string utf8 = codepage::to_utf8(sjis);
  // Folded words, so that a long name keeps the lines short.
  const bool jis = codepage::to_iso2022jp(sjis).has_value();
  auto to_jis = [](std::string_view run) { return codepage::to_iso2022jp(run).value_or(""); };
  auto to_utf8 = [](std::string_view run) { return codepage::to_utf8(run); };
  PartName p;
  p.type_param = "\r\n name=\"" +
                 (jis ? folded_words("ISO-2022-JP", word_chunks(sjis, kWordBytes, to_jis))
                      : folded_words("UTF-8", word_chunks(sjis, kWordBytes, to_utf8))) +
                 "\"";
  constexpr size_t kPieceChars = 60;
  // The first piece alone names the charset, and its 7 characters count towards the 60. A name of
  // 54 escaped bytes gives 17 escapes (58 characters), then 20 (60), then 17 (51).
  std::vector<std::string> pieces(1, "UTF-8''");
  for (unsigned char c : utf8) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    std::string one = attribute_char(c) ? std::string(1, static_cast<char>(c)) : std::string(escaped);
    // An escape such as "%E3" is added whole and so never split. A character's bytes may fall into
    // two pieces, as readers join the pieces before they decode the charset.
    if (pieces.back().size() + one.size() > kPieceChars) pieces.emplace_back();
    pieces.back() += one;
  }
  if (pieces.size() == 1) {
    p.disposition_param = "\r\n filename*=" + pieces[0];
    return p;
  }
  // Several pieces are numbered "filename*0*=", "filename*1*=" and so on, with a ";" before each
  // but the first; a single piece has no number.
  for (size_t i = 0; i < pieces.size(); ++i)
    p.disposition_param += std::string(i ? ";" : "") + "\r\n filename*" + std::to_string(i) + "*=" + pieces[i];
  return p;
}

std::string text_body(const MimeMessage& m) {
  if (m.body_base64) return base64(m.body, 76);
  std::string b = m.body;
  // In a multipart, render sets the next boundary right behind this text, and a boundary counts
  // only at the start of a line.
  if (!b.empty() && b.back() != '\n') b += "\r\n";
  return b;
}

}  // namespace

// A second character ":" marks the drive form, and a path that cannot be mapped becomes empty and
// so NotFound. `out` is written only when the result is Ok.
AttachResult load_attachment(const std::string& path, Attachment& out) {
  if (path.empty()) return AttachResult::NotFound;
  std::filesystem::path native = path.size() > 1 && path[1] == ':'
                                     ? platform::fs::to_native(path).value_or(std::filesystem::path{})
                                     : std::filesystem::path(path);
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return AttachResult::NotFound;
  // Checked before opening, since opening a FIFO would block until something writes to it.
  // Directories end here too.
  if (!S_ISREG(st.st_mode)) return AttachResult::CannotOpen;
  std::ifstream in(native, std::ios::binary);
  if (!in) return AttachResult::CannotOpen;
  out.data.assign(std::istreambuf_iterator<char>(in), {});
  out.name = native.filename().string();
  return AttachResult::Ok;
}

std::string encoded_word(std::string_view charset, std::string_view bytes) {
  return "=?" + std::string(charset) + "?B?" + base64(bytes) + "?=";
}

std::vector<std::string> word_chunks(std::string_view sjis, size_t max_bytes,
                                     const std::function<std::string(std::string_view)>& convert) {
  std::vector<std::string> chunks;
  size_t start = 0;
  std::string done;  // the converted run from `start` up to the last character taken
  for (size_t i = 0; i < sjis.size();) {
    size_t next = i + codepage::char_length(sjis, i);
    // The whole run is converted again for each character, because lengths do not simply add up:
    // ISO-2022-JP puts escape sequences around a run. With Shift_JIS, 20 two-byte characters and a
    // limit of 36 give chunks of 36 and 4 bytes.
    std::string longer = convert(sjis.substr(start, next - start));
    // When the run grows too long, the finished part is stored and the same character starts the
    // next one. Without `i > start`, a single character over the limit would be tried forever.
    if (longer.size() > max_bytes && i > start) {
      chunks.push_back(done);
      start = i;
      continue;
    }
    done = std::move(longer);
    i = next;
  }
  if (start < sjis.size()) chunks.push_back(done);
  return chunks;
}

// Readers drop the line break and blank between two encoded words, so folding adds no space to the
// text.
std::string folded_words(std::string_view charset, const std::vector<std::string>& chunks) {
  std::string out;
  for (const std::string& c : chunks) out += (out.empty() ? "" : "\r\n ") + encoded_word(charset, c);
  return out.empty() ? encoded_word(charset, "") : out;
}

std::string header_text(std::string_view sjis) {
  if (plain_ascii(sjis) && sjis.size() <= 76) return std::string(sjis);
  if (codepage::within_jis_x0208(sjis))
    return folded_words("Shift_JIS", word_chunks(sjis, kWordBytes, [](std::string_view s) { return std::string(s); }));
  return folded_words("UTF-8", word_chunks(sjis, kWordBytes, [](std::string_view s) { return codepage::to_utf8(s); }));
}

// Either charset can give bytes above 0x7F, so a message with such a body needs body_base64 set;
// "7bit" would be untrue.
std::pair<std::string, std::string> body_text(std::string_view sjis) {
  if (codepage::within_jis_x0208(sjis)) return {"Shift_JIS", std::string(sjis)};
  return {"UTF-8", codepage::to_utf8(sjis)};
}

std::string rfc5322_date(std::time_t t) {
  struct tm tmv;
  localtime_r(&t, &tmv);
  char buf[64];
  // The English names whatever the process's locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Minutes east of UTC, with the sign printed apart: 32400 s gives 540 and "+0900", -12600 s
  // gives -210 and "-0330".
  long off = tmv.tm_gmtoff / 60;
  std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tmv.tm_wday], tmv.tm_mday,
                months[tmv.tm_mon], tmv.tm_year + 1900, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, off < 0 ? '-' : '+',
                std::labs(off) / 60, std::labs(off) % 60);
  return buf;
}

std::string message_id() {
  // Tells apart ids made by one process within the same second; atomic, so threads do not draw the
  // same number.
  static std::atomic<unsigned> counter{0};
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  char buf[384];
  std::snprintf(buf, sizeof buf, "<%ld.%d.%u@%s>", static_cast<long>(std::time(nullptr)), static_cast<int>(getpid()),
                counter++, host[0] ? host : "localhost");
  return buf;
}

// Header names and values are written as given, so the caller must have encoded them, for example
// with header_text.
std::string render(const MimeMessage& m) {
  std::string out;
  for (const auto& [name, value] : m.headers) out += name + ": " + value + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  if (m.attachments.empty()) {
    out += text_part_headers(m) + "\r\n" + text_body(m);
    return out;
  }
  std::string b = boundary();
  out += "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n";
  out += "--" + b + "\r\n" + text_part_headers(m) + "\r\n" + text_body(m);
  for (const auto& a : m.attachments) {
    const PartName name = part_name(a.name);
    out += "--" + b + "\r\nContent-Type: application/octet-stream;" + name.type_param +
           "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;" + name.disposition_param +
           "\r\n\r\n" + base64(a.data, 76);
  }
  // The two dashes after the boundary mark the end of the last part.
  out += "--" + b + "--\r\n";
  return out;
}

}  // namespace platform::smtp
