// The product's code lists: for each kind (GroupCnt, and DetailCnt where a
// kind has variants) the picker's title and rows, and the converter that
// gives a code's text at the kind's fixed width. Texts are Shift-JIS,
// returned exactly as the product writes them, blanks included.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pickers {

struct CodeRow {
  unsigned char code;
  std::string text;
};

struct CodeList {
  std::string title;
  std::vector<CodeRow> rows;  // display order
};

// The picker of a kind; nothing when the kind has no picker for `detail`.
// The layout width of a list is the byte length of its last row's text.
const CodeList* product_code_list(int group, int detail);

// The text of `code` in a kind; nothing when the kind has no converter
// for `detail`. Code 0 gives the kind's blank (width blanks unless the
// kind names its own), an unknown code the kind's "異常" text.
std::optional<std::string> product_code_text(int group, int detail, int code);

}  // namespace pickers
