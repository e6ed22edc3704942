// Reading streams from a compound file (the container format that holds
// an encrypted workbook: a FAT file system inside one file).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace platform::sheet {

bool is_compound_file(std::string_view bytes);

// The bytes of the stream called `name` (ASCII, compared exactly);
// nullopt when there is none. Throws SheetError for a damaged container.
std::optional<std::string> read_compound_stream(std::string_view file, std::string_view name);

}  // namespace platform::sheet
