// Internet messages (RFC 5322 with MIME): header lines, a text body and
// file attachments, as the mail stand-ins and the TLS sender write them.
#pragma once
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::smtp {

struct Attachment {
  std::string name;  // shown file name (Shift-JIS; when not ASCII, RFC 2231 UTF-8 and an encoded word)
  std::string data;
};

struct MimeMessage {
  std::vector<std::pair<std::string, std::string>> headers;  // values already in header form
  std::string body;                                           // in `charset`
  std::string charset = "ISO-2022-JP";
  bool body_base64 = false;  // else 7bit
  std::vector<Attachment> attachments;
};

// Reads a file to attach; `path` in the system's form ("C:\\...") or
// native. The shown name is the file's own name.
enum class AttachResult { Ok, NotFound, CannotOpen };
AttachResult load_attachment(const std::string& path, Attachment& out);

// "=?charset?B?...?=" over the bytes.
std::string encoded_word(std::string_view charset, std::string_view bytes);

// Bytes of one encoded word at most, so that a word stays within the 75
// characters RFC 2047 allows and, with the header's name in front of it
// ("Subject: ", " name=\""), its line within 78.
inline constexpr size_t kWordBytes = 36;
// The Shift-JIS text cut into runs of whole characters whose `convert`ed
// form has at most `max_bytes` (a single longer character stands alone),
// each run converted.
std::vector<std::string> word_chunks(std::string_view sjis, size_t max_bytes,
                                     const std::function<std::string(std::string_view)>& convert);
// One encoded word per chunk, folded: CR LF and a blank between them, so
// no header line grows past what servers accept however long the text.
std::string folded_words(std::string_view charset, const std::vector<std::string>& chunks);

// A header value: the text as it is when plain printable ASCII of at most
// 76 characters, else folded encoded words in Shift_JIS, or in UTF-8 when
// it holds characters outside JIS X 0208 (NEC and IBM extensions), which a
// Shift_JIS reader does not know.
std::string header_text(std::string_view sjis);
// The charset label and bytes of a Shift-JIS text body: itself as
// Shift_JIS, or converted to UTF-8 under the same rule.
std::pair<std::string, std::string> body_text(std::string_view sjis);
// "Thu, 17 Dec 2026 13:07:00 +0900" of the local time zone.
std::string rfc5322_date(std::time_t t);
// A unique "<...@host>" message id.
std::string message_id();

// The whole message with CR LF line ends (MIME-Version and the content
// headers added; multipart/mixed when there are attachments).
std::string render(const MimeMessage& m);

}  // namespace platform::smtp
