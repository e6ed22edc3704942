// Search-word expansion: spelling variants of kana words and the LIKE
// condition on stored text columns built from them.
#include "common/util/text/search_words.h"

#include "common/util/text/pending_messages.h"
#include "common/util/text/search_words_ops.h"
#include "common/util/text/sjis_scan.h"
#include "common/util/text/stored_codes.h"
#include "common/util/text/stored_text_ops.h"
#include "common/util/text/trim_cut_ops.h"
#include "common/util/text/width_ops.h"
#include "shared/sql_text.h"

namespace yorb::text {
namespace {

struct Spelling {
  const char* large;
  const char* small;
};

// Loan words written with large or small kana; applied in this order.
constexpr Spelling KanaSpellingTable[8] = {{"ﾊﾟﾂﾄ", "ﾊﾟｯﾄ"}, {"ｷﾂﾄ", "ｷｯﾄ"}, {"ﾃﾞｲｽｸ", "ﾃﾞｨｽｸ"}, {"ﾌｱ", "ﾌｧ"},
                                           {"ﾌﾕ", "ﾌｭ"},     {"ﾛﾂﾄ", "ﾛｯﾄ"}, {"ﾄﾞﾗﾂｸ", "ﾄﾞﾗｯｸ"}, {"ｱﾂｼｰ", "ｱｯｼｰ"}};

constexpr char kHyphen = '-';
constexpr char kLongVowel = '\xB0';  // ｰ
constexpr size_t kSearchTextLimit = 4095;
constexpr char kHalfWidthComma = '\xA4';  // ､

// Exchanges `from` for `to` from the left while the character before each
// occurrence is a half-width katakana; the first occurrence that is not
// (or that starts the word) ends the exchange. Returns the count exchanged.
size_t exchange_marks(std::string& word, char from, char to) {
  size_t count = 0;
  bool after_kana = false;
  for (SjisScanner s(word); !s.done(); s.next()) {
    bool single = s.width() == 1;
    if (single && word[s.pos()] == from) {
      if (!after_kana) break;
      word[s.pos()] = to;
      ++count;
    }
    after_kana = single && is_half_width_kana(static_cast<unsigned char>(word[s.pos()]));
  }
  return count;
}

size_t apply_spellings(std::string& word, bool to_small) {
  size_t count = 0;
  for (const auto& rule : KanaSpellingTable)
    count += to_small ? replace_chars(word, rule.large, rule.small) : replace_chars(word, rule.small, rule.large);
  return count;
}

void append_like_literal(std::string& out, std::string_view pattern) { sqltext::append_like_literal(out, pattern); }

std::vector<std::string> split_words(std::string text) {
  for (size_t at = find_single_byte(text, kHalfWidthComma); at != std::string::npos;
       at = find_single_byte(text, kHalfWidthComma, at + 1))
    text[at] = ',';
  text += ',';
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t at = find_single_byte(text, ','); at != std::string::npos; at = find_single_byte(text, ',', start)) {
    if (at > start) words.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return words;
}

std::vector<std::string> expand_with_messages(const std::string& word) {
  let_messages_through();
  return expand_word(word);
}

}  // namespace

std::vector<std::string> expand_word(std::string_view word) {
  std::string base = narrow(word);
  exchange_marks(base, kHyphen, kLongVowel);
  apply_spellings(base, true);

  std::vector<std::string> out{base};
  std::string wide = widen_mix_ex(base);
  if (wide != base) out.push_back(wide);

  auto emit_pair = [&out](const std::string& form) {
    out.push_back(form);
    out.push_back(widen_mix_ex(form));
  };
  std::string hyphened = base;
  if (exchange_marks(hyphened, kLongVowel, kHyphen) > 0) emit_pair(hyphened);
  std::string large = base;
  if (apply_spellings(large, false) > 0) emit_pair(large);
  std::string large_hyphened = large;
  if (exchange_marks(large_hyphened, kLongVowel, kHyphen) > 0) emit_pair(large_hyphened);
  return out;
}

std::string like_pattern(std::string_view variant) {
  std::string stored = widen_mix(variant);
  // Under the codes the stored texts use. A stored text holds double-byte
  // characters only, so a single byte matches none, as no stored text
  // holds a character that cannot be stored.
  if (carry_codes(stored.data(), stored.size()) != stored.size()) return "?";
  scramble(stored.data(), stored.size());
  std::string out;
  append_like_literal(out, stored);
  return out;
}

std::string search_condition(std::string_view text, std::string_view column, int join) {
  if (text.size() > kSearchTextLimit) text = text.substr(0, boundary_at_or_before(text, kSearchTextLimit));
  std::string work = blank_cut(text, BlankMode::kAll);
  if (work.empty()) return {};
  std::vector<std::string> words = split_words(std::move(work));
  if (words.empty()) return {};

  const char* join_text = join == 2 ? "  OR " : " AND ";
  std::string out = " AND (";
  for (const auto& word : words) {
    std::vector<std::string> variants = expand_with_messages(word);
    out += " (";
    for (size_t i = 0; i < variants.size(); ++i) {
      let_messages_through();
      out += i > 0 ? " OR " : variants.size() == 1 ? " " : "";
      out.append(column);
      out += " LIKE '%";
      out += like_pattern(variants[i]);
      out += "%'";
    }
    out += ")";
    out += join_text;
  }
  out.resize(out.size() - 5);  // the last join
  out += ")";
  return out;
}

}  // namespace yorb::text

namespace yt = yorb::text;

void SearchKanaEditTrans(HWND, const char*, std::deque<std::string>& words) {
  std::deque<std::string> variants;
  for (const auto& word : words) {
    for (auto& v : yt::expand_with_messages(word)) {
      yt::let_messages_through();
      variants.push_back(std::move(v));
    }
  }
  words.swap(variants);
}

void SearchKanaEdit(HWND, const char*, const char* text, char* out, const char* column, BYTE join) {
  if (out) yt::copy_out(yt::search_condition(yt::view_of(text), yt::view_of(column), join), out);
}
